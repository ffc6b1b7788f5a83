#pragma once
// Writes seed data in one transaction with prepared statements reused for
// every row, so even the scale seed (120,000 rows) takes a moment. Holds the
// database lock for its whole life: seeds run before the server listens.
// Services seeding one database at once write one after another, so the
// later one finds what the first wrote.
#include "db/Database.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class Statement;
class Transaction;

struct SeedVariant {
    std::string barcode;
    std::string size;
    std::string color;
    double mrp = 0;
    double salePrice = 0;
    double stock = 0;
};

struct SeedProduct {
    long long storeId = 0;
    std::string moduleCode;
    std::string name;
    std::string brand;
    std::string category;
    std::string unit;
    std::string hsn;
    double gstPercent = 0;
    nlohmann::json moduleData = nlohmann::json::object();
    std::vector<SeedVariant> variants;
    std::string scaleCode; // only for seeds applied after the schema gained it
};

struct SeedCustomer {
    std::string name;
    std::string phone;
    std::string email;
    std::string gstin;
    std::string customerType = "retail";
    std::string address;
    std::string city;
    std::string state;
};

struct SeedOrganisationSettings {
    std::string address;
    std::string phone;
    std::string gstin;
    std::string logoUrl;
    std::string salesTerms;
    std::string barcodePrefix;
    long long barcodeSequence = 10000;
    nlohmann::json printPreferences = nlohmann::json::object();
};

// A parked bill: the sale payload exactly as the terminal saves a draft.
struct SeedDraft {
    long long storeId = 0;
    std::string moduleCode;
    nlohmann::json payload;
};

class SeedWriter {
public:
    SeedWriter(Database& db, std::string now);
    ~SeedWriter();

    bool alreadyApplied(const std::string& seedName);
    void markApplied(const std::string& seedName);

    long long addOrganisation(const std::string& name);
    long long addStore(long long orgId, const std::string& name, const std::string& invoicePrefix,
        long long firstInvoiceSequence, int position);
    void addModule(long long storeId, const std::string& moduleCode, int position);
    void addUser(long long orgId, const std::string& email, const std::string& passwordHash,
        const std::string& userType, const std::string& name, const std::string& fullName);
    void addProduct(const SeedProduct& product);
    void addCustomer(long long orgId, const SeedCustomer& customer);
    void setOrganisationSettings(long long orgId, const SeedOrganisationSettings& settings);
    void setScaleLayouts(long long orgId, const nlohmann::json& layouts);
    void addModuleSetup(long long orgId, const std::string& moduleCode, const nlohmann::json& setup);
    void addDraft(const SeedDraft& draft);

    // What an earlier seed wrote, for additions made to a database seeded before.
    void setUpiPayee(long long orgId, const std::string& upiId, const std::string& payeeName);
    std::optional<long long> organisationNamed(const std::string& name);
    std::optional<long long> storeNamed(long long orgId, const std::string& name);
    // Product and customer records as the service answers them, in id order.
    nlohmann::json products(long long storeId, const std::string& moduleCode, int count);
    nlohmann::json customers(long long orgId, const std::string& customerType, int count);

    void commit();

private:
    Database& m_db;
    std::string m_now;
    Database::Lease m_guard;
    std::unique_ptr<Transaction> m_tx;
    std::unique_ptr<Statement> m_insertProduct;
    std::unique_ptr<Statement> m_insertVariant;
    std::unique_ptr<Statement> m_insertCustomer;
    // The last product and variant ids before the seed wrote (PostgreSQL).
    long long m_productsBefore = 0;
    long long m_variantsBefore = 0;
    bool m_termsDeferred = false;
};
