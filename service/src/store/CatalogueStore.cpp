#include "store/CatalogueStore.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "store/UpdateStamps.h"

using nlohmann::json;

namespace {

const char* const kProductColumns =
    "SELECT v.id, v.product_id, v.barcode, p.name, p.brand, p.category, p.unit, v.size, v.color, v.sale_price,"
    " v.mrp, v.stock, p.gst_percent, p.hsn, p.module_data, v.updated_at"
    " FROM product_variants v JOIN products p ON p.id = v.product_id";

const char* const kCustomerColumns =
    "SELECT id, name, phone, email, gstin, customer_type, address, city, state, updated_at FROM customers";

json moduleDataOf(const std::string& text)
{
    json parsed = json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : json::object();
}

json productRecord(const Statement& row)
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
        { "moduleData", moduleDataOf(row.text(14)) },
        { "serverUpdatedAt", row.text(15) },
        { "variants", json::array({ variant }) },
    };
}

json customerRecord(const Statement& row)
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

// Reads one row more than the page holds to learn whether another page follows.
template <typename MakeRecord>
RecordPage readPage(Statement& query, long long pageSize, MakeRecord makeRecord)
{
    RecordPage page;
    long long read = 0;
    while (query.step()) {
        if (++read > pageSize) {
            page.hasMore = true;
            break;
        }
        page.records.push_back(makeRecord(query));
    }
    return page;
}

}

RecordPage CatalogueStore::productPage(const Workspace& workspace, long long page, long long pageSize)
{
    auto guard = m_db.lock();
    // The offset is walked on the covering index alone; only the page's rows are joined.
    const std::string sql = std::string(kProductColumns)
        + " WHERE v.id IN (SELECT id FROM product_variants WHERE store_id = ? AND module_code = ?"
          " ORDER BY id LIMIT ? OFFSET ?) ORDER BY v.id";
    Statement query(m_db, sql.c_str());
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, pageSize + 1).bind(4, (page - 1) * pageSize);
    return readPage(query, pageSize, productRecord);
}

RecordPage CatalogueStore::customerPage(const Workspace& workspace, long long page, long long pageSize)
{
    auto guard = m_db.lock();
    const std::string sql = std::string(kCustomerColumns)
        + " WHERE id IN (SELECT id FROM customers WHERE org_id = ? ORDER BY id LIMIT ? OFFSET ?) ORDER BY id";
    Statement query(m_db, sql.c_str());
    query.bind(1, workspace.orgId).bind(2, pageSize + 1).bind(3, (page - 1) * pageSize);
    return readPage(query, pageSize, customerRecord);
}

CatalogueDelta CatalogueStore::changesSince(const Workspace& workspace, const std::string& since)
{
    auto guard = m_db.lock();
    CatalogueDelta delta;
    delta.serverTime = m_stamps.next();
    const std::string productSql = std::string(kProductColumns)
        + " WHERE v.store_id = ? AND v.module_code = ? AND v.updated_at > ? ORDER BY v.updated_at, v.id";
    Statement products(m_db, productSql.c_str());
    products.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, since);
    while (products.step())
        delta.products.push_back(productRecord(products));
    const std::string customerSql
        = std::string(kCustomerColumns) + " WHERE org_id = ? AND updated_at > ? ORDER BY updated_at, id";
    Statement customers(m_db, customerSql.c_str());
    customers.bind(1, workspace.orgId).bind(2, since);
    while (customers.step())
        delta.customers.push_back(customerRecord(customers));
    return delta;
}

CatalogueCounts CatalogueStore::counts(const Workspace& workspace)
{
    auto guard = m_db.lock();
    Statement products(m_db, "SELECT COUNT(*) FROM product_variants WHERE store_id = ? AND module_code = ?");
    products.bind(1, workspace.storeId).bind(2, workspace.moduleCode);
    products.step();
    Statement customers(m_db, "SELECT COUNT(*) FROM customers WHERE org_id = ?");
    customers.bind(1, workspace.orgId);
    customers.step();
    return CatalogueCounts { products.integer(0), customers.integer(0) };
}
