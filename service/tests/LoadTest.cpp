#include "ServiceProcess.h"
#include "TestService.h"
#include "TerminalLoad.h"

#include <iostream>

using LoadTest = ServiceTest;

namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// What a run must leave: every bill stored once under a number of its own.
void expectEveryBillStoredOnce(const LoadResult& result, Database& db, const LoadStore& store)
{
    EXPECT_EQ(result.errorCount, 0) << joined(result.errors);
    EXPECT_GT(result.uploads, result.salesRecorded); // some uploads were repeated
    EXPECT_GT(result.reservations, 0);
    EXPECT_EQ(joined(result.repeatedNumbers()), "");
    for (const auto& [deviceId, sales] : result.salesPerDevice)
        EXPECT_EQ(result.salesSyncedPerDevice.at(deviceId), sales) << deviceId;
    const StoredSales stored = storedSales(db, store);
    EXPECT_EQ(stored.finalBills, result.salesRecorded);
    EXPECT_EQ(stored.distinctNumbers, result.salesRecorded);
    EXPECT_EQ(stored.lines, result.linesRecorded);
}

LoadPlan shortPlan(int port, const LoadStore& store)
{
    LoadPlan plan;
    plan.port = port;
    plan.store = store;
    plan.salesPerTerminal = 8;
    plan.duration = std::chrono::minutes(10);
    // Small ranges, so terminals also take new ones while the others upload.
    plan.numbersPerAllocation = 5;
    return plan;
}

}

// A short run of what bench/service/load_bench runs for a minute. All fifty
// terminals sign in at the same moment, which once overflowed the listen queue
// and reset connections before their answer.
TEST_F(LoadTest, FiftyTerminalsUploadAndReserveAtOnceAndEveryBillIsStoredOnce)
{
    const LoadStore store = seedLoadStore(service().database(), service().passwordHasher(), Fixture::kPassword, 50,
        isoTime(m_clock.now()));
    const LoadResult result = runTerminalLoad(shortPlan(port(), store));

    EXPECT_EQ(result.salesRecorded, 50 * 8);
    expectEveryBillStoredOnce(result, service().database(), store);
}

// Two service processes behind the same terminals share one PostgreSQL
// database: number ranges, reservations and repeated uploads meet there.
TEST_F(LoadTest, TwoServicesOnOneDatabaseNeverHandOutANumberTwiceNorStoreABillTwice)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "an SQLite file serves one service";
    const LoadStore store = seedLoadStore(service().database(), service().passwordHasher(), Fixture::kPassword, 50,
        isoTime(m_clock.now()));
    ServiceProcess other({ "--port", "0", "--database", databaseLocation() });
    const int otherPort = portOf(other.firstLine());
    ASSERT_GT(otherPort, 0);
    LoadPlan plan = shortPlan(port(), store);
    plan.morePorts = { otherPort };

    const LoadResult result = runTerminalLoad(plan);

    EXPECT_EQ(result.salesRecorded, 50 * 8);
    expectEveryBillStoredOnce(result, service().database(), store);
    // Deadlocks between the two services' transactions were retried, not answered as errors.
    std::cout << "transactions run again after a clash (this service): " << service().database().retriedTransactions()
              << '\n';
}

// The same on a database whose default isolation was set to SERIALIZABLE: the
// services still run READ COMMITTED under their store locks (at SERIALIZABLE,
// a transaction that waited for a lock reads from before its holder committed,
// and with fifty terminals on one store five attempts were not enough).
TEST_F(LoadTest, TwoServicesOnADatabaseDefaultingToSerializableNeverHandOutANumberTwiceNorStoreABillTwice)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "an SQLite file serves one service";
    const LoadStore store = seedLoadStore(service().database(), service().passwordHasher(), Fixture::kPassword, 50,
        isoTime(m_clock.now()));
    // Set in the address, as a database's default would be; the test database's address already sets options (its search path).
    const std::string serializable = databaseLocation() + "%20-cdefault_transaction_isolation%3Dserializable";
    ServiceProcess first({ "--port", "0", "--database", serializable });
    ServiceProcess second({ "--port", "0", "--database", serializable });
    const int firstPort = portOf(first.firstLine());
    const int secondPort = portOf(second.firstLine());
    ASSERT_GT(firstPort, 0);
    ASSERT_GT(secondPort, 0);
    LoadPlan plan = shortPlan(firstPort, store);
    plan.morePorts = { secondPort };

    const LoadResult result = runTerminalLoad(plan);

    EXPECT_EQ(result.salesRecorded, 50 * 8);
    expectEveryBillStoredOnce(result, service().database(), store);
}
