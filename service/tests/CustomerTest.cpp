/*
 * Tests searching, creating and updating customers through the service's HTTP endpoints, mostly as
 * a cashier of one organisation. The fixture gets a token before each test, and the tests then
 * read results from the answer itself, from a new search or from the sync delta. The same
 * customers are reached under /api/customers and /api/universal/customers, and some tests write
 * through one path and read through the other. Requests with another organisation's token show
 * that customers and phone numbers are kept apart.
 */
#include "TestService.h"

class CustomerTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_token = tokenFor(Fixture::kCashier);
    }

    // The text is encoded because some of the names searched for contain spaces. The base lets a
    // test run the same search on the other path.
    json search(const std::string& text, const std::string& base = "/api/customers")
    {
        const Answer answer = get(base + "?search=" + httplib::detail::encode_query_param(text), workspace(m_token));
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["data"];
    }

    // Keeps the order of the answer, so comparing with a list checks the sorting as well as the
    // matches.
    static std::vector<std::string> names(const json& customers)
    {
        std::vector<std::string> list;
        for (const json& customer : customers)
            list.push_back(customer["name"]);
        return list;
    }

    Answer put(const std::string& path, const json& body) { return call("PUT", path, body.dump(), workspace(m_token)); }

    std::string m_token;
};

TEST_F(CustomerTest, SearchMatchesNameOrPhoneWithinTheOrganisation)
{
    EXPECT_EQ(names(search("kumar")), (std::vector<std::string> { "Kumar Traders", "Ravi Kumar" }));
    EXPECT_EQ(names(search("9988776655")), (std::vector<std::string> { "Sita Devi" }));
    // Sita's 9988776655 has 98 from its second digit on, so the text may match inside a phone and
    // not only at its start.
    EXPECT_EQ(names(search("98", "/api/universal/customers")), (std::vector<std::string> { "Ravi Kumar", "Sita Devi" }));
    // Beta Customer does exist, as the last test finds it with the other organisation's token, so
    // the empty result shows where the search stops.
    EXPECT_TRUE(search("Beta Customer").empty());
    EXPECT_TRUE(search("9000000001").empty());

    const json business = search("Kumar Traders")[0];
    EXPECT_EQ(business["id"], "2");
    EXPECT_EQ(business["gstin"], "27ABCFK1234A1Z5");
    EXPECT_EQ(business["customerType"], "business");
    EXPECT_EQ(business["city"], "Pune");
}

TEST_F(CustomerTest, APhoneBelongsToOneCustomerOfTheOrganisation)
{
    const Answer created = post("/api/universal/customers",
        { { "name", "Meera Nair" }, { "phone", "9812345678" }, { "email", nullptr }, { "gstin", "29aagcb7383j1z4" },
            { "customerType", "business" } },
        workspace(m_token));
    ASSERT_EQ(created.status, 200) << created.body.dump();
    EXPECT_FALSE(created.body["data"]["id"].get<std::string>().empty());
    // Sent in small letters, stored in capitals.
    EXPECT_EQ(created.body["data"]["gstin"], "29AAGCB7383J1Z4");
    EXPECT_EQ(created.body["data"]["customerType"], "business");
    EXPECT_EQ(names(search("9812345678")), (std::vector<std::string> { "Meera Nair" }));

    // Sent through the other path and under another name, so the phone alone causes the clash.
    const Answer again = post("/api/customers", { { "name", "Someone Else" }, { "phone", "9812345678" } }, workspace(m_token));
    EXPECT_EQ(again.status, 409);
    EXPECT_FALSE(again.body["success"].get<bool>());
    EXPECT_FALSE(again.body["message"].get<std::string>().empty());
    // Moving another customer onto the number is refused the same way.
    EXPECT_EQ(put("/api/customers/3", { { "phone", "9812345678" } }).status, 409);
    // Another organisation may have a customer with the same phone.
    EXPECT_EQ(post("/api/customers", { { "name", "Beta Ravi" }, { "phone", "9876543210" } },
                  workspace(tokenFor(Fixture::kOther), Fixture::kBetaStore))
                  .status,
        200);
    // Customers without a phone never clash.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(post("/api/customers", { { "name", "Walk-in Regular" }, { "phone", nullptr } }, workspace(m_token)).status, 200);
}

TEST_F(CustomerTest, AnUpdateChangesOnlyTheFieldsSentAndReachesTheNextDelta)
{
    // The moment is taken before the clock moves on by a second, so the updates below are later
    // than it. Without that step they would fall on the same instant.
    const std::string since = isoTime(m_clock.now());
    m_clock.advance(std::chrono::seconds(1));
    // The garment screen sends no type or GSTIN; null clears a field.
    const Answer updated = put("/api/customers/1",
        { { "name", "Ravi K. Kumar" }, { "phone", "9876543210" }, { "email", "ravi@example.in" }, { "address", "12, FC Road" },
            { "city", nullptr }, { "state", "Maharashtra" } });
    ASSERT_EQ(updated.status, 200) << updated.body.dump();
    const json& ravi = updated.body["data"];
    EXPECT_EQ(ravi["name"], "Ravi K. Kumar");
    EXPECT_EQ(ravi["email"], "ravi@example.in");
    EXPECT_EQ(ravi["address"], "12, FC Road");
    // A field sent as null reads back as an empty string, while the type, which was not sent,
    // keeps its value.
    EXPECT_EQ(ravi["city"], "");
    EXPECT_EQ(ravi["customerType"], "retail");

    const Answer universal = put("/api/universal/customers/1", { { "customerType", "business" }, { "gstin", "27AAPFU0939F1ZV" } });
    ASSERT_EQ(universal.status, 200);
    EXPECT_EQ(universal.body["data"]["name"], "Ravi K. Kumar");
    EXPECT_EQ(universal.body["data"]["customerType"], "business");

    const json changed = get("/api/sync/delta?since=" + since, workspace(m_token)).body["data"]["customers"];
    // Two updates of one customer give a single entry, as it stands after the second, and
    // customers not changed since then are left out.
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]["gstin"], "27AAPFU0939F1ZV");
}

// Kumar Traders was stored before GSTINs were checked, with a check character that is wrong.
TEST_F(CustomerTest, AStoredInvalidGstinIsKeptWhileAnyNewOneMustBeValid)
{
    // The stored GSTIN is sent back unchanged beside a new name, and the unchanged value does not
    // block the rename.
    const Answer renamed = put("/api/universal/customers/2", { { "name", "Kumar Traders LLP" }, { "gstin", "27ABCFK1234A1Z5" } });
    ASSERT_EQ(renamed.status, 200) << renamed.body.dump();
    EXPECT_EQ(renamed.body["data"]["gstin"], "27ABCFK1234A1Z5");

    // Only the last character differs from the stored value, but that makes it a new GSTIN, which
    // has to be valid. The name differs too, so the search below shows that the refusal drops the
    // whole update and not just one field.
    const Answer mistyped = put("/api/universal/customers/2", { { "name", "Kumar Traders" }, { "gstin", "27ABCFK1234A1Z6" } });
    EXPECT_EQ(mistyped.status, 422);
    EXPECT_EQ(mistyped.body["code"], "INVALID_GSTIN");
    // The shorter text still finds Kumar Traders LLP, since part of a name is enough.
    const json kept = search("Kumar Traders")[0];
    EXPECT_EQ(kept["name"], "Kumar Traders LLP");
    EXPECT_EQ(kept["gstin"], "27ABCFK1234A1Z5");

    const Answer corrected = put("/api/universal/customers/2", { { "gstin", "27AAPFU0939F1ZV" } });
    ASSERT_EQ(corrected.status, 200) << corrected.body.dump();
    EXPECT_EQ(corrected.body["data"]["gstin"], "27AAPFU0939F1ZV");
}

TEST_F(CustomerTest, AnotherOrganisationsCustomerIsNotFound)
{
    const Answer foreign = put("/api/customers/4", { { "name", "Taken Over" } });
    EXPECT_EQ(foreign.status, 404);
    EXPECT_FALSE(foreign.body.contains("data"));
    // This id is beyond the largest signed 64-bit integer, 9223372036854775807, and must still be
    // answered as not found rather than as a server error.
    EXPECT_EQ(put("/api/customers/999999999999999999999", { { "name", "Nobody" } }).status, 404);
    // Read with a token of the customer's own organisation, to show that the refused update did
    // not change the name.
    const json beta = get("/api/customers?search=Beta", workspace(tokenFor(Fixture::kOther), Fixture::kBetaStore)).body["data"];
    ASSERT_EQ(beta.size(), 1u);
    EXPECT_EQ(beta[0]["name"], "Beta Customer");
}
