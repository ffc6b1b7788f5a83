#pragma once
// A PostgreSQL database as the service's database, through libpq.
// Transactions run READ COMMITTED: a storage operation whose reads decide its
// writes (the next invoice number, "is this sale already stored") first takes
// a named lock (Database::lockUntilCommit), so that operations on the same
// records wait for each other as they do on SQLite's single writer, and its
// later reads see what the one before committed. A deadlock or serialization
// failure surfaces as TransactionConflict and Database::transaction runs the
// work again; so does a unique key another transaction took first, so that the
// work, run again, finds the row it raced with and answers as it would have.
#include "db/Connection.h"

#include <string>
#include <unordered_map>

struct pg_conn;
struct pg_result;

class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(const std::string& address);
    ~PostgresConnection() override;

    void execute(const std::string& sql) override;
    std::unique_ptr<Cursor> prepare(const char* sql) override;
    long long lastInsertId() override;
    int changes() override;
    void begin() override;
    void commit() override;
    void rollback() override;
    void lockUntilCommit(const std::string& name, long long id, bool shared) override;
    void refreshPlannerStatistics() override { execute("ANALYZE"); }
    bool usable() override;

    // For the cursors: runs a statement prepared once per connection.
    pg_result* run(const std::string& sql, int count, const char* const* values, const int* lengths);

private:
    const std::string& preparedName(const std::string& sql);
    void noteChanges(pg_result* result);

    pg_conn* m_connection = nullptr;
    std::unordered_map<std::string, std::string> m_prepared;
    int m_changes = 0;
};

namespace PostgresSql {
// The storage code's "?" and "?N" parameters as PostgreSQL's "$N" (a bare
// "?" takes the number after the highest so far, as SQLite numbers it).
std::string withNumberedParameters(const char* sql);
}
