// Measures how fast the local billing service serves a terminal's full
// bootstrap of a large workspace: 100,000 products and 20,000 customers,
// fetched page by page over HTTP exactly as the terminal walks them.
#include "app/Clock.h"
#include "app/Logger.h"
#include "app/Service.h"
#include "app/Settings.h"
#include "seed/ScaleSeed.h"
#include "seed/Seeds.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

using nlohmann::json;
using Seconds = std::chrono::duration<double>;

namespace {

struct Run {
    int pages = 0;
    long long records = 0;
    long long bytes = 0;
    double seconds = 0;
};

struct Phase {
    const char* name;      // "products" or "customers"
    const char* pageParam; // the page that advances
    const char* otherParam;
};

void walk(httplib::Client& client, const httplib::Headers& headers, const Phase& phase, Run& run)
{
    bool hasMore = true;
    for (int page = 1; hasMore; ++page) {
        const std::string path = std::string("/api/sync/bootstrap?deviceId=bench-till&") + phase.pageParam + "="
            + std::to_string(page) + "&" + phase.otherParam + "=1";
        const auto reply = client.Get(path, headers);
        if (!reply || reply->status != 200)
            throw std::runtime_error(std::string("bootstrap page failed: ") + path);
        const json data = json::parse(reply->body)["data"];
        run.pages += 1;
        run.records += static_cast<long long>(data[phase.name].size());
        run.bytes += static_cast<long long>(reply->body.size());
        hasMore = data["pagination"][phase.name]["hasMore"].get<bool>();
    }
}

Run bootstrapOnce(httplib::Client& client, const httplib::Headers& headers)
{
    Run run;
    const auto started = std::chrono::steady_clock::now();
    walk(client, headers, { "products", "productPage", "customerPage" }, run);
    walk(client, headers, { "customers", "customerPage", "productPage" }, run);
    run.seconds = Seconds(std::chrono::steady_clock::now() - started).count();
    return run;
}

}

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Settings settings = Settings::fromEnvironment();
    const std::filesystem::path directory = std::filesystem::temp_directory_path() / "tavorin-bootstrap-bench";
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);

    SystemClock clock;
    Logger logger(std::cerr, Logger::Level::Warning);
    Service service(settings, (directory / "bench.db").string(), clock, logger);

    const auto seedStarted = std::chrono::steady_clock::now();
    Seeds::apply(ScaleSeed::kName, service.database(), service.passwordHasher(), settings, clock);
    const double seedSeconds = Seconds(std::chrono::steady_clock::now() - seedStarted).count();

    const int port = service.bind("127.0.0.1", 0);
    std::thread server([&service] { service.run(); });
    while (!service.isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    const auto signedIn = client.Post("/api/auth/login",
        json { { "email", ScaleSeed::kEmail }, { "password", settings.demoPassword } }.dump(), "application/json");
    if (!signedIn || signedIn->status != 200) {
        std::cerr << "sign-in failed\n";
        service.stop();
        server.join();
        return 1;
    }
    const std::string token = json::parse(signedIn->body)["accessToken"];
    const httplib::Headers headers = { { "Authorization", "Bearer " + token }, { "x-active-store-id", "1" },
        { "x-active-module-code", ScaleSeed::kModuleCode }, { "x-desktop-device-id", "bench-till" } };

    std::printf("scale seed: %lld products, %lld customers written in %.2f s\n", ScaleSeed::kProducts,
        ScaleSeed::kCustomers, seedSeconds);
    std::printf("page size: %d records\n", settings.bootstrapPageSize);
    std::vector<Run> results;
    for (int i = 0; i < runs; ++i) {
        const Run run = bootstrapOnce(client, headers);
        results.push_back(run);
        std::printf("run %d: %d pages, %lld records, %.1f MB in %.2f s: %.1f pages/s, %.0f records/s\n", i + 1,
            run.pages, run.records, static_cast<double>(run.bytes) / 1e6, run.seconds, run.pages / run.seconds,
            static_cast<double>(run.records) / run.seconds);
    }
    std::sort(results.begin(), results.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    const Run& median = results[results.size() / 2];
    std::printf("median: %.1f pages/s, %.0f records/s (%.2f s per full bootstrap)\n", median.pages / median.seconds,
        static_cast<double>(median.records) / median.seconds, median.seconds);

    service.stop();
    server.join();
    std::filesystem::remove_all(directory);
    return 0;
}
