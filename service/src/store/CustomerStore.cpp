#include "store/CustomerStore.h"

#include "app/GstinCheck.h"
#include "db/Database.h"
#include "db/LikePattern.h"
#include "db/Statement.h"
#include "store/CatalogueRecords.h"
#include "store/UpdateStamps.h"

#include <algorithm>

using nlohmann::json;

namespace {

// The customer's own id is left out so that saving an unchanged number is no clash; create passes
// 0 because it has no id yet. An empty phone is never taken, so many customers can go without one.
// The caller must hold the lock through the following write, or another writer could take the
// number in between.
bool phoneTakenByAnother(Database& db, long long orgId, const std::string& phone, long long customerId)
{
    if (phone.empty())
        return false;
    Statement query(db, "SELECT 1 FROM customers WHERE org_id = ? AND phone = ? AND id <> ? LIMIT 1");
    query.bind(1, orgId).bind(2, phone).bind(3, customerId);
    return query.step();
}

// An empty GSTIN clears it, so only a new non-empty one is checked.
bool isNewInvalidGstin(const std::optional<std::string>& gstin, const std::string& stored)
{
    return gstin && !gstin->empty() && *gstin != stored && !GstinCheck::isValid(*gstin);
}

// Returns null JSON when the id is unknown or belongs to another organisation, which update() uses
// as its existence test.
json readCustomer(Database& db, long long orgId, long long customerId)
{
    const std::string sql = std::string(CatalogueRecords::kCustomerColumns) + " WHERE id = ? AND org_id = ?";
    Statement query(db, sql.c_str());
    query.bind(1, customerId).bind(2, orgId);
    return query.step() ? CatalogueRecords::customer(query) : json();
}

}

json CustomerStore::search(long long orgId, const std::string& text, int limit)
{
    auto guard = m_db.lock();
    json customers = json::array();
    const auto add = [&](Statement& rows) {
        while (rows.step())
            customers.push_back(CatalogueRecords::customer(rows));
    };
    const std::string like = m_db.dialect().like;
    if (m_db.engine() == Engine::Postgres) {
        // A walk in name order reads each customer from the table: reading them all and
        // sorting the matches costs less.
        const std::string sql = std::string(CatalogueRecords::kCustomerColumns) + " WHERE org_id = ?1 AND (name " + like
            + " ?2 ESCAPE '\\' OR phone LIKE ?2 ESCAPE '\\') ORDER BY phone = ?3 DESC, name, id LIMIT ?4";
        Statement rows(m_db, sql.c_str());
        rows.bind(1, orgId).bind(2, LikePattern::containing(text)).bind(3, text).bind(4, limit);
        add(rows);
        return customers;
    }
    // The customers whose phone is the text first, then the others whose name or phone
    // contains it, by name: a walk of the organisation's name index that stops when the page
    // is full, testing name and phone on the index alone.
    // The planner, knowing nothing of the rows, would walk the index of names for both.
    const std::string exact = std::string(CatalogueRecords::kCustomerColumns)
        + " INDEXED BY customers_phone WHERE org_id = ?1 AND phone = ?2 ORDER BY name, id LIMIT ?3";
    Statement scanned(m_db, exact.c_str());
    scanned.bind(1, orgId).bind(2, text).bind(3, limit);
    add(scanned);
    const std::string containing = std::string(CatalogueRecords::kCustomerColumns)
        + " INDEXED BY customers_name_phone WHERE org_id = ?1 AND (name " + like + " ?2 ESCAPE '\\' OR phone LIKE ?2 ESCAPE '\\')"
          " AND phone <> ?3 ORDER BY name, id LIMIT ?4";
    Statement rows(m_db, containing.c_str());
    rows.bind(1, orgId).bind(2, LikePattern::containing(text)).bind(3, text)
        .bind(4, std::max(0, limit - static_cast<int>(customers.size())));
    add(rows);
    return customers;
}

CustomerWrite CustomerStore::create(long long orgId, const CustomerFields& fields)
{
    return m_db.transaction([&]() -> CustomerWrite {
        // A phone belongs to one customer: checked, then written.
        m_db.lockUntilCommit("organisation customers", orgId);
        if (isNewInvalidGstin(fields.gstin, ""))
            return CustomerWrite { CustomerWrite::Outcome::InvalidGstin, json() };
        if (phoneTakenByAnother(m_db, orgId, fields.phone.value_or(""), 0))
            return CustomerWrite { CustomerWrite::Outcome::PhoneTaken, json() };
        m_db.shareUntilCommit(Database::kCatalogueChanges, orgId);
        const std::string stamp = m_stamps.next();
        Statement insert(m_db,
            "INSERT INTO customers (org_id, name, phone, email, gstin, customer_type, address, city, state,"
            " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.bind(1, orgId).bind(2, fields.name.value_or("")).bind(3, fields.phone.value_or(""))
            .bind(4, fields.email.value_or("")).bind(5, fields.gstin.value_or(""))
            .bind(6, fields.customerType.value_or("retail")).bind(7, fields.address.value_or(""))
            .bind(8, fields.city.value_or("")).bind(9, fields.state.value_or("")).bind(10, stamp).bind(11, stamp).run();
        json customer = readCustomer(m_db, orgId, m_db.lastInsertId());
        return CustomerWrite { CustomerWrite::Outcome::Saved, std::move(customer) };
    });
}

CustomerWrite CustomerStore::update(long long orgId, long long customerId, const CustomerFields& fields)
{
    return m_db.transaction([&]() -> CustomerWrite {
        // A phone belongs to one customer: checked, then written.
        m_db.lockUntilCommit("organisation customers", orgId);
        const json stored = readCustomer(m_db, orgId, customerId);
        if (stored.is_null())
            return CustomerWrite { CustomerWrite::Outcome::NotFound, json() };
        const json& storedGstin = stored["gstin"];
        if (isNewInvalidGstin(fields.gstin, storedGstin.is_string() ? storedGstin.get<std::string>() : ""))
            return CustomerWrite { CustomerWrite::Outcome::InvalidGstin, json() };
        if (fields.phone && phoneTakenByAnother(m_db, orgId, *fields.phone, customerId))
            return CustomerWrite { CustomerWrite::Outcome::PhoneTaken, json() };
        // A null binding keeps the column as it is.
        m_db.shareUntilCommit(Database::kCatalogueChanges, orgId);
        Statement change(m_db,
            "UPDATE customers SET name = COALESCE(?, name), phone = COALESCE(?, phone), email = COALESCE(?, email),"
            " gstin = COALESCE(?, gstin), customer_type = COALESCE(?, customer_type), address = COALESCE(?, address),"
            " city = COALESCE(?, city), state = COALESCE(?, state), updated_at = ? WHERE id = ? AND org_id = ?");
        change.bind(1, fields.name).bind(2, fields.phone).bind(3, fields.email).bind(4, fields.gstin)
            .bind(5, fields.customerType).bind(6, fields.address).bind(7, fields.city).bind(8, fields.state)
            .bind(9, m_stamps.next()).bind(10, customerId).bind(11, orgId).run();
        json customer = readCustomer(m_db, orgId, customerId);
        return CustomerWrite { CustomerWrite::Outcome::Saved, std::move(customer) };
    });
}
