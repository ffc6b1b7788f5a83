#pragma once
// A prepared statement with positional binding ("?" or "?N"), on the
// connection this thread holds (a statement made without one holds one for
// its own life). Every value from outside is bound here; SQL text is always
// a constant of the storage code.
#include "db/Database.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& value);
    Statement& bind(int index, const char* value);
    Statement& bind(int index, long long value);
    Statement& bind(int index, int value) { return bind(index, static_cast<long long>(value)); }
    Statement& bind(int index, double value);
    Statement& bindNull(int index);
    Statement& bind(int index, const std::optional<std::string>& value);
    // A row id, or NULL for none (ids start at 1).
    Statement& bindIdOrNull(int index, long long id);

    // True while a row is available; false when the statement is done.
    bool step();
    void run();
    void reset();

    std::string text(int column) const;
    // The column's text without a copy; valid until the next step or reset.
    std::string_view textView(int column) const;
    long long integer(int column) const;
    double real(int column) const;
    bool isNull(int column) const;

private:
    std::optional<Database::Lease> m_lease;
    std::unique_ptr<Cursor> m_cursor;
};
