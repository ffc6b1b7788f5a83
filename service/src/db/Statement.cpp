/*
 * Forwards binding, stepping and column reads to a cursor prepared on the thread's held
 * connection, or on one leased for the statement's life. Callers bind, step, read the row's
 * columns, and reset before running it again.
 */
#include "db/Statement.h"

Statement::Statement(Database& db, const char* sql)
{
    if (!db.holdsConnection())
        m_lease.emplace(db.lock());
    // Has to follow the lease, which gives the thread a connection when it held none.
    m_cursor = db.connection().prepare(sql);
}

// The cursor goes before the lease hands its connection back.
Statement::~Statement()
{
    m_cursor.reset();
}

Statement& Statement::bind(int index, const std::string& value)
{
    m_cursor->bindText(index, value);
    return *this;
}

Statement& Statement::bind(int index, const char* value)
{
    m_cursor->bindText(index, value);
    return *this;
}

Statement& Statement::bind(int index, long long value)
{
    m_cursor->bindInteger(index, value);
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    m_cursor->bindReal(index, value);
    return *this;
}

Statement& Statement::bindNull(int index)
{
    m_cursor->bindNull(index);
    return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& value)
{
    return value ? bind(index, *value) : bindNull(index);
}

Statement& Statement::bindIdOrNull(int index, long long id)
{
    // Zero and negative ids both become NULL.
    return id > 0 ? bind(index, id) : bindNull(index);
}

bool Statement::step()
{
    return m_cursor->step();
}

void Statement::run()
{
    // Rows the statement yields are stepped past unread.
    while (step()) {
    }
}

void Statement::reset()
{
    // With SQLite this clears the bindings too, so bind every value again; a parameter left
    // unbound reads as NULL.
    m_cursor->reset();
}

std::string Statement::text(int column) const
{
    return std::string(textView(column));
}

std::string_view Statement::textView(int column) const
{
    return m_cursor->textView(column);
}

long long Statement::integer(int column) const
{
    return m_cursor->integer(column);
}

double Statement::real(int column) const
{
    return m_cursor->real(column);
}

bool Statement::isNull(int column) const
{
    return m_cursor->isNull(column);
}
