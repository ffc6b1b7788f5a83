/*
 * Rebuilds bills from their sales rows as JSON, reading only. Each public method takes the
 * database lock, selects with one shared column list and hands the row to billOf, which runs
 * further queries for the customer and the lines while the outer statement still stands on that
 * row. A line is merged from what the bill stored, its module data and the catalogue, in that
 * order of preference. Payloads that do not parse cost only the fields they held; the columns
 * still fill the rest.
 */
#include "store/SavedBills.h"

#include "app/Text.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "store/CatalogueRecords.h"

#include <algorithm>

using nlohmann::json;

namespace {

// billOf and customerOf read these by position (3 is the customer id, 10 the payload, 13 to 16 the
// e-invoice details), so a new column belongs at the end of the list.
const char* const kBillColumns =
    "SELECT id, invoice_number, status, customer_id, customer_name, customer_phone, customer_gstin, invoice_type,"
    " tax_amount, grand_total, payload, created_at, updated_at, irn, ack_no, ack_date, signed_qr_code FROM sales";

// Bill-level fields kept as the terminal sent them; absent ones stay absent,
// because the terminal tells "stored as 0" from "not stored".
const char* const kPayloadFields[]
    = { "globalDiscountAmt", "globalDiscountValue", "globalDiscountType", "tableDiscountMode", "tender", "exchangeCreditNoteNumber" };

// Discount memory that a draft keeps in each line's module data; lines carry
// it at their top level too.
const char* const kDiscountMemory[] = { "_billingDiscountMode", "_billingDiscountValue", "_billingGlobalDiscountType",
    "_billingGlobalDiscountValue" };

// The first value that is text with something in it; the terminal writes
// "-" for a field it did not know.
std::string firstText(std::initializer_list<json> candidates)
{
    for (const json& value : candidates) {
        // Numbers and nulls are passed over too: a code stored as a number yields to the next
        // source.
        if (!value.is_string())
            continue;
        const std::string text = Text::trimmed(value.get<std::string>());
        if (!text.empty() && text != "-")
            return text;
    }
    return {};
}

// A stored 0 is kept; a number sent as text, such as "18", gives the fallback.
double numberOr(const json& value, double fallback)
{
    return value.is_number() ? value.get<double>() : fallback;
}

// A missing key and a value that is no object both give null, which firstText and numberOr pass
// over.
json field(const json& object, const char* key)
{
    return object.is_object() ? object.value(key, json()) : json();
}

// A line as billed, completed from the catalogue where the bill left a
// field out and the variant is still the workspace's.
json lineOf(const Statement& row)
{
    // With exceptions off, text that does not parse gives a discarded value, which is no object,
    // so the line starts empty and is filled from its columns.
    json line = json::parse(row.text(6), nullptr, false);
    if (!line.is_object())
        line = json::object();
    json moduleData = field(line, "moduleData");
    if (!moduleData.is_object())
        moduleData = json::object();
    // Column 7 is the joined variant's id, null when the join found none in this workspace.
    // Columns 8 to 19 are used only when it is set.
    const bool known = !row.isNull(7);
    const json catalogue = known ? json {
        { "name", row.text(14) }, { "brand", row.text(15) }, { "category", row.text(16) }, { "unit", row.text(17) },
        { "hsn", row.text(18) }, { "barcode", row.text(9) }, { "size", row.text(10) }, { "color", row.text(11) } }
                                 : json::object();
    // With "-" as the line's size, none in the module data and "M" in the catalogue, the result is
    // "M". The catalogue object has no sku, so that one comes from the bill or stays empty.
    const auto pick = [&](const char* key) {
        return firstText({ field(line, key), field(moduleData, key), field(catalogue, key) });
    };
    const std::string unit = pick("unit");
    // The price in here is the catalogue's present sale price, while the line's own price below
    // stays the billed rate: billed at 90 and now sold at 100, the line says 90 and its product
    // 100.
    const json product = {
        { "name", firstText({ field(line, "name"), json(row.text(3)), field(catalogue, "name") }) },
        { "sku", pick("sku") },
        { "hsn", pick("hsn") },
        { "taxRate", numberOr(field(line, "taxRate"), known ? row.real(19) : 0) },
        { "price", known ? row.real(13) : row.real(5) },
        { "brand", { { "name", pick("brand") } } },
        { "category", { { "name", pick("category") } } },
        { "unit", { { "name", unit }, { "shortName", unit } } },
    };
    const json variant = {
        { "barcode", pick("barcode") },
        { "mrp", numberOr(field(line, "mrp"), known ? row.real(12) : 0) },
        { "size", { { "name", pick("size") } } },
        { "color", { { "name", pick("color") } } },
    };
    // A value already at the line's top level wins over the one in its module data.
    for (const char* key : kDiscountMemory)
        if (moduleData.contains(key) && !line.contains(key))
            line[key] = moduleData[key];
    // Set after the payload was read, so the columns replace whatever it held under these keys;
    // the id becomes that of the sale_items row.
    line["id"] = std::to_string(row.integer(0));
    // A line stored without a product id takes the one its variant belongs to.
    line["productId"] = row.text(1).empty() && known ? std::to_string(row.integer(8)) : row.text(1);
    line["productVariantId"] = row.text(2);
    line["price"] = row.real(5);
    line["quantity"] = row.real(4);
    line["product"] = product;
    line["variant"] = variant;
    line["moduleData"] = moduleData;
    return line;
}

json linesOf(Database& db, const Workspace& workspace, long long saleId)
{
    // The workspace conditions stand in the join, not in WHERE, where they would drop every line
    // whose variant is gone or was made offline. Their placeholders therefore come before the sale
    // id. lineOf reads the columns by position.
    const std::string sql = "SELECT i.id, i.product_id, i.variant_id, i.name, i.qty, i.rate, i.payload,"
                            " v.id, v.product_id, v.barcode, v.size, v.color, v.mrp, v.sale_price,"
                            " p.name, p.brand, p.category, p.unit, p.hsn, p.gst_percent"
                            " FROM sale_items i LEFT JOIN product_variants v ON v.id = "
        + db.dialect().idFromText("i.variant_id")
        + " AND v.store_id = ? AND v.module_code = ?"
          " LEFT JOIN products p ON p.id = v.product_id WHERE i.sale_id = ? ORDER BY i.line_no";
    Statement query(db, sql.c_str());
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, saleId);
    json lines = json::array();
    while (query.step())
        lines.push_back(lineOf(query));
    return lines;
}

// The organisation's customer record when the bill names one; otherwise what
// the bill itself says of its customer, or null for a walk-in bill.
json customerOf(Database& db, const Workspace& workspace, const Statement& bill)
{
    // At most 18 digits keeps std::stoll below in range, since a 64-bit number holds any value of
    // that length.
    const std::string customerId = bill.text(3);
    // An id the terminal made offline names no record here.
    const bool serverId = !customerId.empty() && customerId.size() <= 18
        && std::all_of(customerId.begin(), customerId.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (serverId) {
        const std::string sql = std::string(CatalogueRecords::kCustomerColumns) + " WHERE id = ? AND org_id = ?";
        Statement query(db, sql.c_str());
        query.bind(1, std::stoll(customerId)).bind(2, workspace.orgId);
        // With no such record in the organisation, the bill's own fields are used below, and the
        // id is still returned with them.
        if (query.step())
            return CatalogueRecords::customer(query);
    }
    if (customerId.empty() && bill.text(4).empty() && bill.text(5).empty())
        return nullptr;
    return { { "id", customerId.empty() ? json() : json(customerId) }, { "name", bill.text(4) },
        { "phone", bill.text(5) }, { "gstin", bill.text(6) } };
}

// The caller holds the lock and keeps the row's statement where it is: columns are still read from
// it after the nested queries. Each bill costs one query for its lines and at most one for its
// customer.
json billOf(Database& db, const Workspace& workspace, const Statement& row)
{
    const std::string customerId = row.text(3);
    json bill = {
        { "id", std::to_string(row.integer(0)) },
        { "invoiceNumber", row.text(1) },
        { "status", row.text(2) },
        { "customerId", customerId.empty() ? json() : json(customerId) },
        { "customerName", row.text(4) },
        { "customerPhone", row.text(5) },
        { "customerGstin", row.text(6) },
        { "invoiceType", row.text(7) },
        { "taxAmount", row.real(8) },
        { "grandTotal", row.real(9) },
        { "createdAt", row.text(11) },
        { "updatedAt", row.text(12) },
        { "customer", customerOf(db, workspace, row) },
        { "items", linesOf(db, workspace, row.integer(0)) },
    };
    // Only a registered bill carries e-invoice details; others leave them out.
    if (!row.text(13).empty()) {
        bill["irn"] = row.text(13);
        bill["ackNo"] = row.text(14);
        bill["ackDate"] = row.text(15);
        bill["signedQrCode"] = row.text(16);
    }
    // A payload that does not parse is no object either, so none of these fields is copied and the
    // bill still loads.
    const json payload = json::parse(row.text(10), nullptr, false);
    for (const char* key : kPayloadFields)
        if (payload.is_object() && payload.contains(key))
            bill[key] = payload[key];
    return bill;
}

}

// Status is not tested, so a draft is found as well as a final bill.
json SavedBills::find(const Workspace& workspace, long long saleId)
{
    auto guard = m_db.lock();
    const std::string sql = std::string(kBillColumns) + " WHERE id = ? AND store_id = ? AND module_code = ?";
    Statement query(m_db, sql.c_str());
    query.bind(1, saleId).bind(2, workspace.storeId).bind(3, workspace.moduleCode);
    return query.step() ? billOf(m_db, workspace, query) : json();
}

json SavedBills::findFinal(const Workspace& workspace, const std::string& invoiceNumber)
{
    auto guard = m_db.lock();
    const std::string sql = std::string(kBillColumns)
        + " WHERE store_id = ? AND module_code = ? AND invoice_number = ? AND status = 'final'";
    Statement query(m_db, sql.c_str());
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, invoiceNumber);
    return query.step() ? billOf(m_db, workspace, query) : json();
}

// Ordered by row id, not by time. SaleStore replaces a draft saved again under its number by the
// same device with a new row, so it comes to the front.
json SavedBills::drafts(const Workspace& workspace, int limit)
{
    auto guard = m_db.lock();
    const std::string sql = std::string(kBillColumns)
        + " WHERE store_id = ? AND module_code = ? AND status = 'draft' ORDER BY id DESC LIMIT ?";
    Statement query(m_db, sql.c_str());
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, limit);
    json drafts = json::array();
    while (query.step())
        drafts.push_back(billOf(m_db, workspace, query));
    return drafts;
}
