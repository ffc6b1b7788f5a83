#pragma once
// An SQLite file as the service's database (WAL, foreign keys on).
#include "db/Connection.h"

struct sqlite3;

class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;

    void execute(const std::string& sql) override;
    std::unique_ptr<Cursor> prepare(const char* sql) override;
    long long lastInsertId() override;
    int changes() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    // An immediate transaction already keeps every other writer out.
    void lockUntilCommit(const std::string&, long long, bool) override { }
    // SQLite's queries are written for its planner without statistics.
    void refreshPlannerStatistics() override { }
    bool usable() override { return true; }

private:
    sqlite3* m_handle = nullptr;
};
