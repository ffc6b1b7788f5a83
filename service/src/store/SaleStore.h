#pragma once
// Final bills and drafts. Recording a final bill lowers the stock of its
// variants and removes the draft it finishes in the same transaction, once
// per store and invoice number.
#include "store/Workspace.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class Database;
class UpdateStamps;

struct SaleLine {
    std::string productId; // may be an id the terminal made offline
    std::string variantId;
    std::string name;
    double qty = 0;
    double rate = 0;
    nlohmann::json payload;
};

// What a final sale under a number it may not take means. An upload carries a
// printed receipt, so it is refused rather than renumbered: under a number
// another final bill of the store holds with other content, under a number
// the store never handed out, or under one handed out to another device. A
// bill saved online is printed with the number the answer names, so it takes
// the store's next number instead (a Bill No the cashier typed over).
// The same content under its number again is always the same sale.
enum class TakenNumber { Refused, NextNumber };

struct NewSale {
    Workspace workspace;
    std::string invoiceNumber; // empty: the store's next number (online final bills)
    std::optional<std::string> customerId;
    std::string customerName;
    std::string customerPhone;
    std::string customerGstin;
    std::string invoiceType = "B2C";
    double taxAmount = 0;
    double grandTotal = 0;
    nlohmann::json payload;
    std::string deviceId;
    std::string source; // "offline_sync" or "online"
    std::optional<std::string> offlineCreatedAt;
    long long userId = 0;
    std::vector<SaleLine> lines;
    // The draft this final bill finishes, by id or by number.
    std::optional<std::string> sourceDraftId;
    std::string sourceDraftInvoiceNumber;
    TakenNumber takenNumber = TakenNumber::Refused;
};

// Why nothing was recorded. Renumbering an upload would part the sale from
// its printed receipt.
enum class NumberRefusal {
    None,
    NotAllocated, // in no range or reservation of the store
    OtherDevice, // in a range or reservation of another device of the store
    Taken, // another final bill of the store holds it with other content
};

struct RecordedSale {
    long long saleId = 0;
    std::string invoiceNumber;
    bool duplicate = false;
    NumberRefusal refusal = NumberRefusal::None;
};

// Writes a bill and its lines. For callers that already hold the database
// lock inside a transaction (the demo seed's drafts).
long long insertBill(Database& db, const NewSale& sale, const char* status, const std::string& invoiceNumber,
    const nlohmann::json& payload, const std::string& now, const std::string& stamp);

class SaleStore {
public:
    SaleStore(Database& db, UpdateStamps& stamps) : m_db(db), m_stamps(stamps) {}

    RecordedSale recordFinal(const NewSale& sale, const std::string& now);
    // A draft saved again under its number by the same device replaces the
    // earlier one, so a draft re-sent by an upload that lost its answer is
    // still one draft; another terminal's draft under that number stays.
    RecordedSale saveDraft(const NewSale& draft, const std::string& now);
    // False when the workspace has no draft with that id.
    bool deleteDraft(const Workspace& workspace, long long draftId);
    long long countFinalFromDevice(const Workspace& workspace, const std::string& deviceId);

private:
    Database& m_db;
    UpdateStamps& m_stamps;
};
