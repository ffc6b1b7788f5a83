// The tavorin-service program itself: arguments, the address line that
// scripts read, seeding an existing database, and stopping on a signal.
#include "ServiceProcess.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int demoUserCount(int port)
{
    httplib::Client client("127.0.0.1", port);
    int count = 0;
    for (const char* email : { "owner@demo.tavorin.test", "cashier@demo.tavorin.test", "auditor@demo.tavorin.test",
             "solo@demo.tavorin.test" }) {
        const auto reply = client.Post("/api/auth/login",
            nlohmann::json { { "email", email }, { "password", "process-test" } }.dump(), "application/json");
        // A login without any reply counts as 0.
        count += reply && reply->status == 200;
    }
    return count;
}

}

TEST(ServiceProcessTest, PrintsItsAddressServesTheDemoAndStopsOnASignal)
{
    const auto directory = std::filesystem::temp_directory_path() / ("tavorin-process-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const TestDatabase db(directory.string());

    for (int signal : { SIGTERM, SIGINT }) {
        // The second start finds the seed in the database and leaves it as it is.
        ServiceProcess service({ "--port", "0", db.flag(), db.location(), "--seed", "demo" });
        const std::string line = service.firstLine();
        const int port = portOf(line);
        ASSERT_GT(port, 0) << line;
        EXPECT_EQ(line.back(), '\n');
        EXPECT_EQ(demoUserCount(port), 4);
        EXPECT_EQ(service.stopWith(signal), 0);
    }
    std::filesystem::remove_all(directory);
}

// Two services started at once with the demo seed on one new PostgreSQL
// database: one writes the demo, the other waits for it and finds it there.
TEST(ServiceProcessTest, TwoServicesSeedingOneNewDatabaseAtOnceBothStart)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "an SQLite file serves one service";
    const auto directory = std::filesystem::temp_directory_path() / ("tavorin-process-seed-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    {
        const TestDatabase db(directory.string());
        ServiceProcess first({ "--port", "0", db.flag(), db.location(), "--seed", "demo" });
        ServiceProcess second({ "--port", "0", db.flag(), db.location(), "--seed", "demo" });
        for (ServiceProcess* service : { &first, &second }) {
            const std::string line = service->firstLine();
            const int port = portOf(line);
            ASSERT_GT(port, 0) << "a service did not start: " << line;
            EXPECT_EQ(demoUserCount(port), 4);
        }
    }
    std::filesystem::remove_all(directory);
}

TEST(ServiceProcessTest, RefusesBadArguments)
{
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>> {
             { "--db", "/tmp/x.db" },
             { "--port", "http", "--db", "/tmp/x.db" },
             { "--port", "0" },
             { "--port", "0", "--db", "/tmp/x.db", "--seed", "everything" },
             { "--port", "0", "--db", "/tmp/x.db", "--verbose", "yes" },
             { "--port", "0", "--database", "/tmp/x.db" },
             { "--port", "0", "--db", "/tmp/x.db", "--database", "postgresql://tavorin@127.0.0.1/x" },
         }) {
        ServiceProcess service(arguments);
        EXPECT_EQ(service.firstLine(), "");
        EXPECT_EQ(service.waitForExit(), 2) << arguments[0] << " " << arguments[1];
    }
}

TEST(ServiceProcessTest, StopsAtStartWhenItsDatabaseCannotBeReachedOrTheAddressHoldsAPassword)
{
    for (const char* address : { "postgresql://tavorin@127.0.0.1:1/tavorin", "postgresql://tavorin:secret@127.0.0.1:1/tavorin" }) {
        ServiceProcess service({ "--port", "0", "--database", address });
        EXPECT_EQ(service.firstLine(), "");
        EXPECT_EQ(service.waitForExit(), 1) << address;
    }
}
