#include "TestService.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Statement.h"
#include "seed/SeedWriter.h"

#include <filesystem>

class SettingsTest : public ServiceTest {
protected:
    // Returns the answer unchecked, so the accepted and the refused request can share it; the
    // caller has to look at the status.
    Answer put(const std::string& token, const json& body)
    {
        return call("PUT", "/api/settings/organization", body.dump(), bearer(token));
    }

    json settingsOf(const std::string& token) { return get("/api/settings/organization", bearer(token)).body["data"]; }
};

TEST_F(SettingsTest, APutChangesOnlyWhatItSendsAndOnlyAnAdminMayChangeSettings)
{
    const std::string admin = tokenFor(Fixture::kAdmin);
    const std::string cashier = tokenFor(Fixture::kCashier);
    const json before = settingsOf(cashier);
    EXPECT_EQ(before["name"], "Alpha Retail");
    EXPECT_EQ(before["barcodePrefix"], "SKU");
    EXPECT_EQ(before["barcodeSequence"], 10000);
    EXPECT_EQ(before["printPreferences"], json::object());

    // The name is left out and must survive. The GSTIN goes in as 27aapfu0939f1zv and has to come
    // back in capitals, and the sequence may be set lower than it stands, from 10000 to 500.
    const Answer details = put(admin,
        { { "address", "1, Main Road, Pune" }, { "phone", "020 1234 5678" }, { "gstin", "27aapfu0939f1zv" },
            { "salesTerms", "No returns." }, { "barcodePrefix", "ALP" }, { "barcodeSequence", 500 } });
    ASSERT_EQ(details.status, 200) << details.body.dump();
    // The print dialog sends its preferences alone, with keys it does not know kept.
    const json preferences = { { "defaultTemplateId", "standard_gst_a4" }, { "defaultPaperSize", "A4" },
        { "showAmountInWords", false }, { "copyLabel", "DUPLICATE" }, { "footerNote", "Thank you" } };
    const Answer print = put(admin, { { "printPreferences", preferences } });
    ASSERT_EQ(print.status, 200);

    const json after = settingsOf(cashier);
    EXPECT_EQ(after["name"], "Alpha Retail");
    EXPECT_EQ(after["address"], "1, Main Road, Pune");
    EXPECT_EQ(after["gstin"], "27AAPFU0939F1ZV");
    EXPECT_EQ(after["salesTerms"], "No returns.");
    EXPECT_EQ(after["barcodePrefix"], "ALP");
    EXPECT_EQ(after["barcodeSequence"], 500);
    EXPECT_EQ(after["printPreferences"], preferences);
    // Never sent by either request: an unset logo reads as an empty text, not as null.
    EXPECT_EQ(after["logoUrl"], "");

    // The body has the shape that just succeeded for the admin, so only the role differs. Reading
    // the preferences again shows that the refusal stored nothing.
    const Answer refused = put(cashier, { { "printPreferences", { { "defaultTemplateId", "thermal_compact" } } } });
    EXPECT_EQ(refused.status, 403);
    EXPECT_FALSE(refused.body["success"].get<bool>());
    EXPECT_EQ(settingsOf(admin)["printPreferences"], preferences);
    // Another organisation's settings are its own.
    EXPECT_EQ(settingsOf(tokenFor(Fixture::kOther))["name"], "Beta Traders");
    EXPECT_EQ(settingsOf(tokenFor(Fixture::kOther))["barcodePrefix"], "SKU");
}

TEST_F(SettingsTest, ModuleSetupIsTheWorkspaceModulesOrAnEmptyBlueprint)
{
    // A brace list becomes a JSON object only when each element is a pair starting with a text;
    // systemFields, a list of plain texts, therefore stays an array.
    const json pharma = { { "blueprint",
                              { { "systemFields", { "hsn", "brand", "mrp" } },
                                  { "customFields", { { { "key", "batchNo" }, { "name", "Batch No" }, { "type", "TEXT" }, { "options", json::array() } } } } } },
        { "globalDefaults", { { "defaultUnits", { "strip", "bottle" } } } },
        { "preferences", { { "billingSelectedColumns", { "batchNo", "mrp" } } } } };
    {
        SeedWriter writer(service().database(), isoTime(m_clock.now()));
        writer.addModuleSetup(1, "POS_PHARMA", pharma);
        writer.commit();
    }
    const std::string token = tokenFor(Fixture::kCashier);
    const json setup = get("/api/universal/settings/setup?t=1", workspace(token, Fixture::kAlphaStore, "POS_PHARMA")).body["data"];
    EXPECT_EQ(setup["blueprint"], pharma["blueprint"]);
    EXPECT_EQ(setup["globalDefaults"], pharma["globalDefaults"]);
    EXPECT_EQ(setup["preferences"], pharma["preferences"]);

    // Without a stored setup the lists are present and empty, so a reader can loop over them
    // without testing for null.
    const json garment = get("/api/universal/settings/setup", workspace(token)).body["data"];
    EXPECT_EQ(garment["blueprint"]["systemFields"], json::array());
    EXPECT_EQ(garment["blueprint"]["customFields"], json::array());
    EXPECT_EQ(garment["globalDefaults"]["defaultUnits"], json::array());
    EXPECT_EQ(garment["preferences"], json::object());
    EXPECT_EQ(get("/api/universal/settings/setup", workspace(token, Fixture::kBetaStore)).status, 403);
}

TEST_F(SettingsTest, ScaleLayoutsAreReplacedWholeAndReachEveryTerminalOfTheOrganisation)
{
    const std::string admin = tokenFor(Fixture::kAdmin);
    EXPECT_EQ(settingsOf(admin)["scaleLayouts"], json::array());
    const json layouts = json::array({ { { "prefix", "21" }, { "itemCodeDigits", 5 }, { "valueKind", "weight" }, { "decimals", 3 } },
        { { "prefix", "200" }, { "itemCodeDigits", 4 }, { "valueKind", "Price" }, { "decimals", 2 } } });
    ASSERT_EQ(put(admin, { { "scaleLayouts", layouts } }).status, 200);
    json expected = layouts;
    expected[1]["valueKind"] = "price";
    EXPECT_EQ(settingsOf(tokenFor(Fixture::kCashier))["scaleLayouts"], expected);
    // Other settings leave them as they are; null clears them.
    ASSERT_EQ(put(admin, { { "salesTerms", "No returns." } }).status, 200);
    EXPECT_EQ(settingsOf(admin)["scaleLayouts"], expected);
    ASSERT_EQ(put(admin, { { "scaleLayouts", nullptr } }).status, 200);
    EXPECT_EQ(settingsOf(admin)["scaleLayouts"], json::array());
}

TEST_F(SettingsTest, TheStoresUpiIdAndPayeeNameAreSettingsAndAMalformedIdIsRefused)
{
    const std::string admin = tokenFor(Fixture::kAdmin);
    const std::string cashier = tokenFor(Fixture::kCashier);
    EXPECT_EQ(settingsOf(cashier)["upiId"], "");
    EXPECT_EQ(settingsOf(cashier)["upiPayeeName"], "");

    ASSERT_EQ(put(admin, { { "upiId", " alpha.retail@okaxis " }, { "upiPayeeName", "Alpha Retail" } }).status, 200);
    // Other settings leave them as they are.
    ASSERT_EQ(put(admin, { { "phone", "020 1111 2222" } }).status, 200);
    EXPECT_EQ(settingsOf(cashier)["upiId"], "alpha.retail@okaxis");
    EXPECT_EQ(settingsOf(cashier)["upiPayeeName"], "Alpha Retail");

    for (const char* bad : { "alpha", "@okaxis", "alpha@", "alpha@ok axis", "a@b&am=1", "upi://pay?pa=x@y" }) {
        const Answer refused = put(admin, { { "upiId", bad } });
        EXPECT_EQ(refused.status, 400) << bad;
    }
    EXPECT_EQ(settingsOf(cashier)["upiId"], "alpha.retail@okaxis");
    ASSERT_EQ(put(admin, { { "upiId", "" } }).status, 200);
    EXPECT_EQ(settingsOf(cashier)["upiId"], "");
    EXPECT_EQ(settingsOf(tokenFor(Fixture::kOther))["upiPayeeName"], "");
}

TEST_F(SettingsTest, ADatabaseOfTheBuildBeforeUpiIdsKeepsItsSettings)
{
    char pattern[] = "/tmp/tavorin-settings-upgrade-XXXXXX";
    const std::string directory = mkdtemp(pattern);
    const std::string path = directory + "/service.db";
    {
        Database old(path);
        Schema::migrate(old, 6);
        SeedWriter writer(old, isoTime(m_clock.now()));
        const long long org = writer.addOrganisation("Gamma Stores");
        writer.setOrganisationSettings(org, { "2, Station Road", "0120 555 0101", "09AAPFU0939F1ZV", "", "No returns.", "GAM", 300,
            json { { "defaultTemplateId", "standard_gst_a4" } } });
        writer.commit();
    }
    {
        Database upgraded(path);
        Schema::migrate(upgraded);
        Statement settings(upgraded,
            "SELECT address, gstin, sales_terms, barcode_prefix, print_preferences, upi_id, upi_payee_name FROM organisations WHERE name = 'Gamma Stores'");
        ASSERT_TRUE(settings.step());
        EXPECT_EQ(settings.text(0), "2, Station Road");
        EXPECT_EQ(settings.text(1), "09AAPFU0939F1ZV");
        EXPECT_EQ(settings.text(2), "No returns.");
        EXPECT_EQ(settings.text(3), "GAM");
        EXPECT_EQ(json::parse(settings.text(4))["defaultTemplateId"], "standard_gst_a4");
        EXPECT_EQ(settings.text(5), "");
        EXPECT_EQ(settings.text(6), "");
    }
    std::filesystem::remove_all(directory);
}
