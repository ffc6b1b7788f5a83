#pragma once
// The product and customer records every endpoint answers with (bootstrap,
// delta, suggest, quick-add, customers), read from a row of the column lists
// below, so the terminal caches one shape whatever path delivered it.
#include <nlohmann/json.hpp>

#include <string>

class Statement;

namespace CatalogueRecords {

// One row per sellable variant; append a WHERE clause.
extern const char* const kProductColumns;
extern const char* const kCustomerColumns;
// The same records as JSON object text built by SQLite, for pages of
// thousands where building each record in C++ costs more than the query:
// "SELECT <id>, <record>" over the same tables; append a WHERE clause.
extern const char* const kProductJsonColumns;
extern const char* const kCustomerJsonColumns;

nlohmann::json product(const Statement& row);
nlohmann::json customer(const Statement& row);
// Stored JSON object text (module data, preferences); anything else reads as an empty object.
nlohmann::json storedObject(const std::string& text);

}
