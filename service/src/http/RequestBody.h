#pragma once
// Readers for JSON bodies and query values. Each one throws a 400 ApiError
// naming the field, so a client mistake never reaches storage or becomes a 500.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace RequestBody {

using nlohmann::json;

// Texts longer than this are refused: no field a terminal sends comes near it.
constexpr size_t kMaxTextBytes = 4000;
// Amounts and quantities beyond this are refused: far beyond any bill, and
// well inside the range where a double still holds paise exactly.
constexpr double kMaxMagnitude = 1e12;

json parseObject(const std::string& body);
// The request's body; a body sent with another content type than JSON is refused.
json parseObject(const httplib::Request& request);
// As above for a body of at most `maxBytes`; a larger one is refused with
// 413 before it is parsed.
json parseObject(const std::string& body, size_t maxBytes);
json parseObject(const httplib::Request& request, size_t maxBytes);

// Present, a string, and not blank.
std::string requireText(const json& object, const char* field);
// Absent or null gives nothing; any other non-string is an error.
std::optional<std::string> optionalText(const json& object, const char* field, size_t maxBytes = kMaxTextBytes);
// Ids arrive as text; a number is taken as its decimal text.
std::optional<std::string> optionalId(const json& object, const char* field);
// For a change: absent gives nothing (keep the stored value), null gives
// empty text (clear it); any other non-string is an error.
std::optional<std::string> textChange(const json& object, const char* field, size_t maxBytes = kMaxTextBytes);
bool optionalFlag(const json& object, const char* field, bool fallback);
std::optional<double> optionalNumber(const json& object, const char* field);
// A number, or text as a cashier typed it into a number cell ("12.5");
// empty text counts as absent.
std::optional<double> optionalTypedNumber(const json& object, const char* field);
long long requireWholeNumber(const json& object, const char* field, long long min, long long max);
// Absent or null is allowed; otherwise the field must be of the named JSON kind.
void expectKindIfPresent(const json& object, const char* field, json::value_t kind, const char* kindName);

// A query parameter that must be a whole number from min to max when given.
long long queryWholeNumber(
    const httplib::Request& request, const char* name, long long fallback, long long min, long long max);
std::string queryText(const httplib::Request& request, const char* name);

}
