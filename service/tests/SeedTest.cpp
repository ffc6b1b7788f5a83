#include "TestService.h"

#include "db/Statement.h"
#include "seed/DemoSeed.h"
#include "seed/Gstin.h"
#include "seed/ScaleSeed.h"
#include "seed/Seeds.h"

class SeedTest : public ServiceTest {
protected:
    long long count(const char* sql)
    {
        auto guard = service().database().lock();
        Statement query(service().database(), sql);
        query.step();
        return query.integer(0);
    }

    void applyDemo()
    {
        Seeds::apply(DemoSeed::kName, service().database(), service().passwordHasher(), m_settings, m_clock);
    }
};

TEST_F(SeedTest, DemoAccountsSignInWithThePasswordSettingAndSeeTheirStores)
{
    m_settings.demoPassword = "from-the-environment";
    applyDemo();

    struct Account {
        const char* email;
        const char* role;
        size_t stores;
    };
    for (const Account& account : { Account { DemoSeed::kOwnerEmail, "org_admin", 4 },
             Account { DemoSeed::kCashierEmail, "org_user", 4 }, Account { DemoSeed::kAuditorEmail, "auditor", 4 },
             Account { DemoSeed::kSoloEmail, "org_user", 1 } }) {
        const Answer signedIn = post("/api/auth/login", { { "email", account.email }, { "password", "from-the-environment" } });
        ASSERT_EQ(signedIn.status, 200) << account.email;
        EXPECT_EQ(signedIn.body["user"]["user_type"], account.role);
        const json stores = get("/api/workspaces/mine", bearer(signedIn.body["accessToken"])).body["stores"];
        EXPECT_EQ(stores.size(), account.stores) << account.email;
        if (account.stores == 1)
            EXPECT_EQ(stores[0]["unlockedModules"].size(), 1u);
    }
    EXPECT_EQ(post("/api/auth/login", { { "email", DemoSeed::kOwnerEmail }, { "password", "tavorin-demo" } }).status, 401);
}

TEST_F(SeedTest, DemoCatalogueCoversEveryModuleRateAndField)
{
    applyDemo();
    const long long fixtureVariants = count("SELECT COUNT(*) FROM product_variants");
    applyDemo(); // a second run finds the seed and adds nothing
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants"), fixtureVariants);
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE email LIKE '%@demo.tavorin.test'"), 4);

    EXPECT_GE(count("SELECT COUNT(*) FROM product_variants v JOIN stores s ON s.id = v.store_id"
                    " WHERE s.invoice_prefix <> 'ALP-' AND s.invoice_prefix <> 'BET-'"),
        2000);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT module_code) FROM store_modules"), 5);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT gst_percent) FROM products WHERE gst_percent IN (0, 5, 12, 18)"), 4);
    EXPECT_GT(count("SELECT COUNT(*) FROM product_variants WHERE mrp > sale_price"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM product_variants WHERE module_code = 'POS_GARMENT' AND size <> '' AND color <> ''"), 500);
    EXPECT_GT(count("SELECT COUNT(*) FROM products WHERE module_code = 'POS_PHARMA'"
                    " AND json_extract(module_data, '$.batchNo') <> '' AND json_extract(module_data, '$.expiryDate') <> ''"),
        100);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE hsn = ''"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT barcode FROM product_variants GROUP BY barcode HAVING COUNT(*) > 1)"), 0);
    EXPECT_GE(count("SELECT COUNT(*) FROM customers"), 300);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE length(phone) <> 10 OR substr(phone, 1, 1) NOT IN ('6','7','8','9')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT phone FROM customers GROUP BY org_id, phone HAVING COUNT(*) > 1)"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM customers WHERE customer_type = 'business' AND length(gstin) = 15"), 20);
}

TEST_F(SeedTest, GstinsAndBarcodesCarryValidCheckCharacters)
{
    // A published example GSTIN and EAN-13 number.
    EXPECT_EQ(Gstin::checkCharacter("27AAPFU0939F1Z"), 'V');
    EXPECT_EQ(Ean13::make(123456789), "8901234567890");
    EXPECT_EQ(Ean13::make(100000), "8900001000004");
}

TEST_F(SeedTest, ScaleSeedHoldsOneLargeWorkspace)
{
    ASSERT_TRUE(Seeds::apply(ScaleSeed::kName, service().database(), service().passwordHasher(), m_settings, m_clock));
    EXPECT_FALSE(Seeds::apply(ScaleSeed::kName, service().database(), service().passwordHasher(), m_settings, m_clock));
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants v JOIN stores s ON s.id = v.store_id WHERE s.invoice_prefix = 'SCL-'"),
        ScaleSeed::kProducts);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers c JOIN organisations o ON o.id = c.org_id WHERE o.name = 'Scale Bench Retail'"),
        ScaleSeed::kCustomers);
}
