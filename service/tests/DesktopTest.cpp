/*
 * Checks how invoice numbers are handed out to terminals, either as a range for one device or one
 * at a time. The allocate and reserve helpers send the requests for a given device, and the tests
 * collect the numbers to show that none is given out twice, one device after another or from
 * several threads at once. The remaining tests cover device registration, separate counting per
 * store and the remaining count that the sync status reports for a device.
 */
#include "TestService.h"

#include <set>

namespace {

// Both ends are included, so a range from 1 to 50 holds fifty numbers.
struct Range {
    long long start;
    long long end;
};

}

class DesktopTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_token = tokenFor(Fixture::kAdmin);
    }

    // The device id goes both into the body and into the workspace headers. If the answer lacks a
    // bound it is read as 0.
    Range allocate(const std::string& deviceId, long long count, const std::string& storeId = Fixture::kAlphaStore)
    {
        const Answer answer = post("/api/desktop/allocate-numbers", { { "deviceId", deviceId }, { "count", count } },
            workspace(m_token, storeId, "POS_GARMENT", deviceId));
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        const json& data = answer.body["data"];
        return { data.value("rangeStart", 0LL), data.value("rangeEnd", 0LL) };
    }

    // Returns the number with its store prefix, or an empty string when the answer has none.
    std::string reserve(const std::string& deviceId)
    {
        const Answer answer = post("/api/desktop/reserve-invoice-number", { { "deviceId", deviceId } },
            workspace(m_token, Fixture::kAlphaStore, "POS_GARMENT", deviceId));
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["data"].value("invoiceNumber", "");
    }

    std::string m_token;
};

TEST_F(DesktopTest, RegisteringADeviceRecordsItForTheOrganisation)
{
    const Answer answer = post("/api/desktop/register-device",
        { { "deviceId", "till-7" }, { "deviceType", "DESKTOP_TERMINAL" } }, bearer(m_token));
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    EXPECT_TRUE(answer.body["success"].get<bool>());
    EXPECT_EQ(answer.body["data"]["deviceId"], "till-7");

    // Registration needed only the bearer token, whereas the status is asked with workspace
    // headers that name the device.
    const Answer status = get("/api/sync/status?deviceId=till-7", workspace(m_token, Fixture::kAlphaStore, "POS_GARMENT", "till-7"));
    EXPECT_EQ(status.body["data"]["device"]["deviceType"], "DESKTOP_TERMINAL");
}

TEST_F(DesktopTest, AnAllocationAnswersARangeWithTheStorePrefix)
{
    const Answer answer = post("/api/desktop/allocate-numbers", { { "deviceId", "till-1" }, { "count", 300 } },
        workspace(m_token, Fixture::kAlphaStore, "POS_GARMENT", "till-1"));
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    const json& data = answer.body["data"];
    EXPECT_FALSE(data["allocationId"].get<std::string>().empty());
    // The 1 is added because both ends count: 1 to 300 gives 300 - 1 + 1 = 300.
    EXPECT_EQ(data["rangeEnd"].get<long long>() - data["rangeStart"].get<long long>() + 1, 300);
    // Nothing has been used yet, so the next number is the first of the range.
    EXPECT_EQ(data["nextSequence"], data["rangeStart"]);
    EXPECT_EQ(data["prefix"], "ALP-");
    EXPECT_EQ(data["status"], "active");
}

TEST_F(DesktopTest, RangesOfTwoDevicesAndOnlineReservationsNeverOverlap)
{
    std::set<long long> handedOut;
    // insert reports false in second when the number is already in the set, so a repeat fails at
    // once and is named.
    auto take = [&](long long sequence) { EXPECT_TRUE(handedOut.insert(sequence).second) << "twice: " << sequence; };
    for (int round = 0; round < 3; ++round) {
        for (const char* device : { "till-1", "till-2" }) {
            const Range range = allocate(device, 50);
            for (long long n = range.start; n <= range.end; ++n)
                take(n);
            const std::string number = reserve(device);
            // ASSERT, because the next line drops four characters and converts the rest; stoll
            // would throw on text that is not a number. ALP-51 gives 51.
            ASSERT_EQ(number.rfind("ALP-", 0), 0u) << number;
            take(std::stoll(number.substr(4)));
        }
    }
    // Three rounds with two devices, each taking 50 numbers from a range and one reservation, make
    // 306 different numbers.
    EXPECT_EQ(handedOut.size(), 3u * 2u * 51u);
}

TEST_F(DesktopTest, NumbersTakenAtTheSameTimeAreNeverShared)
{
    // Each thread appends only to its own inner list, and the outer vector keeps its size while
    // they run, so no lock is needed.
    std::vector<std::vector<std::string>> perThread(4);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < perThread.size(); ++t) {
        // The index t is captured by value because the loop changes it while the threads are
        // already running.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 15; ++i) {
                // Turns 0, 5 and 10 take a range of three and the other twelve reserve a single
                // number, so a thread collects 9 + 12 = 21 numbers and all four together 84.
                if (i % 5 == 0) {
                    const Range range = allocate("till-" + std::to_string(t), 3);
                    for (long long n = range.start; n <= range.end; ++n)
                        perThread[t].push_back("ALP-" + std::to_string(n));
                } else {
                    perThread[t].push_back(reserve("till-" + std::to_string(t)));
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::set<std::string> all;
    size_t total = 0;
    for (const auto& numbers : perThread) {
        total += numbers.size();
        all.insert(numbers.begin(), numbers.end());
    }
    // The set drops repeats, so it matches the total only if no two numbers are equal.
    EXPECT_EQ(all.size(), total);
}

TEST_F(DesktopTest, EachStoreCountsItsOwnNumbers)
{
    const Range alpha = allocate("till-1", 10);
    const std::string betaToken = tokenFor(Fixture::kOther);
    const Answer beta = post("/api/desktop/reserve-invoice-number", { { "deviceId", "till-9" } },
        workspace(betaToken, Fixture::kBetaStore, "POS_GARMENT", "till-9"));
    // Alpha has already used 1 to 10 when Beta asks, yet Beta starts at 1: the sequence belongs to
    // the store.
    EXPECT_EQ(alpha.start, 1);
    EXPECT_EQ(beta.body["data"]["invoiceNumber"], "BET-1");
}

TEST_F(DesktopTest, StatusReportsWhatIsLeftOfTheDevicesRange)
{
    auto poolOf = [&](const std::string& deviceId) {
        return get("/api/sync/status?deviceId=" + deviceId, workspace(m_token, Fixture::kAlphaStore, "POS_GARMENT", deviceId))
            .body["data"]["invoicePool"];
    };
    // A device that never took a range has a null pool rather than one with nothing remaining.
    EXPECT_TRUE(poolOf("till-1").is_null());

    const Range first = allocate("till-1", 300);
    EXPECT_EQ(poolOf("till-1")["remaining"], 300);

    // Sales uploaded from the range show how far the terminal has got.
    const json sale = { { "invoiceNumber", "ALP-" + std::to_string(first.start + 9) },
        { "items", { { { "variantId", "1" }, { "qty", 1 }, { "rate", 899 } } } } };
    ASSERT_EQ(post("/api/sync/sale", sale, workspace(m_token, Fixture::kAlphaStore, "POS_GARMENT", "till-1")).status, 200);
    // One sale was uploaded, but it carries the tenth number of the range, so 300 - 10 = 290
    // remain. The position of the number counts, not how many sales arrived.
    EXPECT_EQ(poolOf("till-1")["remaining"], 290);

    // A new range replaces the old one.
    allocate("till-1", 20);
    EXPECT_EQ(poolOf("till-1")["remaining"], 20);
    // The pool belongs to one device, so the ranges of till-1 leave till-2 without any.
    EXPECT_TRUE(poolOf("till-2").is_null());
}
