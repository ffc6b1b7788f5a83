/*
 * Writes the SQL fragments that differ between SQLite and PostgreSQL, choosing by the engine field
 * of one of two shared constant instances.
 */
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
    // The key goes into the SQL as it stands, so it has to be a plain fixed name: column meta and
    // key kind give CAST(json_extract(meta, '$.kind') AS TEXT).
    if (engine == Engine::Sqlite)
        return "CAST(json_extract(" + column + ", '$." + key + "') AS TEXT)";
    return "(json_or_null(" + column + ") ->> '" + key + "')";
}

std::string Dialect::idFromText(const std::string& column) const
{
    if (engine == Engine::Sqlite)
        return column;
    // Eighteen digits always fit a bigint, whose largest value has 19, so the cast cannot
    // overflow; CASE keeps other text away from it.
    return "(CASE WHEN " + column + " ~ '^[0-9]{1,18}$' THEN " + column + "::bigint END)";
}

std::string Dialect::isJson(const std::string& column) const
{
    if (engine == Engine::Sqlite)
        return "json_valid(" + column + ")";
    return "(json_or_null(" + column + ") IS NOT NULL)";
}

const Dialect& Dialect::of(Engine engine)
{
    static const Dialect sqlite { Engine::Sqlite, "MAX", "LIKE" };
    static const Dialect postgres { Engine::Postgres, "GREATEST", "ILIKE" };
    return engine == Engine::Sqlite ? sqlite : postgres;
}
