/*
 * Turns one row of the product or customer query into the JSON record sent to a terminal, reading
 * the columns by position. The append functions write the record as text at the end of the
 * caller's buffer. The functions returning a value run the same append function into a local
 * string and parse it, so both forms carry the same fields. A query passed here has to start with
 * the matching column list, because the indexes are counted along it.
 */
#include "store/CatalogueRecords.h"

#include "app/JsonText.h"
#include "db/Statement.h"

using nlohmann::json;

namespace CatalogueRecords {

// The positions are a contract: appendProduct reads each column by index, and the paging code
// takes column 0 as the record id. A new column belongs at the end, as inserting one earlier
// shifts the fields after it.
const char* const kProductColumns =
    "SELECT v.id, v.product_id, v.barcode, p.name, p.brand, p.category, p.unit, v.size, v.color, v.sale_price,"
    " v.mrp, v.stock, p.gst_percent, p.hsn, p.module_data, v.updated_at, p.scale_code"
    " FROM product_variants v JOIN products p ON p.id = v.product_id";

const char* const kCustomerColumns =
    "SELECT id, name, phone, email, gstin, customer_type, address, city, state, updated_at FROM customers";

// Parsing with exceptions off yields a discarded value for malformed text, which is not an object
// either, so broken text and a valid `[1]` both come back as `{}`.
json storedObject(const std::string& text)
{
    json parsed = json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : json::object();
}

void appendProduct(std::string& out, const Statement& row)
{
    const long long variantId = row.integer(0);
    const std::string_view barcode = row.textView(2);
    const std::string_view size = row.textView(7);
    const std::string_view color = row.textView(8);
    const double salePrice = row.real(9);
    const double mrp = row.real(10);
    const double stock = row.real(11);
    const double gstPercent = row.real(12);
    // The common `{}` is copied through without parsing. Other text is parsed and written out
    // again, so malformed module data cannot break the surrounding record, and invalid UTF-8 is
    // replaced instead of making dump throw.
    const std::string_view moduleData = row.textView(14);
    JsonText record(out);
    record.idText("id", variantId)
        .idText("variantId", variantId)
        .idText("productId", row.integer(1))
        .text("barcode", barcode)
        .text("name", row.textView(3))
        .text("brand", row.textView(4))
        .text("category", row.textView(5))
        .text("unit", row.textView(6))
        .text("size", size)
        .text("color", color)
        .number("rate", salePrice)
        .number("salePrice", salePrice)
        .number("mrp", mrp)
        .number("stock", stock)
        .number("gstPercent", gstPercent)
        .number("taxRate", gstPercent)
        .text("hsn", row.textView(13))
        .text("scaleCode", row.textView(16))
        .json("moduleData",
            moduleData == "{}" ? "{}"
                               : storedObject(std::string(moduleData)).dump(-1, ' ', false, json::error_handler_t::replace))
        .text("serverUpdatedAt", row.textView(15));
    // Written directly into the buffer while the record is still open: the leading comma follows
    // the last field above, and the record may be closed only after the bracket.
    out += R"(,"variants":[)";
    JsonText variant(out);
    variant.idText("id", variantId)
        .text("barcode", barcode)
        .text("size", size)
        .text("color", color)
        .number("mrp", mrp)
        .number("salePrice", salePrice)
        .number("stock", stock)
        .close();
    out += ']';
    record.close();
}

void appendCustomer(std::string& out, const Statement& row)
{
    JsonText(out)
        .idText("id", row.integer(0))
        .text("name", row.textView(1))
        .text("phone", row.textView(2))
        .text("email", row.textView(3))
        .text("gstin", row.textView(4))
        .text("customerType", row.textView(5))
        .text("address", row.textView(6))
        .text("city", row.textView(7))
        .text("state", row.textView(8))
        .text("serverUpdatedAt", row.textView(9))
        .close();
}

json product(const Statement& row)
{
    std::string text;
    appendProduct(text, row);
    return json::parse(text);
}

json customer(const Statement& row)
{
    std::string text;
    appendCustomer(text, row);
    return json::parse(text);
}

}
