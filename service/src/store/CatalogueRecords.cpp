#include "store/CatalogueRecords.h"

#include "db/Statement.h"

using nlohmann::json;

namespace CatalogueRecords {

const char* const kProductColumns =
    "SELECT v.id, v.product_id, v.barcode, p.name, p.brand, p.category, p.unit, v.size, v.color, v.sale_price,"
    " v.mrp, v.stock, p.gst_percent, p.hsn, p.module_data, v.updated_at"
    " FROM product_variants v JOIN products p ON p.id = v.product_id";

const char* const kCustomerColumns =
    "SELECT id, name, phone, email, gstin, customer_type, address, city, state, updated_at FROM customers";

// Ids go out as text, amounts as REAL even when stored otherwise, and module
// data that is not a JSON object as an empty object, as product() and
// customer() below answer them.
const char* const kProductJsonColumns =
    "SELECT v.id, json_object('id', CAST(v.id AS TEXT), 'variantId', CAST(v.id AS TEXT),"
    " 'productId', CAST(v.product_id AS TEXT), 'barcode', v.barcode, 'name', p.name, 'brand', p.brand,"
    " 'category', p.category, 'unit', p.unit, 'size', v.size, 'color', v.color,"
    " 'rate', CAST(v.sale_price AS REAL), 'salePrice', CAST(v.sale_price AS REAL), 'mrp', CAST(v.mrp AS REAL),"
    " 'stock', CAST(v.stock AS REAL), 'gstPercent', CAST(p.gst_percent AS REAL),"
    " 'taxRate', CAST(p.gst_percent AS REAL), 'hsn', p.hsn,"
    " 'moduleData', CASE WHEN p.module_data = '{}' THEN json_object()"
    "   WHEN json_valid(p.module_data) AND json_type(p.module_data) = 'object' THEN json(p.module_data)"
    "   ELSE json_object() END,"
    " 'serverUpdatedAt', v.updated_at,"
    " 'variants', json_array(json_object('id', CAST(v.id AS TEXT), 'barcode', v.barcode, 'size', v.size,"
    "   'color', v.color, 'mrp', CAST(v.mrp AS REAL), 'salePrice', CAST(v.sale_price AS REAL),"
    "   'stock', CAST(v.stock AS REAL))))"
    " FROM product_variants v JOIN products p ON p.id = v.product_id";

const char* const kCustomerJsonColumns =
    "SELECT id, json_object('id', CAST(id AS TEXT), 'name', name, 'phone', phone, 'email', email, 'gstin', gstin,"
    " 'customerType', customer_type, 'address', address, 'city', city, 'state', state,"
    " 'serverUpdatedAt', updated_at)"
    " FROM customers";

json storedObject(const std::string& text)
{
    json parsed = json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : json::object();
}

json product(const Statement& row)
{
    const std::string variantId = std::to_string(row.integer(0));
    const double salePrice = row.real(9);
    const double mrp = row.real(10);
    const double stock = row.real(11);
    const double gstPercent = row.real(12);
    json variant = {
        { "id", variantId },
        { "barcode", row.text(2) },
        { "size", row.text(7) },
        { "color", row.text(8) },
        { "mrp", mrp },
        { "salePrice", salePrice },
        { "stock", stock },
    };
    return json {
        { "id", variantId },
        { "variantId", variantId },
        { "productId", std::to_string(row.integer(1)) },
        { "barcode", row.text(2) },
        { "name", row.text(3) },
        { "brand", row.text(4) },
        { "category", row.text(5) },
        { "unit", row.text(6) },
        { "size", row.text(7) },
        { "color", row.text(8) },
        { "rate", salePrice },
        { "salePrice", salePrice },
        { "mrp", mrp },
        { "stock", stock },
        { "gstPercent", gstPercent },
        { "taxRate", gstPercent },
        { "hsn", row.text(13) },
        { "moduleData", storedObject(row.text(14)) },
        { "serverUpdatedAt", row.text(15) },
        { "variants", json::array({ variant }) },
    };
}

json customer(const Statement& row)
{
    return json {
        { "id", std::to_string(row.integer(0)) },
        { "name", row.text(1) },
        { "phone", row.text(2) },
        { "email", row.text(3) },
        { "gstin", row.text(4) },
        { "customerType", row.text(5) },
        { "address", row.text(6) },
        { "city", row.text(7) },
        { "state", row.text(8) },
        { "serverUpdatedAt", row.text(9) },
    };
}

}
