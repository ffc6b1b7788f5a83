#include "store/SaleStore.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "store/InvoiceNumberStore.h"
#include "store/SaleDigest.h"
#include "store/UpdateStamps.h"

#include <algorithm>

namespace {

// Accepts plain digits only: "42" gives 42, while "", "-5" and "12a" give nothing. The limit of 18
// digits keeps the value below the largest long long, which has 19, so stoll cannot overflow and
// throw.
std::optional<long long> serverIdOf(const std::string& id)
{
    if (id.empty() || id.size() > 18 || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(id);
}

struct StoredSale {
    long long id = 0;
    std::string payload;
    // Sales recorded before digests were kept have none.
    std::optional<std::string> digest;
};

bool isSameSale(const StoredSale& stored, const NewSale& sale)
{
    if (stored.digest)
        return *stored.digest == SaleDigest::of(sale.payload);
    // Recorded before digests were kept: an upload under its number counts as
    // sent before, as it always did; a bill saved online only when it is the
    // same text again.
    return sale.takenNumber == TakenNumber::Refused || stored.payload == sale.payload.dump();
}

std::optional<StoredSale> existingFinal(Database& db, long long storeId, const std::string& invoiceNumber)
{
    Statement query(db,
        "SELECT id, payload, content_digest FROM sales WHERE store_id = ? AND invoice_number = ? AND status = 'final'");
    query.bind(1, storeId).bind(2, invoiceNumber);
    if (!query.step())
        return std::nullopt;
    StoredSale stored { query.integer(0), query.text(1), std::nullopt };
    if (!query.isNull(2))
        stored.digest = query.text(2);
    return stored;
}

// Why the sale may not take its number, judged before anything is written.
NumberRefusal refusalOf(Database& db, const NewSale& sale, const std::optional<StoredSale>& existing)
{
    if (existing)
        return NumberRefusal::Taken;
    const auto holder = deviceHoldingNumber(db, sale.workspace.storeId, sale.invoiceNumber, NumberSeries::Invoice);
    if (!holder)
        return NumberRefusal::NotAllocated;
    if (*holder != sale.deviceId)
        return NumberRefusal::OtherDevice;
    return NumberRefusal::None;
}

// A number typed by hand may already stand ahead in the sequence; such
// numbers are passed over.
std::string unusedNumber(Database& db, const NewSale& sale, const std::string& now)
{
    // Ends at the first reserved number without a final bill, so it relies on reserveInvoiceNumber
    // giving a different number on each call.
    for (;;) {
        const std::string number
            = reserveInvoiceNumber(db, sale.workspace.storeId, sale.deviceId, sale.userId, now).invoiceNumber;
        if (!existingFinal(db, sale.workspace.storeId, number))
            return number;
    }
}

}

long long insertBill(Database& db, const NewSale& sale, const char* status, const std::string& invoiceNumber,
    const nlohmann::json& payload, const std::string& now, const std::string& stamp)
{
    Statement insert(db,
        "INSERT INTO sales (store_id, module_code, invoice_number, status, customer_id, customer_name, customer_phone,"
        " customer_gstin, invoice_type, tax_amount, grand_total, payload, device_id, source, offline_created_at,"
        " created_by, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, sale.workspace.storeId).bind(2, sale.workspace.moduleCode).bind(3, invoiceNumber).bind(4, status)
        .bind(5, sale.customerId).bind(6, sale.customerName).bind(7, sale.customerPhone).bind(8, sale.customerGstin)
        .bind(9, sale.invoiceType).bind(10, sale.taxAmount).bind(11, sale.grandTotal).bind(12, payload.dump())
        .bind(13, sale.deviceId).bind(14, sale.source).bind(15, sale.offlineCreatedAt)
        // Seeded drafts were made by nobody who signs in.
        .bindIdOrNull(16, sale.userId)
        .bind(17, now).bind(18, stamp);
    insert.run();
    const long long saleId = db.lastInsertId();

    Statement line(db,
        "INSERT INTO sale_items (sale_id, line_no, product_id, variant_id, name, qty, rate, payload)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    int lineNo = 0;
    for (const SaleLine& item : sale.lines) {
        line.bind(1, saleId).bind(2, ++lineNo).bind(3, item.productId).bind(4, item.variantId).bind(5, item.name)
            .bind(6, item.qty).bind(7, item.rate).bind(8, item.payload.dump()).run();
        line.reset();
    }
    return saleId;
}

namespace {

// Ids the service does not know (made offline and never uploaded) are kept
// on the line but move no stock.
void lowerStock(Database& db, const NewSale& sale, const std::string& stamp)
{
    const std::string sql = std::string("UPDATE product_variants SET stock = ") + db.dialect().greater
        + "(0, stock - ?), updated_at = ? WHERE id = ? AND store_id = ? AND module_code = ?";
    Statement lower(db, sql.c_str());
    for (const SaleLine& line : sale.lines) {
        const auto variantId = serverIdOf(line.variantId);
        if (!variantId || line.qty <= 0)
            continue;
        lower.bind(1, line.qty).bind(2, stamp).bind(3, *variantId).bind(4, sale.workspace.storeId)
            .bind(5, sale.workspace.moduleCode).run();
        lower.reset();
    }
}

// A final bill's number is kept against other content.
void keepDigest(Database& db, long long saleId, const NewSale& sale)
{
    Statement keep(db, "UPDATE sales SET content_digest = ? WHERE id = ?");
    keep.bind(1, SaleDigest::of(sale.payload)).bind(2, saleId).run();
}

// Drafts of the workspace with the id, or with the number that the device
// saved: draft numbers are made on each terminal, so two terminals may park
// drafts under one number. An id the terminal made offline names no draft here.
bool removeDrafts(Database& db, const Workspace& workspace, std::optional<long long> draftId,
    const std::string& invoiceNumber, const std::string& deviceId)
{
    if (!draftId && invoiceNumber.empty())
        return false;
    const char* const match = " FROM sales WHERE store_id = ?1 AND module_code = ?2 AND status = 'draft'"
                              " AND (id = ?3 OR (?4 <> '' AND invoice_number = ?4 AND device_id = ?5))";
    const std::string itemsSql = std::string("DELETE FROM sale_items WHERE sale_id IN (SELECT id") + match + ")";
    const std::string salesSql = std::string("DELETE") + match;
    Statement items(db, itemsSql.c_str());
    Statement sales(db, salesSql.c_str());
    for (Statement* statement : { &items, &sales }) {
        statement->bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(4, invoiceNumber).bind(5, deviceId);
        if (draftId)
            statement->bind(3, *draftId);
        else
            statement->bindNull(3);
        statement->run();
    }
    return db.changes() > 0;
}

}

RecordedSale SaleStore::recordFinal(const NewSale& sale, const std::string& now)
{
    return m_db.transaction([&]() -> RecordedSale {
        // Whether the number is taken, and which drafts there are, is read before writing.
        m_db.lockUntilCommit("store sales", sale.workspace.storeId);
        std::string invoiceNumber = sale.invoiceNumber;
        if (!invoiceNumber.empty()) {
            const auto existing = existingFinal(m_db, sale.workspace.storeId, invoiceNumber);
            // A bill sent again as before is the same sale, also online.
            if (existing && isSameSale(*existing, sale))
                return RecordedSale { existing->id, invoiceNumber, true };
            if (const NumberRefusal refusal = refusalOf(m_db, sale, existing); refusal != NumberRefusal::None) {
                if (sale.takenNumber == TakenNumber::Refused)
                    return RecordedSale { 0, invoiceNumber, false, refusal };
                invoiceNumber.clear();
            }
        }
        nlohmann::json payload = sale.payload;
        if (invoiceNumber.empty()) {
            invoiceNumber = unusedNumber(m_db, sale, now);
            payload["invoiceNumber"] = invoiceNumber;
        }

        m_db.shareUntilCommit(Database::kCatalogueChanges, sale.workspace.orgId);
        const std::string stamp = m_stamps.next();
        const long long saleId = insertBill(m_db, sale, "final", invoiceNumber, payload, now, stamp);
        keepDigest(m_db, saleId, sale);
        lowerStock(m_db, sale, stamp);
        noteNumberUsed(m_db, sale.workspace.storeId, sale.deviceId, invoiceNumber, NumberSeries::Invoice);
        if (sale.sourceDraftId || !sale.sourceDraftInvoiceNumber.empty())
            removeDrafts(m_db, sale.workspace, serverIdOf(sale.sourceDraftId.value_or("")), sale.sourceDraftInvoiceNumber,
                sale.deviceId);
        return RecordedSale { saleId, invoiceNumber, false };
    });
}

RecordedSale SaleStore::saveDraft(const NewSale& draft, const std::string& now)
{
    return m_db.transaction([&]() -> RecordedSale {
        m_db.lockUntilCommit("store sales", draft.workspace.storeId);
        removeDrafts(m_db, draft.workspace, std::nullopt, draft.invoiceNumber, draft.deviceId);
        const long long saleId = insertBill(m_db, draft, "draft", draft.invoiceNumber, draft.payload, now, m_stamps.next());
        return RecordedSale { saleId, draft.invoiceNumber, false };
    });
}

bool SaleStore::deleteDraft(const Workspace& workspace, long long draftId)
{
    return m_db.transaction([&]() -> bool {
        const bool removed = removeDrafts(m_db, workspace, draftId, "", "");
        return removed;
    });
}

// Counts across all modules of the store; the workspace's module is not used. COUNT gives a row
// even when no sale matches, so the result of step needs no check.
long long SaleStore::countFinalFromDevice(const Workspace& workspace, const std::string& deviceId)
{
    auto guard = m_db.lock();
    Statement query(m_db, "SELECT COUNT(*) FROM sales WHERE store_id = ? AND device_id = ? AND status = 'final'");
    query.bind(1, workspace.storeId).bind(2, deviceId);
    query.step();
    return query.integer(0);
}
