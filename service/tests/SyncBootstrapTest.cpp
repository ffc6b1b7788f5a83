/*
 * Drives the sync endpoints over HTTP-style requests against a seeded service and checks what a
 * till would cache. A bootstrap walk fetches products and customers two records at a time, by page
 * number or by cursor, and the server time it returns becomes the "since" of the next delta. The
 * tests compare these routes with each other: both walks must give the same records, and the delta
 * must give them in the same form. The later tests sell stock between requests and move a manual
 * clock, so the order of page, clock step, sale and delta is what they test.
 */
#include "TestService.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <limits>

#include <algorithm>
#include <map>

class SyncBootstrapTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_token = tokenFor(Fixture::kCashier);
    }

    // Asks for one page of each kind in a single request. No cursor is sent, so the answer is
    // chosen by page number alone.
    Answer page(int productPage, int customerPage, const std::string& moduleCode = "POS_GARMENT")
    {
        return get("/api/sync/bootstrap?deviceId=till-1&productPage=" + std::to_string(productPage)
                + "&customerPage=" + std::to_string(customerPage),
            workspace(m_token, Fixture::kAlphaStore, moduleCode, "till-1"));
    }

    // One page as the terminal walks by cursor; the other kind's page number stays 1.
    Answer cursorPage(const std::string& kind, int number, long long cursor)
    {
        const bool products = kind == "products";
        // Only the walked kind gets a cursor. For customers, page 2, cursor 17, the query ends in
        // productPage=1&customerPage=2&customerCursor=17.
        return get("/api/sync/bootstrap?deviceId=till-1&productPage=" + std::to_string(products ? number : 1)
                + "&customerPage=" + std::to_string(products ? 1 : number) + (products ? "&productCursor=" : "&customerCursor=")
                + std::to_string(cursor),
            workspace(m_token, Fixture::kAlphaStore, "POS_GARMENT", "till-1"));
    }

    // Every record of one kind by id, walked by page number.
    std::map<std::string, json> byPageNumber(const std::string& kind)
    {
        // Keys are ids as text, so "10" sorts before "2". A record met on two pages is stored
        // once, which means this map cannot show a repeat.
        std::map<std::string, json> records;
        bool more = true;
        for (int number = 1; more; ++number) {
            const Answer answer = kind == "products" ? page(number, 1) : page(1, number);
            for (const json& record : answer.body["data"][kind])
                records[record["id"].get<std::string>()] = record;
            more = answer.body["data"]["pagination"][kind]["hasMore"].get<bool>();
        }
        return records;
    }

    // The time goes into the URL unescaped, so it must be in the plain form the service returns,
    // such as 2025-12-31T00:00:00.000Z.
    Answer delta(const std::string& since)
    {
        return get("/api/sync/delta?deviceId=till-1&since=" + since, workspace(m_token));
    }

    // Sent with each request the helpers make. The last test replaces it after moving the clock
    // ten minutes.
    std::string m_token;
};

TEST_F(SyncBootstrapTest, ProductsAndCustomersArePagedIndependently)
{
    // Page size 2: five garment variants make three pages, three customers two.
    std::vector<bool> productHasMore;
    std::set<std::string> variantIds;
    // The customer page stays at 1 while the product page moves, so each answer must repeat the
    // same two customers and still report more of them.
    for (int p = 1; p <= 3; ++p) {
        const Answer answer = page(p, 1);
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
        const json& data = answer.body["data"];
        productHasMore.push_back(data["pagination"]["products"]["hasMore"].get<bool>());
        for (const json& product : data["products"])
            variantIds.insert(product["variantId"].get<std::string>());
        EXPECT_EQ(data["customers"].size(), 2u);
        EXPECT_TRUE(data["pagination"]["customers"]["hasMore"].get<bool>());
    }
    EXPECT_EQ(productHasMore, (std::vector<bool> { true, true, false }));
    EXPECT_EQ(variantIds.size(), static_cast<size_t>(Fixture::kAlphaGarmentVariants));

    const Answer lastCustomers = page(1, 2);
    EXPECT_EQ(lastCustomers.body["data"]["customers"].size(), 1u);
    EXPECT_FALSE(lastCustomers.body["data"]["pagination"]["customers"]["hasMore"].get<bool>());
    EXPECT_TRUE(lastCustomers.body["data"]["pagination"]["products"]["hasMore"].get<bool>());

    // Both numbers are one past their last page. The answer is still complete, with empty lists
    // and a server time.
    const Answer beyond = page(4, 3);
    EXPECT_TRUE(beyond.body["data"]["products"].empty());
    EXPECT_TRUE(beyond.body["data"]["customers"].empty());
    EXPECT_FALSE(beyond.body["data"]["serverTime"].get<std::string>().empty());
}

TEST_F(SyncBootstrapTest, AWalkByCursorPagesOneKindAndMeetsEveryRecordOnce)
{
    for (const std::string kind : { "products", "customers" }) {
        SCOPED_TRACE(kind);
        const std::string other = kind == "products" ? "customers" : "products";
        std::vector<std::string> ids;
        std::vector<bool> more;
        // The walk starts from cursor 0, and each answer's nextCursor then feeds the next request.
        long long cursor = 0;
        // The empty list lets the first request through; after that the latest hasMore decides.
        for (int number = 1; more.empty() || more.back(); ++number) {
            // Ends the test if hasMore never turns false. The longest walk here, five products,
            // needs three pages.
            ASSERT_LT(number, 10);
            const Answer answer = cursorPage(kind, number, cursor);
            ASSERT_EQ(answer.status, 200) << answer.body.dump();
            const json& data = answer.body["data"];
            for (const json& record : data[kind])
                ids.push_back(record["id"].get<std::string>());
            EXPECT_TRUE(data[other].empty());
            const json& pagination = data["pagination"];
            more.push_back(pagination[kind]["hasMore"].get<bool>());
            // Totals come with the first page only: counting costs more than a page.
            EXPECT_EQ(pagination[kind].contains("total"), number == 1);
            // The other kind sends no records on this walk, yet its total still comes with the
            // first page.
            EXPECT_EQ(pagination[other].contains("total"), number == 1);
            cursor = pagination[kind]["nextCursor"].get<long long>();
        }
        // Page size 2: the same records as the walk by page number, in id order, each once.
        const std::map<std::string, json> expected = byPageNumber(kind);
        std::vector<std::string> expectedIds;
        for (const auto& [id, record] : expected)
            expectedIds.push_back(id);
        // A copy, because ids must keep its order of arrival for the first comparison.
        std::vector<std::string> sorted = ids;
        // Compared as numbers, since as text "10" would come before "2".
        std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return std::stoll(a) < std::stoll(b); });
        EXPECT_EQ(ids, sorted);
        // Now sorted as text, to match the key order of the map. A record met twice would make
        // this list longer than the expected one.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, expectedIds);
        // Half the records, rounded up: five products give 3 pages and three customers give 2. A
        // full last page must not be followed by an empty one.
        EXPECT_EQ(more.size(), (expected.size() + 1) / 2);
    }

    // A cursor past the end answers an empty last page that stays where it was.
    const Answer beyond = cursorPage("products", 9, 1'000'000);
    EXPECT_TRUE(beyond.body["data"]["products"].empty());
    EXPECT_FALSE(beyond.body["data"]["pagination"]["products"]["hasMore"].get<bool>());
    EXPECT_EQ(beyond.body["data"]["pagination"]["products"]["nextCursor"], 1'000'000);
}

TEST_F(SyncBootstrapTest, PagesCarryTheSameRecordsAsTheDelta)
{
    // Module data that is not a JSON object reaches the terminal as an empty object either way.
    Database& db = service().database();
    // Two different cases: this value is valid JSON but an array, the next one does not parse at
    // all.
    db.execute("UPDATE products SET module_data = '[1,2]' WHERE id = (SELECT MIN(id) FROM products)");
    db.execute("UPDATE products SET module_data = 'not json' WHERE id = (SELECT MAX(id) FROM products)");
    db.execute("UPDATE product_variants SET sale_price = 12.35, stock = 2 WHERE id = (SELECT MIN(id) FROM product_variants)");
    // Text with quotes, control characters and a byte that is not UTF-8 (stored by an older writer).
    // (PostgreSQL keeps only UTF-8: it is given U+FFFD for that byte.)
    // (A statement holds the database while it lives: these end before the requests.)
    Statement(db, "UPDATE customers SET address = ? WHERE id = (SELECT MIN(id) FROM customers)")
        .bind(1, std::string("Shop 4, \"Main\" Road\\\nPune ₹\x01\xFF"))
        .run();
    // An amount that 15 digits do not carry, and one that overflowed to infinity.
    const std::string lastVariant = byPageNumber("products").rbegin()->first;
    // 0.1 + 0.2 is 0.30000000000000004 as a double; written with 15 digits it would come back as
    // 0.3.
    Statement(db, "UPDATE product_variants SET mrp = ?, stock = ? WHERE id = ?")
        .bind(1, 0.1 + 0.2)
        .bind(2, std::numeric_limits<double>::infinity())
        .bind(3, std::stoll(lastVariant))
        .run();
    // This time lies before the seed, so the delta returns the whole workspace and can be compared
    // with the full walk.
    const json changes = delta("2025-12-31T00:00:00.000Z").body["data"];
    for (const std::string kind : { "products", "customers" }) {
        SCOPED_TRACE(kind);
        const std::map<std::string, json> pages = byPageNumber(kind);
        // The loop below only looks up the delta's records in the pages; equal counts also rule
        // out a page record that the delta lacks.
        ASSERT_EQ(pages.size(), changes[kind].size());
        for (const json& record : changes[kind])
            EXPECT_EQ(pages.at(record["id"].get<std::string>()), record);
    }
    EXPECT_EQ(byPageNumber("customers").begin()->second["address"], "Shop 4, \"Main\" Road\\\nPune ₹\x01\uFFFD");
    const json last = byPageNumber("products").at(lastVariant);
    // An exact comparison on purpose: the double must survive being written and read back bit for
    // bit.
    EXPECT_EQ(last["mrp"].get<double>(), 0.1 + 0.2);
    // JSON has no number for infinity, so the field arrives as null.
    EXPECT_TRUE(last["stock"].is_null());
}

TEST_F(SyncBootstrapTest, RecordsCarryWhatTheTerminalCachesAndOnlyTheWorkspacesProducts)
{
    const Answer answer = page(1, 1, "POS_PHARMA");
    ASSERT_EQ(answer.status, 200);
    const json& products = answer.body["data"]["products"];
    ASSERT_EQ(products.size(), 1u);
    const json& product = products[0];
    EXPECT_EQ(product["name"], "Paracetamol 500mg Tablet");
    // A record stands for one variant, so its id is the variant's; the product's own id travels
    // separately in productId.
    EXPECT_EQ(product["id"], product["variantId"]);
    EXPECT_TRUE(product["productId"].is_string());
    EXPECT_EQ(product["barcode"], "ALP-PCM");
    EXPECT_EQ(product["brand"], "Arogya Remedies");
    EXPECT_EQ(product["category"], "Analgesic");
    EXPECT_EQ(product["unit"], "STRIP");
    EXPECT_EQ(product["size"], "Strip of 15");
    EXPECT_EQ(product["rate"], 30);
    EXPECT_EQ(product["salePrice"], 30);
    EXPECT_EQ(product["mrp"], 35);
    EXPECT_EQ(product["stock"], 100);
    EXPECT_EQ(product["gstPercent"], 12);
    EXPECT_EQ(product["hsn"], "3004");
    EXPECT_EQ(product["moduleData"]["batchNo"], "B24A001");
    // 24 characters is the length of a UTC time with milliseconds, like 2025-12-31T00:00:00.000Z.
    EXPECT_EQ(product["serverUpdatedAt"].get<std::string>().size(), 24u);
    ASSERT_EQ(product["variants"].size(), 1u);
    EXPECT_EQ(product["variants"][0]["id"], product["variantId"]);
    EXPECT_EQ(product["variants"][0]["stock"], 100);

    const json& customer = answer.body["data"]["customers"][1];
    EXPECT_EQ(customer["name"], "Kumar Traders");
    EXPECT_EQ(customer["phone"], "9123456780");
    EXPECT_EQ(customer["gstin"], "27ABCFK1234A1Z5");
    EXPECT_EQ(customer["customerType"], "business");
    EXPECT_TRUE(customer["id"].is_string());
    // Only the key's presence is checked, whatever its value.
    EXPECT_TRUE(customer.contains("email"));
    EXPECT_EQ(customer["serverUpdatedAt"].get<std::string>().size(), 24u);

    // Goes through all three garment pages, because a product that does not belong could turn up
    // on any of them.
    for (int p = 1; p <= 3; ++p) {
        const Answer garments = page(p, 1);
        for (const json& garment : garments.body["data"]["products"])
            EXPECT_NE(garment["name"], "Beta Kurta");
    }
}

TEST_F(SyncBootstrapTest, DeltaReturnsOnlyWhatChangedAfterSince)
{
    const std::string bootstrapTime = page(1, 1).body["data"]["serverTime"];
    m_clock.advance(std::chrono::seconds(5));
    const Answer quiet = delta(bootstrapTime);
    ASSERT_EQ(quiet.status, 200) << quiet.body.dump();
    EXPECT_TRUE(quiet.body["data"]["products"].empty());
    EXPECT_TRUE(quiet.body["data"]["customers"].empty());
    const std::string afterQuiet = quiet.body["data"]["serverTime"];

    // A sale lowers the stock of one variant: that variant alone has changed.
    const json sale = { { "invoiceNumber", allocatedNumber(m_token) }, { "items", { { { "variantId", "2" }, { "qty", 4 } } } } };
    ASSERT_EQ(post("/api/sync/sale", sale, workspace(m_token)).status, 200);

    const Answer changed = delta(afterQuiet);
    ASSERT_EQ(changed.body["data"]["products"].size(), 1u);
    EXPECT_EQ(changed.body["data"]["products"][0]["variantId"], "2");
    // Selling 4 leaves 6, so the record carries the stock after the sale.
    EXPECT_EQ(changed.body["data"]["products"][0]["stock"], 6);
    // Times of one fixed format compare correctly as text. The test does not advance the clock
    // between these two deltas, yet the second time must be later.
    EXPECT_GT(changed.body["data"]["serverTime"].get<std::string>(), afterQuiet);
    // Everything is later than a time before the seed.
    EXPECT_EQ(delta("2025-12-31T00:00:00.000Z").body["data"]["products"].size(),
        static_cast<size_t>(Fixture::kAlphaGarmentVariants));
    // Asking again from the newest time must not deliver the same sale twice.
    EXPECT_EQ(delta(changed.body["data"]["serverTime"]).body["data"]["products"].size(), 0u);
}

TEST_F(SyncBootstrapTest, AChangeInTheSameMillisecondAsADeltaIsNotLost)
{
    // The clock stands still: the delta and the sale fall in one millisecond.
    const std::string serverTime = delta("2026-01-01T00:00:01.000Z").body["data"]["serverTime"];
    const json sale = { { "invoiceNumber", allocatedNumber(m_token) }, { "items", { { { "variantId", "3" }, { "qty", 1 } } } } };
    ASSERT_EQ(post("/api/sync/sale", sale, workspace(m_token)).status, 200);
    // Were the sale stamped with the very time the first delta returned, a search for later
    // changes would miss it.
    const Answer next = delta(serverTime);
    ASSERT_EQ(next.body["data"]["products"].size(), 1u);
    EXPECT_EQ(next.body["data"]["products"][0]["variantId"], "3");
}

TEST_F(SyncBootstrapTest, AChangeToAPageFetchedEarlierInTheRunReachesTheNextDelta)
{
    ASSERT_EQ(page(1, 1).status, 200); // holds variants 1 and 2
    // The sale falls after page 1 was fetched, so the till now holds an outdated stock for variant
    // 1.
    m_clock.advance(std::chrono::seconds(2));
    const json sale = { { "invoiceNumber", allocatedNumber(m_token) }, { "items", { { { "variantId", "1" }, { "qty", 3 } } } } };
    ASSERT_EQ(post("/api/sync/sale", sale, workspace(m_token)).status, 200);

    // The rest of the run, as the terminal walks it: products, then customers from page 1 again.
    std::string lastServerTime;
    for (const auto& [productPage, customerPage] : std::vector<std::pair<int, int>> { { 2, 1 }, { 3, 1 }, { 1, 1 }, { 1, 2 } }) {
        m_clock.advance(std::chrono::seconds(2));
        const Answer answer = page(productPage, customerPage);
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
        // Only the last page's time is kept for the delta. By then the clock is eight seconds past
        // the sale, so this time must still reach back before it.
        lastServerTime = answer.body["data"]["serverTime"];
    }
    const Answer next = delta(lastServerTime);
    ASSERT_EQ(next.body["data"]["products"].size(), 1u) << next.body.dump();
    // Variant 1 had 10 in stock and 3 were sold.
    EXPECT_EQ(next.body["data"]["products"][0]["stock"], 7);

    // A bootstrap begun after a pause is a new run with a new time.
    m_clock.advance(std::chrono::minutes(10));
    // A new token, so that the request does not depend on the old one lasting through the pause.
    m_token = tokenFor(Fixture::kCashier);
    EXPECT_GT(page(1, 1).body["data"]["serverTime"].get<std::string>(), lastServerTime);
}
