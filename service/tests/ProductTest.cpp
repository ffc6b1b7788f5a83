#include "TestService.h"

class ProductTest : public ServiceTest {
protected:
    // As the base set-up comes first, the token is requested only when the fixture is ready.
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_token = tokenFor(Fixture::kCashier);
    }

    // Every module code other than POS_GARMENT goes to the universal path. The code is also sent
    // in the workspace headers, so path and workspace agree.
    json suggest(const std::string& query, const std::string& moduleCode = "POS_GARMENT")
    {
        const std::string base = moduleCode == "POS_GARMENT" ? "/api/garment" : "/api/universal";
        const Answer answer = get(base + "/products/suggest?query=" + httplib::detail::encode_query_param(query),
            workspace(m_token, Fixture::kAlphaStore, moduleCode));
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["data"];
    }

    // Keeps the order of the records, because the tests also compare how the suggestions are
    // ranked.
    static std::vector<std::string> barcodes(const json& records)
    {
        std::vector<std::string> list;
        for (const json& record : records)
            list.push_back(record["barcode"]);
        return list;
    }

    Answer quickAdd(const json& request) { return post("/api/products/quick-add", request, workspace(m_token)); }

    std::string m_token;
};

TEST_F(ProductTest, SuggestFindsTheScannedBarcodeFirstThenMatchesByName)
{
    // "ALP-SAREE-R" is also contained in no other barcode; the scan comes first
    // although "Linen Shirt" sorts before "Silk Saree".
    EXPECT_EQ(barcodes(suggest("ALP-SAREE-R")), (std::vector<std::string> { "ALP-SAREE-R" }));
    // The part shared by both products brings up all five variants. Linen Shirt comes before Silk
    // Saree by name, but within a product the order is not alphabetical: S, M, L and then R, G.
    EXPECT_EQ(barcodes(suggest("ALP-S")),
        (std::vector<std::string> { "ALP-SHIRT-S", "ALP-SHIRT-M", "ALP-SHIRT-L", "ALP-SAREE-R", "ALP-SAREE-G" }));
    EXPECT_EQ(barcodes(suggest("ALP-SHIRT-M")).front(), "ALP-SHIRT-M");

    // The number of records expected for a query. A query of blanks finds nothing rather than
    // everything, and % is taken literally instead of matching any text.
    struct Case {
        std::string query;
        size_t found;
    };
    // Part of a barcode finds that variant, not its product's others.
    for (const Case& c : { Case { "SHIRT-M", 1 }, Case { "linen", 3 }, Case { "mysore silk", 2 }, Case { "saree", 2 }, Case { "   ", 0 },
             Case { "%", 0 }, Case { "Beta Kurta", 0 }, Case { "Paracetamol", 0 } })
        EXPECT_EQ(suggest(c.query).size(), c.found) << c.query;
    // The same query found nothing in the garment module, so it is the module of the workspace
    // that decides which products are visible.
    EXPECT_EQ(suggest("Paracetamol", "POS_PHARMA").size(), 1u);
}

TEST_F(ProductTest, SuggestedRecordsCarryWhatTheCartLineReads)
{
    const json records = suggest("ALP-SHIRT-L");
    ASSERT_FALSE(records.empty());
    // A record stands for one variant, not for the whole product, so productId and variantId
    // differ here. Ids are strings while rates and prices are numbers.
    const json& shirt = records[0];
    EXPECT_EQ(shirt["name"], "Linen Shirt");
    EXPECT_EQ(shirt["productId"], "1");
    EXPECT_EQ(shirt["variantId"], "3");
    EXPECT_EQ(shirt["taxRate"], 5);
    EXPECT_EQ(shirt["gstPercent"], 5);
    EXPECT_EQ(shirt["hsn"], "6205");
    EXPECT_EQ(shirt["moduleData"]["designNo"], "SH-1");
    // The first entry of the list is the variant that was scanned, with the same id as variantId
    // above.
    const json& variant = shirt["variants"][0];
    EXPECT_EQ(variant["id"], "3");
    EXPECT_EQ(variant["barcode"], "ALP-SHIRT-L");
    EXPECT_EQ(variant["size"], "L");
    EXPECT_EQ(variant["color"], "White");
    EXPECT_EQ(variant["mrp"], 999);
    EXPECT_EQ(variant["salePrice"], 899);
}

TEST_F(ProductTest, AQuickAddedProductIsFoundByTheNextSuggestAndTheNextDelta)
{
    // Taking the time first and then advancing the clock makes the new product later than since,
    // so the delta must include it.
    const std::string since = isoTime(m_clock.now());
    m_clock.advance(std::chrono::seconds(1));
    // Rates and quantities arrive as the cashier typed them.
    const Answer added = quickAdd({ { "barcode", " 8901234500011 " }, { "name", "Cotton Dupatta" }, { "brand", "Jaipur Prints" },
        { "category", "Dupatta" }, { "size", "FREE" }, { "color", "Red" }, { "hsn", "6214" }, { "designNo", "DP-7" },
        { "itemType", "GOODS" }, { "rate", "449" }, { "mrp", "" }, { "qty", "4" }, { "purchaseRate", "300" },
        { "gstPercent", 5 }, { "moduleData", { { "fabric", "Cotton" } } } });
    ASSERT_EQ(added.status, 200) << added.body.dump();
    const json& product = added.body["data"];
    // The blanks around the typed barcode are gone, and the suggestion further down finds the
    // product by the trimmed text.
    EXPECT_EQ(product["barcode"], "8901234500011");
    // The id of the answer is that of the variant; the product has its own in productId.
    EXPECT_EQ(product["id"], product["variantId"]);
    EXPECT_FALSE(product["productId"].get<std::string>().empty());
    // The rate was sent as the text 449 and must come back as a number. The mrp was sent empty, so
    // it takes the value of the rate.
    EXPECT_EQ(product["salePrice"], 449);
    EXPECT_EQ(product["mrp"], 449);
    EXPECT_EQ(product["stock"], 4);
    EXPECT_EQ(product["moduleData"]["fabric"], "Cotton");
    // designNo was sent beside moduleData, not in it, and is merged in without losing the fabric
    // that was already there.
    EXPECT_EQ(product["moduleData"]["designNo"], "DP-7");

    const json found = suggest("8901234500011");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["variantId"], product["variantId"]);
    const Answer delta = get("/api/sync/delta?since=" + since, workspace(m_token));
    ASSERT_EQ(delta.body["data"]["products"].size(), 1u);
    EXPECT_EQ(delta.body["data"]["products"][0]["name"], "Cotton Dupatta");
}

TEST_F(ProductTest, ABarcodeIsUniqueInTheWorkspaceAndAnEmptyOneIsNumberedFromTheSettings)
{
    const Answer taken = quickAdd({ { "barcode", "ALP-SHIRT-S" }, { "name", "Another Shirt" }, { "rate", 500 } });
    EXPECT_EQ(taken.status, 409);
    EXPECT_FALSE(taken.body["success"].get<bool>());
    // The message has to name the barcode, so that the cashier can tell which one is taken.
    EXPECT_NE(taken.body["message"].get<std::string>().find("ALP-SHIRT-S"), std::string::npos);
    // The same barcode in another module of the store is another product.
    EXPECT_EQ(post("/api/products/quick-add", { { "barcode", "ALP-SHIRT-S" }, { "name", "Shirt Button" }, { "rate", 5 } },
                  workspace(m_token, Fixture::kAlphaStore, "POS_PHARMA"))
                  .status,
        200);

    // A barcode typed by hand earlier is passed over by the numbering.
    ASSERT_EQ(quickAdd({ { "barcode", "SKU10001" }, { "name", "Hand Numbered" }, { "rate", 10 } }).status, 200);
    std::vector<std::string> numbered;
    for (int i = 0; i < 2; ++i) {
        const Answer answer = quickAdd({ { "barcode", "" }, { "name", "Loose Item" }, { "rate", 10 } });
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
        numbered.push_back(answer.body["data"]["barcode"]);
    }
    // The numbering begins at 10000 for the first item. The second would get SKU10001, which was
    // typed by hand above, so it moves on to SKU10002.
    EXPECT_EQ(numbered, (std::vector<std::string> { "SKU10000", "SKU10002" }));
    const Answer settings = get("/api/settings/organization", bearer(m_token));
    // The setting holds the next number to try, which is one past the last one given out, with the
    // skipped 10001 left behind.
    EXPECT_EQ(settings.body["data"]["barcodeSequence"], 10003);
}

TEST_F(ProductTest, AScaleCodeFindsItsLooseItemAndBelongsToOneProductOfTheWorkspace)
{
    const Answer added = quickAdd({ { "name", "Toor Dal (Loose)" }, { "rate", 148 }, { "unit", "kg" }, { "scaleCode", "10002" } });
    ASSERT_EQ(added.status, 200) << added.body.dump();
    EXPECT_EQ(added.body["data"]["scaleCode"], "10002");

    const auto byScaleCode = [&](const std::string& code) {
        return get("/api/garment/products/suggest?scaleCode=" + code, workspace(m_token));
    };
    const json found = byScaleCode("10002").body["data"];
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["name"], "Toor Dal (Loose)");
    EXPECT_EQ(found[0]["rate"], 148);
    // Only the exact code: never a product whose code merely starts with it.
    EXPECT_TRUE(byScaleCode("1000").body["data"].empty());
    EXPECT_EQ(byScaleCode("12a45").status, 400);

    const Answer again = quickAdd({ { "name", "Another Dal" }, { "rate", 120 }, { "scaleCode", "10002" } });
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(suggest("Another Dal").size(), 0u);
}
