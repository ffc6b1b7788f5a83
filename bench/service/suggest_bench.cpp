// Measures how long the local billing service takes to answer a product
// suggestion on a large workspace (100,000 products), over HTTP as the
// billing screen asks while the cashier scans or types: median and 95th
// percentile per kind of query and over all of them.
#include "ScaleBench.h"

#include "seed/Gstin.h"
#include "seed/RetailCatalogue.h"
#include "seed/ScaleSeed.h"
#include "seed/SeedRandom.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using Milliseconds = std::chrono::duration<double, std::milli>;

namespace {

struct Query {
    std::string kind;
    std::string text;
};

// What a till asks for: scans of real barcodes, the start of a product
// name, a brand or category, a product number, and text that finds nothing.
std::vector<Query> queries(int perKind)
{
    SeedRandom random(4242);
    const auto& items = RetailCatalogue::groceryItems();
    const auto& brands = RetailCatalogue::groceryBrands();
    std::vector<Query> list;
    for (int i = 0; i < perKind; ++i) {
        list.push_back({ "barcode scan", Ean13::make(500000000 + random.between(0, ScaleSeed::kProducts - 1)) });
        const std::string& name = random.pick(items).name;
        list.push_back({ "name start", name.substr(0, static_cast<size_t>(random.between(3, 6))) });
        list.push_back({ "brand", random.pick(brands) });
        list.push_back({ "category", random.pick(items).category });
        list.push_back({ "product number", "#" + std::to_string(random.between(1, ScaleSeed::kProducts)) });
        list.push_back({ "no match", "xq" + random.digits(3) });
    }
    return list;
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const size_t index = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void report(const std::string& kind, const std::vector<double>& latencies)
{
    std::printf("%-16s %5zu queries  median %7.2f ms  p95 %7.2f ms  max %7.2f ms\n", kind.c_str(), latencies.size(),
        percentile(latencies, 0.5), percentile(latencies, 0.95), percentile(latencies, 1.0));
}

void measure(int perKind)
{
    ScaleBench bench("tavorin-suggest-bench");
    std::printf("scale seed: %lld products written in %.2f s\n", ScaleSeed::kProducts, bench.seedSeconds());
    const std::vector<Query> list = queries(perKind);
    std::map<std::string, std::vector<double>> byKind;
    std::vector<double> all;
    for (const Query& query : list) {
        const std::string path
            = "/api/universal/products/suggest?query=" + httplib::detail::encode_query_param(query.text);
        const auto started = std::chrono::steady_clock::now();
        const auto reply = bench.client().Get(path, bench.headers());
        const double elapsed = Milliseconds(std::chrono::steady_clock::now() - started).count();
        if (!reply || reply->status != 200)
            throw std::runtime_error("suggest failed: " + path);
        if (query.kind == "barcode scan" && nlohmann::json::parse(reply->body)["data"][0]["barcode"] != query.text)
            throw std::runtime_error("a scan did not find its product first: " + query.text);
        byKind[query.kind].push_back(elapsed);
        all.push_back(elapsed);
    }
    for (const auto& [kind, latencies] : byKind)
        report(kind, latencies);
    report("all", all);
}

}

int main(int argc, char** argv)
{
    try {
        measure(argc > 1 ? std::max(1, std::atoi(argv[1])) : 100);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
