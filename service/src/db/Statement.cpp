/*
 * Owns one compiled SQLite statement from construction to destruction and turns SQLite's prepare
 * and step errors into DatabaseError. Values are bound first, with indexes from 1; then step moves
 * to a row, whose columns are read with indexes from 0.
 */
#include "db/Statement.h"

#include "db/Database.h"
#include "db/DatabaseError.h"

#include <sqlite3.h>

Statement::Statement(Database& db, const char* sql)
    : m_db(db)
{
    if (sqlite3_prepare_v2(db.handle(), sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string("prepare failed: ") + sqlite3_errmsg(db.handle()));
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int index, const std::string& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string, or the temporary made
    // for a const char*, may go away before step.
    sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, const char* value)
{
    return bind(index, std::string(value));
}

Statement& Statement::bind(int index, long long value)
{
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
    return *this;
}

Statement& Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw DatabaseError(std::string("step failed: ") + sqlite3_errmsg(m_db.handle()));
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    // sqlite3_reset alone keeps the old bindings; after this, parameters not bound again are NULL.
    sqlite3_clear_bindings(m_stmt);
}

std::string Statement::text(int column) const
{
    return std::string(textView(column));
}

std::string_view Statement::textView(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    // SQL NULL reads as empty text, so only isNull tells the two apart.
    if (!data)
        return {};
    // The length is asked for after the text, because fetching the text may convert the value.
    return std::string_view(data, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column)));
}

long long Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::real(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}
