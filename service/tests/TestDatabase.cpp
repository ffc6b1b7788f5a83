/*
 * Gives each test its own database, a file in the given directory or a fresh schema on the
 * PostgreSQL server, and drops that schema on destruction.
 */
#include "TestDatabase.h"

#include "db/Database.h"

#include <atomic>
#include <cstdlib>
#include <unistd.h>

std::string TestDatabase::postgresAddress()
{
    const char* address = std::getenv("TAVORIN_TEST_POSTGRES");
    return address ? address : "";
}

TestDatabase::TestDatabase(const std::string& directory)
{
    const std::string server = postgresAddress();
    if (server.empty()) {
        m_location = directory + "/service.db";
        return;
    }
    // Process id and counter together keep names apart, as in test_4711_2, even between suites
    // running side by side.
    static std::atomic<int> made { 0 };
    m_schema = "test_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    Database(server, 1).execute("CREATE SCHEMA " + m_schema);
    // pg_trgm lives in public, once for the whole database.
    m_location = server + (server.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + m_schema
        + "%2Cpublic";
}

TestDatabase::~TestDatabase()
{
    if (m_schema.empty())
        return;
    // A destructor must not throw, so a failed drop is swallowed.
    try {
        Database(postgresAddress(), 1).execute("DROP SCHEMA " + m_schema + " CASCADE");
    } catch (...) {
    }
}
