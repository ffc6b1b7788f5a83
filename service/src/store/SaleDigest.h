#pragma once
// A digest of what a sale is: its lines, totals, customer and payments. An
// upload repeated after a lost answer gives the same digest; another sale
// under the same number gives another.
#include <nlohmann/json.hpp>

#include <string>

namespace SaleDigest {

// Hex SHA-256 of the sale's content in a fixed form (object keys in order).
std::string of(const nlohmann::json& payload);
// The same for a credit note: its own number is not content, the invoice it
// reverses is.
std::string ofCreditNote(const nlohmann::json& payload);
// Hex SHA-256 of a record every field of which is content, times included
// (a shift's opening, a cash movement, a Z report).
std::string ofWhole(const nlohmann::json& record);

}
