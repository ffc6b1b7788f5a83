#include "TestService.h"
#include "TerminalLoad.h"

using LoadTest = ServiceTest;

namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

}

// A short run of what bench/service/load_bench runs for a minute. All fifty
// terminals sign in at the same moment, which once overflowed the listen queue
// and reset connections before their answer.
TEST_F(LoadTest, FiftyTerminalsUploadAndReserveAtOnceAndEveryBillIsStoredOnce)
{
    LoadPlan plan;
    plan.port = port();
    plan.store = seedLoadStore(service().database(), service().passwordHasher(), Fixture::kPassword, 50,
        isoTime(m_clock.now()));
    plan.terminals = 50;
    plan.salesPerTerminal = 8;
    plan.duration = std::chrono::minutes(10);
    // Small ranges, so terminals also take new ones while the others upload.
    plan.numbersPerAllocation = 5;

    const LoadResult result = runTerminalLoad(plan);

    EXPECT_EQ(result.errorCount, 0) << joined(result.errors);
    EXPECT_EQ(result.salesRecorded, 50 * 8);
    EXPECT_GT(result.uploads, result.salesRecorded); // some uploads were repeated
    EXPECT_GT(result.reservations, 0);
    EXPECT_EQ(joined(result.repeatedNumbers()), "");
    for (const auto& [deviceId, sales] : result.salesPerDevice)
        EXPECT_EQ(result.salesSyncedPerDevice.at(deviceId), sales) << deviceId;
    const StoredSales stored = storedSales(service().database(), plan.store);
    EXPECT_EQ(stored.finalBills, result.salesRecorded);
    EXPECT_EQ(stored.distinctNumbers, result.salesRecorded);
    EXPECT_EQ(stored.lines, result.linesRecorded);
}
