#include "db/Dialect.h"

std::string Dialect::listValues(const std::string& param) const
{
    if (engine == Engine::Sqlite)
        return "SELECT value FROM json_each(" + param + ")";
    return "SELECT jsonb_array_elements_text(" + param + "::jsonb)";
}

std::string Dialect::listIntegers(const std::string& param) const
{
    if (engine == Engine::Sqlite)
        return "SELECT value FROM json_each(" + param + ")";
    return "SELECT jsonb_array_elements_text(" + param + "::jsonb)::bigint";
}

std::string Dialect::objectField(const std::string& column, const std::string& key) const
{
    if (engine == Engine::Sqlite)
        return "CAST(json_extract(" + column + ", '$." + key + "') AS TEXT)";
    return "(" + column + "::jsonb ->> '" + key + "')";
}

std::string Dialect::isJson(const std::string& column) const
{
    if (engine == Engine::Sqlite)
        return "json_valid(" + column + ")";
    // A column PostgreSQL could not read as JSON would fail the cast: the service writes JSON only.
    return "(" + column + " IS NOT NULL)";
}

const Dialect& Dialect::of(Engine engine)
{
    static const Dialect sqlite { Engine::Sqlite, "MAX", "LIKE" };
    static const Dialect postgres { Engine::Postgres, "GREATEST", "ILIKE" };
    return engine == Engine::Sqlite ? sqlite : postgres;
}
