/*
 * Checks over HTTP which attribute values the service offers for a workspace. Each test signs in
 * as the cashier, asks for a list and compares the whole JSON answer, so order and duplicates
 * count too. The lists must follow the store and module named in the request headers.
 */
#include "TestService.h"

class AttributeTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_token = tokenFor(Fixture::kCashier);
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a wrong
    // status the comparison in the test still runs.
    json list(const std::string& path, const std::string& moduleCode = "POS_GARMENT")
    {
        const Answer answer = get(path, workspace(m_token, Fixture::kAlphaStore, moduleCode));
        EXPECT_EQ(answer.status, 200) << path << " " << answer.body.dump();
        return answer.body["data"];
    }

    std::string m_token;
};

TEST_F(AttributeTest, ListsHoldTheValuesTheWorkspacesProductsUse)
{
    struct Case {
        std::string path;
        json expected;
    };
    const std::vector<Case> cases = {
        { "/brand", json::array({ { { "name", "Desi Threads" } }, { { "name", "Mysore Silk House" } } }) },
        { "/category", json::array({ { { "name", "Saree" } }, { { "name", "Shirt" } } }) },
        { "/unit", json::array({ { { "name", "PCS" }, { "shortName", "PCS" } } }) },
        { "/unique/name", { "Linen Shirt", "Silk Saree" } },
        { "/unique/hsn", { "5007", "6205" } },
        { "/unique/design", { "SH-1" } },
        { "/size", { "Free Size", "L", "M", "S" } },
        { "/color", { "Green", "Red", "White" } },
    };
    // The garment and universal paths must give the same lists, and the extra t parameter must not
    // change them.
    for (const Case& c : cases) {
        EXPECT_EQ(list("/api/garment/attributes" + c.path + "?t=1767225600000"), c.expected) << c.path;
        EXPECT_EQ(list("/api/universal/attributes" + c.path), c.expected) << c.path;
    }
    EXPECT_EQ(list("/api/universal/attributes/brand", "POS_PHARMA"), json::array({ { { "name", "Arogya Remedies" } } }));
    // Beta's products never show in Alpha's lists, nor Alpha's in Beta's.
    const Answer beta = get("/api/garment/attributes/brand", workspace(tokenFor(Fixture::kOther), Fixture::kBetaStore));
    EXPECT_EQ(beta.body["data"], json::array({ { { "name", "Beta" } } }));
}

TEST_F(AttributeTest, CustomSuggestMapsEachKeyToTheValuesFoundInModuleData)
{
    // Covers the kinds of value module data can hold: padded text is trimmed, the repeated "cold"
    // is listed once, 10 becomes "10", and an object or empty text gives nothing.
    const json syrup = { { "name", "Cough Syrup" }, { "rate", 95 },
        { "moduleData", { { "batchNo", " B25C002 " }, { "tags", { "cold", "otc", "cold" } }, { "packs", 10 },
                            { "nested", { { "a", 1 } } }, { "schedule", "" } } } };
    const Answer added = post("/api/products/quick-add", syrup, workspace(m_token, Fixture::kAlphaStore, "POS_PHARMA"));
    ASSERT_EQ(added.status, 200) << added.body.dump();
    // Encoded so that quotes, spaces and commas survive the query string. The last two keys hold
    // SQL and JSON path characters and must be treated as ordinary unknown keys.
    const std::string keys = httplib::detail::encode_query_param("batchNo, tags,packs,nested,schedule,unknown,x') OR 1=1 --,$.\"");
    const json suggestions = list("/api/universal/attributes/custom-suggest?keys=" + keys + "&t=1", "POS_PHARMA");
    // Each requested key appears, even with no values, and the space before "tags" is gone.
    const json expected = {
        { "batchNo", { "B24A001", "B25C002" } },
        { "tags", { "cold", "otc" } },
        { "packs", { "10" } },
        { "nested", json::array() },
        { "schedule", json::array() },
        { "unknown", json::array() },
        { "x') OR 1=1 --", json::array() },
        { "$.\"", json::array() },
    };
    EXPECT_EQ(suggestions, expected);
    // Without keys the answer is an empty object, not null.
    EXPECT_EQ(list("/api/universal/attributes/custom-suggest", "POS_PHARMA"), json::object());
}
