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

// The record of a row as JSON object text appended to `out`: pages of
// thousands go into an answer this way without building values first.
void appendProduct(std::string& out, const Statement& row);
void appendCustomer(std::string& out, const Statement& row);
// The same records as values.
nlohmann::json product(const Statement& row);
nlohmann::json customer(const Statement& row);
// Stored JSON object text (module data, preferences); anything else reads as an empty object.
nlohmann::json storedObject(const std::string& text);

}
