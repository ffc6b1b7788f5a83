#include "core/Bridge.h"
#include "core/HostConfig.h"
#include "core/RawPrinterService.h"
#include "FakeNetworkPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

struct Answer {
    bool ok = false;
    QString payload;
};

class BridgeTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    HostConfig config{QUrl(QStringLiteral("http://127.0.0.1:8787/api")), QUrl()};
    Bridge bridge{config, QDir(root.path()).filePath(QStringLiteral("data"))};
    int nextCall = 1;

    Answer invoke(const QString &service, const QString &operation, const QString &arguments = QStringLiteral("{}"))
    {
        const int callId = nextCall++;
        Answer answer{false, QStringLiteral("no answer")};
        QEventLoop loop;
        QObject::connect(&bridge, &Bridge::answered, &loop, [&](int id, bool ok, const QString &payload) {
            if (id != callId)
                return;
            answer = {ok, payload};
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        bridge.invoke(callId, service, operation, arguments);
        loop.exec();
        return answer;
    }

    void keepNetworkPrinters(const QJsonArray &printers)
    {
        const Answer stored = invoke(QStringLiteral("storage"), QStringLiteral("write"),
                                     jsonText({{QStringLiteral("key"), QString::fromLatin1(RawPrinterService::networkPrintersKey)},
                                               {QStringLiteral("value"), QString::fromUtf8(QJsonDocument(printers).toJson(QJsonDocument::Compact))}}));
        ASSERT_TRUE(stored.ok) << stored.payload.toStdString();
    }

    static void waitUntil(const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

TEST_F(BridgeTest, AnswersNotAllowedForAnythingOutsideTheGrants)
{
    const std::pair<const char *, const char *> refused[] = {
        {"sql", "drop"}, {"sql", "attach"}, {"http", "fetch"}, {"shell", "run"},
        {"credentials", "list"}, {"window", "close"}, {"", ""}, {"SQL", "open"},
    };
    for (const auto &[service, operation] : refused) {
        const Answer answer = invoke(QString::fromLatin1(service), QString::fromLatin1(operation));
        EXPECT_FALSE(answer.ok) << service << "." << operation;
        EXPECT_TRUE(answer.payload.contains(QStringLiteral("not allowed"))) << answer.payload.toStdString();
    }
}

TEST_F(BridgeTest, RunsGrantedSqlOperationsWithJsonArgumentsAndResults)
{
    const Answer opened = invoke(QStringLiteral("sql"), QStringLiteral("open"), QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db"})J"));
    ASSERT_TRUE(opened.ok) << opened.payload.toStdString();
    EXPECT_EQ(opened.payload, QStringLiteral("\"sqlite:tavorin_offline.db\""));
    ASSERT_TRUE(invoke(QStringLiteral("sql"), QStringLiteral("execute"),
                       QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db","statement":"CREATE TABLE t (a TEXT, b REAL)","values":[]})J")).ok);
    const Answer inserted = invoke(QStringLiteral("sql"), QStringLiteral("execute"),
                                   QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db","statement":"INSERT INTO t VALUES (?, ?)","values":["x", 2.5]})J"));
    EXPECT_EQ(inserted.payload, QStringLiteral("[1,1]"));
    const Answer batch = invoke(QStringLiteral("sql"), QStringLiteral("executeBatch"),
                                QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db","statement":"INSERT INTO t VALUES (?, ?)","rows":[["y", 1],["z", null]]})J"));
    EXPECT_EQ(batch.payload, QStringLiteral("[2,3]"));
    ASSERT_TRUE(invoke(QStringLiteral("sql"), QStringLiteral("execute"),
                       QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db","statement":"DELETE FROM t WHERE a <> 'x'","values":[]})J")).ok);
    const Answer rows = invoke(QStringLiteral("sql"), QStringLiteral("select"),
                               QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db","statement":"SELECT * FROM t","values":[]})J"));
    EXPECT_EQ(rows.payload, QStringLiteral(R"J([{"a":"x","b":2.5}])J"));
}

TEST_F(BridgeTest, RefusesMalformedArgumentsAndUnknownCredentialNames)
{
    EXPECT_FALSE(invoke(QStringLiteral("sql"), QStringLiteral("open"), QStringLiteral("[1,2")).ok);
    const Answer secret = invoke(QStringLiteral("credentials"), QStringLiteral("read"), QStringLiteral(R"J({"name":"some_other_secret"})J"));
    EXPECT_FALSE(secret.ok);
    EXPECT_TRUE(secret.payload.contains(QStringLiteral("not allowed")));
}

TEST_F(BridgeTest, DurableStorageKeepsValuesAcrossBridgeInstances)
{
    ASSERT_TRUE(invoke(QStringLiteral("storage"), QStringLiteral("write"), QStringLiteral(R"J({"key":"tavorin_device_id","value":"d-1"})J")).ok);
    ASSERT_TRUE(invoke(QStringLiteral("storage"), QStringLiteral("write"), QStringLiteral(R"J({"key":"active_store_id","value":"s-9"})J")).ok);
    ASSERT_TRUE(invoke(QStringLiteral("storage"), QStringLiteral("remove"), QStringLiteral(R"J({"key":"active_store_id"})J")).ok);

    Bridge restarted(config, QDir(root.path()).filePath(QStringLiteral("data")));
    Answer all{false, {}};
    QEventLoop loop;
    QObject::connect(&restarted, &Bridge::answered, &loop, [&](int, bool ok, const QString &payload) {
        all = {ok, payload};
        loop.quit();
    });
    restarted.invoke(1, QStringLiteral("storage"), QStringLiteral("readAll"), QStringLiteral("{}"));
    loop.exec();
    EXPECT_EQ(all.payload, QStringLiteral(R"J({"tavorin_device_id":"d-1"})J"));
}

TEST_F(BridgeTest, SendsTheBytesUntouchedToANetworkPrinterTheSettingsName)
{
    FakeNetworkPrinter printer;
    keepNetworkPrinters({QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), printer.port()}}});

    const Answer listed = invoke(QStringLiteral("rawPrinter"), QStringLiteral("list"));
    ASSERT_TRUE(listed.ok) << listed.payload.toStdString();
    EXPECT_TRUE(listed.payload.contains(QStringLiteral("\"port\":%1").arg(printer.port()))) << listed.payload.toStdString();

    const Answer sent = invoke(QStringLiteral("rawPrinter"), QStringLiteral("send"), jsonText(networkJob(QStringLiteral("127.0.0.1"), printer.port())));
    ASSERT_TRUE(sent.ok) << sent.payload.toStdString();
    waitUntil([&] { return printer.closed; });
    EXPECT_EQ(printer.received, rawReceipt);
}

TEST_F(BridgeTest, RefusesEveryAddressTheSettingsDoNotName)
{
    FakeNetworkPrinter printer;
    FakeNetworkPrinter other;
    keepNetworkPrinters({QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), printer.port()}}});

    for (const auto &[host, port] : {std::pair{QStringLiteral("127.0.0.1"), int(other.port())},
                                     std::pair{QStringLiteral("localhost"), int(printer.port())},
                                     std::pair{QStringLiteral("127.0.0.1"), int(printer.port()) + 65536}}) {
        const Answer sent = invoke(QStringLiteral("rawPrinter"), QStringLiteral("send"), jsonText(networkJob(host, port)));
        EXPECT_FALSE(sent.ok) << host.toStdString() << ":" << port;
        EXPECT_TRUE(sent.payload.contains(QStringLiteral("not allowed"))) << sent.payload.toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(other.server.hasPendingConnections());
    EXPECT_TRUE(other.received.isEmpty());
}

} // namespace
