#pragma once
// The organisation's own details as prints show them (name, address, phone,
// GSTIN, logo, terms), its barcode numbering and its print preferences.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

class Database;

// Each field: absent keeps the stored value.
struct OrganisationSettingsChange {
    std::optional<std::string> name;
    std::optional<std::string> address;
    std::optional<std::string> phone;
    std::optional<std::string> gstin;
    std::optional<std::string> logoUrl;
    std::optional<std::string> salesTerms;
    std::optional<std::string> barcodePrefix;
    std::optional<long long> barcodeSequence;
    std::optional<nlohmann::json> printPreferences; // replaced whole
    std::optional<nlohmann::json> scaleLayouts; // replaced whole
    std::optional<std::string> upiId;
    std::optional<std::string> upiPayeeName;
    std::optional<std::string> creditNotePrefix;
};

class OrganisationSettingsStore {
public:
    explicit OrganisationSettingsStore(Database& db) : m_db(db) {}

    nlohmann::json settings(long long orgId);
    nlohmann::json change(long long orgId, const OrganisationSettingsChange& change);

private:
    Database& m_db;
};
