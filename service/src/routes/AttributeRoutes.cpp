/*
 * Answers read requests for the values already in use for a product field. A table ties each list
 * path to a store attribute and a reply shape, and one handler body serves the whole table under
 * both the garment and the universal base path. Custom fields go another way: the caller names
 * them in the query, and the reply maps field names to their values. Handlers resolve the caller
 * and then the workspace before they ask the store.
 */
#include "routes/AttributeRoutes.h"

#include "app/Text.h"
#include "http/ApiError.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "store/AttributeStore.h"

#include <algorithm>
#include <sstream>

using nlohmann::json;

namespace {

constexpr size_t kMaxKeys = 100;
constexpr size_t kMaxKeyLength = 100;

// Brands and categories are records with a `name`, units records with a
// `name` and `shortName`; the other lists are plain texts.
enum class Shape { Named, Unit, Text };

struct AttributePath {
    const char* path;
    Attribute attribute;
    Shape shape;
};

// A row added here becomes a route under both base paths, with no further code unless it needs a
// new shape.
const AttributePath kPaths[] = {
    { "/brand", Attribute::Brand, Shape::Named },
    { "/category", Attribute::Category, Shape::Named },
    { "/unit", Attribute::Unit, Shape::Unit },
    { "/unique/name", Attribute::Name, Shape::Text },
    { "/unique/hsn", Attribute::Hsn, Shape::Text },
    { "/unique/design", Attribute::Design, Shape::Text },
    { "/size", Attribute::Size, Shape::Text },
    { "/color", Attribute::Color, Shape::Text },
};

json shaped(const std::vector<std::string>& values, Shape shape)
{
    // Starting from an explicit array makes an empty list go out as [], where a default json would
    // be null.
    json list = json::array();
    for (const std::string& value : values) {
        if (shape == Shape::Named)
            list.push_back({ { "name", value } });
        else if (shape == Shape::Unit)
            list.push_back({ { "name", value }, { "shortName", value } });
        else
            list.push_back(value);
    }
    return list;
}

// "keys" is one comma-separated query value.
std::vector<std::string> keysOf(const std::string& text)
{
    std::vector<std::string> keys;
    std::istringstream parts(text);
    for (std::string key; std::getline(parts, key, ',');) {
        key = Text::trimmed(key);
        // Blanks and repeats are dropped before the limits apply: "a, ,b,a" gives a and b.
        if (key.empty() || std::find(keys.begin(), keys.end(), key) != keys.end())
            continue;
        if (key.size() > kMaxKeyLength)
            throw ApiError::badRequest("keys holds a key that is too long");
        keys.push_back(key);
    }
    // Counted after repeats are gone, so naming one field twice does not use up the limit.
    if (keys.size() > kMaxKeys)
        throw ApiError::badRequest("keys names too many fields");
    return keys;
}

}

void AttributeRoutes::install(ApiServer& server)
{
    for (const std::string base : { "/api/garment/attributes", "/api/universal/attributes" }) {
        for (const AttributePath& entry : kPaths) {
            // The handler runs after install() has returned, so it holds its own copy of the row.
            // It keeps only a pointer to this object, which must therefore outlive the server's
            // use of the route.
            server.get(base + entry.path, Access::Read, [this, entry](const httplib::Request& request, httplib::Response& response) {
                const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
                Reply::data(response, shaped(m_attributes.values(workspace, entry.attribute), entry.shape));
            });
        }
    }
    server.get("/api/universal/attributes/custom-suggest", Access::Read,
        [this](const httplib::Request& req, httplib::Response& res) { customSuggest(req, res); });
}

void AttributeRoutes::customSuggest(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    const std::vector<std::string> keys = keysOf(RequestBody::queryText(request, "keys"));
    // Created as an object so that a request without keys is answered with {} and not null.
    json suggestions = json::object();
    for (auto& [key, values] : m_attributes.moduleDataValues(workspace, keys))
        suggestions[key] = values;
    Reply::data(response, suggestions);
}
