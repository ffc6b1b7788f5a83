#pragma once
// Credit notes: goods of a final sale taken back. Recording one moves the
// returned goods back into stock in the same transaction, once per store and
// credit note number, and never lets the returns of a sale line add up to
// more than the line sold.
#include "store/SaleStore.h"
#include "store/Workspace.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

class Database;
class UpdateStamps;

struct CreditNoteLine {
    long long lineNo = 0; // the sale line it reverses, from 1
    double qty = 0;
    double amount = 0; // credited, GST included
};

struct NewCreditNote {
    Workspace workspace;
    std::string creditNoteNumber; // empty: the store's next (online)
    std::string invoiceNumber; // the sale it reverses
    std::string refundMode;
    double taxAmount = 0;
    double grandTotal = 0;
    nlohmann::json payload;
    std::string deviceId;
    std::string source; // "offline_sync" or "online"
    std::optional<std::string> offlineCreatedAt;
    long long userId = 0;
    std::vector<CreditNoteLine> lines;
    // What each line of the sale came to (by line number): its returns
    // together credit no more. A line left out is not checked.
    std::map<long long, double> soldLineAmounts;
};

// Why nothing was recorded, when it was not the number.
enum class ReturnRefusal {
    None,
    SaleNotFound, // no final sale of the workspace under the invoice number
    LineNotOnSale, // a line number the sale does not have
    MoreThanSold, // more of a line than is left to return
    MoreThanPaid, // more money than the sale has left to credit
};

struct RecordedCreditNote {
    long long id = 0;
    std::string creditNoteNumber;
    bool duplicate = false;
    NumberRefusal numberRefusal = NumberRefusal::None;
    ReturnRefusal returnRefusal = ReturnRefusal::None;
    // With MoreThanSold: the line, its name and what is left of it.
    long long lineNo = 0;
    std::string lineName;
    double left = 0;
};

class CreditNoteStore {
public:
    CreditNoteStore(Database& db, UpdateStamps& stamps) : m_db(db), m_stamps(stamps) {}

    RecordedCreditNote record(const NewCreditNote& note, const std::string& now);
    // Quantity returned so far of each line (by line number) of the sale.
    std::map<long long, double> returnedByLine(long long saleId);
    // When the sale was made: on the terminal for a bill made offline.
    std::string saleDate(long long saleId);
    // Credit notes of the workspace, newest first; only those against one
    // invoice when it is named.
    nlohmann::json list(const Workspace& workspace, const std::string& invoiceNumber, int limit);
    // The workspace's credit note under that number; null when it has none.
    nlohmann::json find(const Workspace& workspace, const std::string& creditNoteNumber);

private:
    Database& m_db;
    UpdateStamps& m_stamps;
};
