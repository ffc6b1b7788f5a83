#pragma once
// Final bills and drafts. Recording a final bill lowers the stock of its
// variants in the same transaction, once per store and invoice number.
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

struct NewSale {
    Workspace workspace;
    std::string invoiceNumber;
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
};

struct RecordedSale {
    long long saleId = 0;
    std::string invoiceNumber;
    bool duplicate = false;
};

class SaleStore {
public:
    SaleStore(Database& db, UpdateStamps& stamps) : m_db(db), m_stamps(stamps) {}

    RecordedSale recordFinal(const NewSale& sale, const std::string& now);
    long long countFinalFromDevice(const Workspace& workspace, const std::string& deviceId);

private:
    Database& m_db;
    UpdateStamps& m_stamps;
};
