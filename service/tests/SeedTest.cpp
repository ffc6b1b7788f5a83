#include "TestService.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Statement.h"
#include "seed/DemoSeed.h"
#include "seed/Gstin.h"
#include "seed/ScaleSeed.h"
#include "seed/SeedWriter.h"
#include "seed/Seeds.h"

#include <filesystem>

class SeedTest : public ServiceTest {
protected:
    long long count(const char* sql)
    {
        auto guard = service().database().lock();
        Statement query(service().database(), sql);
        query.step();
        return query.integer(0);
    }
    long long count(const std::string& sql) { return count(sql.c_str()); }

    bool applyDemo()
    {
        return Seeds::apply(DemoSeed::kName, service().database(), service().passwordHasher(), m_settings, m_clock);
    }

    // The store of that name among the caller's, as the workspace headers name it.
    std::string storeIdNamed(const std::string& token, const std::string& name)
    {
        const json stores = get("/api/workspaces/mine", bearer(token)).body["stores"];
        for (const json& store : stores)
            if (store["name"] == name)
                return store["id"];
        // A missing store is recorded as a failure and the test goes on with an empty id, so the
        // requests that use it are likely to fail as well. Look at this message first.
        ADD_FAILURE() << "no store " << name;
        return {};
    }

    static std::vector<std::string> customFieldKeys(const json& setup)
    {
        // The keys keep the order of the blueprint, so the comparisons below check the order of
        // the fields as well as their names.
        std::vector<std::string> keys;
        for (const json& field : setup["blueprint"]["customFields"])
            keys.push_back(field["key"]);
        return keys;
    }
};

TEST_F(SeedTest, DemoAccountsSignInWithThePasswordSettingAndSeeTheirStores)
{
    // Has to come before applyDemo(), which stores the accounts with the password set at that
    // moment.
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
        // The account with one store also has just one module unlocked in it.
        if (account.stores == 1)
            EXPECT_EQ(stores[0]["unlockedModules"].size(), 1u);
    }
    // The password that works in the tests below with untouched settings is refused here: the
    // setting replaces it and is not accepted beside it.
    EXPECT_EQ(post("/api/auth/login", { { "email", DemoSeed::kOwnerEmail }, { "password", "tavorin-demo" } }).status, 401);
}

TEST_F(SeedTest, DemoCatalogueCoversEveryModuleRateAndField)
{
    EXPECT_TRUE(applyDemo());
    const long long fixtureVariants = count("SELECT COUNT(*) FROM product_variants");
    const long long sales = count("SELECT COUNT(*) FROM sales");
    EXPECT_FALSE(applyDemo()); // a second run finds the seed and adds nothing
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants"), fixtureVariants);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), sales);
    EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE email LIKE '%@demo.tavorin.test'"), 4);

    EXPECT_GE(count("SELECT COUNT(*) FROM product_variants v JOIN stores s ON s.id = v.store_id"
                    " WHERE s.invoice_prefix <> 'ALP-' AND s.invoice_prefix <> 'BET-'"),
        2000);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT module_code) FROM store_modules"), 5);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT gst_percent) FROM products WHERE gst_percent IN (0, 5, 12, 18)"), 4);
    EXPECT_GT(count("SELECT COUNT(*) FROM product_variants WHERE mrp > sale_price"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM product_variants WHERE module_code = 'POS_GARMENT' AND size <> '' AND color <> ''"), 500);
    const Dialect& dialect = service().database().dialect();
    EXPECT_GT(count("SELECT COUNT(*) FROM products WHERE module_code = 'POS_PHARMA' AND "
                  + dialect.objectField("module_data", "batchNo") + " <> '' AND "
                  + dialect.objectField("module_data", "expiryDate") + " <> ''"),
        100);
    EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE hsn = ''"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT barcode FROM product_variants GROUP BY barcode HAVING COUNT(*) > 1) AS repeated"), 0);
    EXPECT_GE(count("SELECT COUNT(*) FROM customers"), 300);
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers WHERE length(phone) <> 10 OR substr(phone, 1, 1) NOT IN ('6','7','8','9')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT phone FROM customers GROUP BY org_id, phone HAVING COUNT(*) > 1) AS repeated"), 0);
    EXPECT_GT(count("SELECT COUNT(*) FROM customers WHERE customer_type = 'business' AND length(gstin) = 15"), 20);
}

TEST_F(SeedTest, GstinsAndBarcodesCarryValidCheckCharacters)
{
    // A published example GSTIN and EAN-13 number.
    EXPECT_EQ(Gstin::checkCharacter("27AAPFU0939F1Z"), 'V');
    // 890, then the number in nine digits, then the check digit. With weights 1 and 3 the twelve
    // digits add up to 28 + 3 x 34 = 130, already a multiple of 10, so the check digit is 0.
    EXPECT_EQ(Ean13::make(123456789), "8901234567890");
    // A short number is padded with zeros to nine digits, 000100000. The sum is 9 + 3 x 9 = 36, so
    // 4 is needed to reach 40.
    EXPECT_EQ(Ean13::make(100000), "8900001000004");
}

TEST_F(SeedTest, ScaleSeedHoldsOneLargeWorkspace)
{
    ASSERT_TRUE(Seeds::apply(ScaleSeed::kName, service().database(), service().passwordHasher(), m_settings, m_clock));
    EXPECT_FALSE(Seeds::apply(ScaleSeed::kName, service().database(), service().passwordHasher(), m_settings, m_clock));
    EXPECT_EQ(count("SELECT COUNT(*) FROM product_variants v JOIN stores s ON s.id = v.store_id WHERE s.invoice_prefix = 'SCL-'"),
        ScaleSeed::kProducts);
    // Customers belong to an organisation and not to a store, so they are found by its name where
    // the variants above are found by the invoice prefix.
    EXPECT_EQ(count("SELECT COUNT(*) FROM customers c JOIN organisations o ON o.id = c.org_id WHERE o.name = 'Scale Bench Retail'"),
        ScaleSeed::kCustomers);
}

TEST_F(SeedTest, DemoOrganisationsCarrySellerDetailsModuleSetupsAndDrafts)
{
    ASSERT_TRUE(applyDemo());
    // If the answer has no token this gives an empty string, and the requests below fail their
    // checks in place of an exception here.
    const std::string owner = post("/api/auth/login", { { "email", DemoSeed::kOwnerEmail }, { "password", "tavorin-demo" } })
                                  .body.value("accessToken", "");
    const json settings = get("/api/settings/organization", bearer(owner)).body["data"];
    EXPECT_EQ(settings["name"], "Mehta Retail Group");
    EXPECT_EQ(settings["gstin"].get<std::string>().size(), 15u);
    EXPECT_FALSE(settings["address"].get<std::string>().empty());
    EXPECT_FALSE(settings["salesTerms"].get<std::string>().empty());
    EXPECT_EQ(settings["barcodePrefix"], "MRG");
    EXPECT_EQ(settings["printPreferences"]["defaultTemplateId"], "thermal_compact");

    const std::string fashion = storeIdNamed(owner, "Mehta Fashion House, MG Road");
    const std::string medicals = storeIdNamed(owner, "Sanjeevani Medicals");
    const json pharma = get("/api/universal/settings/setup", workspace(owner, medicals, "POS_PHARMA")).body["data"];
    EXPECT_EQ(customFieldKeys(pharma),
        (std::vector<std::string> { "batchNo", "expiryDate", "genericName", "composition", "schedule" }));
    EXPECT_FALSE(pharma["globalDefaults"]["defaultUnits"].empty());
    EXPECT_TRUE(pharma["preferences"]["billingSelectedColumns"].is_array());
    // The same store gives different fields for each module, so a setup belongs to the pair of
    // store and module.
    EXPECT_EQ(customFieldKeys(get("/api/universal/settings/setup", workspace(owner, fashion, "POS_GARMENT")).body["data"]),
        (std::vector<std::string> { "fabric" }));
    EXPECT_EQ(customFieldKeys(get("/api/universal/settings/setup", workspace(owner, fashion, "POS_FOOTWEAR")).body["data"]),
        (std::vector<std::string> { "material", "sizeSystem", "articleNo" }));
    const json batches = get("/api/universal/attributes/custom-suggest?keys=batchNo,genericName",
        workspace(owner, medicals, "POS_PHARMA")).body["data"];
    EXPECT_GT(batches["batchNo"].size(), 50u);
    EXPECT_GT(batches["genericName"].size(), 10u);

    const std::string solo = post("/api/auth/login", { { "email", DemoSeed::kSoloEmail }, { "password", "tavorin-demo" } })
                                 .body.value("accessToken", "");
    const std::string electronics = get("/api/workspaces/mine", bearer(solo)).body["stores"][0]["id"];
    EXPECT_EQ(customFieldKeys(get("/api/universal/settings/setup", workspace(solo, electronics, "POS_ELECTRONICS")).body["data"]),
        (std::vector<std::string> { "modelNo", "warrantyMonths", "serialNo" }));
    EXPECT_EQ(get("/api/settings/organization", bearer(solo)).body["data"]["printPreferences"]["defaultPaperSize"], "A4");

    // A parked draft loads with its lines, and finishing it removes it.
    const json drafts = get("/api/sales/drafts", workspace(owner, fashion)).body["data"];
    ASSERT_EQ(drafts.size(), 1u);
    const json& draft = drafts[0];
    EXPECT_FALSE(draft["customer"]["name"].get<std::string>().empty());
    ASSERT_EQ(draft["items"].size(), 2u);
    EXPECT_FALSE(draft["items"][0]["product"]["name"].get<std::string>().empty());
    EXPECT_FALSE(draft["items"][0]["variant"]["size"]["name"].get<std::string>().empty());
    // The lines go back just as they were loaded. The empty number makes the store hand out its
    // next one, MFH-1001.
    json finished = { { "invoiceNumber", "" }, { "sourceDraftId", draft["id"] }, { "items", draft["items"] } };
    const Answer saved = post("/api/sales", finished, workspace(owner, fashion));
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    EXPECT_EQ(saved.body["data"]["invoiceNumber"], "MFH-1001");
    EXPECT_TRUE(get("/api/sales/drafts", workspace(owner, fashion)).body["data"].empty());
    // The draft in the owner's other store is still there: only the one named as source was
    // removed.
    EXPECT_EQ(get("/api/universal/sales/drafts", workspace(owner, medicals, "POS_PHARMA")).body["data"].size(), 1u);
}

TEST_F(SeedTest, ADemoDatabaseOfAnEarlierBuildIsUpgradedAndGainsWhatBillingNeeds)
{
    // As the build before organisation settings and module setups left it.
    const std::string path = demoDatabaseOfSchema(2);
    std::ostringstream log;
    Logger logger(log);
    Service upgraded(m_settings, path, m_clock, logger);
    EXPECT_TRUE(Seeds::apply(DemoSeed::kName, upgraded.database(), upgraded.passwordHasher(), m_settings, m_clock));
    EXPECT_FALSE(Seeds::apply(DemoSeed::kName, upgraded.database(), upgraded.passwordHasher(), m_settings, m_clock));
    {
        auto guard = upgraded.database().lock();
        Statement setups(upgraded.database(), "SELECT COUNT(*) FROM module_setups");
        setups.step();
        EXPECT_EQ(setups.integer(0), 5);
        Statement prefix(upgraded.database(), "SELECT barcode_prefix FROM organisations WHERE name = 'Mehta Retail Group'");
        prefix.step();
        EXPECT_EQ(prefix.text(0), "MRG");
        Statement drafts(upgraded.database(), "SELECT COUNT(*) FROM sales WHERE status = 'draft'");
        drafts.step();
        EXPECT_EQ(drafts.integer(0), 3);
        // Every demo organisation prints a UPI payment QR.
        Statement upi(upgraded.database(), "SELECT COUNT(*), COUNT(*) FILTER (WHERE upi_id LIKE '%@%' AND upi_payee_name <> '') FROM organisations");
        upi.step();
        EXPECT_EQ(upi.integer(0), 2);
        EXPECT_EQ(upi.integer(1), 2);
    }
}
