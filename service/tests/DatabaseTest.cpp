// The storage layer on either engine: the schema at start, clashing
// transactions, a PostgreSQL server that goes away and comes back, and sync
// times that several writers on one database must keep right.
#include "TestDatabase.h"
#include "TestService.h"

#include "db/Database.h"
#include "db/DatabaseError.h"
#include "db/Schema.h"
#include "db/Statement.h"
#include "seed/SeedWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

struct ScratchFolder {
    ScratchFolder()
    {
        char pattern[] = "/tmp/tavorin-database-test-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

// A database of its own at the current schema, for transactions that race.
struct MigratedScratch {
    MigratedScratch() { Schema::migrate(db); }
    ScratchFolder folder;
    TestDatabase scratch { folder.path };
    Database db { scratch.location() };
};

std::string messageOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

}

TEST(DatabaseTest, TwoServicesStartingAtOnceMigrateOnceAndANewerSchemaIsRefused)
{
    ScratchFolder folder;
    const TestDatabase scratch(folder.path);
    std::string failures[2];
    std::vector<std::thread> starts;
    for (std::string& failure : failures)
        starts.emplace_back([&] {
            failure = messageOf([&] {
                Database db(scratch.location());
                Schema::migrate(db);
            });
        });
    for (std::thread& start : starts)
        start.join();
    EXPECT_EQ(failures[0] + failures[1], "");

    Database db(scratch.location());
    EXPECT_EQ(Schema::storedVersion(db), Schema::currentVersion());
    const std::string newer = std::to_string(Schema::currentVersion() + 1);
    db.execute(db.engine() == Engine::Sqlite ? "PRAGMA user_version = " + newer
                                             : "UPDATE schema_version SET version = " + newer);
    const std::string refusal = messageOf([&] { Schema::migrate(db); });
    EXPECT_NE(refusal.find("newer than this service knows"), std::string::npos) << refusal;
    EXPECT_EQ(Schema::storedVersion(db), Schema::currentVersion() + 1);
}

TEST(DatabaseTest, AnUnreachableServerOrAPasswordInTheAddressStopsTheStartWithTheReason)
{
    const std::string unreachable = messageOf([] { Database("postgresql://tavorin@127.0.0.1:1/tavorin"); });
    EXPECT_NE(unreachable.find("cannot connect to the PostgreSQL database"), std::string::npos) << unreachable;
    const std::string password = messageOf([] { Database("postgresql://tavorin:secret@127.0.0.1:1/tavorin"); });
    EXPECT_NE(password.find("must not hold a password"), std::string::npos) << password;
    EXPECT_EQ(password.find("secret"), std::string::npos) << password;
}

// Two transactions that take two rows in opposite order deadlock; the server
// ends one of them, which then runs again whole and commits.
TEST(DatabaseTest, ATransactionEndedByADeadlockRunsAgainWhole)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "SQLite runs one writer at a time";
    MigratedScratch scratch;
    Database& db = scratch.db;
    {
        SeedWriter writer(db, "2026-01-01T00:00:00.000Z");
        const long long org = writer.addOrganisation("Deadlock Traders");
        writer.addStore(org, "First", "A-", 1, 1);
        writer.addStore(org, "Second", "B-", 1, 2);
        writer.commit();
    }
    std::atomic<int> firstRowsTaken { 0 };
    const auto bump = [&](long long first, long long second) {
        db.transaction([&] {
            Statement take(db, "UPDATE stores SET next_invoice_sequence = next_invoice_sequence + 1 WHERE id = ?");
            take.bind(1, first).run();
            // The first attempts wait for each other, so that each holds the row the other wants next.
            if (++firstRowsTaken <= 2)
                while (firstRowsTaken.load() < 2)
                    std::this_thread::yield();
            take.reset();
            take.bind(1, second).run();
        });
    };
    std::thread one([&] { bump(1, 2); });
    std::thread other([&] { bump(2, 1); });
    one.join();
    other.join();
    EXPECT_EQ(db.retriedTransactions(), 1);
    Statement sequences(db, "SELECT SUM(next_invoice_sequence) FROM stores");
    sequences.step();
    EXPECT_EQ(sequences.integer(0), 2 + 4);
}

// Two transactions both find a key free and write it; the second's write
// meets the first's committed row, runs again whole and finds it.
TEST(DatabaseTest, ATransactionThatLosesAUniqueKeyRaceRunsAgainAndFindsTheWinner)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "SQLite runs one writer at a time";
    MigratedScratch scratch;
    Database& db = scratch.db;
    std::atomic<int> looked { 0 };
    std::atomic<int> wrote { 0 };
    std::atomic<int> found { 0 };
    const auto takeOnce = [&] {
        db.transaction([&] {
            Statement find(db, "SELECT 1 FROM seeds WHERE name = 'race'");
            if (find.step()) {
                ++found;
                return;
            }
            // The first attempts wait for each other, so both look before either writes.
            if (++looked <= 2)
                while (looked.load() < 2)
                    std::this_thread::yield();
            Statement insert(db, "INSERT INTO seeds (name, applied_at) VALUES ('race', '2026-01-01T00:00:00.000Z')");
            insert.run();
            ++wrote;
        });
    };
    std::thread one(takeOnce);
    std::thread other(takeOnce);
    one.join();
    other.join();
    EXPECT_EQ(db.retriedTransactions(), 1);
    EXPECT_EQ(wrote.load(), 1);
    EXPECT_EQ(found.load(), 1);
    Statement rows(db, "SELECT COUNT(*) FROM seeds WHERE name = 'race'");
    rows.step();
    EXPECT_EQ(rows.integer(0), 1);
}

class SharedDatabaseTest : public ServiceTest {
protected:
    static void server(const std::string& command)
    {
        const std::string line = std::string(std::getenv("TAVORIN_TEST_POSTGRES_SERVER")) + " " + command + " "
            + std::getenv("TAVORIN_TEST_POSTGRES_DIR") + " " + std::getenv("TAVORIN_TEST_POSTGRES_PORT");
        ASSERT_EQ(std::system(line.c_str()), 0) << line;
    }
};

TEST_F(SharedDatabaseTest, WhileTheServerIsDownRequestsAnswer503AndTheServiceRecoversByItself)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "an SQLite file does not go away";
    const std::string token = tokenFor(Fixture::kCashier);
    ASSERT_EQ(get("/api/workspaces/mine", bearer(token)).status, 200);

    server("stop");
    const Answer down = get("/api/workspaces/mine", bearer(token));
    EXPECT_EQ(down.status, 503) << down.body.dump();
    EXPECT_EQ(down.body.value("code", ""), "DATABASE_UNAVAILABLE");
    EXPECT_FALSE(down.body.value("message", "").empty());

    server("start");
    // A connection the restart cut answers once more with 503; the next ones connect afresh.
    Answer up;
    for (int attempt = 0; attempt < 20 && up.status != 200; ++attempt)
        up = get("/api/workspaces/mine", bearer(token));
    EXPECT_EQ(up.status, 200) << up.body.dump();
}

// A delta that names a server time must not pass over a change stamped
// before that time whose transaction had not yet committed: the answer waits
// for it, and carries it.
TEST_F(SharedDatabaseTest, ADeltaWaitsForAChangeStampedBeforeItsTimeAndStillUncommitted)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "SQLite has one writer at a time";
    const std::string token = tokenFor(Fixture::kCashier);
    Database& db = service().database();
    std::atomic<bool> stamped { false };
    std::atomic<bool> deltaWaiting { false };
    std::string stamp;
    std::thread writer([&] {
        db.transaction([&] {
            db.shareUntilCommit(Database::kCatalogueChanges, 1);
            stamp = service().stamps().next();
            Statement(db, "UPDATE customers SET name = 'Late Change', updated_at = ? WHERE id = 1").bind(1, stamp).run();
            stamped = true;
            while (!deltaWaiting)
                std::this_thread::yield();
        });
    });
    while (!stamped)
        std::this_thread::yield();
    Answer delta;
    std::atomic<bool> answered { false };
    std::thread reader([&] {
        delta = get("/api/sync/delta?since=2025-12-31T00:00:00.000Z", workspace(token));
        answered = true;
    });
    {
        // Until the delta waits for the lock (or has answered without waiting).
        Database observer(TestDatabase::postgresAddress(), 1);
        while (!answered) {
            Statement waiting(observer, "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted");
            waiting.step();
            if (waiting.integer(0) > 0)
                break;
        }
    }
    deltaWaiting = true;
    writer.join();
    reader.join();
    ASSERT_EQ(delta.status, 200) << delta.body.dump();
    bool carried = false;
    for (const json& customer : delta.body["data"]["customers"])
        carried = carried || customer.value("name", "") == "Late Change";
    EXPECT_TRUE(carried) << delta.body.dump();
    EXPECT_GT(delta.body["data"].value("serverTime", ""), stamp);
}
