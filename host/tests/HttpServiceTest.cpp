/*
 * Runs HttpService against a real server on the loopback and follows its calls in their required
 * order: startRequest checks a request and answers an id, sendRequest takes that id and answers
 * the head, and readBody takes the head's bodyId and hands out the body piece by piece. The
 * fixture's helpers wrap each callback in waitForReply and so return plain values. One server,
 * running on its own threads, is shared by the whole suite.
 */
#include "core/HttpService.h"

#include "ServiceCall.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A real HTTP server on an ephemeral loopback port, serving the shapes of response the
// service must handle: a body sent in several chunks, no body, a body that stalls, redirects.
class LocalServer {
public:
    // Registers the routes first, then binds, then listens on a second thread, and returns only
    // once the server is running.
    LocalServer()
    {
        m_server.Get("/chunks", [](const httplib::Request &, httplib::Response &res) {
            // The offset is the number of bytes written so far and each part is six bytes long.
            // The calls see 0, 6, 12 and 18; dividing by 5 gives parts 0, 1 and 2, and 18 passes
            // the limit of 15 and ends the body.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink &sink) {
                const std::string part = "part" + std::to_string(offset / 5) + ";";
                if (offset >= 15) {
                    sink.done();
                    return true;
                }
                sink.write(part.data(), part.size());
                // The pause lets the parts reach the client separately instead of merged into one
                // read.
                std::this_thread::sleep_for(30ms);
                return true;
            });
        });
        m_server.Get("/large", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(std::string(300 * 1024, 'x'), "application/octet-stream");
        });
        m_server.Delete("/nothing", [](const httplib::Request &, httplib::Response &res) { res.status = 204; });
        m_server.Post("/echo", [](const httplib::Request &req, httplib::Response &res) {
            res.status = 201;
            // Sends the received header back, so the test can see what actually went over the
            // wire.
            res.set_header("X-Seen-Auth", req.get_header_value("Authorization"));
            res.set_content(req.body, "application/json");
        });
        m_server.Get("/missing", [](const httplib::Request &, httplib::Response &res) {
            res.status = 404;
            res.set_content(R"({"success":false,"message":"not here"})", "application/json");
        });
        m_server.Get("/hang", [this](const httplib::Request &, httplib::Response &res) {
            // Holds the response for up to 100 times 20 ms, about two seconds, but looks at the
            // stop flag on each turn so that shutting down need not wait that long.
            for (int i = 0; i < 100 && !m_stop; ++i)
                std::this_thread::sleep_for(20ms);
            res.set_content("late", "text/plain");
        });
        m_server.Get("/redirect-inside", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("/missing");
        });
        m_server.Get("/redirect-outside", [](const httplib::Request &, httplib::Response &res) {
            res.set_redirect("http://example.com/steal");
        });
        // Binding before the thread starts means the chosen port is known by the time url() is
        // used.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(5ms);
    }
    ~LocalServer()
    {
        // The flag releases a handler still waiting in /hang, stop() makes the listening call
        // return, and only then can the join finish. The thread must be joined before its
        // destruction, or the program would terminate.
        m_stop = true;
        m_server.stop();
        m_thread.join();
    }
    QString url(const char *path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)); }

private:
    httplib::Server m_server;
    std::thread m_thread;
    // Written by the destructor's thread and read by the server's handler threads, hence atomic.
    std::atomic<bool> m_stop{false};
    int m_port = 0;
};

class HttpServiceTest : public ::testing::Test {
protected:
    // Created before the first test and deleted after the last. The routes keep nothing between
    // requests, so tests can share it in any order.
    static LocalServer *server;
    static void SetUpTestSuite() { server = new LocalServer; }
    static void TearDownTestSuite() { delete server; }

    // The list names only the billing host, yet the tests reach the plain http loopback address of
    // the local server, so that is allowed on top of the configured URL. Loopback over https is
    // not, as a later test shows.
    HttpService http{AllowList(QUrl(QStringLiteral("https://billing.example.in/api")), QUrl())};

    // On success the value is the request id to pass to send. The timeout also bounds the wait for
    // the response head, not just the connection.
    ServiceResult start(const QString &method, const QString &url, const QJsonArray &headers = {},
                        const QByteArray &body = {}, int timeoutMs = 30000)
    {
        QJsonObject request{{QStringLiteral("method"), method}, {QStringLiteral("url"), url},
                            {QStringLiteral("headers"), headers}, {QStringLiteral("connectTimeout"), timeoutMs}};
        // A null array means no body, and the key is left out; an empty but non-null one would
        // still be sent. Base64 carries raw bytes through JSON text.
        if (!body.isNull())
            request.insert(QStringLiteral("body"), QString::fromLatin1(body.toBase64()));
        return waitForReply([&](const ServiceReply &r) { http.startRequest(request, r); });
    }
    ServiceResult send(qint64 id) { return waitForReply([&](const ServiceReply &r) { http.sendRequest(id, r); }); }
    // Fetches one chunk, marker byte included. Pass ok to tell a failed read from data.
    QByteArray read(qint64 bodyId, bool *ok = nullptr)
    {
        const ServiceResult chunk = waitForReply([&](const ServiceReply &r) { http.readBody(bodyId, r); });
        if (ok)
            *ok = chunk.ok;
        return QByteArray::fromBase64(chunk.value.toString().toLatin1());
    }
    // Reads chunk after chunk until the end marker; every chunk must end with the marker 0.
    QByteArray readAll(qint64 bodyId, int *chunks)
    {
        QByteArray body;
        // Counts data chunks only, because the end marker returns before the increment.
        for (*chunks = 0;; ++*chunks) {
            bool ok = false;
            const QByteArray chunk = read(bodyId, &ok);
            // Failures come back as text that no tested body contains, so the comparison in the
            // test fails and shows why.
            if (!ok || chunk.isEmpty())
                return "<read failed>";
            // The end is a single byte 1. It cannot be confused with data, since a body consisting
            // of just that byte would arrive as two bytes, 1 and 0.
            if (chunk == QByteArray(1, '\1'))
                return body;
            // A lone 0 with no data before it is refused as well.
            if (chunk.back() != '\0' || chunk.size() < 2)
                return "<bad marker>";
            body.append(chunk.left(chunk.size() - 1));
        }
    }
};
LocalServer *HttpServiceTest::server = nullptr;

TEST_F(HttpServiceTest, StreamsABodyInChunksEachFollowedByTheMarker)
{
    const ServiceResult started = start(QStringLiteral("GET"), server->url("/chunks"));
    ASSERT_TRUE(started.ok) << started.error.toStdString();
    // Ids travel as JSON numbers, which are doubles, and are turned back into integers here.
    const ServiceResult head = send(qint64(started.value.toDouble()));
    ASSERT_TRUE(head.ok) << head.error.toStdString();
    EXPECT_EQ(head.value[QStringLiteral("status")].toInt(), 200);
    int chunks = 0;
    EXPECT_EQ(readAll(qint64(head.value[QStringLiteral("bodyId")].toDouble()), &chunks), QByteArray("part0;part1;part2;"));

    const ServiceResult large = send(qint64(start(QStringLiteral("GET"), server->url("/large")).value.toDouble()));
    EXPECT_EQ(readAll(qint64(large.value[QStringLiteral("bodyId")].toDouble()), &chunks).size(), 300 * 1024);
    // Integer division makes this 4. It sets a lower bound only, so smaller and more numerous
    // chunks pass too.
    EXPECT_GE(chunks, 300 / 64);
}

TEST_F(HttpServiceTest, SendsMethodHeadersAndBodyAndAnswersNonSuccessStatusesAsResponses)
{
    const QJsonArray headers{QJsonArray{QStringLiteral("Authorization"), QStringLiteral("Bearer t0k3n")},
                             QJsonArray{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
    const ServiceResult echo = send(qint64(start(QStringLiteral("POST"), server->url("/echo"), headers, R"({"a":1})").value.toDouble()));
    ASSERT_TRUE(echo.ok);
    EXPECT_EQ(echo.value[QStringLiteral("status")].toInt(), 201);
    bool sawAuth = false;
    // Each header is a name and value pair. The name is lowercased because HTTP header names
    // ignore case.
    for (const QJsonValue &pair : echo.value[QStringLiteral("headers")].toArray())
        sawAuth |= pair[0].toString().toLower() == QStringLiteral("x-seen-auth") && pair[1].toString() == QStringLiteral("Bearer t0k3n");
    EXPECT_TRUE(sawAuth);
    int chunks = 0;
    EXPECT_EQ(readAll(qint64(echo.value[QStringLiteral("bodyId")].toDouble()), &chunks), QByteArray(R"({"a":1})"));

    const ServiceResult missing = send(qint64(start(QStringLiteral("GET"), server->url("/missing")).value.toDouble()));
    // A 404 is still a successful send: the server answered, and its body can be read like any
    // other.
    ASSERT_TRUE(missing.ok);
    EXPECT_EQ(missing.value[QStringLiteral("status")].toInt(), 404);
    EXPECT_TRUE(readAll(qint64(missing.value[QStringLiteral("bodyId")].toDouble()), &chunks).contains("not here"));
}

TEST_F(HttpServiceTest, NoContentHasNoBodyToRead)
{
    const ServiceResult head = send(qint64(start(QStringLiteral("DELETE"), server->url("/nothing")).value.toDouble()));
    ASSERT_TRUE(head.ok) << head.error.toStdString();
    EXPECT_EQ(head.value[QStringLiteral("status")].toInt(), 204);
    // The null id tells the caller that there is nothing to read or cancel.
    EXPECT_TRUE(head.value[QStringLiteral("bodyId")].isNull());
}

TEST_F(HttpServiceTest, CancellingABodyMidStreamDropsIt)
{
    // A server that sends the head and the first part of a longer body, then stalls.
    QTcpServer stalling;
    ASSERT_TRUE(stalling.listen(QHostAddress::LocalHost));
    // These sockets run on the test's own thread and are served while waitForReply spins the event
    // loop.
    QObject::connect(&stalling, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = stalling.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            // Promises 1000 bytes but sends five, so the body is still open after the first chunk.
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nfirst");
        });
    });
    const ServiceResult head = send(qint64(start(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1:%1/stall").arg(stalling.serverPort())).value.toDouble()));
    ASSERT_TRUE(head.ok);
    const qint64 bodyId = qint64(head.value[QStringLiteral("bodyId")].toDouble());
    // The explicit length keeps the trailing marker byte, which would otherwise be taken as the
    // end of the string.
    EXPECT_EQ(read(bodyId), QByteArray("first\0", 6));
    EXPECT_TRUE(waitForReply([&](const ServiceReply &r) { http.cancelBody(bodyId, r); }).ok);
    // Starts as true, so only the read after the cancel can make it false.
    bool ok = true;
    read(bodyId, &ok);
    EXPECT_FALSE(ok);
}

TEST_F(HttpServiceTest, CancellingARequestBeforeItsResponseFailsTheSend)
{
    const qint64 id = qint64(start(QStringLiteral("GET"), server->url("/hang")).value.toDouble());
    ServiceResult head;
    bool answered = false;
    // Not waited for, because the send must still be pending when the cancel goes out.
    http.sendRequest(id, [&](const ServiceResult &r) { head = r; answered = true; });
    EXPECT_TRUE(waitForReply([&](const ServiceReply &r) { http.cancelRequest(id, r); }).ok);
    // Spins the loop for another 50 ms, since the send's failure may arrive after the reply to the
    // cancel.
    waitForReply([&](const ServiceReply &r) { QTimer::singleShot(50, [r] { r(ServiceResult::success()); }); });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(head.ok);
}

TEST_F(HttpServiceTest, TransportFailuresAndTimeoutsAnswerAText)
{
    // Nothing listens on port 9 of the loopback here.
    const ServiceResult refused = send(qint64(start(QStringLiteral("GET"), QStringLiteral("http://127.0.0.1:9/")).value.toDouble()));
    EXPECT_FALSE(refused.ok);
    // The interface reads this text as "the request never left": nothing was done on the far side.
    EXPECT_TRUE(refused.error.contains(QStringLiteral("connection refused"), Qt::CaseInsensitive)) << refused.error.toStdString();

    // A limit of 200 ms against a route that waits about two seconds, so the timeout comes first.
    const ServiceResult slow = send(qint64(start(QStringLiteral("GET"), server->url("/hang"), {}, {}, 200).value.toDouble()));
    EXPECT_FALSE(slow.ok);
    EXPECT_TRUE(slow.error.contains(QStringLiteral("timed out"))) << slow.error.toStdString();
}

TEST_F(HttpServiceTest, RefusesUrlsOutsideTheAllowListBeforeAnyConnectionAndOnRedirect)
{
    // These fail already in start, so there is no request id and nothing to send.
    for (const char *url : {"https://127.0.0.1:1/", "https://localhost/", "http://example.com/", "ftp://localhost/"}) {
        const ServiceResult started = start(QStringLiteral("GET"), QString::fromLatin1(url));
        EXPECT_FALSE(started.ok) << url;
        EXPECT_TRUE(started.error.contains(QStringLiteral("not allowed"))) << url;
    }
    // The redirect is followed inside the service: the caller sees the final status and the final
    // URL, not the redirect itself.
    const ServiceResult inside = send(qint64(start(QStringLiteral("GET"), server->url("/redirect-inside")).value.toDouble()));
    ASSERT_TRUE(inside.ok) << inside.error.toStdString();
    EXPECT_EQ(inside.value[QStringLiteral("status")].toInt(), 404);
    EXPECT_TRUE(inside.value[QStringLiteral("url")].toString().endsWith(QStringLiteral("/missing")));

    // The first URL is on the local server, so the refusal has to come from checking the
    // redirect's target during the send.
    const ServiceResult outside = send(qint64(start(QStringLiteral("GET"), server->url("/redirect-outside")).value.toDouble()));
    EXPECT_FALSE(outside.ok);
    EXPECT_TRUE(outside.error.contains(QStringLiteral("not allowed"))) << outside.error.toStdString();
}

TEST_F(HttpServiceTest, RefusesMalformedMethodsAndHeaders)
{
    // A space is not valid inside a method or a header name, and would change how the request's
    // first line or header is read.
    EXPECT_FALSE(start(QStringLiteral("G ET"), server->url("/missing")).ok);
    EXPECT_FALSE(start(QStringLiteral("GET"), server->url("/missing"), {QJsonArray{QStringLiteral("Bad Header"), QStringLiteral("x")}}).ok);
}

} // namespace
