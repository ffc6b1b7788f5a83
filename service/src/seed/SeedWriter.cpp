/*
 * Writes seed rows through one transaction that opens in the constructor and ends in commit, or is
 * rolled back by the destructor if commit was never reached. The add methods insert rows, the set
 * methods update an organisation that exists, and the lookups let a later seed find what an
 * earlier one wrote. On PostgreSQL the constructor also notes the highest product and variant ids,
 * and commit uses them to tell new rows from old when it fills product_suggest_terms in bulk. A
 * caller makes all its additions first and calls commit last.
 */
#include "seed/SeedWriter.h"

#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "store/CatalogueRecords.h"
#include "store/SaleStore.h"

namespace {

// New products past this many have their suggestion pieces written with the key built afterwards.
constexpr long long kManyProducts = 10000;

}

// The members initialise in the order the header declares them, so the database lock is held
// before the transaction begins and is released after it has ended.
SeedWriter::SeedWriter(Database& db, std::string now)
    : m_db(db)
    , m_now(std::move(now))
    , m_guard(db.lock())
    , m_tx(std::make_unique<Transaction>(db))
{
    // Taken before the highest ids are read, so another service seeding the same database can't
    // add rows between that reading and this writer's own.
    db.lockUntilCommit("seeds", 0);
    if (db.engine() == Engine::Postgres) {
        // The suggestions' pieces of the products and variants written here are written once, at the
        // commit (a database of an earlier schema has none).
        Statement last(db, "SELECT (SELECT COALESCE(MAX(id), 0) FROM products), (SELECT COALESCE(MAX(id), 0) FROM product_variants),"
                           " to_regclass('product_suggest_terms') IS NOT NULL");
        // The query has no table of its own, so it gives exactly one row; COALESCE makes the ids 0
        // on empty tables, and every later row then counts as new.
        last.step();
        m_productsBefore = last.integer(0);
        m_variantsBefore = last.integer(1);
        m_termsDeferred = last.integer(2) != 0;
        // SET LOCAL lasts only until the transaction ends, so neither a commit nor a rollback
        // leaves the setting on for later work on this connection.
        if (m_termsDeferred)
            db.execute("SET LOCAL tavorin.suggest_terms_deferred = 'on'");
    }
}

SeedWriter::~SeedWriter()
{
    // Statements go before the transaction ends, or the rollback would be refused.
    m_insertProduct.reset();
    m_insertVariant.reset();
    m_insertCustomer.reset();
    m_tx.reset();
}

// Runs inside the writer's transaction, so it also sees marks made earlier by this same writer.
bool SeedWriter::alreadyApplied(const std::string& seedName)
{
    Statement query(m_db, "SELECT 1 FROM seeds WHERE name = ?");
    query.bind(1, seedName);
    return query.step();
}

// The mark shares the transaction with the seed's rows, so a database holds both or neither and a
// failed seed can be run again.
void SeedWriter::markApplied(const std::string& seedName)
{
    Statement insert(m_db, "INSERT INTO seeds (name, applied_at) VALUES (?, ?)");
    insert.bind(1, seedName).bind(2, m_now).run();
}

long long SeedWriter::addOrganisation(const std::string& name)
{
    Statement insert(m_db, "INSERT INTO organisations (name, created_at) VALUES (?, ?)");
    insert.bind(1, name).bind(2, m_now).run();
    return m_db.lastInsertId();
}

long long SeedWriter::addStore(long long orgId, const std::string& name, const std::string& invoicePrefix,
    long long firstInvoiceSequence, int position)
{
    Statement insert(m_db,
        "INSERT INTO stores (org_id, name, invoice_prefix, next_invoice_sequence, position, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?)");
    insert.bind(1, orgId).bind(2, name).bind(3, invoicePrefix).bind(4, firstInvoiceSequence).bind(5, position)
        .bind(6, m_now).run();
    return m_db.lastInsertId();
}

void SeedWriter::addModule(long long storeId, const std::string& moduleCode, int position)
{
    Statement insert(m_db, "INSERT INTO store_modules (store_id, module_code, position) VALUES (?, ?, ?)");
    insert.bind(1, storeId).bind(2, moduleCode).bind(3, position).run();
}

// Stores passwordHash as given, so the caller has to hash the password first.
void SeedWriter::addUser(long long orgId, const std::string& email, const std::string& passwordHash,
    const std::string& userType, const std::string& name, const std::string& fullName)
{
    Statement insert(m_db,
        "INSERT INTO users (org_id, email, password_hash, user_type, name, full_name, created_at)"
        " VALUES (?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, orgId).bind(2, email).bind(3, passwordHash).bind(4, userType).bind(5, name).bind(6, fullName)
        .bind(7, m_now).run();
}

// Inserts the product, then its scale code if it has one, then its variants. A product with no
// variants gets just its own row.
void SeedWriter::addProduct(const SeedProduct& product)
{
    // Both statements are prepared on the first call and kept for later ones, which spares a large
    // seed preparing them again for each row. They are created together, so testing one is enough.
    if (!m_insertProduct) {
        m_insertProduct = std::make_unique<Statement>(m_db,
            "INSERT INTO products (store_id, module_code, name, brand, category, unit, hsn, gst_percent, module_data,"
            " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        m_insertVariant = std::make_unique<Statement>(m_db,
            "INSERT INTO product_variants (product_id, store_id, module_code, barcode, size, color, mrp, sale_price,"
            " stock, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }
    Statement& insert = *m_insertProduct;
    insert.bind(1, product.storeId).bind(2, product.moduleCode).bind(3, product.name).bind(4, product.brand)
        .bind(5, product.category).bind(6, product.unit).bind(7, product.hsn).bind(8, product.gstPercent)
        .bind(9, product.moduleData.dump()).bind(10, m_now).bind(11, m_now).run();
    // A statement that has run must be reset before the next product can bind to it.
    insert.reset();
    // Read before the variants go in, since each of those inserts produces an id of its own.
    const long long productId = m_db.lastInsertId();
    // Apart from the insert, so that seeds written before the column existed still run on an old schema.
    if (!product.scaleCode.empty()) {
        Statement scaleCode(m_db, "UPDATE products SET scale_code = ? WHERE id = ?");
        scaleCode.bind(1, product.scaleCode).bind(2, productId).run();
    }
    // Store and module are copied from the product to every variant, so the two tables agree and
    // variants can be filtered without a join.
    Statement& variant = *m_insertVariant;
    for (const SeedVariant& v : product.variants) {
        variant.bind(1, productId).bind(2, product.storeId).bind(3, product.moduleCode).bind(4, v.barcode)
            .bind(5, v.size).bind(6, v.color).bind(7, v.mrp).bind(8, v.salePrice).bind(9, v.stock).bind(10, m_now)
            .run();
        variant.reset();
    }
}

// Prepares its insert once and reuses it, as addProduct does.
void SeedWriter::addCustomer(long long orgId, const SeedCustomer& customer)
{
    if (!m_insertCustomer) {
        m_insertCustomer = std::make_unique<Statement>(m_db,
            "INSERT INTO customers (org_id, name, phone, email, gstin, customer_type, address, city, state,"
            " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }
    Statement& insert = *m_insertCustomer;
    insert.bind(1, orgId).bind(2, customer.name).bind(3, customer.phone).bind(4, customer.email)
        .bind(5, customer.gstin).bind(6, customer.customerType).bind(7, customer.address).bind(8, customer.city)
        .bind(9, customer.state).bind(10, m_now).bind(11, m_now).run();
    insert.reset();
}

// Overwrites all eight columns, so a field left at its default replaces the stored value: an unset
// phone becomes empty and an unset barcodeSequence becomes 10000.
void SeedWriter::setOrganisationSettings(long long orgId, const SeedOrganisationSettings& settings)
{
    Statement update(m_db,
        "UPDATE organisations SET address = ?, phone = ?, gstin = ?, logo_url = ?, sales_terms = ?,"
        " barcode_prefix = ?, barcode_sequence = ?, print_preferences = ? WHERE id = ?");
    update.bind(1, settings.address).bind(2, settings.phone).bind(3, settings.gstin).bind(4, settings.logoUrl)
        .bind(5, settings.salesTerms).bind(6, settings.barcodePrefix).bind(7, settings.barcodeSequence)
        .bind(8, settings.printPreferences.dump()).bind(9, orgId).run();
}

// Replaces the whole list of layouts; an orgId that matches no row changes nothing and raises no
// error.
void SeedWriter::setScaleLayouts(long long orgId, const nlohmann::json& layouts)
{
    Statement update(m_db, "UPDATE organisations SET scale_layouts = ? WHERE id = ?");
    update.bind(1, layouts.dump()).bind(2, orgId).run();
}

void SeedWriter::setUpiPayee(long long orgId, const std::string& upiId, const std::string& payeeName)
{
    Statement update(m_db, "UPDATE organisations SET upi_id = ?, upi_payee_name = ? WHERE id = ?");
    update.bind(1, upiId).bind(2, payeeName).bind(3, orgId).run();
}

void SeedWriter::addModuleSetup(long long orgId, const std::string& moduleCode, const nlohmann::json& setup)
{
    Statement insert(m_db, "INSERT INTO module_setups (org_id, module_code, setup, updated_at) VALUES (?, ?, ?, ?)");
    insert.bind(1, orgId).bind(2, moduleCode).bind(3, setup.dump()).bind(4, m_now).run();
}

// Turns the terminal's payload into a NewSale and stores both, the payload unchanged. The payload
// must be an object with an "items" array, because the const operator[] used below doesn't check
// that the key exists.
void SeedWriter::addDraft(const SeedDraft& draft)
{
    const nlohmann::json& payload = draft.payload;
    NewSale sale;
    sale.workspace = Workspace { 0, draft.storeId, draft.moduleCode };
    // Read as raw JSON because the id may be null as well as absent; asking value() for a string
    // would throw on a null. In both cases sale.customerId keeps its default.
    const auto customerId = payload.value("customerId", nlohmann::json());
    if (customerId.is_string())
        sale.customerId = customerId.get<std::string>();
    sale.customerName = payload.value("customerName", "");
    sale.customerPhone = payload.value("customerPhone", "");
    sale.customerGstin = payload.value("customerGstin", "");
    sale.invoiceType = payload.value("invoiceType", "B2C");
    sale.taxAmount = payload.value("taxAmount", 0.0);
    sale.grandTotal = payload.value("grandTotal", 0.0);
    sale.source = "online";
    // Missing fields fall back one by one: an item with only a name becomes quantity 1 at rate 0.
    // The full item is kept as the line's last member.
    for (const nlohmann::json& item : payload["items"])
        sale.lines.push_back({ item.value("productId", ""), item.value("variantId", ""), item.value("name", ""),
            item.value("qty", 1.0), item.value("rate", 0.0), item });
    insertBill(m_db, sale, "draft", payload.value("invoiceNumber", ""), payload, m_now, m_now);
}

// If several organisations share the name, the one with the lowest id is chosen, so repeated calls
// agree.
std::optional<long long> SeedWriter::organisationNamed(const std::string& name)
{
    Statement query(m_db, "SELECT id FROM organisations WHERE name = ? ORDER BY id LIMIT 1");
    query.bind(1, name);
    return query.step() ? std::optional<long long>(query.integer(0)) : std::nullopt;
}

// Looks within one organisation only, so a store of the same name elsewhere doesn't match.
std::optional<long long> SeedWriter::storeNamed(long long orgId, const std::string& name)
{
    Statement query(m_db, "SELECT id FROM stores WHERE org_id = ? AND name = ?");
    query.bind(1, orgId).bind(2, name);
    return query.step() ? std::optional<long long>(query.integer(0)) : std::nullopt;
}

// Returns at most count records, and an empty array when nothing matches. kProductColumns must
// supply the query up to its FROM clause, with a table aliased v, since only the filter, order and
// limit are added here.
nlohmann::json SeedWriter::products(long long storeId, const std::string& moduleCode, int count)
{
    const std::string sql
        = std::string(CatalogueRecords::kProductColumns) + " WHERE v.store_id = ? AND v.module_code = ? ORDER BY v.id LIMIT ?";
    Statement query(m_db, sql.c_str());
    query.bind(1, storeId).bind(2, moduleCode).bind(3, count);
    nlohmann::json records = nlohmann::json::array();
    while (query.step())
        records.push_back(CatalogueRecords::product(query));
    return records;
}

nlohmann::json SeedWriter::customers(long long orgId, const std::string& customerType, int count)
{
    const std::string sql
        = std::string(CatalogueRecords::kCustomerColumns) + " WHERE org_id = ? AND customer_type = ? ORDER BY id LIMIT ?";
    Statement query(m_db, sql.c_str());
    query.bind(1, orgId).bind(2, customerType).bind(3, count);
    nlohmann::json records = nlohmann::json::array();
    while (query.step())
        records.push_back(CatalogueRecords::customer(query));
    return records;
}

// Fills in the deferred suggestion pieces, then commits. With more than kManyProducts new products
// it drops the primary key, inserts their pieces and builds the key again; otherwise one insert
// with the key in place covers everything.
void SeedWriter::commit()
{
    m_insertProduct.reset();
    m_insertVariant.reset();
    m_insertCustomer.reset();
    if (m_termsDeferred) {
        // Many new products' pieces are written before the key is built again, which costs far
        // less than entering each in the key (it holds off suggestions elsewhere until the commit).
        const std::string pieces = "INSERT INTO product_suggest_terms (term, name, product_id)"
            " SELECT DISTINCT t, p.name, p.id FROM products p CROSS JOIN LATERAL suggest_terms_of(p.store_id, p.module_code,"
            " ARRAY[p.name], ARRAY(SELECT barcode FROM product_variants WHERE product_id = p.id)) AS t";
        // Ids above the one noted at the start are the new products. Exactly 10000 of them still
        // take the ordinary path; 10001 take the bulk one.
        Statement added(m_db, "SELECT COUNT(*) FROM products WHERE id > ?1");
        added.bind(1, m_productsBefore).step();
        const bool many = added.integer(0) > kManyProducts;
        if (many) {
            // No key guards against duplicates from here until it is added again. SELECT DISTINCT
            // keeps the new rows unique, without which ADD PRIMARY KEY would fail.
            m_db.execute("ALTER TABLE product_suggest_terms DROP CONSTRAINT product_suggest_terms_pkey");
            Statement fresh(m_db, (pieces + " WHERE p.id > ?1").c_str());
            fresh.bind(1, m_productsBefore).run();
            m_db.execute("ALTER TABLE product_suggest_terms ADD PRIMARY KEY (term, name, product_id)");
        }
        // And the pieces of new variants of earlier products.
        Statement rest(m_db, (pieces + " WHERE (p.id <= ?2 AND p.id IN (SELECT product_id FROM product_variants WHERE id > ?1))"
            + (many ? "" : " OR p.id > ?2") + " ON CONFLICT DO NOTHING").c_str());
        // Say the noted ids are product 15 and variant 40. Variant 41 of product 3 brings product
        // 3 in through the first condition, and ON CONFLICT skips the pieces it already had, which
        // needs the key back in place. Product 16 comes in through the second condition, left out
        // when the bulk insert has already written it.
        rest.bind(1, m_variantsBefore).bind(2, m_productsBefore).run();
    }
    // Has to come before the VACUUM, which PostgreSQL refuses to run inside a transaction block.
    m_tx->commit();
    // Suggestions read the pieces' index alone once its pages are marked all-visible.
    if (m_termsDeferred)
        m_db.execute("VACUUM product_suggest_terms");
}
