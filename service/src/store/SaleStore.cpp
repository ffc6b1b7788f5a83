#include "store/SaleStore.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "store/InvoiceNumber.h"
#include "store/UpdateStamps.h"

#include <algorithm>

namespace {

std::optional<long long> serverIdOf(const std::string& id)
{
    if (id.empty() || id.size() > 18 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(id);
}

std::optional<long long> existingFinal(Database& db, long long storeId, const std::string& invoiceNumber)
{
    Statement query(db, "SELECT id FROM sales WHERE store_id = ? AND invoice_number = ? AND status = 'final'");
    query.bind(1, storeId).bind(2, invoiceNumber);
    if (!query.step())
        return std::nullopt;
    return query.integer(0);
}

// Ids the service does not know (made offline and never uploaded) are kept
// on the line but move no stock.
void lowerStock(Database& db, const NewSale& sale, const std::string& stamp)
{
    Statement lower(db,
        "UPDATE product_variants SET stock = MAX(0, stock - ?), updated_at = ?"
        " WHERE id = ? AND store_id = ? AND module_code = ?");
    for (const SaleLine& line : sale.lines) {
        const auto variantId = serverIdOf(line.variantId);
        if (!variantId || line.qty <= 0)
            continue;
        lower.bind(1, line.qty).bind(2, stamp).bind(3, *variantId).bind(4, sale.workspace.storeId)
            .bind(5, sale.workspace.moduleCode).run();
        lower.reset();
    }
}

// Lets the service tell how far a device has got through its range.
void noteNumberUsed(Database& db, const NewSale& sale)
{
    const auto parts = InvoiceNumber::split(sale.invoiceNumber);
    if (!parts || sale.deviceId.empty())
        return;
    Statement note(db,
        "UPDATE invoice_allocations SET highest_used = MAX(highest_used, ?)"
        " WHERE store_id = ? AND device_id = ? AND prefix = ? AND ? BETWEEN range_start AND range_end");
    note.bind(1, parts->sequence).bind(2, sale.workspace.storeId).bind(3, sale.deviceId).bind(4, parts->prefix)
        .bind(5, parts->sequence).run();
}

}

RecordedSale SaleStore::recordFinal(const NewSale& sale, const std::string& now)
{
    auto guard = m_db.lock();
    Transaction tx(m_db);
    if (const auto existing = existingFinal(m_db, sale.workspace.storeId, sale.invoiceNumber))
        return RecordedSale { *existing, sale.invoiceNumber, true };

    const std::string stamp = m_stamps.next();
    Statement insert(m_db,
        "INSERT INTO sales (store_id, module_code, invoice_number, status, customer_id, customer_name, customer_phone,"
        " customer_gstin, invoice_type, tax_amount, grand_total, payload, device_id, source, offline_created_at,"
        " created_by, created_at, updated_at) VALUES (?, ?, ?, 'final', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, sale.workspace.storeId).bind(2, sale.workspace.moduleCode).bind(3, sale.invoiceNumber)
        .bind(4, sale.customerId).bind(5, sale.customerName).bind(6, sale.customerPhone).bind(7, sale.customerGstin)
        .bind(8, sale.invoiceType).bind(9, sale.taxAmount).bind(10, sale.grandTotal).bind(11, sale.payload.dump())
        .bind(12, sale.deviceId).bind(13, sale.source).bind(14, sale.offlineCreatedAt).bind(15, sale.userId)
        .bind(16, now).bind(17, stamp).run();
    const long long saleId = m_db.lastInsertId();

    Statement line(m_db,
        "INSERT INTO sale_items (sale_id, line_no, product_id, variant_id, name, qty, rate, payload)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    int lineNo = 0;
    for (const SaleLine& item : sale.lines) {
        line.bind(1, saleId).bind(2, ++lineNo).bind(3, item.productId).bind(4, item.variantId).bind(5, item.name)
            .bind(6, item.qty).bind(7, item.rate).bind(8, item.payload.dump()).run();
        line.reset();
    }
    lowerStock(m_db, sale, stamp);
    noteNumberUsed(m_db, sale);
    tx.commit();
    return RecordedSale { saleId, sale.invoiceNumber, false };
}

long long SaleStore::countFinalFromDevice(const Workspace& workspace, const std::string& deviceId)
{
    auto guard = m_db.lock();
    Statement query(m_db, "SELECT COUNT(*) FROM sales WHERE store_id = ? AND device_id = ? AND status = 'final'");
    query.bind(1, workspace.storeId).bind(2, deviceId);
    query.step();
    return query.integer(0);
}
