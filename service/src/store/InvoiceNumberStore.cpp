#include "store/InvoiceNumberStore.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <stdexcept>

namespace {

struct Counter {
    std::string prefix;
    long long next = 0;
};

Counter takeNumbers(Database& db, long long storeId, long long count)
{
    db.lockUntilCommit("store numbers", storeId);
    Statement read(db, "SELECT invoice_prefix, next_invoice_sequence FROM stores WHERE id = ?");
    read.bind(1, storeId);
    if (!read.step())
        throw std::logic_error("invoice numbers asked for an unknown store");
    Counter counter { read.text(0), read.integer(1) };
    Statement advance(db, "UPDATE stores SET next_invoice_sequence = ? WHERE id = ?");
    advance.bind(1, counter.next + count).bind(2, storeId).run();
    return counter;
}

}

InvoiceAllocation InvoiceNumberStore::allocate(long long storeId, const std::string& deviceId, long long count,
    const std::string& now)
{
    return m_db.transaction([&]() -> InvoiceAllocation {
        const Counter counter = takeNumbers(m_db, storeId, count);
        Statement retire(m_db,
            "UPDATE invoice_allocations SET status = 'superseded' WHERE store_id = ? AND device_id = ? AND status = 'active'");
        retire.bind(1, storeId).bind(2, deviceId).run();
        InvoiceAllocation allocation { 0, counter.prefix, counter.next, counter.next + count - 1, 0, "active", now };
        Statement insert(m_db,
            "INSERT INTO invoice_allocations (store_id, device_id, prefix, range_start, range_end, status, created_at)"
            " VALUES (?, ?, ?, ?, ?, 'active', ?)");
        insert.bind(1, storeId).bind(2, deviceId).bind(3, allocation.prefix).bind(4, allocation.rangeStart)
            .bind(5, allocation.rangeEnd).bind(6, now).run();
        allocation.id = m_db.lastInsertId();
        return allocation;
    });
}

ReservedInvoiceNumber reserveInvoiceNumber(
    Database& db, long long storeId, const std::string& deviceId, long long userId, const std::string& now)
{
    const Counter counter = takeNumbers(db, storeId, 1);
    ReservedInvoiceNumber reserved { InvoiceNumber::format(counter.prefix, counter.next), counter.next };
    Statement insert(db,
        "INSERT INTO invoice_reservations (store_id, device_id, user_id, sequence, invoice_number, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, storeId).bind(2, deviceId).bind(3, userId).bind(4, reserved.sequence)
        .bind(5, reserved.invoiceNumber).bind(6, now).run();
    return reserved;
}

ReservedInvoiceNumber InvoiceNumberStore::reserve(long long storeId, const std::string& deviceId, long long userId,
    const std::string& now)
{
    return m_db.transaction([&]() -> ReservedInvoiceNumber {
        const ReservedInvoiceNumber reserved = reserveInvoiceNumber(m_db, storeId, deviceId, userId, now);
        return reserved;
    });
}

std::optional<InvoiceAllocation> InvoiceNumberStore::currentAllocation(long long storeId, const std::string& deviceId)
{
    auto guard = m_db.lock();
    Statement query(m_db,
        "SELECT id, prefix, range_start, range_end, highest_used, status, created_at FROM invoice_allocations"
        " WHERE store_id = ? AND device_id = ? AND status = 'active' ORDER BY id DESC LIMIT 1");
    query.bind(1, storeId).bind(2, deviceId);
    if (!query.step())
        return std::nullopt;
    return InvoiceAllocation { query.integer(0), query.text(1), query.integer(2), query.integer(3), query.integer(4),
        query.text(5), query.text(6) };
}
