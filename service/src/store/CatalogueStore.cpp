/*
 * Reads the catalogue for a terminal as pages, as changes since a stamp, or as plain counts.
 * Products are scoped by store and module, customers by organisation. Both page methods select one
 * row more than asked for and leave the writing to appendPage, which takes the record writer as a
 * function pointer. The delta runs in a transaction because its server time and its two reads have
 * to belong together.
 */
#include "store/CatalogueStore.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "store/CatalogueRecords.h"
#include "store/UpdateStamps.h"

using nlohmann::json;

namespace {

// Reads one row more than the page holds to learn whether another page
// follows. The first column of each row is the record's id.
PageEnd appendPage(std::string& out, Statement& query, long long pageSize, void (*appendRecord)(std::string&, const Statement&))
{
    // With a page size of 2 and three rows, the third step sets hasMore and leaves before writing,
    // so lastId stays at the second row and the next page begins with the third. No rows give `[]`
    // and lastId 0.
    PageEnd end;
    out += '[';
    long long read = 0;
    while (query.step()) {
        if (++read > pageSize) {
            end.hasMore = true;
            break;
        }
        if (read > 1)
            out += ',';
        appendRecord(out, query);
        end.lastId = query.integer(0);
    }
    out += ']';
    return end;
}

}

PageEnd CatalogueStore::appendProductPage(std::string& out, const Workspace& workspace, PageStart start, long long pageSize)
{
    auto guard = m_db.lock();
    // The page's ids are found on the covering index alone (an offset walks
    // it without touching the rows); only the page's rows are joined.
    const std::string sql = std::string(CatalogueRecords::kProductColumns)
        + " WHERE v.id IN (SELECT id FROM product_variants WHERE store_id = ? AND module_code = ? AND id > ?"
          " ORDER BY id LIMIT ? OFFSET ?) ORDER BY v.id";
    // The outer ORDER BY in the query is needed although the inner one sorts too: IN keeps no
    // order, and lastId is only right when the rows arrive by rising id.
    Statement query(m_db, sql.c_str());
    query.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, start.afterId).bind(4, pageSize + 1)
        .bind(5, start.skip);
    return appendPage(out, query, pageSize, CatalogueRecords::appendProduct);
}

PageEnd CatalogueStore::appendCustomerPage(std::string& out, const Workspace& workspace, PageStart start, long long pageSize)
{
    auto guard = m_db.lock();
    const std::string sql = std::string(CatalogueRecords::kCustomerColumns)
        + " WHERE id IN (SELECT id FROM customers WHERE org_id = ? AND id > ? ORDER BY id LIMIT ? OFFSET ?) ORDER BY id";
    Statement query(m_db, sql.c_str());
    query.bind(1, workspace.orgId).bind(2, start.afterId).bind(3, pageSize + 1).bind(4, start.skip);
    return appendPage(out, query, pageSize, CatalogueRecords::appendCustomer);
}

CatalogueDelta CatalogueStore::changesSince(const Workspace& workspace, const std::string& since)
{
    return m_db.transaction([&] {
        // Taken before the stamp is drawn. CreditNoteStore::record takes the shared side of this
        // lock before drawing its own stamp, so its changes are either committed and read here or
        // stamped after serverTime.
        m_db.lockUntilCommit(Database::kCatalogueChanges, workspace.orgId);
        CatalogueDelta delta;
        delta.serverTime = m_stamps.next();
        // Several variants can share one stamp, as when a credit note raises them together, so the
        // id settles the order among them. The comparison is strict: a record stamped exactly
        // `since` is not sent again.
        const std::string productSql = std::string(CatalogueRecords::kProductColumns)
            + " WHERE v.store_id = ? AND v.module_code = ? AND v.updated_at > ? ORDER BY v.updated_at, v.id";
        Statement products(m_db, productSql.c_str());
        products.bind(1, workspace.storeId).bind(2, workspace.moduleCode).bind(3, since);
        while (products.step())
            delta.products.push_back(CatalogueRecords::product(products));
        const std::string customerSql
            = std::string(CatalogueRecords::kCustomerColumns) + " WHERE org_id = ? AND updated_at > ? ORDER BY updated_at, id";
        Statement customers(m_db, customerSql.c_str());
        customers.bind(1, workspace.orgId).bind(2, since);
        while (customers.step())
            delta.customers.push_back(CatalogueRecords::customer(customers));
        return delta;
    });
}

CatalogueCounts CatalogueStore::counts(const Workspace& workspace)
{
    auto guard = m_db.lock();
    Statement products(m_db, "SELECT COUNT(*) FROM product_variants WHERE store_id = ? AND module_code = ?");
    products.bind(1, workspace.storeId).bind(2, workspace.moduleCode);
    // COUNT(*) without grouping gives exactly one row, holding 0 when nothing matches, so a single
    // step is enough.
    products.step();
    Statement customers(m_db, "SELECT COUNT(*) FROM customers WHERE org_id = ?");
    customers.bind(1, workspace.orgId);
    customers.step();
    return CatalogueCounts { products.integer(0), customers.integer(0) };
}
