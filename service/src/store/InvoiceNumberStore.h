#pragma once
// Invoice numbers of a store come from one counter: online reservations take
// one number, a device allocation takes a whole range. Both advance the
// counter inside one transaction, so no number is handed out twice. Credit
// notes are numbered the same way from a counter and prefix of their own.
#include "store/InvoiceNumber.h"

#include <optional>
#include <string>

class Database;

// The documents a store numbers, each in its own series.
enum class NumberSeries { Invoice, CreditNote };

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

// For callers that already hold the database lock inside a transaction (a
// sale or credit note that needs a number, or checks the one it carries).

// One number of the store's series.
ReservedInvoiceNumber reserveInvoiceNumber(Database& db, long long storeId, const std::string& deviceId,
    long long userId, const std::string& now, NumberSeries series = NumberSeries::Invoice);
// Who the store handed the number to: a range given to a device (also one
// since replaced, whose documents may still be queued) or a number reserved
// online one at a time. Nothing when the store never handed it out.
std::optional<std::string> deviceHoldingNumber(
    Database& db, long long storeId, const std::string& number, NumberSeries series);
// Lets the service tell how far a device has got through its range.
void noteNumberUsed(
    Database& db, long long storeId, const std::string& deviceId, const std::string& number, NumberSeries series);

class InvoiceNumberStore {
public:
    explicit InvoiceNumberStore(Database& db) : m_db(db) {}

    // A new range replaces the device's earlier ranges of that series in that
    // store: the terminal drops the numbers it had not used when it stores a
    // new range.
    InvoiceAllocation allocate(long long storeId, const std::string& deviceId, long long count, const std::string& now,
        NumberSeries series = NumberSeries::Invoice);
    ReservedInvoiceNumber reserve(long long storeId, const std::string& deviceId, long long userId,
        const std::string& now, NumberSeries series = NumberSeries::Invoice);
    std::optional<InvoiceAllocation> currentAllocation(
        long long storeId, const std::string& deviceId, NumberSeries series = NumberSeries::Invoice);

private:
    Database& m_db;
};
