/*
 * Turns JSON bodies and query values into checked C++ values, throwing an ApiError at the first
 * one that does not fit. A caller gets an object from one of the `parseObject` overloads, which
 * all end in the one taking plain text, and hands it to the field readers. Those treat an absent
 * field and a null one alike, except `textChange`, which looks the field up itself to tell them
 * apart. No state is kept between calls.
 */
#include "http/RequestBody.h"

#include "http/ApiError.h"

#include <cctype>
#include <cmath>

namespace RequestBody {

namespace {

constexpr int kMaxDepth = 32;

// The pointer leads into `object`, so it is good only while that object lives and is not changed.
const json* fieldOf(const json& object, const char* field)
{
    const auto found = object.find(field);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The limit counts bytes, not characters: with 4000 bytes, a text of three-byte UTF-8 characters
// can hold 1333 of them.
std::string limitedText(const json& value, const char* field, size_t maxBytes)
{
    if (!value.is_string())
        throw ApiError::badRequest(std::string(field) + " must be text");
    std::string text = value.get<std::string>();
    if (text.size() > maxBytes)
        throw ApiError::badRequest(std::string(field) + " is too long");
    return text;
}

double inRange(double number, const char* field)
{
    // Finiteness is tested on its own because NaN compares false with everything and would slip
    // past the magnitude test.
    if (!std::isfinite(number) || std::fabs(number) > kMaxMagnitude)
        throw ApiError::badRequest(std::string(field) + " is out of range");
    return number;
}

// "application/json", in any case, with or without parameters such as a charset.
bool isJsonContentType(const std::string& contentType)
{
    // Without a semicolon `find` gives npos and `substr` keeps the whole text. " Application/JSON;
    // charset=utf-8" is cut to " Application/JSON", then trimmed and lowered to
    // "application/json".
    std::string mediaType = contentType.substr(0, contentType.find(';'));
    const auto first = mediaType.find_first_not_of(" \t");
    const auto last = mediaType.find_last_not_of(" \t");
    mediaType = first == std::string::npos ? std::string() : mediaType.substr(first, last - first + 1);
    for (char& c : mediaType)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return mediaType == "application/json";
}

}

json parseObject(const std::string& body)
{
    // An empty body reads as an empty object, so it fails on the fields it lacks.
    if (body.find_first_not_of(" \t\r\n") == std::string::npos)
        return json::object();
    // Deep nesting is refused while parsing: storing or printing a value
    // recurses once per level and would overflow the stack.
    bool tooDeep = false;
    // Returning false makes the parser drop the value. The flag stays set, so everything after the
    // first value that is too deep is dropped as well.
    const json::parser_callback_t limitDepth = [&tooDeep](int depth, json::parse_event_t, json&) {
        if (depth > kMaxDepth)
            tooDeep = true;
        return !tooDeep;
    };
    // The last argument turns parse exceptions off: bad syntax comes back as a discarded value.
    // The depth flag is tested first, since dropped values can leave a discarded result too and
    // would then be reported as invalid JSON.
    json parsed = json::parse(body, limitDepth, false);
    if (tooDeep)
        throw ApiError::badRequest("Request body is nested too deeply");
    if (parsed.is_discarded())
        throw ApiError::badRequest("Request body must be valid JSON");
    if (!parsed.is_object())
        throw ApiError::badRequest("Request body must be a JSON object");
    return parsed;
}

json parseObject(const httplib::Request& request)
{
    // A blank body needs no content type, so a request without a body is not refused for lacking
    // the header.
    if (!isBlank(request.body) && !isJsonContentType(request.get_header_value("Content-Type")))
        throw ApiError::badRequest("Request body must be sent as application/json");
    return parseObject(request.body);
}

json parseObject(const std::string& body, size_t maxBytes)
{
    if (body.size() > maxBytes)
        throw ApiError(413, "Request body too large");
    return parseObject(body);
}

json parseObject(const httplib::Request& request, size_t maxBytes)
{
    // Size comes before content type, so an oversized body gets 413 whatever type it was sent as.
    if (request.body.size() > maxBytes)
        throw ApiError(413, "Request body too large");
    return parseObject(request);
}

std::string requireText(const json& object, const char* field)
{
    const auto value = optionalText(object, field);
    if (!value || isBlank(*value))
        throw ApiError::badRequest(std::string(field) + " is required");
    // Blankness is only tested, not trimmed away: " A1 " comes back with its spaces.
    return *value;
}

std::optional<std::string> optionalText(const json& object, const char* field, size_t maxBytes)
{
    const json* value = fieldOf(object, field);
    if (!value)
        return std::nullopt;
    return limitedText(*value, field, maxBytes);
}

std::optional<std::string> optionalId(const json& object, const char* field)
{
    const json* value = fieldOf(object, field);
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return limitedText(*value, field, kMaxTextBytes);
    // 42 becomes "42", but 42.0 is stored as a floating-point number and is refused.
    if (value->is_number_integer())
        return std::to_string(value->get<long long>());
    throw ApiError::badRequest(std::string(field) + " must be an id");
}

std::optional<std::string> textChange(const json& object, const char* field, size_t maxBytes)
{
    const auto found = object.find(field);
    if (found == object.end())
        return std::nullopt;
    if (found->is_null())
        return std::string();
    // Empty text passes through and so means the same as null to the caller: clear the stored
    // value.
    return limitedText(*found, field, maxBytes);
}

bool optionalFlag(const json& object, const char* field, bool fallback)
{
    const json* value = fieldOf(object, field);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        throw ApiError::badRequest(std::string(field) + " must be true or false");
    return value->get<bool>();
}

std::optional<double> optionalNumber(const json& object, const char* field)
{
    const json* value = fieldOf(object, field);
    if (!value)
        return std::nullopt;
    // Text is refused even when it spells a number; `optionalTypedNumber` is the reader that takes
    // "12".
    if (!value->is_number())
        throw ApiError::badRequest(std::string(field) + " must be a number");
    return inRange(value->get<double>(), field);
}

std::optional<double> optionalTypedNumber(const json& object, const char* field)
{
    const json* value = fieldOf(object, field);
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return inRange(value->get<double>(), field);
    if (!value->is_string())
        throw ApiError::badRequest(std::string(field) + " must be a number");
    const std::string text = value->get<std::string>();
    if (isBlank(text))
        return std::nullopt;
    size_t used = 0;
    double number = 0;
    try {
        // `stod` skips leading blanks and sets `used` to where the number ended. "12.5 " gives 4
        // and leaves a blank, which is accepted; "12abc" gives 2 and leaves "abc", which is
        // refused below. A number too large for a double throws and ends up refused as well.
        number = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // `stod` also reads words such as "inf" and "nan", so the result must be checked for being
    // finite.
    if (used == 0 || !isBlank(text.substr(used)) || !std::isfinite(number))
        throw ApiError::badRequest(std::string(field) + " must be a number");
    return inRange(number, field);
}

long long requireWholeNumber(const json& object, const char* field, long long min, long long max)
{
    const json* value = fieldOf(object, field);
    if (!value)
        throw ApiError::badRequest(std::string(field) + " is required");
    // 5 and 5.0 both count as whole, 5.5 does not, since a client may write a whole number with a
    // decimal point.
    const bool whole = value->is_number_integer()
        || (value->is_number_float() && std::floor(value->get<double>()) == value->get<double>());
    if (!whole)
        throw ApiError::badRequest(std::string(field) + " must be a whole number");
    // The range is checked on the double before the cast, because casting a double that does not
    // fit a long long is undefined. Whole numbers up to 2^53 pass through the double exactly.
    const double number = value->get<double>();
    if (number < static_cast<double>(min) || number > static_cast<double>(max))
        throw ApiError::badRequest(
            std::string(field) + " must be from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<long long>(number);
}

void expectKindIfPresent(const json& object, const char* field, json::value_t kind, const char* kindName)
{
    const json* value = fieldOf(object, field);
    if (!value)
        return;
    // `number_float` stands for a number of whatever kind: 5 is stored as an integer and would
    // fail a plain comparison of types.
    const bool matches = kind == json::value_t::number_float ? value->is_number() : value->type() == kind;
    if (!matches)
        throw ApiError::badRequest(std::string(field) + " must be " + kindName);
}

long long queryWholeNumber(
    const httplib::Request& request, const char* name, long long fallback, long long min, long long max)
{
    if (!request.has_param(name))
        return fallback;
    const std::string raw = request.get_param_value(name);
    size_t used = 0;
    long long value = 0;
    try {
        value = std::stoll(raw, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // The whole text must be used up: "10x" stops at 2 of 3 characters and is refused. A failed
    // conversion leaves `used` at 0, which differs from the size of every text but the empty one,
    // hence the separate test for that.
    if (raw.empty() || used != raw.size() || value < min || value > max)
        throw ApiError::badRequest(std::string(name) + " must be a whole number from " + std::to_string(min) + " to "
            + std::to_string(max));
    return value;
}

std::string queryText(const httplib::Request& request, const char* name)
{
    // An absent parameter and an empty one look the same to the caller.
    return request.has_param(name) ? request.get_param_value(name) : std::string();
}

}
