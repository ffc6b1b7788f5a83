/*
 * These tests check which stores and modules a signed-in caller may work in. The first asks the
 * service for the caller's own list, the second sends store and module headers that must be
 * refused, and the third checks the spelling of a module code. They rely on the seeded ids and
 * modules behind the Fixture constants, and each signs in through tokenFor() before it asks.
 */
#include "TestService.h"

using WorkspacesTest = ServiceTest;

TEST_F(WorkspacesTest, ListsTheCallersStoresInOrderWithTheirModules)
{
    const Answer answer = get("/api/workspaces/mine", bearer(tokenFor(Fixture::kCashier)));
    ASSERT_EQ(answer.status, 200);
    const json& stores = answer.body["stores"];
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(stores[0]["id"], Fixture::kAlphaStore);
    EXPECT_EQ(stores[0]["name"], "Alpha Main Road");
    EXPECT_EQ(stores[0]["unlockedModules"], json::array({ "POS_GARMENT", "POS_PHARMA" }));
    EXPECT_EQ(stores[1]["id"], Fixture::kAlphaBareStore);
    EXPECT_EQ(stores[1]["unlockedModules"], json::array());

    // The same request from the other organisation must show its single store and neither of
    // Alpha's.
    const Answer other = get("/api/workspaces/mine", bearer(tokenFor(Fixture::kOther)));
    ASSERT_EQ(other.body["stores"].size(), 1u);
    EXPECT_EQ(other.body["stores"][0]["id"], Fixture::kBetaStore);
}

// Tries each of the seven workspaces on each of the six paths, 42 requests in all. The caller is
// an org_admin, so even that role must not reach past its own organisation or its unlocked
// modules.
TEST_F(WorkspacesTest, AWorkspaceOutsideTheCallersOrganisationOrModulesAnswers403)
{
    const std::string token = tokenFor(Fixture::kAdmin);
    struct Case {
        std::string store;
        std::string module;
    };
    // The entry "1 OR 1=1" begins with the id of a store the caller does own, so reading only its
    // leading digits would let it through.
    const std::vector<Case> cases = {
        { Fixture::kBetaStore, "POS_GARMENT" },      // another organisation's store
        { "999", "POS_GARMENT" },                    // no such store
        { Fixture::kAlphaStore, "POS_FOOTWEAR" },    // module not unlocked
        { Fixture::kAlphaBareStore, "POS_GARMENT" }, // store without modules
        { "1 OR 1=1", "POS_GARMENT" },
        { "", "POS_GARMENT" },
        { Fixture::kAlphaStore, "" },
    };
    const std::vector<std::pair<std::string, std::string>> paths = {
        { "GET", "/api/sync/bootstrap" },
        { "GET", "/api/sync/delta?since=2026-01-01T00:00:00.000Z" },
        { "GET", "/api/sync/status" },
        { "POST", "/api/desktop/allocate-numbers" },
        { "POST", "/api/desktop/reserve-invoice-number" },
        { "POST", "/api/sync/sale" },
    };
    for (const Case& c : cases) {
        for (const auto& [method, path] : paths) {
            // One body serves all the paths: call() drops it for GET, and /api/sync/sale must
            // answer 403 although it is no bill.
            const Answer answer = call(method, path, R"({"count":10})", workspace(token, c.store, c.module));
            // EXPECT lets the loop go on after a failure, so one run reports every combination
            // that is wrong.
            EXPECT_EQ(answer.status, 403) << method << " " << path << " store '" << c.store << "' module '" << c.module << "'";
            EXPECT_FALSE(answer.body.value("message", "").empty());
        }
    }
}

// The header is sent in lower case; it must be accepted and come back in the stored spelling.
TEST_F(WorkspacesTest, ModuleCodesAreComparedUpperCased)
{
    const Answer answer
        = get("/api/sync/status?deviceId=device-1", workspace(tokenFor(Fixture::kAdmin), Fixture::kAlphaStore, "pos_pharma"));
    EXPECT_EQ(answer.status, 200) << answer.body.dump();
    EXPECT_EQ(answer.body["data"]["moduleCode"], "POS_PHARMA");
}
