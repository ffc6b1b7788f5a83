#include "TestService.h"

#include "db/Statement.h"

class SyncSaleTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_token = tokenFor(Fixture::kCashier);
    }

    json offlineSale(const std::string& invoiceNumber)
    {
        return {
            { "invoiceNumber", invoiceNumber },
            { "deviceId", "till-1" },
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

    double stockOf(const std::string& variantId)
    {
        for (int p = 1; p <= 3; ++p) {
            const Answer page = get("/api/sync/bootstrap?productPage=" + std::to_string(p), workspace(m_token));
            for (const json& product : page.body["data"]["products"])
                if (product["variantId"] == variantId)
                    return product["stock"].get<double>();
        }
        ADD_FAILURE() << "no variant " << variantId;
        return -1;
    }

    long long salesRecorded(const std::string& invoiceNumber)
    {
        auto guard = service().database().lock();
        Statement query(service().database(), "SELECT COUNT(*) FROM sales WHERE invoice_number = ?");
        query.bind(1, invoiceNumber).step();
        return query.integer(0);
    }

    std::string m_token;
};

TEST_F(SyncSaleTest, TheSameSaleUploadedTwiceIsRecordedOnceAndLowersStockOnce)
{
    const Answer first = post("/api/sync/sale", offlineSale("ALP-501"), workspace(m_token));
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_TRUE(first.body["success"].get<bool>());
    EXPECT_EQ(first.body["data"]["invoiceNumber"], "ALP-501");
    EXPECT_FALSE(first.body["data"]["duplicate"].get<bool>());

    const Answer again = post("/api/sync/sale", offlineSale("ALP-501"), workspace(m_token));
    ASSERT_EQ(again.status, 200);
    EXPECT_TRUE(again.body["success"].get<bool>());
    EXPECT_TRUE(again.body["data"]["duplicate"].get<bool>());
    EXPECT_EQ(again.body["data"]["id"], first.body["data"]["id"]);

    EXPECT_EQ(salesRecorded("ALP-501"), 1);
    EXPECT_EQ(stockOf("1"), 8);
    EXPECT_EQ(stockOf("4"), 2);
}

TEST_F(SyncSaleTest, StockNeverGoesBelowZero)
{
    json sale = offlineSale("ALP-502");
    sale["items"] = { { { "variantId", "5" }, { "qty", 4 }, { "rate", 4999 } } };
    ASSERT_EQ(post("/api/sync/sale", sale, workspace(m_token)).status, 200);
    EXPECT_EQ(stockOf("5"), 0);
}

TEST_F(SyncSaleTest, ASaleWithIdsMadeOfflineIsStillRecorded)
{
    json sale = offlineSale("ALP-503");
    sale["customerId"] = "temp-cust-1767225600000-ab12";
    sale["items"] = {
        { { "productId", "temp-prod-1767225600000-cd34" }, { "variantId", "temp-var-1767225600000-ef56" },
            { "name", "Quick Kurta" }, { "quantity", 2 }, { "price", 450 } },
        { { "variantId", "2" }, { "qty", 1 }, { "rate", 899 } },
    };
    const Answer answer = post("/api/sync/sale", sale, workspace(m_token));
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    EXPECT_EQ(salesRecorded("ALP-503"), 1);
    EXPECT_EQ(stockOf("2"), 9);

    auto guard = service().database().lock();
    Statement sold(service().database(),
        "SELECT s.customer_id, i.variant_id, i.qty, i.rate FROM sales s JOIN sale_items i ON i.sale_id = s.id"
        " WHERE s.invoice_number = 'ALP-503' ORDER BY i.line_no");
    ASSERT_TRUE(sold.step());
    EXPECT_EQ(sold.text(0), "temp-cust-1767225600000-ab12");
    EXPECT_EQ(sold.text(1), "temp-var-1767225600000-ef56");
    EXPECT_EQ(sold.real(2), 2);
    EXPECT_EQ(sold.real(3), 450);
}

TEST_F(SyncSaleTest, TheSameNumberInAnotherStoreIsAnotherSale)
{
    ASSERT_EQ(post("/api/sync/sale", offlineSale("INV-7"), workspace(m_token)).status, 200);
    json betaSale = offlineSale("INV-7");
    betaSale["orgId"] = Fixture::kBetaStore;
    betaSale["items"] = { { { "variantId", "7" }, { "qty", 1 }, { "rate", 650 } } };
    const Answer beta = post("/api/sync/sale", betaSale, workspace(tokenFor(Fixture::kOther), Fixture::kBetaStore));
    ASSERT_EQ(beta.status, 200) << beta.body.dump();
    EXPECT_FALSE(beta.body["data"]["duplicate"].get<bool>());
    EXPECT_EQ(salesRecorded("INV-7"), 2);
}

TEST_F(SyncSaleTest, ASaleNamingAnotherWorkspaceOrAnotherStoresVariantChangesNothingThere)
{
    json foreign = offlineSale("ALP-504");
    foreign["orgId"] = Fixture::kBetaStore;
    EXPECT_EQ(post("/api/sync/sale", foreign, workspace(m_token)).status, 403);
    json otherModule = offlineSale("ALP-505");
    otherModule["moduleCode"] = "POS_PHARMA";
    EXPECT_EQ(post("/api/sync/sale", otherModule, workspace(m_token)).status, 403);

    // Variant 7 is Beta's: the sale is recorded in Alpha, Beta's stock stays.
    json sale = offlineSale("ALP-506");
    sale["items"] = { { { "variantId", "7" }, { "qty", 1 }, { "rate", 650 } } };
    ASSERT_EQ(post("/api/sync/sale", sale, workspace(m_token)).status, 200);
    const Answer beta = get("/api/sync/bootstrap", workspace(tokenFor(Fixture::kOther), Fixture::kBetaStore));
    EXPECT_EQ(beta.body["data"]["products"][0]["stock"], 5);
}

TEST_F(SyncSaleTest, SimultaneousUploadsNeverLoseADecrement)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5; ++i) {
                json sale = offlineSale("ALP-6" + std::to_string(t) + std::to_string(i));
                sale["items"] = { { { "variantId", "3" }, { "qty", 0.5 } } };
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
