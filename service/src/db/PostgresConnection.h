#pragma once
// A PostgreSQL database as the service's database, through libpq.
// Transactions run SERIALIZABLE, so the storage code's read-then-write steps
// stay as safe as on SQLite's single writer; a clash surfaces as
// TransactionConflict and Database::transaction runs the work again.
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
    bool usable() override;

    // For the cursors: runs a statement prepared once per connection.
    pg_result* run(const std::string& sql, int count, const char* const* values, const int* lengths);

private:
    const std::string& preparedName(const std::string& sql);

    pg_conn* m_connection = nullptr;
    std::unordered_map<std::string, std::string> m_prepared;
    int m_changes = 0;
};

namespace PostgresSql {
// The storage code's "?" and "?N" parameters as PostgreSQL's "$N" (a bare
// "?" takes the number after the highest so far, as SQLite numbers it).
std::string withNumberedParameters(const char* sql);
}
