#include "store/AttributeStore.h"

#include "app/Text.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <nlohmann/json.hpp>

#include <set>

using nlohmann::json;

namespace {

// Each query takes the store, the module code and the row limit.
const char* sqlFor(Attribute attribute)
{
    switch (attribute) {
    case Attribute::Brand:
        return "SELECT DISTINCT trim(brand) AS value FROM products WHERE store_id = ? AND module_code = ?"
               " AND trim(brand) <> '' ORDER BY value LIMIT ?";
    case Attribute::Category:
        return "SELECT DISTINCT trim(category) AS value FROM products WHERE store_id = ? AND module_code = ?"
               " AND trim(category) <> '' ORDER BY value LIMIT ?";
    case Attribute::Unit:
        return "SELECT DISTINCT trim(unit) AS value FROM products WHERE store_id = ? AND module_code = ?"
               " AND trim(unit) <> '' ORDER BY value LIMIT ?";
    case Attribute::Name:
        return "SELECT DISTINCT trim(name) AS value FROM products WHERE store_id = ? AND module_code = ?"
               " AND trim(name) <> '' ORDER BY value LIMIT ?";
    case Attribute::Hsn:
        return "SELECT DISTINCT trim(hsn) AS value FROM products WHERE store_id = ? AND module_code = ?"
               " AND trim(hsn) <> '' ORDER BY value LIMIT ?";
    case Attribute::Design:
        return nullptr; // designSql: reading JSON differs between the engines
    case Attribute::Size:
        return "SELECT DISTINCT trim(size) AS value FROM product_variants WHERE store_id = ? AND module_code = ?"
               " AND trim(size) <> '' ORDER BY value LIMIT ?";
    case Attribute::Color:
        return "SELECT DISTINCT trim(color) AS value FROM product_variants WHERE store_id = ? AND module_code = ?"
               " AND trim(color) <> '' ORDER BY value LIMIT ?";
    }
    return nullptr;
}

// A module data value as the text a suggestion list shows; objects and
// nulls offer nothing to pick.
std::string suggestionText(const json& value)
{
    // A string of blanks trims to nothing, and the caller drops empty texts.
    if (value.is_string())
        return Text::trimmed(value.get<std::string>());
    // dump() gives the bare JSON spelling, so 12 becomes "12" and true becomes "true".
    if (value.is_number() || value.is_boolean())
        return value.dump();
    return {};
}

// Each product's module data entries with SQLite's names for their types
// ("text", "integer", "real", "true", "false", "array", "object", "null"):
// the key, the type and the value (a JSON list as JSON text).
std::string moduleDataEntriesSql(const Dialect& dialect)
{
    if (dialect.engine == Engine::Sqlite)
        return "SELECT j.key, j.type, j.value FROM products p, json_each(p.module_data) j"
               " WHERE p.store_id = ? AND p.module_code = ? AND json_valid(p.module_data)"
               " AND j.key IN (" + dialect.listValues("?") + ")";
    return "SELECT j.key, CASE jsonb_typeof(j.value) WHEN 'string' THEN 'text' WHEN 'number' THEN 'real'"
           " WHEN 'boolean' THEN j.value::text ELSE jsonb_typeof(j.value) END,"
           " CASE jsonb_typeof(j.value) WHEN 'string' THEN j.value #>> '{}' ELSE j.value::text END"
           " FROM products p, jsonb_each(CASE jsonb_typeof(json_or_null(p.module_data)) WHEN 'object'"
           " THEN json_or_null(p.module_data) END) j WHERE p.store_id = ? AND p.module_code = ?"
           " AND j.key IN (" + dialect.listValues("?") + ")";
}

// A product's design number, or its older `design` where that is empty.
std::string designSql(const Dialect& dialect)
{
    return "SELECT DISTINCT value FROM (SELECT trim(COALESCE(NULLIF(" + dialect.objectField("module_data", "designNo")
        + ", ''), " + dialect.objectField("module_data", "design") + ", '')) AS value FROM products"
        " WHERE store_id = ? AND module_code = ? AND " + dialect.isJson("module_data") + ") AS designs WHERE value <> ''"
        " ORDER BY value LIMIT ?";
}

}

std::vector<std::string> AttributeStore::values(const Workspace& workspace, Attribute attribute)
{
    auto guard = m_db.lock();
    const std::string design = attribute == Attribute::Design ? designSql(m_db.dialect()) : std::string();
    Statement query(m_db, attribute == Attribute::Design ? design.c_str() : sqlFor(attribute));
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, kMaxValues);
    std::vector<std::string> values;
    while (query.step())
        values.push_back(query.text(0));
    return values;
}

std::map<std::string, std::vector<std::string>> AttributeStore::moduleDataValues(
    const Workspace& workspace, const std::vector<std::string>& keys)
{
    std::map<std::string, std::set<std::string>> found;
    for (const std::string& key : keys)
        found[key];
    {
        auto guard = m_db.lock();
        // The wanted keys travel as one bound JSON list, so no key ever becomes SQL or a JSON path.
        Statement query(m_db, moduleDataEntriesSql(m_db.dialect()).c_str());
        // No stored key holds a NUL (PostgreSQL's JSON cannot), so such a key is not looked up.
        json wanted = json::array();
        for (const std::string& key : keys)
            if (key.find('\0') == std::string::npos)
                wanted.push_back(key);
        query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, wanted.dump());
        while (query.step()) {
            std::set<std::string>& values = found[query.text(0)];
            if (values.size() >= static_cast<size_t>(kMaxValues))
                continue;
            const std::string type = query.text(1);
            const json elements = type == "array" ? json::parse(query.text(2), nullptr, false)
                : type == "true" || type == "false" ? json::array({ type == "true" })
                : type == "text" ? json::array({ query.text(2) })
                : type == "integer" || type == "real" ? json::array({ json::parse(query.text(2), nullptr, false) })
                                                      : json::array();
            if (!elements.is_array())
                continue;
            for (const json& element : elements)
                if (const std::string text = suggestionText(element); !text.empty())
                    values.insert(text);
        }
    }
    std::map<std::string, std::vector<std::string>> result;
    for (auto& [key, values] : found)
        result[key] = std::vector<std::string>(values.begin(), values.end());
    return result;
}
