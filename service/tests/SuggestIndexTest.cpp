// Product suggestions find what a LIKE walk over the workspace finds, in the
// same order, whichever plan answers (the few index hits, a bounded walk in
// name order, or every index hit), also on a database written before the
// indexes existed; on SQLite, and on PostgreSQL when the suite runs beside one.
#include "TestDatabase.h"

#include "app/Clock.h"
#include "db/Database.h"
#include "db/LikePattern.h"
#include "db/Schema.h"
#include "db/Statement.h"
#include "store/CustomerStore.h"
#include "store/ProductStore.h"
#include "store/SuggestOrder.h"
#include "store/UpdateStamps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kParts = { "Shirt", "SHIRT", "shirt", "Kurta", "kurtä", "KURTÄ", "Ébène", "ébène", "साड़ी",
    "Straße", "STRASSE", "10%", "100", "1_0", "a_b", "\"quote\"", "o'neil", "Peacock", "peacoc", "ab", "AB", "x", "₹99",
    "back\\slash", "İstanbul" };

const std::string& part(size_t seed) { return kParts[seed % kParts.size()]; }

// The rule suggestions have always followed: the scanned barcode first, then
// every variant whose product's name, brand or category, or whose own barcode,
// contains the text, by name and then variant.
std::vector<std::string> walked(Database& db, const std::string& text, int limit)
{
    std::vector<std::string> ids;
    Statement exact(db, "SELECT id FROM product_variants WHERE store_id = 1 AND module_code = 'POS_GARMENT' AND barcode = ? ORDER BY id");
    exact.bind(1, text);
    while (exact.step())
        ids.push_back(std::to_string(exact.integer(0)));
    const size_t scanned = ids.size();
    const std::string like = db.dialect().like;
    Statement containing(db,
        ("SELECT v.id FROM product_variants v JOIN products p ON p.id = v.product_id"
         " WHERE p.store_id = 1 AND p.module_code = 'POS_GARMENT' AND (p.name " + like + " ?1 ESCAPE '\\' OR p.brand "
         + like + " ?1 ESCAPE '\\' OR p.category " + like + " ?1 ESCAPE '\\' OR v.barcode " + like
         + " ?1 ESCAPE '\\') ORDER BY p.name, v.id").c_str());
    containing.bind(1, LikePattern::containing(text));
    while (ids.size() < static_cast<size_t>(limit) && containing.step()) {
        const std::string id = std::to_string(containing.integer(0));
        if (std::find(ids.begin(), ids.begin() + static_cast<long>(scanned), id) == ids.begin() + static_cast<long>(scanned))
            ids.push_back(id);
    }
    return ids;
}

// A database in a directory of its own (or a schema of its own on PostgreSQL), removed with it.
struct ScratchDatabase {
    explicit ScratchDatabase(const char* name)
        : directory(makeDirectory(name))
        , location(directory)
        , db(std::make_unique<Database>(location.location()))
    {
    }
    ~ScratchDatabase()
    {
        db.reset();
        std::filesystem::remove_all(directory);
    }
    static std::string makeDirectory(const char* name)
    {
        std::string pattern = std::string("/tmp/tavorin-") + name + "-XXXXXX";
        return mkdtemp(pattern.data());
    }

    std::string directory;
    TestDatabase location;
    ManualClock clock { std::chrono::system_clock::from_time_t(1767225600) };
    UpdateStamps stamps { clock };
    std::unique_ptr<Database> db;
};

// Rows written after them: SQLite stops checking references for a while.
void withoutReferenceChecks(Database& db, const std::function<void()>& write)
{
    if (db.engine() == Engine::Postgres)
        return write();
    db.execute("PRAGMA foreign_keys = OFF");
    write();
    db.execute("PRAGMA foreign_keys = ON");
}

// Rows written without their organisation and stores: SQLite stops checking
// references for a while, PostgreSQL is given the two stores the rows name.
void withoutReferences(Database& db, const std::function<void()>& write)
{
    if (db.engine() == Engine::Postgres) {
        db.execute("INSERT INTO organisations (id, name, created_at) VALUES (1, 'Org', 'then')");
        db.execute("INSERT INTO stores (id, org_id, name, invoice_prefix, created_at) VALUES"
                   " (1, 1, 'One', 'A', 'then'), (2, 1, 'Two', 'B', 'then')");
    }
    withoutReferenceChecks(db, write);
}

// A database written by an earlier build, with its products, migrated to the
// current schema: suggestions find exactly what the walk finds.
class SuggestIndexTest : public testing::TestWithParam<int> { };

TEST_P(SuggestIndexTest, FindsWhatTheWalkFindsInTheSameOrderOnAnUpgradedDatabase)
{
    ScratchDatabase scratch("suggest-index");
    Database& db = *scratch.db;
    UpdateStamps& stamps = scratch.stamps;
    {
        // As an earlier build left it: the rows are there, the current indexes are not.
        Schema::migrate(db, GetParam());
        {
            auto guard = db.lock();
            withoutReferences(db, [&] {
            Statement product(db, "INSERT INTO products (id, store_id, module_code, name, brand, category, created_at, updated_at)"
                                  " VALUES (?, ?, 'POS_GARMENT', ?, ?, ?, 'then', 'then')");
            Statement variant(db, "INSERT INTO product_variants (id, product_id, store_id, module_code, barcode, updated_at)"
                                  " VALUES (?, ?, ?, 'POS_GARMENT', ?, 'then')");
            long long variantId = 1;
            for (long long id = 1; id <= 600; ++id) {
                const long long store = id % 10 == 0 ? 2 : 1;
                const size_t seed = static_cast<size_t>(id);
                std::string name = part(seed * 7) + " " + part(seed * 13 + 3);
                if (id % 5)
                    name += " " + std::to_string(id % 37);
                // A crowd of equal names, so that the walk's bound falls among ties.
                if (id % 6 == 0)
                    name = "Peacock Shirt";
                product.bind(1, id).bind(2, store).bind(3, name).bind(4, part(seed * 11 + 1)).bind(5, id % 3 ? std::string() : part(seed));
                product.run();
                product.reset();
                // Now and then a product without variants, which no suggestion shows.
                const int variants = id % 25 == 12 || id % 42 == 6 ? 0 : 1 + static_cast<int>(id % 3);
                for (int v = 0; v < variants; ++v, ++variantId) {
                    const std::string barcode = variantId % 9 == 0 ? part(variantId) : "89" + std::to_string(variantId * 7919);
                    variant.bind(1, variantId).bind(2, id).bind(3, store).bind(4, barcode);
                    variant.run();
                    variant.reset();
                }
            }
            });
        }
        Schema::migrate(db);

        const Workspace workspace { 1, 1, "POS_GARMENT" };
        const std::vector<std::string> queries = { "a", "A", "x", "9", "%", "_", "ab", "AB", "10", "ä", "é", "shirt", "SHIRT",
            "sHiRt", "kurtä", "KURTÄ", "kurta", "ébène", "ÉBÈNE", "साड़ी", "ड़ी", "straße", "STRASSE", "10%", "1_0", "%10", "a_b",
            "\"quote", "o'neil", "peacock", "Peacock Shirt", "eaco", "₹99", "back\\s", "İst", "istanbul", "8900", "79190",
            "895543", "8979190", "99772046", "shirt 1", "t K", "zzz", "Shirt Shirt",
            // Pairs: inside a word, at a row's very end, across a space, with LIKE's own characters.
            "ir", "RT", "ck", "oc", "k ", " K", "0%", "_b", "\\s", "e\"", "99", "19", "ÄB" };
        // Walk and distinct-value bounds small enough that each plan, and each hand-over, answers
        // some of the queries. (SQLite reads its index in name order whatever the plan.)
        const bool sqlite = db.engine() == Engine::Sqlite;
        const std::vector<SuggestPlan> plans = sqlite
            ? std::vector<SuggestPlan> { {} }
            : std::vector<SuggestPlan> { {}, { 1 }, { 7 }, { 50 }, { 97 }, { 200 }, { 100000 }, { 200, 5 }, { 7, 0 } };
        const std::vector<SuggestPlan> somePlans = sqlite ? plans : std::vector<SuggestPlan> { {}, { 7 } };
        const auto compareWithTheWalk = [&](const std::string& state, const std::vector<SuggestPlan>& tried) {
            size_t compared = 0;
            for (const SuggestPlan& plan : tried) {
                ProductStore products(db, stamps, plan);
                for (const std::string& query : queries) {
                    for (const int limit : { 25, 5000 }) {
                        std::vector<std::string> found;
                        for (const nlohmann::json& record : products.suggest(workspace, query, limit))
                            found.push_back(record["variantId"]);
                        std::vector<std::string> expected;
                        {
                            auto guard = db.lock();
                            expected = walked(db, query, limit);
                        }
                        EXPECT_EQ(found, expected) << state << ": " << query << " limit " << limit << " plan "
                                                   << plan.walkedProducts << "/" << plan.distinctValues;
                        compared += found.size();
                    }
                }
            }
            EXPECT_GT(compared, 5000u * tried.size()) << state;
        };
        // As migrated, in name order, and with rows written since.
        compareWithTheWalk("as migrated", plans);
        SuggestOrder::renumber(db);
        compareWithTheWalk("numbered", plans);
        {
            auto guard = db.lock();
            withoutReferenceChecks(db, [&] {
            db.execute("UPDATE products SET name = 'Zebra kurta 7' WHERE id = 2");
            db.execute("UPDATE products SET name = name || ' shirt' WHERE id IN (3, 4)");
            db.execute("UPDATE products SET name = 'Aaa ' || name WHERE id % 7 = 3");
            db.execute("UPDATE products SET brand = 'Shirtmakers' WHERE id % 11 = 4");
            // Products move to the other store with their variants.
            db.execute("UPDATE products SET store_id = 3 - store_id WHERE id % 13 = 5");
            db.execute("UPDATE product_variants SET store_id = 3 - store_id WHERE product_id % 13 = 5");
            db.execute("UPDATE product_variants SET barcode = 'ACME-10%' WHERE id IN (1, 2)");
            db.execute("UPDATE product_variants SET barcode = 'peacock-' || id WHERE id % 17 = 2");
            db.execute("UPDATE product_variants SET product_id = 9 WHERE id = 20");
            db.execute("UPDATE product_variants SET stock = 4 WHERE id = 21");
            db.execute("DELETE FROM product_variants WHERE id IN (22, 25)");
            db.execute("DELETE FROM product_variants WHERE id % 19 = 7");
            db.execute("DELETE FROM product_variants WHERE product_id = 8");
            db.execute("DELETE FROM products WHERE id = 8");
            db.execute("INSERT INTO products (id, store_id, module_code, name, created_at, updated_at)"
                       " VALUES (601, 1, 'POS_GARMENT', 'Peacock Shirt', 'then', 'then'), (602, 1, 'POS_GARMENT', 'Aardvark 10%', 'then', 'then')");
            db.execute("INSERT INTO product_variants (id, product_id, store_id, module_code, barcode, updated_at)"
                       " VALUES (5001, 601, 1, 'POS_GARMENT', '8900001', 'then'), (5002, 602, 1, 'POS_GARMENT', 'KURTA-1', 'then')");
            db.execute("INSERT INTO product_variants (id, product_id, store_id, module_code, barcode, updated_at)"
                       " SELECT 100000 + id, id, store_id, 'POS_GARMENT', 'AB' || id, 'then' FROM products WHERE id % 23 = 2");
            });
        }
        compareWithTheWalk("written since", somePlans);
        SuggestOrder::keep(db, 0);
        compareWithTheWalk("numbered again", somePlans);

        ProductStore products(db, stamps);
        // A renamed product is found by its new name only.
        {
            auto guard = db.lock();
            db.execute("UPDATE products SET name = 'Renamed Peacock' WHERE id = 1");
        }
        EXPECT_EQ(products.suggest(workspace, "renamed peacock", 25).size(), 2u);
    }
}

// A brand's leading products in name order stand for it on the page: a
// product without variants cannot take a place there, and products sharing the
// last place's name all come, since their variants may sort before it.
TEST(SuggestIndexTest, ABrandCrowdedPastThePageGivesItsFirstVariantsInOrder)
{
    ScratchDatabase scratch("suggest-brand");
    Database& db = *scratch.db;
    UpdateStamps& stamps = scratch.stamps;
    {
        Schema::migrate(db);
        {
            auto guard = db.lock();
            withoutReferences(db, [&] {
            // Acme: "A1" has no variants. Zeta: three products named "Same", the last one's variant first.
            db.execute("INSERT INTO products (id, store_id, module_code, name, brand, created_at, updated_at) VALUES"
                       " (1, 1, 'POS_GARMENT', 'A1', 'Acme', 'then', 'then'), (2, 1, 'POS_GARMENT', 'A2', 'Acme', 'then', 'then'),"
                       " (3, 1, 'POS_GARMENT', 'A3', 'Acme', 'then', 'then'), (10, 1, 'POS_GARMENT', 'Same', 'Zeta', 'then', 'then'),"
                       " (11, 1, 'POS_GARMENT', 'Same', 'Zeta', 'then', 'then'), (12, 1, 'POS_GARMENT', 'Same', 'Zeta', 'then', 'then')");
            db.execute("INSERT INTO product_variants (id, product_id, store_id, module_code, barcode, updated_at) VALUES"
                       " (7, 2, 1, 'POS_GARMENT', '11', 'then'), (8, 3, 1, 'POS_GARMENT', '12', 'then'),"
                       " (5, 10, 1, 'POS_GARMENT', '13', 'then'), (6, 11, 1, 'POS_GARMENT', '14', 'then'), (1, 12, 1, 'POS_GARMENT', '15', 'then')");
            });
        }
        ProductStore products(db, stamps);
        const Workspace workspace { 1, 1, "POS_GARMENT" };
        const auto variantIds = [&](const std::string& text) {
            std::vector<std::string> ids;
            for (const nlohmann::json& record : products.suggest(workspace, text, 2))
                ids.push_back(record["variantId"]);
            return ids;
        };
        EXPECT_EQ(variantIds("acme"), (std::vector<std::string> { "7", "8" }));
        EXPECT_EQ(variantIds("zeta"), (std::vector<std::string> { "1", "5" }));
    }
}

// The first products by name stand for many hits; when one of them has no
// variants, a product named after them that only its barcode matches does not
// take the place of the next one by name.
TEST(SuggestIndexTest, ABarcodeHitNamedLaterWaitsForTheNextProductByName)
{
    ScratchDatabase scratch("suggest-leading");
    Database& db = *scratch.db;
    Schema::migrate(db);
    {
        auto guard = db.lock();
        withoutReferences(db, [&] {
            db.execute("INSERT INTO products (id, store_id, module_code, name, created_at, updated_at) VALUES"
                       " (1, 1, 'POS_GARMENT', 'Acme 1', 'then', 'then'), (2, 1, 'POS_GARMENT', 'Acme 2', 'then', 'then'),"
                       " (3, 1, 'POS_GARMENT', 'Acme 3', 'then', 'then'), (4, 1, 'POS_GARMENT', 'Zed', 'then', 'then')");
            db.execute("INSERT INTO product_variants (id, product_id, store_id, module_code, barcode, updated_at) VALUES"
                       " (11, 2, 1, 'POS_GARMENT', '11', 'then'), (12, 3, 1, 'POS_GARMENT', '12', 'then'),"
                       " (13, 4, 1, 'POS_GARMENT', 'ACME-Z', 'then')");
        });
    }
    const Workspace workspace { 1, 1, "POS_GARMENT" };
    for (const SuggestPlan& plan : { SuggestPlan {}, SuggestPlan { 1 } }) {
        ProductStore products(db, scratch.stamps, plan);
        std::vector<std::string> ids;
        for (const nlohmann::json& record : products.suggest(workspace, "acme", 2))
            ids.push_back(record["variantId"]);
        EXPECT_EQ(ids, (std::vector<std::string> { "11", "12" })) << "plan " << plan.walkedProducts;
    }
}

// Customers written before the index of names and phones are found as a scan of
// the organisation finds them: the customers whose phone is the text first, then
// those whose name or phone contains it, by name and id.
TEST(CustomerSearchTest, FindsWhatTheScanFindsInTheSameOrderOnAnUpgradedDatabase)
{
    ScratchDatabase scratch("customer-search");
    Database& db = *scratch.db;
    Schema::migrate(db, 11);
    {
        auto guard = db.lock();
        db.execute("INSERT INTO organisations (id, name, created_at) VALUES (1, 'One', 'then'), (2, 'Two', 'then')");
        Statement customer(db, "INSERT INTO customers (id, org_id, name, phone, created_at, updated_at)"
                               " VALUES (?, ?, ?, ?, 'then', 'then')");
        for (long long id = 1; id <= 400; ++id) {
            const size_t seed = static_cast<size_t>(id);
            // Equal names and phones now and then, and the same phone in the other organisation.
            const std::string name = id % 9 == 0 ? "Peacock Shirt" : part(seed * 7) + " " + part(seed * 13 + 3);
            const std::string phone = id % 11 == 0 ? "9800000001" : id % 13 == 0 ? "" : std::to_string(9000000000LL + id * 7919);
            customer.bind(1, id).bind(2, id % 10 == 0 ? 2LL : 1LL).bind(3, name).bind(4, phone);
            customer.run();
            customer.reset();
        }
    }
    Schema::migrate(db);
    EXPECT_EQ(Schema::storedVersion(db), Schema::currentVersion());
    CustomerStore customers(db, scratch.stamps);
    const std::string like = db.dialect().like;
    size_t compared = 0;
    for (const std::string text : { "9800000001", "98", "9000", "79", "0", "sh", "SH", "ir", "eaco", "Peacock", "ck", "t K",
             "10%", "a_b", "ä", "kurtä", "%", "", "zzz" }) {
        for (const int limit : { 5, 500 }) {
            std::vector<std::string> expected;
            {
                auto guard = db.lock();
                Statement scan(db, ("SELECT id FROM customers WHERE org_id = 1 AND (name " + like + " ?1 ESCAPE '\\'"
                                    " OR phone LIKE ?1 ESCAPE '\\') ORDER BY phone = ?2 DESC, name, id LIMIT ?3").c_str());
                scan.bind(1, LikePattern::containing(text)).bind(2, text).bind(3, limit);
                while (scan.step())
                    expected.push_back(std::to_string(scan.integer(0)));
            }
            std::vector<std::string> found;
            for (const nlohmann::json& record : customers.search(1, text, limit))
                found.push_back(record["id"].is_string() ? record["id"].get<std::string>() : record["id"].dump());
            EXPECT_EQ(found, expected) << text << " limit " << limit;
            compared += found.size();
        }
    }
    EXPECT_GT(compared, 1000u);
}

// Before the trigram indexes; with product names, brands and categories in one trigram index; and
// before the indexes of character pairs.
INSTANTIATE_TEST_SUITE_P(EarlierSchemas, SuggestIndexTest, testing::Values(4, 5, 11, 13));

}
