/*
 * Hands out document numbers from counters on the store's row and records who received them.
 * Single reservations and device ranges both go through takeNumbers, which locks, reads and
 * advances the counter, and each then writes its own table in the same transaction. Those two
 * tables later answer which device holds a number and how far a device has got through its range.
 */
#include "store/InvoiceNumberStore.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <stdexcept>

namespace {

// The prefix and the first number taken, as they stood before the counter advanced.
struct Counter {
    std::string prefix;
    long long next = 0;
};

// This text goes into the series column and is matched again by later queries, so changing it
// would cut off the rows already stored.
const char* seriesName(NumberSeries series)
{
    return series == NumberSeries::CreditNote ? "credit_note" : "invoice";
}

// Must run inside a transaction, since the lock lasts until commit and the counter has to be
// committed together with the row that records its use. Returns the old counter value: with next
// at 101 and a count of 50, the caller owns 101 to 150 and the store is left at 151.
Counter takeNumbers(Database& db, long long storeId, long long count, NumberSeries series)
{
    // Both series advance on the store's row, read before it is written.
    db.lockUntilCommit("store numbers", storeId);
    // A credit note number names its store as an invoice number does, after
    // the organisation's credit note prefix.
    Statement read(db, series == NumberSeries::CreditNote
            ? "SELECT o.credit_note_prefix || s.invoice_prefix, s.next_credit_note_sequence"
              " FROM stores s JOIN organisations o ON o.id = s.org_id WHERE s.id = ?"
            : "SELECT invoice_prefix, next_invoice_sequence FROM stores WHERE id = ?");
    read.bind(1, storeId);
    if (!read.step())
        throw std::logic_error("document numbers asked for an unknown store");
    Counter counter { read.text(0), read.integer(1) };
    Statement advance(db, series == NumberSeries::CreditNote
            ? "UPDATE stores SET next_credit_note_sequence = ? WHERE id = ?"
            : "UPDATE stores SET next_invoice_sequence = ? WHERE id = ?");
    advance.bind(1, counter.next + count).bind(2, storeId).run();
    return counter;
}

}

InvoiceAllocation InvoiceNumberStore::allocate(long long storeId, const std::string& deviceId, long long count,
    const std::string& now, NumberSeries series)
{
    return m_db.transaction([&]() -> InvoiceAllocation {
        const Counter counter = takeNumbers(m_db, storeId, count, series);
        // Older ranges are marked, not deleted, so deviceHoldingNumber can still find their owner.
        // This runs before the insert, which would otherwise be retired too.
        Statement retire(m_db,
            "UPDATE invoice_allocations SET status = 'superseded'"
            " WHERE store_id = ? AND device_id = ? AND series = ? AND status = 'active'");
        retire.bind(1, storeId).bind(2, deviceId).bind(3, seriesName(series)).run();
        // The end is inclusive, hence the minus one: 101 with a count of 50 ends at 150. A
        // highestUsed of 0 lies below that start, so nextSequence answers 101.
        InvoiceAllocation allocation { 0, counter.prefix, counter.next, counter.next + count - 1, 0, "active", now };
        Statement insert(m_db,
            "INSERT INTO invoice_allocations (store_id, device_id, prefix, range_start, range_end, status, created_at, series)"
            " VALUES (?, ?, ?, ?, ?, 'active', ?, ?)");
        insert.bind(1, storeId).bind(2, deviceId).bind(3, allocation.prefix).bind(4, allocation.rangeStart)
            .bind(5, allocation.rangeEnd).bind(6, now).bind(7, seriesName(series)).run();
        allocation.id = m_db.lastInsertId();
        return allocation;
    });
}

// Opens no transaction of its own: the counter and the reservation row commit or roll back with
// the caller's document.
ReservedInvoiceNumber reserveInvoiceNumber(Database& db, long long storeId, const std::string& deviceId,
    long long userId, const std::string& now, NumberSeries series)
{
    const Counter counter = takeNumbers(db, storeId, 1, series);
    ReservedInvoiceNumber reserved { InvoiceNumber::format(counter.prefix, counter.next), counter.next };
    Statement insert(db,
        "INSERT INTO invoice_reservations (store_id, device_id, user_id, sequence, invoice_number, created_at, series)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, storeId).bind(2, deviceId).bind(3, userId).bind(4, reserved.sequence)
        .bind(5, reserved.invoiceNumber).bind(6, now).bind(7, seriesName(series)).run();
    return reserved;
}

// Looks for an exact reservation first, then for a range that covers the number. The range query
// does not filter on status, so superseded ranges count as well.
std::optional<std::string> deviceHoldingNumber(
    Database& db, long long storeId, const std::string& number, NumberSeries series)
{
    Statement reserved(db,
        "SELECT device_id FROM invoice_reservations WHERE store_id = ? AND invoice_number = ? AND series = ?");
    reserved.bind(1, storeId).bind(2, number).bind(3, seriesName(series));
    if (reserved.step())
        return reserved.text(0);
    const auto parts = InvoiceNumber::split(number);
    // Splitting and formatting must give back the same text; otherwise another spelling of a
    // sequence could pass for a number inside a range.
    if (!parts || InvoiceNumber::format(parts->prefix, parts->sequence) != number)
        return std::nullopt;
    Statement ranged(db,
        "SELECT device_id FROM invoice_allocations"
        " WHERE store_id = ? AND series = ? AND prefix = ? AND ? BETWEEN range_start AND range_end");
    ranged.bind(1, storeId).bind(2, seriesName(series)).bind(3, parts->prefix).bind(4, parts->sequence);
    if (ranged.step())
        return ranged.text(0);
    return std::nullopt;
}

// Does nothing for a number without trailing digits, an empty device id or a number outside the
// device's ranges.
void noteNumberUsed(
    Database& db, long long storeId, const std::string& deviceId, const std::string& number, NumberSeries series)
{
    const auto parts = InvoiceNumber::split(number);
    if (!parts || deviceId.empty())
        return;
    // The dialect supplies the function that picks the larger value, so documents arriving out of
    // order never lower the mark: 120 noted after 125 leaves 125.
    const std::string sql = std::string("UPDATE invoice_allocations SET highest_used = ") + db.dialect().greater
        + "(highest_used, ?) WHERE store_id = ? AND device_id = ? AND series = ? AND prefix = ?"
          " AND ? BETWEEN range_start AND range_end";
    Statement note(db, sql.c_str());
    // The sequence is bound twice, once as the candidate mark and once for the range test.
    note.bind(1, parts->sequence).bind(2, storeId).bind(3, deviceId).bind(4, seriesName(series)).bind(5, parts->prefix)
        .bind(6, parts->sequence).run();
}

ReservedInvoiceNumber InvoiceNumberStore::reserve(long long storeId, const std::string& deviceId, long long userId,
    const std::string& now, NumberSeries series)
{
    return m_db.transaction([&]() -> ReservedInvoiceNumber {
        return reserveInvoiceNumber(m_db, storeId, deviceId, userId, now, series);
    });
}

// Answers nothing when the device has no active range in this series. The highest id wins if
// several are active.
std::optional<InvoiceAllocation> InvoiceNumberStore::currentAllocation(
    long long storeId, const std::string& deviceId, NumberSeries series)
{
    auto guard = m_db.lock();
    Statement query(m_db,
        "SELECT id, prefix, range_start, range_end, highest_used, status, created_at FROM invoice_allocations"
        " WHERE store_id = ? AND device_id = ? AND series = ? AND status = 'active' ORDER BY id DESC LIMIT 1");
    query.bind(1, storeId).bind(2, deviceId).bind(3, seriesName(series));
    if (!query.step())
        return std::nullopt;
    // The fields are filled by position, so the column order of the query must follow the order of
    // the InvoiceAllocation members.
    return InvoiceAllocation { query.integer(0), query.text(1), query.integer(2), query.integer(3), query.integer(4),
        query.text(5), query.text(6) };
}
