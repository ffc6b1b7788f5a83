// Many terminals of one store at once: TERMINALS simulated terminals (default
// 50) upload offline sales and reserve invoice numbers against the real
// service over HTTP for SECONDS (default 60). Reports sales per second and the
// latency of POST "/api/sync/sale"; fails on any error, a repeated invoice
// number or a bill not stored exactly once.
#include "TerminalLoad.h"

#include "app/Clock.h"
#include "app/Logger.h"
#include "app/Service.h"
#include "app/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    // A missing argument takes its default, while atoi turns text that is no number into 0, so
    // "abc" ends at the usage message with exit code 2, just as 0 or -5 does.
    const int terminals = argc > 1 ? std::atoi(argv[1]) : 50;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    if (terminals < 1 || seconds < 1) {
        std::fprintf(stderr, "usage: %s [terminals] [seconds]\n", argv[0]);
        return 2;
    }
    const Settings settings = Settings::fromEnvironment();
    const auto directory = std::filesystem::temp_directory_path() / "tavorin-load-bench";
    // A database file left by an earlier run is deleted, so the store is seeded into a fresh one.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    SystemClock clock;
    Logger logger(std::cerr, Logger::Level::Warning);
    // An SQLite file, or the empty PostgreSQL database TAVORIN_BENCH_DATABASE names.
    const char* database = std::getenv("TAVORIN_BENCH_DATABASE");
    Service service(settings, database && *database ? database : (directory / "bench.db").string(), clock, logger);

    LoadPlan plan;
    // The seed is given the same terminal count that the load later runs with.
    plan.store = seedLoadStore(service.database(), service.passwordHasher(), settings.demoPassword, terminals,
        isoTime(clock.now()));
    plan.port = service.bind("127.0.0.1", 0);
    std::thread server([&service] { service.run(); });
    // run() occupies its own thread, so this one polls until the service reports that it is
    // running; the load starts only after that.
    while (!service.isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    plan.terminals = terminals;
    plan.duration = std::chrono::seconds(seconds);

    const LoadResult result = runTerminalLoad(plan);
    // Read after the load has ended but before the service stops and the directory with the SQLite
    // file is removed.
    const StoredSales stored = storedSales(service.database(), plan.store);
    service.stop();
    server.join();
    std::filesystem::remove_all(directory);

    std::printf("terminals            %d\n", terminals);
    std::printf("seconds              %.1f\n", result.seconds);
    // The rate divides by the seconds the load reports, not by those asked for: 3000 sales in 62.5
    // seconds print as 48.0 per second.
    std::printf("sales recorded       %lld (%.1f per second)\n", result.salesRecorded, result.salesRecorded / result.seconds);
    std::printf("uploads sent         %lld (repeats included)\n", result.uploads);
    std::printf("numbers reserved     %lld\n", result.reservations);
    std::printf("/sync/sale latency   p50 %.1f ms, p95 %.1f ms, p99 %.1f ms, max %.1f ms\n",
        result.saleLatencyPercentile(50), result.saleLatencyPercentile(95), result.saleLatencyPercentile(99),
        result.saleLatencyPercentile(100));
    std::printf("errors               %lld\n", result.errorCount);
    for (const std::string& error : result.errors)
        std::printf("  %s\n", error.c_str());

    // Each check below can only clear this flag and none returns early, so one run reports every
    // kind of failure it finds.
    bool ok = result.errorCount == 0;
    const auto repeated = result.repeatedNumbers();
    if (!repeated.empty()) {
        std::printf("FAIL: %zu invoice numbers used twice, first %s\n", repeated.size(), repeated.front().c_str());
        ok = false;
    }
    // With 1000 sales recorded, 999 stored bills mean one was lost and 1001 mean one was stored
    // twice; 1000 bills with 999 distinct numbers mean two share a number.
    if (stored.finalBills != result.salesRecorded || stored.distinctNumbers != result.salesRecorded
        || stored.lines != result.linesRecorded) {
        std::printf("FAIL: stored %lld bills (%lld numbers, %lld lines), expected %lld bills with %lld lines\n",
            stored.finalBills, stored.distinctNumbers, stored.lines, result.salesRecorded, result.linesRecorded);
        ok = false;
    }
    // Compares device by device because totals can hide a mix-up: one sale counted for the wrong
    // device leaves the sum right but makes both devices differ here.
    for (const auto& [deviceId, sales] : result.salesPerDevice) {
        if (result.salesSyncedPerDevice.at(deviceId) != sales) {
            std::printf("FAIL: %s uploaded %lld sales, the service counts %lld\n", deviceId.c_str(), sales,
                result.salesSyncedPerDevice.at(deviceId));
            ok = false;
        }
    }
    std::printf(ok ? "ok\n" : "FAILED\n");
    return ok ? 0 : 1;
}
