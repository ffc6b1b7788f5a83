#pragma once
// The database a test's service runs on: an SQLite file, or, when the suite
// runs beside a PostgreSQL server (TAVORIN_TEST_POSTGRES, set by
// tests/postgres/with-postgres), a schema of its own in that server's
// database, dropped at the end.
#include <string>

class TestDatabase {
public:
    // The PostgreSQL address the suite runs beside; empty on SQLite.
    static std::string postgresAddress();
    static bool onPostgres() { return !postgresAddress().empty(); }

    explicit TestDatabase(const std::string& directory);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // A path or a postgresql:// address, for Database and --db / --database.
    const std::string& location() const { return m_location; }
    // The command-line flag that names it.
    const char* flag() const { return m_schema.empty() ? "--db" : "--database"; }

private:
    std::string m_schema;
    std::string m_location;
};
