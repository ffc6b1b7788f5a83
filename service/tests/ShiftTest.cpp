#include "ServiceProcess.h"
#include "TestService.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <atomic>
#include <thread>

namespace {

constexpr const char* kTill = "till-3";

json opening(const std::string& shiftId = "shift-a", const std::string& openedAt = "2027-01-04T03:30:00.000Z")
{
    return { { "shiftId", shiftId }, { "openedAt", openedAt }, { "cashierName", "Asha" }, { "openingFloat", 200000 } };
}

// The day of the terminal's shift report: float ₹2,000, cash sales ₹3,350, ₹1,050 refunded in
// cash, ₹1,000 in and ₹500 out leave ₹4,800 expected; ₹4,790 counted is ₹10 short.
json zReport(long long zNumber = 1, const std::string& shiftId = "shift-a")
{
    json body = opening(shiftId);
    body["zNumber"] = zNumber;
    body["closedAt"] = "2027-01-04T15:00:00.000Z";
    body["report"] = { { "bills", { { "count", 5 }, { "first", "ALP-1" }, { "last", "ALP-5" } } }, { "net", 1649900 },
        { "payments", { { "cash", 335000 }, { "card", 575000 }, { "upi", 59900 }, { "credit", 680000 } } },
        { "refunds", { { "cash", 105000 }, { "card", 0 }, { "upi", 0 }, { "credit", 0 } } }, { "float", 200000 },
        { "cashIn", 100000 }, { "cashOut", 50000 }, { "expectedCash", 480000 } };
    body["count"] = { { "note2000", 1 }, { "note500", 4 }, { "note200", 2 }, { "note100", 3 }, { "note50", 1 },
        { "note20", 1 }, { "coin10", 1 }, { "coin5", 1 }, { "coin2", 2 }, { "coin1", 1 } };
    body["countedCash"] = 479000;
    body["difference"] = -1000;
    body["differenceReason"] = "Change given short on a busy hour";
    return body;
}

}

class ShiftTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_cashier = tokenFor(Fixture::kCashier);
        const Answer registered = post("/api/desktop/register-device", { { "deviceId", kTill }, { "deviceType", "DESKTOP_TERMINAL" } },
            workspace(m_cashier, Fixture::kAlphaStore, "POS_GARMENT", kTill));
        ASSERT_EQ(registered.status, 200) << registered.body.dump();
    }

    Answer record(const std::string& path, const json& body, const std::string& device = kTill)
    {
        return post("/api/shifts/" + path, body, workspace(m_cashier, Fixture::kAlphaStore, "POS_GARMENT", device));
    }

    json zReportsOf(const std::string& day, const std::string& email = Fixture::kAdmin)
    {
        const Answer listed = get("/api/shifts/z-reports?day=" + day, workspace(tokenFor(email)));
        EXPECT_EQ(listed.status, 200) << listed.body.dump();
        return listed.body["data"];
    }

    long long rowsOfKind(const std::string& kind)
    {
        auto guard = service().database().lock();
        Statement count(service().database(), "SELECT COUNT(*) FROM shift_records WHERE kind = ?");
        count.bind(1, kind);
        count.step();
        return count.integer(0);
    }

    std::string m_cashier;
};

TEST_F(ShiftTest, AShiftIsRecordedOnceAndItsZReportIsListedForItsDayToTheOwnerAndTheAuditor)
{
    const json movement = { { "movementId", "move-1" }, { "shiftId", "shift-a" }, { "openedAt", "2027-01-04T03:30:00.000Z" },
        { "kind", "out" }, { "amount", 50000 }, { "reason", "Tea and courier" }, { "createdAt", "2027-01-04T09:00:00.000Z" } };
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool again = attempt == 1;
        for (const auto& [path, body] : { std::pair { "open", opening() }, { "cash-movements", movement }, { "z-reports", zReport() } }) {
            const Answer answer = record(path, body);
            ASSERT_EQ(answer.status, 200) << path << " " << answer.body.dump();
            EXPECT_EQ(answer.body["data"]["duplicate"].get<bool>(), again) << path;
        }
    }
    EXPECT_EQ(rowsOfKind("opening"), 1);
    EXPECT_EQ(rowsOfKind("cash_movement"), 1);
    EXPECT_EQ(rowsOfKind("z_report"), 1);

    for (const char* email : { Fixture::kAdmin, Fixture::kAuditor }) {
        const json reports = zReportsOf("2027-01-04", email);
        ASSERT_EQ(reports.size(), 1u) << email;
        EXPECT_EQ(reports[0]["deviceId"], kTill);
        EXPECT_EQ(reports[0]["zNumber"], 1);
        EXPECT_EQ(reports[0]["expectedCash"], 480000);
        EXPECT_EQ(reports[0]["countedCash"], 479000);
        EXPECT_EQ(reports[0]["difference"], -1000);
        EXPECT_EQ(reports[0]["differenceReason"], "Change given short on a busy hour");
        EXPECT_EQ(reports[0]["report"]["payments"]["upi"], 59900);
    }
    EXPECT_TRUE(zReportsOf("2027-01-05").empty());
    const Answer cashier = get("/api/shifts/z-reports?day=2027-01-04", workspace(m_cashier));
    EXPECT_EQ(cashier.status, 403);
    EXPECT_EQ(get("/api/shifts/z-reports?day=4-1-2027", workspace(tokenFor(Fixture::kAdmin))).status, 400);
}

TEST_F(ShiftTest, AUsedZNumberOrAClosedShiftRefusesOtherContent)
{
    ASSERT_EQ(record("z-reports", zReport()).status, 200);
    json recounted = zReport();
    recounted["count"]["coin10"] = 2;
    recounted["countedCash"] = 480000;
    recounted["difference"] = 0;
    const Answer other = record("z-reports", recounted);
    EXPECT_EQ(other.status, 409) << other.body.dump();
    EXPECT_EQ(other.body["code"], "SHIFT_RECORD_CONFLICT");
    const Answer secondClosing = record("z-reports", zReport(2));
    EXPECT_EQ(secondClosing.status, 409);
    EXPECT_EQ(secondClosing.body["code"], "SHIFT_ALREADY_CLOSED");
    // The next shift of the terminal takes the next number.
    EXPECT_EQ(record("z-reports", zReport(2, "shift-b")).status, 200);

    json reopened = opening();
    reopened["openingFloat"] = 100000;
    ASSERT_EQ(record("open", opening()).status, 200);
    EXPECT_EQ(record("open", reopened).status, 409);

    const json reports = zReportsOf("2027-01-04");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["difference"], -1000);
    EXPECT_EQ(reports[1]["zNumber"], 2);
}

TEST_F(ShiftTest, AZReportWhoseFiguresDisagreeIsRefused)
{
    struct Case {
        const char* what;
        std::function<void(json&)> change;
    };
    for (const Case& c : std::vector<Case> {
             { "expected cash", [](json& z) { z["report"]["expectedCash"] = 481000; } },
             { "float", [](json& z) { z["report"]["float"] = 150000; } },
             { "counted cash", [](json& z) { z["countedCash"] = 480000; } },
             { "difference", [](json& z) { z["difference"] = 1000; } },
             { "a note India does not issue", [](json& z) { z["count"]["note1000"] = 1; } },
             { "part of a coin", [](json& z) { z["count"]["coin1"] = 0.5; } },
             { "fewer than none", [](json& z) { z["count"]["coin1"] = -1; } },
             { "rupees in place of paise", [](json& z) { z["openingFloat"] = 2000.5; } },
             { "no Z number", [](json& z) { z.erase("zNumber"); } },
             { "a time that is not one", [](json& z) { z["closedAt"] = "today"; } },
         }) {
        json body = zReport();
        c.change(body);
        const Answer answer = record("z-reports", body);
        EXPECT_EQ(answer.status, 400) << c.what << " " << answer.body.dump();
    }
    EXPECT_EQ(rowsOfKind("z_report"), 0);

    json movement = { { "movementId", "m" }, { "shiftId", "shift-a" }, { "openedAt", "2027-01-04T03:30:00.000Z" },
        { "kind", "sideways" }, { "amount", 100 }, { "reason", "x" }, { "createdAt", "2027-01-04T09:00:00.000Z" } };
    EXPECT_EQ(record("cash-movements", movement).status, 400);
    movement["kind"] = "in";
    movement["amount"] = 0;
    EXPECT_EQ(record("cash-movements", movement).status, 400);
}

TEST_F(ShiftTest, ATerminalRecordsItsOwnShiftsOnly)
{
    EXPECT_EQ(record("open", opening(), "till-never-registered").status, 403);
    json forOther = opening();
    forOther["deviceId"] = "till-9";
    EXPECT_EQ(record("open", forOther).status, 403);
    EXPECT_EQ(rowsOfKind("opening"), 0);
}

TEST_F(ShiftTest, AShiftIsOfTheDayItOpenedInIndia)
{
    // 19:00 UTC is half past midnight of the next day in India.
    ASSERT_EQ(record("z-reports", [] { json z = zReport(); z["openedAt"] = "2027-01-04T19:00:00.000Z"; return z; }()).status, 200);
    EXPECT_TRUE(zReportsOf("2027-01-04").empty());
    EXPECT_EQ(zReportsOf("2027-01-05").size(), 1u);
}

TEST_F(ShiftTest, ADatabaseOfThePreviousSchemaOpensWithItsRowsAndTakesShifts)
{
    const std::string path = demoDatabaseOfSchema(10);
    long long products = 0;
    {
        Database old(path);
        Statement count(old, "SELECT COUNT(*) FROM products");
        count.step();
        products = count.integer(0);
    }
    ASSERT_GT(products, 0);
    std::ostringstream log;
    Logger logger(log);
    {
        Service upgraded(m_settings, path, m_clock, logger);
        auto guard = upgraded.database().lock();
        Statement count(upgraded.database(), "SELECT COUNT(*) FROM products");
        count.step();
        EXPECT_EQ(count.integer(0), products);
        EXPECT_EQ(Schema::storedVersion(upgraded.database()), Schema::currentVersion());
        Statement shifts(upgraded.database(), "SELECT COUNT(*) FROM shift_records");
        shifts.step();
        EXPECT_EQ(shifts.integer(0), 0);
    }
}

// Two service processes on one database take the closing of a shift at
// once, each Z report sent several times: one closes the shift, the rest are
// repeats of it or refused as closed, never an error; the store's shift lock
// has them wait their turn rather than lose a race on the unique keys.
TEST_F(ShiftTest, ZReportsOfOneShiftSentAtOnceThroughTwoServicesCloseItOnce)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "an SQLite file serves one service";
    ServiceProcess other({ "--port", "0", "--database", databaseLocation() });
    const int otherPort = portOf(other.firstLine());
    ASSERT_GT(otherPort, 0);
    const std::string otherCashier = tokenFor(Fixture::kCashier, otherPort);

    constexpr int kShifts = 10;
    constexpr int kSends = 6;
    for (int shift = 0; shift < kShifts; ++shift) {
        const std::string shiftId = "shift-" + std::to_string(shift);
        ASSERT_EQ(record("open", opening(shiftId)).status, 200);
        std::vector<Answer> answers(kSends);
        std::atomic<int> ready { 0 };
        std::vector<std::thread> tills;
        for (int i = 0; i < kSends; ++i)
            tills.emplace_back([&, i] {
                const bool here = i % 2 == 0;
                // Two Z reports of the shift under numbers of their own.
                const std::string body = zReport(2 * shift + (i < kSends / 2 ? 1 : 2), shiftId).dump();
                const httplib::Headers headers = workspace(here ? m_cashier : otherCashier, Fixture::kAlphaStore, "POS_GARMENT", kTill);
                // All sent together.
                for (++ready; ready.load() < kSends;)
                    std::this_thread::yield();
                answers[static_cast<size_t>(i)] = callAt(here ? port() : otherPort, "POST", "/api/shifts/z-reports", body, headers);
            });
        for (std::thread& till : tills)
            till.join();

        int closings = 0;
        for (const Answer& answer : answers) {
            if (answer.status == 200)
                closings += answer.body["data"].value("duplicate", true) ? 0 : 1;
            else
                EXPECT_EQ(std::make_pair(answer.status, answer.body.value("code", "")),
                    std::make_pair(409, std::string("SHIFT_ALREADY_CLOSED")))
                    << shiftId << ": " << answer.body.dump();
        }
        EXPECT_EQ(closings, 1) << shiftId;
    }
    EXPECT_EQ(rowsOfKind("z_report"), kShifts);
    // The store's shift lock puts them in a row: none lost a race on the unique keys and ran again.
    EXPECT_EQ(service().database().retriedTransactions(), 0);
}
