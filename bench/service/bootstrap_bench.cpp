// Measures how fast the local billing service serves a terminal's full
// bootstrap of a large workspace: 100,000 products and 20,000 customers,
// fetched page by page over HTTP exactly as the terminal walks them.
#include "ScaleBench.h"

#include "seed/ScaleSeed.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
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

void measure(int runs)
{
    ScaleBench bench("tavorin-bootstrap-bench");
    std::printf("scale seed: %lld products, %lld customers written in %.2f s\n", ScaleSeed::kProducts,
        ScaleSeed::kCustomers, bench.seedSeconds());
    std::printf("page size: %d records\n", bench.settings().bootstrapPageSize);
    std::vector<Run> results;
    for (int i = 0; i < runs; ++i) {
        const Run run = bootstrapOnce(bench.client(), bench.headers());
        results.push_back(run);
        std::printf("run %d: %d pages, %lld records, %.1f MB in %.2f s: %.1f pages/s, %.0f records/s\n", i + 1,
            run.pages, run.records, static_cast<double>(run.bytes) / 1e6, run.seconds, run.pages / run.seconds,
            static_cast<double>(run.records) / run.seconds);
    }
    std::sort(results.begin(), results.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    const Run& median = results[results.size() / 2];
    std::printf("median: %.1f pages/s, %.0f records/s (%.2f s per full bootstrap)\n", median.pages / median.seconds,
        static_cast<double>(median.records) / median.seconds, median.seconds);
}

}

int main(int argc, char** argv)
{
    try {
        measure(argc > 1 ? std::max(1, std::atoi(argv[1])) : 3);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
