#pragma once
// The few SQL texts in which the engines differ. A store builds its query
// from these where the engines part; everything else is SQL both accept.
#include <string>

enum class Engine { Sqlite, Postgres };

struct Dialect {
    Engine engine;
    // The larger of two values (SQLite's two-argument MAX).
    const char* greater;
    // Case-insensitive LIKE for ASCII letters, as SQLite's LIKE is.
    const char* like;

    // The values of a JSON list bound as text at parameter `param` (e.g. "?5"), as a subquery's rows.
    std::string listValues(const std::string& param) const;
    // The integers of a JSON list bound as text at `param`, as a subquery's rows.
    std::string listIntegers(const std::string& param) const;
    // A field of a JSON object held as text in `column`, as text (NULL when absent).
    std::string objectField(const std::string& column, const std::string& key) const;
    // A text column holding a row id (or an id the terminal made offline) as
    // something to compare with an integer id column: SQLite compares them as
    // numbers; on PostgreSQL text that is no id gives NULL, which matches nothing.
    std::string idFromText(const std::string& column) const;
    // True where `column` holds JSON text; the service writes only JSON there.
    std::string isJson(const std::string& column) const;

    static const Dialect& of(Engine engine);
};
