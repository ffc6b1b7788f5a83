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

// What a final sale under a number the store already used for another final
// bill means: an upload repeated (the same sale), or, for a bill saved online,
// a number the cashier typed over (the sale takes the store's next number).
// Under a number the store never handed out, an upload is refused and a bill
// saved online takes the store's next number.
enum class TakenNumber { SameSale, NextNumber };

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
    TakenNumber takenNumber = TakenNumber::SameSale;
};

struct RecordedSale {
    long long saleId = 0;
    std::string invoiceNumber;
    bool duplicate = false;
    // Nothing was recorded: the number lies in no range or reservation of the
    // store. Renumbering it would part the sale from its printed receipt.
    bool numberNotAllocated = false;
};

// Writes a bill and its lines. For callers that already hold the database
// lock inside a transaction (the demo seed's drafts).
long long insertBill(Database& db, const NewSale& sale, const char* status, const std::string& invoiceNumber,
    const nlohmann::json& payload, const std::string& now, const std::string& stamp);

class SaleStore {
public:
    SaleStore(Database& db, UpdateStamps& stamps) : m_db(db), m_stamps(stamps) {}

    RecordedSale recordFinal(const NewSale& sale, const std::string& now);
    // A draft saved again under its number replaces the earlier one, so a
    // draft re-sent by an upload that lost its answer is still one draft.
    RecordedSale saveDraft(const NewSale& draft, const std::string& now);
    // False when the workspace has no draft with that id.
    bool deleteDraft(const Workspace& workspace, long long draftId);
    long long countFinalFromDevice(const Workspace& workspace, const std::string& deviceId);

private:
    Database& m_db;
    UpdateStamps& m_stamps;
};
