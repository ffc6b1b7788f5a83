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
