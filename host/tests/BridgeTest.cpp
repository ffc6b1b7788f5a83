/*
 * Drives a real Bridge the way the interface does, by service, operation and arguments, and checks
 * the JSON text that comes back. Answers arrive through the `answered` signal under a call id, so
 * the fixture's helpers wait for them in a local event loop and return them as plain values. The
 * bridge keeps its data below a temporary folder, and the tests prepare what they need, an open
 * database or the printer settings, through the same calls. Two tests also run a fake network
 * printer in the same thread, which works only while events are being processed.
 */
#include "core/Bridge.h"
#include "core/HostConfig.h"
#include "core/RawPrinterService.h"
#include "FakeNetworkPrinter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Compact, so the text has no spaces or line breaks between its parts.
QString jsonText(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What one call came back with; on a refusal `payload` holds the error text instead of a JSON
// result.
struct Answer {
    bool ok = false;
    QString payload;
};

class BridgeTest : public ::testing::Test {
protected:
    // Declared before the bridge and so destroyed after it: the folder is removed only once the
    // bridge is gone.
    QTemporaryDir root;
    HostConfig config{QUrl(QStringLiteral("http://127.0.0.1:8787/api")), QUrl()};
    Bridge bridge{config, QDir(root.path()).filePath(QStringLiteral("data"))};
    int nextCall = 1;

    Answer invoke(const QString &service, const QString &operation, const QString &arguments = QStringLiteral("{}"))
    {
        return answerOf([&](int callId) { bridge.invoke(callId, service, operation, arguments); });
    }

    // The same call with the arguments as an object, which skips the parsing of JSON text that
    // invoke() leaves to the bridge.
    Answer invokeWith(const QString &service, const QString &operation, const QJsonObject &arguments)
    {
        return answerOf([&](int callId) { bridge.invokeWith(callId, service, operation, arguments); });
    }

    // Makes one call and blocks until its answer arrives or ten seconds pass. The signal is
    // connected before the call is made, so an answer cannot slip by unseen.
    Answer answerOf(const std::function<void(int callId)> &call)
    {
        const int callId = nextCall++;
        // Stays as it is when the time runs out. Its text lacks "not allowed", so a test that
        // looks for those words does not take silence for a refusal.
        Answer answer{false, QStringLiteral("no answer")};
        QEventLoop loop;
        // The loop is the connection's context object: when it goes out of scope the connection
        // goes too, and the lambda's references to these locals are not used afterwards.
        QObject::connect(&bridge, &Bridge::answered, &loop, [&](int id, bool ok, const QString &payload) {
            // An answer to another call, such as a late one from a call that timed out, must not
            // end this wait.
            if (id != callId)
                return;
            answer = {ok, payload};
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        call(callId);
        loop.exec();
        return answer;
    }

    /** One statement on the offline database, opened first when need be. */
    Answer sql(const char *operation, const QString &statement)
    {
        const QString database = QStringLiteral("sqlite:tavorin_offline.db");
        const QString open = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("database"), database}}).toJson());
        // Runs before each statement, so opening a database that is already open has to succeed as
        // well.
        if (!invoke(QStringLiteral("sql"), QStringLiteral("open"), open).ok)
            return {false, QStringLiteral("could not open")};
        // The values are empty for each statement sent this way, so it must carry its literals
        // itself and cannot use placeholders.
        const QJsonObject arguments{{QStringLiteral("database"), database},
                                    {QStringLiteral("statement"), statement},
                                    {QStringLiteral("values"), QJsonArray{}}};
        return invoke(QStringLiteral("sql"), QString::fromLatin1(operation), QString::fromUtf8(QJsonDocument(arguments).toJson()));
    }

    // Names the network printers the bridge may send to, by writing the setting through the
    // storage service. The list is JSON text inside JSON: the array is serialised first and then
    // stored as an ordinary string value.
    void keepNetworkPrinters(const QJsonArray &printers)
    {
        const Answer stored = invoke(QStringLiteral("storage"), QStringLiteral("write"),
                                     jsonText({{QStringLiteral("key"), QString::fromLatin1(RawPrinterService::networkPrintersKey)},
                                               {QStringLiteral("value"), QString::fromUtf8(QJsonDocument(printers).toJson(QJsonDocument::Compact))}}));
        // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper, not
        // the test that called it.
        ASSERT_TRUE(stored.ok) << stored.payload.toStdString();
    }

    // Processes events until `done` holds or ten seconds pass. Sleeping instead would stall the
    // fake printer, whose sockets are served by this same thread. It returns nothing on a timeout,
    // so the caller's next check has to show it.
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
    // Covers unknown services, ungranted operations of the granted sql service, and empty names.
    // The pair "SQL" and "open" differs from a granted one only in case, so names must match
    // exactly.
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
    // The result is a JSON string, so the quotes are part of the payload.
    EXPECT_EQ(opened.payload, QStringLiteral("\"sqlite:tavorin_offline.db\""));
    ASSERT_TRUE(invoke(QStringLiteral("sql"), QStringLiteral("execute"),
                       QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db","statement":"CREATE TABLE t (a TEXT, b REAL)","values":[]})J")).ok);
    const Answer inserted = invoke(QStringLiteral("sql"), QStringLiteral("execute"),
                                   QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db","statement":"INSERT INTO t VALUES (?, ?)","values":["x", 2.5]})J"));
    // The pair fits rows changed and last row id: one row went into an empty table and got row id
    // 1.
    EXPECT_EQ(inserted.payload, QStringLiteral("[1,1]"));
    const Answer batch = invoke(QStringLiteral("sql"), QStringLiteral("executeBatch"),
                                QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db","statement":"INSERT INTO t VALUES (?, ?)","rows":[["y", 1],["z", null]]})J"));
    // Two more rows take row ids 2 and 3, so the answer is two changed and a last id of 3. The
    // null in the second row must be accepted as a value.
    EXPECT_EQ(batch.payload, QStringLiteral("[2,3]"));
    ASSERT_TRUE(invoke(QStringLiteral("sql"), QStringLiteral("execute"),
                       QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db","statement":"DELETE FROM t WHERE a <> 'x'","values":[]})J")).ok);
    const Answer rows = invoke(QStringLiteral("sql"), QStringLiteral("select"),
                               QStringLiteral(R"J({"database":"sqlite:tavorin_offline.db","statement":"SELECT * FROM t","values":[]})J"));
    // Rows come back as objects keyed by column name, with the REAL column as a JSON number and
    // not as text.
    EXPECT_EQ(rows.payload, QStringLiteral(R"J([{"a":"x","b":2.5}])J"));
}

TEST_F(BridgeTest, TakesTheArgumentsAsAnObjectTheSameAsText)
{
    const QString database = QStringLiteral("sqlite:tavorin_offline.db");
    // Takes the arguments by value, since it adds the database name to its own copy.
    const auto with = [&](const char *operation, QJsonObject arguments) {
        arguments.insert(QStringLiteral("database"), database);
        return invokeWith(QStringLiteral("sql"), QString::fromLatin1(operation), arguments);
    };
    ASSERT_TRUE(with("open", {}).ok);
    ASSERT_TRUE(with("execute", {{QStringLiteral("statement"), QStringLiteral("CREATE TABLE t (a TEXT, b REAL)")},
                                 {QStringLiteral("values"), QJsonArray{}}}).ok);
    // The quotes inside the text and the null, which is what a default QJsonValue holds, are the
    // values most easily spoiled on the way through.
    const Answer batch = with("executeBatch", {{QStringLiteral("statement"), QStringLiteral("INSERT INTO t VALUES (?, ?)")},
                                               {QStringLiteral("rows"), QJsonArray{QJsonArray{QStringLiteral("y \"quoted\""), 1},
                                                                                   QJsonArray{QStringLiteral("z"), QJsonValue()}}}});
    EXPECT_EQ(batch.payload, QStringLiteral("[2,2]"));
    // The bound 1 equals the stored 1.0, while the row with the null does not match, so just the
    // first row comes back. Its number is written as 1, without a fraction.
    const Answer rows = with("select", {{QStringLiteral("statement"), QStringLiteral("SELECT * FROM t WHERE b = ?")},
                                        {QStringLiteral("values"), QJsonArray{1}}});
    EXPECT_EQ(rows.payload, QStringLiteral(R"J([{"a":"y \"quoted\"","b":1}])J"));
    const Answer refused = invokeWith(QStringLiteral("shell"), QStringLiteral("run"), {});
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.payload.contains(QStringLiteral("not allowed"))) << refused.payload.toStdString();
}

// The first half expects refusals that name what was refused; the second runs the statements that
// must keep working under the same guard, so that tightening it too far fails here as well.
TEST_F(BridgeTest, SqlReachesNoOtherFileLoadsNoCodeAndRunsOnlyThePragmasTheInterfaceUses)
{
    const QString outside = QDir(root.path()).filePath(QStringLiteral("outside.db"));
    struct Refused {
        const char *operation;
        QString statement;
        const char *says;
    };
    const Refused refused[] = {
        {"execute", QStringLiteral("ATTACH DATABASE '%1' AS other").arg(outside), "ATTACH"},
        {"execute", QStringLiteral("ATTACH DATABASE ':memory:' AS other"), "ATTACH"},
        {"execute", QStringLiteral("DETACH DATABASE main"), "DETACH"},
        {"execute", QStringLiteral("VACUUM INTO '%1'").arg(outside), "VACUUM INTO"},
        {"select", QStringLiteral("SELECT load_extension('/tmp/evil.so')"), "load_extension"},
        {"select", QStringLiteral("SELECT LOAD_EXTENSION('libevil')"), "load_extension"},
        {"execute", QStringLiteral("PRAGMA journal_mode=DELETE"), "PRAGMA journal_mode"},
        {"execute", QStringLiteral("PRAGMA synchronous=OFF"), "PRAGMA synchronous"},
        {"execute", QStringLiteral("PRAGMA writable_schema=ON"), "PRAGMA writable_schema"},
        {"execute", QStringLiteral("PRAGMA main.temp_store_directory='/tmp'"), "PRAGMA temp_store_directory"},
        {"select", QStringLiteral("PRAGMA database_list"), "PRAGMA database_list"},
        {"select", QStringLiteral("SELECT * FROM pragma_database_list"), "PRAGMA database_list"},
    };
    for (const Refused &r : refused) {
        const Answer answer = sql(r.operation, r.statement);
        EXPECT_FALSE(answer.ok) << r.statement.toStdString();
        EXPECT_TRUE(answer.payload.contains(QStringLiteral("not allowed"))) << answer.payload.toStdString();
        EXPECT_TRUE(answer.payload.contains(QString::fromLatin1(r.says))) << answer.payload.toStdString();
    }
    // An error answer alone would not prove that nothing ran: VACUUM INTO would have left its copy
    // at this path.
    EXPECT_FALSE(QFileInfo::exists(outside));

    // What the schema steps and the search indexes do still works.
    ASSERT_TRUE(sql("execute", QStringLiteral("CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT)")).ok);
    // table_info gives one row per column, here id and name, and each row has a "name" key. The
    // value "name" is not followed by a colon, so the count is 2 and not 3.
    EXPECT_EQ(sql("select", QStringLiteral("PRAGMA table_info(products)")).payload.count(QStringLiteral("\"name\":")), 2);
    EXPECT_TRUE(sql("select", QStringLiteral("SELECT name FROM pragma_table_info('products')")).ok);
    ASSERT_TRUE(sql("execute", QStringLiteral("PRAGMA user_version = 7")).ok);
    EXPECT_EQ(sql("select", QStringLiteral("PRAGMA user_version")).payload, QStringLiteral(R"J([{"user_version":7}])J"));
    // With content='products' the index reads its text from that table and does not follow its
    // changes by itself, so the row inserted below is found only after the 'rebuild' command.
    const Answer index = sql("execute", QStringLiteral("CREATE VIRTUAL TABLE products_search USING fts5(name, content='products', tokenize='trigram')"));
    ASSERT_TRUE(index.ok) << index.payload.toStdString();
    ASSERT_TRUE(sql("execute", QStringLiteral("INSERT INTO products (name) VALUES ('Cotton Kurta')")).ok);
    ASSERT_TRUE(sql("execute", QStringLiteral("INSERT INTO products_search (products_search) VALUES ('rebuild')")).ok);
    // The trigram tokenizer matches inside words and ignores case by default: 'kurt' becomes kur
    // and urt, and both occur in Kurta.
    EXPECT_EQ(sql("select", QStringLiteral("SELECT rowid FROM products_search WHERE products_search MATCH 'kurt'")).payload,
              QStringLiteral(R"J([{"rowid":1}])J"));
    // This table of the index holds one row per indexed document, so one product gives 1. Reading
    // it is allowed, unlike the write below.
    EXPECT_EQ(sql("select", QStringLiteral("SELECT COUNT(*) AS n FROM products_search_docsize")).payload, QStringLiteral(R"J([{"n":1}])J"));
    // The index's own tables are written by the index alone.
    EXPECT_FALSE(sql("execute", QStringLiteral("DELETE FROM products_search_docsize")).ok);
}

TEST_F(BridgeTest, RefusesMalformedArgumentsAndUnknownCredentialNames)
{
    // The array is cut off before its closing bracket, so the text does not parse at all.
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

    // A second bridge on the same folder while the first is still alive, so the values must
    // already be on disk and not wait for the first one to be destroyed.
    Bridge restarted(config, QDir(root.path()).filePath(QStringLiteral("data")));
    Answer all{false, {}};
    // answerOf() listens to the fixture's own bridge, so this one needs its own loop and
    // connection.
    QEventLoop loop;
    QObject::connect(&restarted, &Bridge::answered, &loop, [&](int, bool ok, const QString &payload) {
        all = {ok, payload};
        loop.quit();
    });
    restarted.invoke(1, QStringLiteral("storage"), QStringLiteral("readAll"), QStringLiteral("{}"));
    loop.exec();
    // The removed key must be gone altogether, not be present with an empty value.
    EXPECT_EQ(all.payload, QStringLiteral(R"J({"tavorin_device_id":"d-1"})J"));
}

TEST_F(BridgeTest, SendsTheBytesUntouchedToANetworkPrinterTheSettingsName)
{
    FakeNetworkPrinter printer;
    // The system picks the fake printer's port, so the setting can only be written once the
    // printer is listening.
    keepNetworkPrinters({QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), printer.port()}}});

    const Answer listed = invoke(QStringLiteral("rawPrinter"), QStringLiteral("list"));
    ASSERT_TRUE(listed.ok) << listed.payload.toStdString();
    EXPECT_TRUE(listed.payload.contains(QStringLiteral("\"port\":%1").arg(printer.port()))) << listed.payload.toStdString();

    const Answer sent = invoke(QStringLiteral("rawPrinter"), QStringLiteral("send"), jsonText(networkJob(QStringLiteral("127.0.0.1"), printer.port())));
    ASSERT_TRUE(sent.ok) << sent.payload.toStdString();
    // The answer to the sender may come before the printer's side has read everything, so the
    // bytes are compared only after the connection has closed.
    waitUntil([&] { return printer.closed; });
    EXPECT_EQ(printer.received, rawReceipt);
}

TEST_F(BridgeTest, RefusesEveryAddressTheSettingsDoNotName)
{
    // Both printers are listening, so a refusal below cannot come from a port that does not
    // answer.
    FakeNetworkPrinter printer;
    FakeNetworkPrinter other;
    keepNetworkPrinters({QJsonObject{{QStringLiteral("host"), QStringLiteral("127.0.0.1")}, {QStringLiteral("port"), printer.port()}}});

    // Three near misses: the right host with the other printer's port; a name for the same
    // computer, which must not be resolved into a match; and a port 65536 too high. Cut to 16
    // bits, that last one would equal the named port: 50000 + 65536 = 115536 becomes 50000 again.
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
