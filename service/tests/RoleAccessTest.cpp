#include "TestService.h"

#include "db/Statement.h"

#include <algorithm>
#include <functional>
#include <regex>

namespace {

// One request to every route the service serves, with the access it needs.
// A write that can succeed more than once gets a body that it accepts again.
struct RouteCall {
    std::string method;
    std::string path;
    Access access;
    std::function<json()> body = [] { return json::object(); };
    // Whether an allowed caller gets a 2xx; the sale routes also check the
    // bill itself, which this walk is not about.
    bool succeeds = true;
};

json shiftOpening()
{
    return { { "shiftId", "walk-shift" }, { "openedAt", "2027-01-04T03:30:00.000Z" }, { "openingFloat", 100000 } };
}

const char* const kAttributePaths[]
    = { "/brand", "/category", "/unit", "/unique/name", "/unique/hsn", "/unique/design", "/size", "/color" };

}

class RoleAccessTest : public ServiceTest {
protected:
    std::vector<RouteCall> everyRoute()
    {
        // The sales carry numbers of a range of the device that uploads them.
        const std::string adminToken = tokenFor(Fixture::kAdmin);
        const Answer range = post("/api/desktop/allocate-numbers", { { "deviceId", kDevice }, { "count", 100 } },
            workspace(adminToken, Fixture::kAlphaStore, "POS_GARMENT", kDevice));
        EXPECT_EQ(range.status, 200) << range.body.dump();
        m_prefix = range.body["data"].value("prefix", "");
        m_next = range.body["data"].value("rangeStart", 0LL);

        const auto sale = [this](const std::string& number) {
            return json { { "invoiceNumber", number }, { "invoiceType", "B2C" }, { "taxAmount", 42.81 },
                { "grandTotal", 899 },
                { "items", { { { "productId", "1" }, { "variantId", "1" }, { "name", "Linen Shirt" }, { "qty", 1 },
                               { "rate", 899 }, { "taxRate", 5 } } } } };
        };
        const auto nextNumber = [this] { return m_prefix + std::to_string(m_next++); };
        const auto device = [] { return json { { "deviceId", "till-walk" } }; };

        std::vector<RouteCall> calls = {
            { "POST", "/api/auth/login", Access::Public,
                [] { return json { { "email", Fixture::kCashier }, { "password", Fixture::kPassword } }; } },
            { "POST", "/api/auth/refresh", Access::Public,
                [this] {
                    return json { { "refreshToken",
                        post("/api/auth/login", { { "email", Fixture::kCashier }, { "password", Fixture::kPassword } })
                            .body.value("refreshToken", "") } };
                } },
            { "GET", "/api/workspaces/mine", Access::Read },
            { "POST", "/api/desktop/register-device", Access::Bill, device },
            { "POST", "/api/desktop/allocate-numbers", Access::Bill,
                [] { return json { { "deviceId", "till-walk" }, { "count", 5 } }; } },
            { "POST", "/api/desktop/reserve-invoice-number", Access::Bill, device },
            { "POST", "/api/desktop/allocate-credit-note-numbers", Access::Bill,
                [] { return json { { "deviceId", "till-walk" }, { "count", 5 } }; } },
            { "POST", "/api/desktop/reserve-credit-note-number", Access::Bill, device },
            // The credit note walks check access, not the return itself.
            { "GET", "/api/credit-notes/returnable?invoiceNumber=ALP-999999", Access::Read, {}, false },
            { "GET", "/api/credit-notes/by-number?creditNoteNumber=CN-ALP-999999", Access::Read, {}, false },
            { "POST", "/api/credit-notes", Access::Bill,
                [] {
                    return json { { "invoiceNumber", "ALP-999999" }, { "refundMode", "cash" },
                        { "items", { { { "lineNo", 1 }, { "qty", 1 }, { "amount", 899 } } } } };
                },
                false },
            { "GET", "/api/credit-notes", Access::Read },
            { "GET", "/api/sync/bootstrap", Access::Read },
            { "GET", "/api/sync/delta?since=2026-01-01T00:00:00.000Z", Access::Read },
            { "GET", "/api/sync/status", Access::Read },
            { "POST", "/api/sync/sale", Access::Bill, [=] { return sale(nextNumber()); }, false },
            { "GET", "/api/garment/products/suggest?query=shirt", Access::Read },
            { "GET", "/api/universal/products/suggest?query=shirt", Access::Read },
            { "POST", "/api/products/quick-add", Access::Bill,
                [] { return json { { "name", "Cotton Dupatta" }, { "rate", 250 }, { "qty", 2 } }; } },
            { "GET", "/api/universal/attributes/custom-suggest?keys=designNo", Access::Read },
            { "GET", "/api/universal/settings/setup", Access::Read },
            { "GET", "/api/settings/organization", Access::Read },
            { "PUT", "/api/settings/organization", Access::Administer,
                [] { return json { { "salesTerms", "Goods once sold are exchanged within 7 days." } }; } },
            { "POST", "/api/shifts/open", Access::Bill, [] { return shiftOpening(); } },
            { "POST", "/api/shifts/cash-movements", Access::Bill,
                [] {
                    json movement = shiftOpening();
                    movement.update({ { "movementId", "walk-move" }, { "kind", "in" }, { "amount", 10000 },
                        { "reason", "Change" }, { "createdAt", "2027-01-04T04:00:00.000Z" } });
                    return movement;
                } },
            { "POST", "/api/shifts/z-reports", Access::Bill,
                [] {
                    json z = shiftOpening();
                    z.update({ { "zNumber", 1 }, { "closedAt", "2027-01-04T15:00:00.000Z" },
                        { "report",
                            { { "float", 100000 }, { "payments", { { "cash", 0 } } }, { "refunds", { { "cash", 0 } } },
                                { "cashIn", 0 }, { "cashOut", 0 }, { "expectedCash", 100000 } } },
                        { "count", { { "note500", 2 } } }, { "countedCash", 100000 }, { "difference", 0 } });
                    return z;
                } },
            { "GET", "/api/shifts/z-reports?day=2027-01-04", Access::Review },
        };
        for (const std::string base : { "/api/customers", "/api/universal/customers" }) {
            calls.push_back({ "GET", base + "?search=Ravi", Access::Read });
            calls.push_back({ "POST", base, Access::Bill, [] { return json { { "name", "Meera Iyer" } }; } });
            calls.push_back({ "PUT", base + "/3", Access::Bill, [] { return json { { "city", "Nashik" } }; } });
        }
        for (const std::string base : { "/api/sales", "/api/universal/sales" }) {
            calls.push_back({ "POST", base, Access::Bill, [=] { return sale(""); }, false });
            calls.push_back({ "POST", base + "/save-draft", Access::Bill, [=] { return sale("DRAFT-12345678"); }, false });
            calls.push_back({ "GET", base + "/drafts", Access::Read });
            // Not found is an answer to an allowed caller; only a refusal is a 403.
            calls.push_back({ "DELETE", base + "/drafts/999999", Access::Bill, {}, false });
            calls.push_back({ "GET", base + "/999999", Access::Read, {}, false });
            calls.push_back({ "GET", base + "/by-number?invoiceNumber=ALP-999999", Access::Read, {}, false });
            calls.push_back({ "POST", base + "/999999/e-invoice", Access::Administer,
                [] { return json { { "irn", "a1" }, { "ackNo", "1" }, { "ackDate", "2026-12-18" }, { "signedQrCode", "x.y.z" } }; },
                false });
        }
        for (const std::string base : { "/api/garment/attributes", "/api/universal/attributes" }) {
            for (const char* path : kAttributePaths)
                calls.push_back({ "GET", base + path, Access::Read });
        }
        return calls;
    }

    static constexpr const char* kDevice = "till-walk";
    std::string m_prefix;
    long long m_next = 0;
};

TEST_F(RoleAccessTest, EveryRouteAnswersEachRoleAsItsAccessAllows)
{
    const std::vector<RouteCall> calls = everyRoute();

    // Each route the server serves is walked here, with the access it declares.
    for (const ApiServer::Route& route : service().routes()) {
        const std::regex pattern(route.pattern);
        const auto walked = std::find_if(calls.begin(), calls.end(), [&](const RouteCall& call) {
            return call.method == route.method && std::regex_match(call.path.substr(0, call.path.find('?')), pattern);
        });
        ASSERT_NE(walked, calls.end()) << route.method << " " << route.pattern << " is not walked";
        EXPECT_EQ(walked->access, route.access) << route.method << " " << route.pattern;
    }

    struct Role {
        const char* email;
        const char* role;
    };
    for (const Role& role : { Role { Fixture::kAuditor, "auditor" }, Role { Fixture::kCashier, "org_user" },
             Role { Fixture::kAdmin, "org_admin" } }) {
        const httplib::Headers headers = workspace(tokenFor(role.email), Fixture::kAlphaStore, "POS_GARMENT", kDevice);
        for (const RouteCall& walk : calls) {
            const Answer answer = call(walk.method, walk.path, walk.body ? walk.body().dump() : "{}", headers);
            const std::string what = std::string(role.email) + " " + walk.method + " " + walk.path;
            if (!RoleAccess::allows(role.role, walk.access)) {
                EXPECT_EQ(answer.status, 403) << what << " -> " << answer.body.dump();
                EXPECT_FALSE(answer.body.value("message", "").empty()) << what;
            } else if (walk.succeeds) {
                EXPECT_GE(answer.status, 200) << what;
                EXPECT_LT(answer.status, 300) << what << " -> " << answer.body.dump();
            } else {
                EXPECT_NE(answer.status, 403) << what << " -> " << answer.body.dump();
                EXPECT_NE(answer.status, 401) << what;
            }
        }
    }
}

TEST_F(RoleAccessTest, ARefusedWriteChangesNothing)
{
    const std::string auditor = tokenFor(Fixture::kAuditor);
    const Answer refused = post("/api/customers", { { "name", "Ghost Buyer" } }, workspace(auditor));
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(get("/api/customers?search=Ghost", workspace(auditor)).body["data"].size(), 0u);

    const Answer settings = call("PUT", "/api/settings/organization", R"({"salesTerms":"changed"})",
        workspace(tokenFor(Fixture::kCashier)));
    EXPECT_EQ(settings.status, 403);
    EXPECT_NE(get("/api/settings/organization", workspace(auditor)).body["data"].value("salesTerms", ""), "changed");
}

TEST(RoleAccess, RolesAreReadWithoutRegardToCaseAndAnUnknownRoleGetsNothing)
{
    struct Case {
        std::string role;
        Access access;
        bool allowed;
    };
    for (const Case& c : std::vector<Case> {
             { "ORG_USER", Access::Bill, true },
             { "Org_Admin", Access::Administer, true },
             { "org_user", Access::Administer, false },
             { "auditor", Access::Bill, false },
             { "auditor", Access::Review, true },
             { "org_admin", Access::Review, true },
             { "org_user", Access::Review, false },
             { "cashier", Access::Read, false },
             { "", Access::Read, false },
             { "", Access::Public, true },
             { " org_admin", Access::Read, false },
         })
        EXPECT_EQ(RoleAccess::allows(c.role, c.access), c.allowed) << "'" << c.role << "' " << static_cast<int>(c.access);
}

TEST_F(RoleAccessTest, AnAllocationTakesAtMostAThousandNumbersAndReplacesTheDevicesRange)
{
    const httplib::Headers headers = workspace(tokenFor(Fixture::kCashier), Fixture::kAlphaStore, "POS_GARMENT", "till-7");
    EXPECT_EQ(post("/api/desktop/allocate-numbers", { { "deviceId", "till-7" }, { "count", 1001 } }, headers).status, 400);
    const Answer first = post("/api/desktop/allocate-numbers", { { "deviceId", "till-7" }, { "count", 1000 } }, headers);
    ASSERT_EQ(first.status, 200) << first.body.dump();
    const Answer second = post("/api/desktop/allocate-numbers", { { "deviceId", "till-7" }, { "count", 10 } }, headers);
    ASSERT_EQ(second.status, 200);
    EXPECT_EQ(second.body["data"]["rangeStart"], first.body["data"]["rangeEnd"].get<long long>() + 1);

    auto guard = service().database().lock();
    Statement active(service().database(),
        "SELECT COUNT(*), MAX(range_start) FROM invoice_allocations WHERE device_id = 'till-7' AND status = 'active'");
    ASSERT_TRUE(active.step());
    EXPECT_EQ(active.integer(0), 1);
    EXPECT_EQ(active.integer(1), second.body["data"]["rangeStart"].get<long long>());
}
