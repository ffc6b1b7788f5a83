#include "db/SqliteConnection.h"

#include "db/DatabaseError.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

namespace {

class SqliteCursor : public Cursor {
public:
    SqliteCursor(sqlite3* handle, const char* sql)
        : m_handle(handle)
    {
        if (sqlite3_prepare_v2(handle, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw DatabaseError(std::string("prepare failed: ") + sqlite3_errmsg(handle));
    }
    ~SqliteCursor() override { sqlite3_finalize(m_stmt); }

    void bindText(int index, std::string_view value) override
    {
        sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    void bindInteger(int index, long long value) override { sqlite3_bind_int64(m_stmt, index, value); }
    void bindReal(int index, double value) override { sqlite3_bind_double(m_stmt, index, value); }
    void bindNull(int index) override { sqlite3_bind_null(m_stmt, index); }

    bool step() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw DatabaseError(std::string("step failed: ") + sqlite3_errmsg(m_handle));
    }

    void reset() override
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    std::string_view textView(int column) const override
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        if (!data)
            return {};
        return std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
    }
    long long integer(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    double real(int column) const override { return sqlite3_column_double(m_stmt, column); }
    bool isNull(int column) const override { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

private:
    sqlite3* m_handle;
    sqlite3_stmt* m_stmt = nullptr;
};

}

SqliteConnection::SqliteConnection(const std::string& path)
{
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &m_handle, flags, nullptr) != SQLITE_OK) {
        const std::string message = m_handle ? sqlite3_errmsg(m_handle) : "out of memory";
        sqlite3_close(m_handle);
        m_handle = nullptr;
        throw DatabaseError("cannot open database " + path + ": " + message);
    }
    sqlite3_busy_timeout(m_handle, 5000);
    // Switching a new file to WAL needs it to itself and does not wait on the busy
    // timeout: a second process opening the file at that moment tries again.
    for (int attempt = 1;; ++attempt) {
        try {
            execute("PRAGMA journal_mode = WAL");
            break;
        } catch (const DatabaseError&) {
            if (sqlite3_errcode(m_handle) != SQLITE_BUSY || attempt >= 500)
                throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    execute("PRAGMA synchronous = NORMAL");
    execute("PRAGMA foreign_keys = ON");
    // 64 MiB of pages (the default is 2 MiB): a large catalogue's indexes and the rows that
    // searches join stay in memory instead of being read from the file on every request.
    execute("PRAGMA cache_size = -65536");
}

SqliteConnection::~SqliteConnection()
{
    sqlite3_close_v2(m_handle);
}

void SqliteConnection::execute(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_handle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

std::unique_ptr<Cursor> SqliteConnection::prepare(const char* sql)
{
    return std::make_unique<SqliteCursor>(m_handle, sql);
}

long long SqliteConnection::lastInsertId()
{
    return sqlite3_last_insert_rowid(m_handle);
}

int SqliteConnection::changes()
{
    return sqlite3_changes(m_handle);
}

// IMMEDIATE takes the write lock at once, so a second process waits at the
// start rather than failing at its first write.
void SqliteConnection::begin()
{
    execute("BEGIN IMMEDIATE");
}

void SqliteConnection::commit()
{
    execute("COMMIT");
}

void SqliteConnection::rollback()
{
    execute("ROLLBACK");
}
