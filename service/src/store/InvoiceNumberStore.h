#pragma once
// Invoice numbers of a store come from one counter: online reservations take
// one number, a device allocation takes a whole range. Both advance the
// counter inside one transaction, so no number is handed out twice.
#include "store/InvoiceNumber.h"

#include <optional>
#include <string>

class Database;

struct InvoiceAllocation {
    long long id = 0;
    std::string prefix;
    long long rangeStart = 0;
    long long rangeEnd = 0;
    long long highestUsed = 0;
    std::string status;
    std::string createdAt;

    long long nextSequence() const { return highestUsed >= rangeStart ? highestUsed + 1 : rangeStart; }
    long long remaining() const { return rangeEnd - nextSequence() + 1; }
};

struct ReservedInvoiceNumber {
    std::string invoiceNumber;
    long long sequence = 0;
};

// One number of the store's sequence, for a caller that already holds the
// database lock inside a transaction (a sale that needs a number).
ReservedInvoiceNumber reserveInvoiceNumber(
    Database& db, long long storeId, const std::string& deviceId, long long userId, const std::string& now);

class InvoiceNumberStore {
public:
    explicit InvoiceNumberStore(Database& db) : m_db(db) {}

    // A new range replaces the device's earlier ranges in that store: the
    // terminal drops the numbers it had not used when it stores a new range.
    InvoiceAllocation allocate(long long storeId, const std::string& deviceId, long long count, const std::string& now);
    ReservedInvoiceNumber reserve(long long storeId, const std::string& deviceId, long long userId, const std::string& now);
    std::optional<InvoiceAllocation> currentAllocation(long long storeId, const std::string& deviceId);

private:
    Database& m_db;
};
