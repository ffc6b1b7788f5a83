/*
 * Answers product searches made while billing and adds products from a quick-add form. A search
 * takes one of two ways: a scale code goes to its own lookup, other text to a suggestion search
 * with a limit. Quick-add turns the body into a NewProduct, checking as it reads, and the store
 * then reports whether the barcode or scale code was taken. Both handlers work inside the
 * workspace of the request.
 */
#include "routes/ProductRoutes.h"

#include "app/Text.h"
#include "http/ApiError.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "store/ProductStore.h"

#include <algorithm>
#include <cctype>

using nlohmann::json;

namespace {

// As many as the terminal's own cache search offers.
constexpr int kSuggestLimit = 25;
// Counted in bytes after trimming, so text with multi-byte characters reaches the limit with fewer
// than 200 of them.
constexpr size_t kMaxQueryLength = 200;

// The item code inside a weighing scale's label: 4 to 6 digits.
bool isScaleCode(const std::string& text)
{
    // The unsigned char parameter matters: std::isdigit is undefined for the negative values a
    // plain char can hold. "0042" passes; "123" and "12A4" do not.
    return text.size() >= 4 && text.size() <= 6 && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string trimmedText(const json& body, const char* field)
{
    return Text::trimmed(RequestBody::optionalText(body, field).value_or(""));
}

// The fallback stands in for a missing field only, so a stated 0 stays 0: without "qty" the
// opening stock is 1, with "qty": 0 it is 0.
double amount(const json& body, const char* field, double fallback)
{
    const double value = RequestBody::optionalTypedNumber(body, field).value_or(fallback);
    if (value < 0)
        throw ApiError::badRequest(std::string(field) + " must not be negative");
    return value;
}

// The quick-add request as the dialog sends it: rates and quantities as
// typed, so numbers may arrive as text.
NewProduct readNewProduct(const json& body)
{
    NewProduct product;
    product.barcode = trimmedText(body, "barcode");
    product.name = Text::trimmed(RequestBody::requireText(body, "name"));
    product.brand = trimmedText(body, "brand");
    product.category = trimmedText(body, "category");
    product.unit = trimmedText(body, "unit");
    product.hsn = trimmedText(body, "hsn");
    product.size = trimmedText(body, "size");
    product.color = trimmedText(body, "color");
    product.scaleCode = trimmedText(body, "scaleCode");
    if (!product.scaleCode.empty() && !isScaleCode(product.scaleCode))
        throw ApiError::badRequest("scaleCode must be 4 to 6 digits");
    product.salePrice = amount(body, "rate", 0);
    product.mrp = amount(body, "mrp", 0);
    // An MRP left out or sent as 0 takes the sale price: a rate of 120 without "mrp" gives an MRP
    // of 120. The sale price must therefore be read first.
    if (product.mrp == 0)
        product.mrp = product.salePrice;
    product.openingStock = amount(body, "qty", 1);
    product.gstPercent = amount(body, "gstPercent", 0);
    // amount() has already refused negative values, so only the upper end is left to test.
    if (product.gstPercent > 100)
        throw ApiError::badRequest("gstPercent must be from 0 to 100");
    // Called for its checks alone: a negative purchase rate is refused, though the value is not
    // kept in the product.
    amount(body, "purchaseRate", 0);
    RequestBody::expectKindIfPresent(body, "moduleData", json::value_t::object, "an object");
    if (const auto moduleData = body.find("moduleData"); moduleData != body.end() && moduleData->is_object())
        product.moduleData = *moduleData;
    // Fields that have no column of their own live in the module data, where
    // the design list and the terminal's cart line look for them.
    for (const char* field : { "designNo", "description", "itemType" }) {
        // A value already inside the module data wins over the field beside it: with designNo "A1"
        // inside and "B2" outside, "A1" stays. This is why the module data is copied before this
        // loop.
        const std::string value = trimmedText(body, field);
        if (!value.empty() && !product.moduleData.contains(field))
            product.moduleData[field] = value;
    }
    return product;
}

}

void ProductRoutes::install(ApiServer& server)
{
    // Both search paths share this handler. It holds `this`, so the object must live as long as
    // the server can call its routes.
    const auto suggestHandler = [this](const httplib::Request& req, httplib::Response& res) { suggest(req, res); };
    server.get("/api/garment/products/suggest", Access::Read, suggestHandler);
    server.get("/api/universal/products/suggest", Access::Read, suggestHandler);
    server.post("/api/products/quick-add", Access::Bill, [this](const httplib::Request& req, httplib::Response& res) { quickAdd(req, res); });
}

void ProductRoutes::suggest(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    // A scale label names its item by scale code, never by a text to search for.
    if (const std::string scaleCode = Text::trimmed(RequestBody::queryText(request, "scaleCode")); !scaleCode.empty()) {
        // Once a scale code is given, `query` is ignored, even if the lookup matches nothing. A
        // malformed code is an error, not an empty result.
        if (!isScaleCode(scaleCode))
            throw ApiError::badRequest("scaleCode must be 4 to 6 digits");
        Reply::data(response, m_products.withScaleCode(workspace, scaleCode));
        return;
    }
    const std::string query = Text::trimmed(RequestBody::queryText(request, "query"));
    if (query.size() > kMaxQueryLength)
        throw ApiError::badRequest("query is too long");
    // An empty query is answered with an empty list without asking the store, so a cleared search
    // box is no error.
    Reply::data(response, query.empty() ? json::array() : m_products.suggest(workspace, query, kSuggestLimit));
}

void ProductRoutes::quickAdd(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    const NewProduct product = readNewProduct(RequestBody::parseObject(request));
    const QuickAddResult added = m_products.quickAdd(workspace, product);
    // When both codes are taken, the barcode is the one reported.
    if (added.barcodeTaken)
        throw ApiError(409, "A product with barcode " + added.barcode + " already exists in this store.");
    if (added.scaleCodeTaken)
        throw ApiError(409, "A product with scale code " + product.scaleCode + " already exists in this store.");
    Reply::data(response, added.product, "Product added");
}
