#pragma once
// Organisations' stores and the modules unlocked for each store.
#include <optional>
#include <string>
#include <vector>

class Database;

struct StoreRow {
    long long id = 0;
    long long orgId = 0;
    std::string name;
    std::string invoicePrefix;
    std::vector<std::string> unlockedModules; // in the organisation's order
};

class OrganisationStore {
public:
    explicit OrganisationStore(Database& db) : m_db(db) {}

    std::vector<StoreRow> storesOf(long long orgId);
    // The store only when it belongs to the organisation.
    std::optional<StoreRow> findStore(long long orgId, long long storeId);

private:
    Database& m_db;
};
