/*
 * Reads an organisation's stores, or one of them, and fills in each store's module codes with a
 * further query per store. Both lookups hold the database lock across all their queries.
 */
#include "store/OrganisationStore.h"

#include "db/Database.h"
#include "db/Statement.h"

namespace {

// Appends to the list, so the row must come with its id set and no modules yet. Equal positions
// fall back to the module code, which keeps the order stable.
void loadModules(Database& db, StoreRow& store)
{
    Statement modules(db, "SELECT module_code FROM store_modules WHERE store_id = ? ORDER BY position, module_code");
    modules.bind(1, store.id);
    while (modules.step())
        store.unlockedModules.push_back(modules.text(0));
}

}

std::vector<StoreRow> OrganisationStore::storesOf(long long orgId)
{
    auto guard = m_db.lock();
    Statement query(m_db, "SELECT id, org_id, name, invoice_prefix FROM stores WHERE org_id = ? ORDER BY position, id");
    query.bind(1, orgId);
    std::vector<StoreRow> stores;
    while (query.step())
        stores.push_back(StoreRow { query.integer(0), query.integer(1), query.text(2), query.text(3), {} });
    for (auto& store : stores)
        loadModules(m_db, store);
    return stores;
}

std::optional<StoreRow> OrganisationStore::findStore(long long orgId, long long storeId)
{
    auto guard = m_db.lock();
    // Another organisation's store gives the same empty answer as an unknown id.
    Statement query(m_db, "SELECT id, org_id, name, invoice_prefix FROM stores WHERE id = ? AND org_id = ?");
    query.bind(1, storeId).bind(2, orgId);
    if (!query.step())
        return std::nullopt;
    StoreRow store { query.integer(0), query.integer(1), query.text(2), query.text(3), {} };
    loadModules(m_db, store);
    return store;
}
