/*
 * Uploads sales to the sync endpoint as a till would after working offline, then checks the
 * answer, the stored rows and the stock. The usual path takes a number from the store's allocated
 * range, builds a sale around it, posts it and counts what was kept. Stock is read back through
 * the bootstrap endpoint, while sales are counted straight from the database under its lock.
 * Expected figures rest on the seeded fixture, where variants 1 to 7 are numbered in order of
 * insertion. The upgrade test at the end skips HTTP and drives the store class on a database file
 * of its own.
 */
#include "TestService.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Statement.h"
#include "seed/SeedWriter.h"
#include "store/UpdateStamps.h"
#include "routes/SalePayload.h"
#include "store/SaleStore.h"

#include <filesystem>
#include <functional>

class SyncSaleTest : public ServiceTest {
protected:
    void SetUp() override
    {
        // The base class must have started and seeded the service first, because the token comes
        // from a real login against it.
        ServiceTest::SetUp();
        m_token = tokenFor(Fixture::kCashier);
    }

    // Builds a complete final sale whose figures agree with each other: 2 x 899 + 4999 = 6797,
    // paid in cash. Prices include tax, so taxAmount is the share inside the total: 1798 x 5/105 +
    // 4999 x 12/112 is about 621.2. Tests that change a line must change the totals with it, or
    // call setPlainLines.
    json offlineSale(const std::string& invoiceNumber)
    {
        // The deviceId here matches the one allocatedNumber asks with, which matters because a
        // number is accepted from the device it was handed to.
        return {
            { "invoiceNumber", invoiceNumber },
            { "deviceId", "device-1" },
            { "orgId", Fixture::kAlphaStore },
            { "moduleCode", "POS_GARMENT" },
            { "offlineCreatedAt", "2026-01-01T09:30:00.000Z" },
            { "customerId", nullptr },
            { "customerName", "" },
            { "customerPhone", "" },
            { "invoiceType", "B2C" },
            { "customerGstin", "" },
            { "items",
                { { { "id", "1" }, { "productId", "1" }, { "variantId", "1" }, { "name", "Linen Shirt" }, { "qty", 2 },
                      { "rate", 899 }, { "taxRate", 5 }, { "moduleData", json::object() } },
                    { { "id", "4" }, { "productId", "2" }, { "variantId", "4" }, { "name", "Silk Saree" }, { "qty", 1 },
                        { "rate", 4999 }, { "taxRate", 12 } } } },
            { "globalDiscountAmt", 0 },
            { "globalDiscountValue", 0 },
            { "globalDiscountType", "amount" },
            { "tableDiscountMode", "amount" },
            { "taxAmount", 621.2 },
            { "grandTotal", 6797 },
            { "status", "final" },
            { "tender", { { "cash", "6797" }, { "modes", json::array() }, { "cashReturn", "0.00" }, { "creditAmount", "0.00" } } },
        };
    }

    // Searches the catalogue the cashier is served, where each entry stands for one variant. An
    // unknown variant fails the test and yields -1, which no expected stock equals.
    double stockOf(const std::string& variantId)
    {
        // The test settings allow two entries a page, so three pages have room for six, enough for
        // the five garment variants seeded in Alpha.
        for (int p = 1; p <= 3; ++p) {
            const Answer page = get("/api/sync/bootstrap?productPage=" + std::to_string(p), workspace(m_token));
            for (const json& product : page.body["data"]["products"])
                if (product["variantId"] == variantId)
                    return product["stock"].get<double>();
        }
        ADD_FAILURE() << "no variant " << variantId;
        return -1;
    }

    // Counts rows in every store, not just Alpha, so a number used by two stores gives 2. The
    // guard is released on return, before the caller sends its next request.
    long long salesRecorded(const std::string& invoiceNumber)
    {
        auto guard = service().database().lock();
        Statement query(service().database(), "SELECT COUNT(*) FROM sales WHERE invoice_number = ?");
        // COUNT(*) yields one row even when nothing matches, so the result of step needs no check.
        query.bind(1, invoiceNumber).step();
        return query.integer(0);
    }

    std::string m_token;
};

TEST_F(SyncSaleTest, TheSameSaleUploadedTwiceIsRecordedOnceAndLowersStockOnce)
{
    const std::string number = allocatedNumber(m_token);
    const Answer first = post("/api/sync/sale", offlineSale(number), workspace(m_token));
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_TRUE(first.body["success"].get<bool>());
    EXPECT_EQ(first.body["data"]["invoiceNumber"], number);
    EXPECT_FALSE(first.body["data"]["duplicate"].get<bool>());

    // The body is identical to the first one, as when a till never received the answer and tries
    // again.
    const Answer again = post("/api/sync/sale", offlineSale(number), workspace(m_token));
    ASSERT_EQ(again.status, 200);
    EXPECT_TRUE(again.body["success"].get<bool>());
    EXPECT_TRUE(again.body["data"]["duplicate"].get<bool>());
    // The retry has to name the sale stored the first time, so that the till can link its queued
    // copy to it.
    EXPECT_EQ(again.body["data"]["id"], first.body["data"]["id"]);

    EXPECT_EQ(salesRecorded(number), 1);
    // Seeded stock was 10 shirts and 3 red sarees, so one sale leaves 10 - 2 = 8 and 3 - 1 = 2. A
    // second decrement would show as 6 and 1.
    EXPECT_EQ(stockOf("1"), 8);
    EXPECT_EQ(stockOf("4"), 2);
}

TEST_F(SyncSaleTest, StockNeverGoesBelowZero)
{
    json sale = offlineSale(allocatedNumber(m_token));
    // Variant 5, the green saree, is seeded with a single piece. Selling 4 would give -3, yet the
    // sale must still be accepted, since the goods have already left the shop, and the stock stops
    // at 0.
    setPlainLines(sale, { { { "variantId", "5" }, { "qty", 4 }, { "rate", 4999 } } }, 19996);
    ASSERT_EQ(post("/api/sync/sale", sale, workspace(m_token)).status, 200);
    EXPECT_EQ(stockOf("5"), 0);
}

TEST_F(SyncSaleTest, ASaleWithIdsMadeOfflineIsStillRecorded)
{
    const std::string number = allocatedNumber(m_token);
    json sale = offlineSale(number);
    sale["customerId"] = "temp-cust-1767225600000-ab12";
    // The first line spells its figures quantity and price, the second qty and rate; the stored
    // row checked below shows that both spellings are read. The total is 2 x 450 + 899 = 1799.
    setPlainLines(sale,
        {
            { { "productId", "temp-prod-1767225600000-cd34" }, { "variantId", "temp-var-1767225600000-ef56" },
                { "name", "Quick Kurta" }, { "quantity", 2 }, { "price", 450 } },
            { { "variantId", "2" }, { "qty", 1 }, { "rate", 899 } },
        },
        1799);
    const Answer answer = post("/api/sync/sale", sale, workspace(m_token));
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    EXPECT_EQ(salesRecorded(number), 1);
    // The line with a known variant still lowers its stock, from 10 to 9, although the line beside
    // it matches no variant in the catalogue.
    EXPECT_EQ(stockOf("2"), 9);

    // Taken after the last request, because the server thread needs the same database to answer.
    // The guard is then held to the end of the test.
    auto guard = service().database().lock();
    Statement sold(service().database(),
        "SELECT s.customer_id, i.variant_id, i.qty, i.rate FROM sales s JOIN sale_items i ON i.sale_id = s.id"
        " WHERE s.invoice_number = ? ORDER BY i.line_no");
    sold.bind(1, number);
    // Rows come in line order, so the first one is the line with the temporary ids, which are
    // stored as they were sent.
    ASSERT_TRUE(sold.step());
    EXPECT_EQ(sold.text(0), "temp-cust-1767225600000-ab12");
    EXPECT_EQ(sold.text(1), "temp-var-1767225600000-ef56");
    EXPECT_EQ(sold.real(2), 2);
    EXPECT_EQ(sold.real(3), 450);
}

TEST_F(SyncSaleTest, TheSameNumberInAnotherStoreIsAnotherSale)
{
    // Two stores of different organisations that both number their bills "ALP-".
    {
        // The inner block gives the lock back before the logins and uploads below, which are
        // served on another thread.
        auto guard = service().database().lock();
        Statement prefix(service().database(), "UPDATE stores SET invoice_prefix = 'ALP-' WHERE id = ?");
        prefix.bind(1, std::stoll(Fixture::kBetaStore)).run();
    }
    const std::string betaToken = tokenFor(Fixture::kOther);
    const std::string number = allocatedNumber(m_token);
    // Each store counts its own sequence, so with equal prefixes the first numbers are the same
    // text. The test proves nothing unless they match, hence the assertion.
    ASSERT_EQ(allocatedNumber(betaToken, Fixture::kBetaStore), number);
    ASSERT_EQ(post("/api/sync/sale", offlineSale(number), workspace(m_token)).status, 200);
    json betaSale = offlineSale(number);
    betaSale["orgId"] = Fixture::kBetaStore;
    setPlainLines(betaSale, { { { "variantId", "7" }, { "qty", 1 }, { "rate", 650 } } }, 650);
    const Answer beta = post("/api/sync/sale", betaSale, workspace(betaToken, Fixture::kBetaStore));
    ASSERT_EQ(beta.status, 200) << beta.body.dump();
    EXPECT_FALSE(beta.body["data"]["duplicate"].get<bool>());
    // The count has no store filter, so 2 means one sale in each store.
    EXPECT_EQ(salesRecorded(number), 2);
}

// Covers two kinds of mismatch: a body that names a workspace other than the one in the headers is
// refused with 403, while a foreign variant inside a matching workspace is accepted without
// touching the other store.
TEST_F(SyncSaleTest, ASaleNamingAnotherWorkspaceOrAnotherStoresVariantChangesNothingThere)
{
    json foreign = offlineSale(allocatedNumber(m_token));
    foreign["orgId"] = Fixture::kBetaStore;
    EXPECT_EQ(post("/api/sync/sale", foreign, workspace(m_token)).status, 403);
    json otherModule = offlineSale(allocatedNumber(m_token));
    // Alpha does have the pharmacy module, so the refusal comes from the disagreement with the
    // headers and not from an unknown module.
    otherModule["moduleCode"] = "POS_PHARMA";
    EXPECT_EQ(post("/api/sync/sale", otherModule, workspace(m_token)).status, 403);

    // Variant 7 is Beta's: the sale is recorded in Alpha, Beta's stock stays.
    json sale = offlineSale(allocatedNumber(m_token));
    setPlainLines(sale, { { { "variantId", "7" }, { "qty", 1 }, { "rate", 650 } } }, 650);
    ASSERT_EQ(post("/api/sync/sale", sale, workspace(m_token)).status, 200);
    const Answer beta = get("/api/sync/bootstrap", workspace(tokenFor(Fixture::kOther), Fixture::kBetaStore));
    // Beta has a single product, so the first entry is the kurta with its seeded stock of 5.
    EXPECT_EQ(beta.body["data"]["products"][0]["stock"], 5);
}

TEST_F(SyncSaleTest, SimultaneousUploadsNeverLoseADecrement)
{
    // Numbers are drawn before the threads start, because allocatedNumber changes the fixture's
    // ranges without a lock.
    std::vector<std::string> numbers;
    for (int n = 0; n < 20; ++n)
        numbers.push_back(allocatedNumber(m_token));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value, since the loop goes on changing it. Thread t
        // owns the slots t x 5 to t x 5 + 4, so thread 2 sends numbers 10 to 14 and no two threads
        // share a sale.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                json sale = offlineSale(numbers[static_cast<size_t>(t * 5 + i)]);
                // Twenty sales of 0.5 add up to exactly the 10 pieces in stock. Halves are exact
                // in floating point, so the final comparison with 0 needs no tolerance.
                setPlainLines(sale, { { { "variantId", "3" }, { "qty", 0.5 } } }, 0);
                // Every sale is sent twice, as a retried upload would be.
                for (int attempt = 0; attempt < 2; ++attempt)
                    EXPECT_EQ(post("/api/sync/sale", sale, workspace(m_token)).status, 200);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(stockOf("3"), 0);
}

TEST_F(SyncSaleTest, ASaleUnderANumberTheStoreNeverHandedOutIsRefusedAndChangesNothing)
{
    // Taking one number from each store creates real ranges, so the cases below fail on the number
    // itself and not for want of a range.
    const std::string alphaNumber = allocatedNumber(m_token);
    const std::string betaNumber = allocatedNumber(tokenFor(Fixture::kOther), Fixture::kBetaStore);
    struct Case {
        const char* what;
        std::string number;
    };
    // Each case breaks one part of the match. The substr(4) drops the "ALP-" prefix and keeps the
    // digits, so the third and fourth cases carry a sequence that was handed out but in text that
    // was not.
    const std::vector<Case> cases = {
        { "beyond every range", "ALP-999" },
        { "another store's number", betaNumber },
        { "an allocated sequence under another prefix", "XYZ-" + alphaNumber.substr(4) },
        { "an allocated sequence written with a leading zero", "ALP-0" + alphaNumber.substr(4) },
        { "no sequence", "ALP-" },
    };
    for (const Case& refused : cases) {
        const Answer answer = post("/api/sync/sale", offlineSale(refused.number), workspace(m_token));
        EXPECT_EQ(answer.status, 422) << refused.what << " " << answer.body.dump();
        // The fallback is true so that an answer without the field fails the check instead of
        // passing it.
        EXPECT_FALSE(answer.body.value("success", true));
        EXPECT_EQ(answer.body.value("code", ""), "INVOICE_NUMBER_NOT_ALLOCATED");
        EXPECT_NE(answer.body.value("message", "").find(refused.number + " was never allocated"), std::string::npos)
            << answer.body.dump();
        EXPECT_EQ(salesRecorded(refused.number), 0) << refused.what;
    }
    // Still the seeded 10 and 3, so none of the five refused uploads reached the stock.
    EXPECT_EQ(stockOf("1"), 10);
    EXPECT_EQ(stockOf("4"), 3);
    // Nothing was renumbered: the range's first number is still free for its own sale.
    const Answer own = post("/api/sync/sale", offlineSale(alphaNumber), workspace(m_token));
    ASSERT_EQ(own.status, 200) << own.body.dump();
    EXPECT_FALSE(own.body["data"]["duplicate"].get<bool>());
}

TEST_F(SyncSaleTest, AnUploadTakesTheNumbersHandedOutToItsOwnDeviceAndNoOther)
{
    // Asks for a range of three and returns its first number. Calling it twice for one device
    // gives two ranges, which the test relies on.
    auto allocate = [&](const std::string& deviceId) {
        const Answer answer = post("/api/desktop/allocate-numbers", { { "deviceId", deviceId }, { "count", 3 } },
            workspace(m_token, Fixture::kAlphaStore, "POS_GARMENT", deviceId));
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return "ALP-" + std::to_string(answer.body["data"]["rangeStart"].get<long long>());
    };
    // Reserves a single number, a second way for a device to own one besides a range.
    auto reserve = [&](const std::string& deviceId) {
        const Answer answer = post("/api/desktop/reserve-invoice-number", { { "deviceId", deviceId } }, workspace(m_token));
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["data"]["invoiceNumber"].get<std::string>();
    };
    // A range the device has since replaced: sales made from it may still be queued.
    const std::string replaced = allocate("till-1");
    const std::string current = allocate("till-1");
    const std::string reserved = reserve("till-1");
    const std::string otherTill = allocate("till-2");
    const std::string otherReserved = reserve("till-2");

    struct Case {
        std::string number;
        int status;
    };
    for (const Case& upload : std::vector<Case> {
             { replaced, 200 }, { current, 200 }, { reserved, 200 }, { otherTill, 422 }, { otherReserved, 422 } }) {
        json sale = offlineSale(upload.number);
        // The headers are the same for every upload here, so the device named in the body decides
        // whether the number belongs to the sender.
        sale["deviceId"] = "till-1";
        setPlainLines(sale, { { { "variantId", "3" }, { "qty", 1 } } }, 0);
        const Answer answer = post("/api/sync/sale", sale, workspace(m_token));
        EXPECT_EQ(answer.status, upload.status) << upload.number << " " << answer.body.dump();
        EXPECT_EQ(salesRecorded(upload.number), upload.status == 200 ? 1 : 0) << upload.number;
        if (upload.status == 422) {
            EXPECT_EQ(answer.body.value("code", ""), "INVOICE_NUMBER_OF_ANOTHER_DEVICE");
            EXPECT_NE(answer.body.value("message", "").find("another terminal"), std::string::npos);
        }
    }
    // Each other till still takes its own numbers.
    json own = offlineSale(otherTill);
    // This number was refused a moment ago when till-1 sent it. Success now shows that the refusal
    // did not use it up.
    own["deviceId"] = "till-2";
    setPlainLines(own, { { { "variantId", "3" }, { "qty", 1 } } }, 0);
    EXPECT_EQ(post("/api/sync/sale", own, workspace(m_token)).status, 200);
}

// Separates a retry from a different sale under the same number. Changes a retry may bring, such
// as time, replaced ids or absent workspace fields, answer 200 as a duplicate; changes to
// customer, quantity or payment answer 409.
TEST_F(SyncSaleTest, AnotherSaleUnderAUsedNumberIsRefusedWithAConflictAndNothingOfItIsStored)
{
    const std::string number = allocatedNumber(m_token);
    ASSERT_EQ(post("/api/sync/sale", offlineSale(number), workspace(m_token)).status, 200);

    struct Case {
        const char* what;
        std::function<void(json&)> change;
        int status;
    };
    const std::vector<Case> cases = {
        { "sent again at another time", [](json& sale) { sale["offlineCreatedAt"] = "2026-01-02T08:00:00.000Z"; }, 200 },
        { "sent again after its offline ids were replaced",
            [](json& sale) {
                sale["customerId"] = "12";
                sale["items"][0]["variantId"] = "temp-var-1767225600000-ef56";
            },
            200 },
        { "saved online first, without the workspace and time a queued sale carries",
            [](json& sale) {
                sale.erase("orgId");
                sale.erase("moduleCode");
                sale.erase("offlineCreatedAt");
            },
            200 },
        { "another customer", [](json& sale) { sale["customerName"] = "Meena Shah"; }, 409 },
        { "another quantity",
            [](json& sale) {
                // The totals move with the quantity, 899 + 4999 = 5898 with about 578.4 tax
                // inside, so the sale is valid in itself and just its content conflicts.
                sale["items"][0]["qty"] = 1;
                sale["taxAmount"] = 578.4;
                sale["grandTotal"] = 5898;
            },
            409 },
        { "another payment", [](json& sale) { sale["tender"]["modes"] = { { { "mode", "UPI" }, { "amount", "6797" } } }; }, 409 },
    };
    for (const Case& upload : cases) {
        // Every case starts from a fresh copy, so changes do not pile up from one case to the
        // next.
        json sale = offlineSale(number);
        upload.change(sale);
        const Answer answer = post("/api/sync/sale", sale, workspace(m_token));
        EXPECT_EQ(answer.status, upload.status) << upload.what << " " << answer.body.dump();
        if (upload.status == 409) {
            EXPECT_FALSE(answer.body.value("success", true));
            EXPECT_EQ(answer.body.value("code", ""), "INVOICE_NUMBER_TAKEN");
            EXPECT_NE(answer.body.value("message", "").find(number + " is already used by another sale"), std::string::npos);
        } else {
            EXPECT_TRUE(answer.body["data"]["duplicate"].get<bool>()) << upload.what;
        }
    }
    // One sale and one decrement remain after six more uploads, whether they were answered 200 or
    // 409.
    EXPECT_EQ(salesRecorded(number), 1);
    EXPECT_EQ(stockOf("1"), 8);
    EXPECT_EQ(stockOf("4"), 2);
}

TEST_F(SyncSaleTest, ASaleStoredBeforeNumbersWereCheckedStillAnswersAsTheSameSale)
{
    // An earlier release recorded any number it was sent.
    const json sale = offlineSale("ALP-777");
    {
        auto guard = service().database().lock();
        // Workspace takes organisation, store and module in that order. The row is written
        // directly, so ALP-777 exists without ever having been allocated.
        NewSale stored = SalePayload::read(sale, Workspace { 1, std::stoll(Fixture::kAlphaStore), "POS_GARMENT" });
        insertBill(service().database(), stored, "final", "ALP-777", sale, "2025-12-30T10:00:00.000Z",
            "2025-12-30T10:00:00.000Z");
    }
    // Nothing tells what it held, so any upload under its number counts as sent before.
    json changed = sale;
    changed["customerName"] = "Meena Shah";
    for (const json& upload : { sale, changed }) {
        // An answer of 200 shows that a sale already stored is recognised even though its number
        // would be refused as unallocated for a new sale.
        const Answer again = post("/api/sync/sale", upload, workspace(m_token));
        ASSERT_EQ(again.status, 200) << again.body.dump();
        EXPECT_TRUE(again.body["data"]["duplicate"].get<bool>());
    }
    EXPECT_EQ(salesRecorded("ALP-777"), 1);
}

TEST_F(SyncSaleTest, ADatabaseOfThePreviousReleaseKeepsItsSalesWhichStillAnswerAsTheSameSale)
{
    char pattern[] = "/tmp/tavorin-sales-upgrade-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string path = directory + "/service.db";
    Workspace shop;
    {
        // As the release before sale digests left it: one final bill and one draft.
        Database old(path);
        // Stops at schema version 6, so the service opened later has the remaining migrations to
        // run on existing rows.
        Schema::migrate(old, 6);
        SeedWriter writer(old, "2025-12-30T10:00:00.000Z");
        const long long org = writer.addOrganisation("Old Shop");
        shop = { org, writer.addStore(org, "Old Shop", "OLD-", 1, 1), "POS_GARMENT" };
        writer.addModule(shop.storeId, "POS_GARMENT", 1);
        // Both bills carry OLD-5, the final one first. The check after the upgrade reads them by
        // id and expects that same order.
        for (const char* status : { "final", "draft" }) {
            Statement bill(old,
                "INSERT INTO sales (store_id, module_code, invoice_number, status, grand_total, payload, device_id,"
                " source, created_at, updated_at) VALUES (?, 'POS_GARMENT', 'OLD-5', ?, 6797, ?, 'till-1', 'offline_sync',"
                " '2025-12-30T10:00:00.000Z', '2025-12-30T10:00:00.000Z')");
            bill.bind(1, shop.storeId).bind(2, status).bind(3, offlineSale("OLD-5").dump()).run();
        }
        writer.commit();
    }
    // Log and logger are declared before the service, so they are destroyed after it.
    std::ostringstream log;
    Logger logger(log);
    // Opening the service is what upgrades the file: the query below reads content_digest with no
    // other migration in between. The old connection was closed at the end of the block above.
    Service upgraded(m_settings, path, m_clock, logger);
    {
        auto guard = upgraded.database().lock();
        Statement kept(upgraded.database(),
            "SELECT status, grand_total, content_digest IS NULL FROM sales WHERE invoice_number = 'OLD-5' ORDER BY id");
        for (const char* status : { "final", "draft" }) {
            ASSERT_TRUE(kept.step());
            EXPECT_EQ(kept.text(0), status);
            EXPECT_EQ(kept.real(1), 6797);
            EXPECT_EQ(kept.integer(2), 1);
        }
    }
    UpdateStamps stamps(m_clock);
    json other = offlineSale("OLD-5");
    other["customerName"] = "Meena Shah";
    NewSale upload = SalePayload::read(other, shop);
    // Replaces the device from the payload with the one stored on the old bill.
    upload.deviceId = "till-1";
    const RecordedSale recorded = SaleStore(upgraded.database(), stamps).recordFinal(upload, isoTime(m_clock.now()));
    // The customer differs, but the old bill has no digest to compare with, so the upload counts
    // as the same sale.
    EXPECT_TRUE(recorded.duplicate);
    EXPECT_EQ(recorded.refusal, NumberRefusal::None);
    std::filesystem::remove_all(directory);
}
