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

#include <sys/resource.h>

using nlohmann::json;
using Seconds = std::chrono::duration<double>;

namespace {

struct Run {
    int pages = 0;
    long long records = 0;
    long long bytes = 0;
    double seconds = 0;
    // Processor time of the service and this client together: steadier than
    // the wall clock on a machine shared with other work.
    double cpuSeconds = 0;
};

// Adds user and system time of the whole process. The service runs on a thread of this same
// process, so its work is counted together with the client's.
double processCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // A timeval holds whole seconds and microseconds apart: 2 s and 500000 µs become 2.5.
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Reads what the walk needs from a page without building the records: the
// terminal's own parser is far quicker than a tree of nlohmann values, whose
// cost would otherwise be most of what this benchmark measures.
class PageReader : public nlohmann::json_sax<json> {
public:
    explicit PageReader(std::string phase) : m_phase(std::move(phase)) {}

    long long records = 0;
    bool hasMore = false;
    long long nextCursor = 0;

    bool null() override { return value(); }
    bool boolean(bool flag) override
    {
        // Both the position and the key must match, so a "hasMore" elsewhere in the page, or in
        // the other phase's pagination, is ignored.
        if (inPagination() && m_key == "hasMore")
            hasMore = flag;
        return value();
    }
    bool number_integer(number_integer_t number) override { return wholeNumber(number); }
    // The parser reports non-negative integers as unsigned and negative ones as signed, so both
    // callbacks lead to the same method and a cursor is caught either way.
    bool number_unsigned(number_unsigned_t number) override { return wholeNumber(static_cast<long long>(number)); }
    bool number_float(number_float_t, const string_t&) override { return value(); }
    bool string(string_t&) override { return value(); }
    bool binary(binary_t&) override { return value(); }
    bool start_object(std::size_t) override { return open(); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(); }
    bool end_array() override { return close(); }
    bool key(string_t& key) override
    {
        m_key = key;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override
    {
        // Throws rather than returning false, because walk does not look at the result of
        // sax_parse and would otherwise take a broken page for the last one.
        throw std::runtime_error(std::string("bootstrap page is not JSON: ") + error.what());
    }

private:
    bool inPagination() const
    {
        // m_path holds one name for each open object or array, starting with an empty one for the
        // root. Inside the products pagination object it reads "", "data", "pagination",
        // "products", hence the size of 4.
        return m_path.size() == 4 && m_path[1] == "data" && m_path[2] == "pagination" && m_path[3] == m_phase;
    }
    bool wholeNumber(long long number)
    {
        if (inPagination() && m_key == "nextCursor")
            nextCursor = number;
        return value();
    }
    bool value()
    {
        // A key belongs to one value only. Clearing it here means array elements, which have no
        // key, are not mistaken for the member read before them.
        m_key.clear();
        return true;
    }
    bool open()
    {
        // Checked before the new name is pushed: a path of "", "data" and the phase means the
        // container now opening is a direct element of the record list. Objects nested inside a
        // record see a longer path and are not counted.
        if (m_path.size() == 3 && m_path[1] == "data" && m_path[2] == m_phase)
            records += 1;
        // The name has to be stored before value() clears the key.
        m_path.push_back(m_key);
        return value();
    }
    bool close()
    {
        m_path.pop_back();
        return value();
    }

    std::string m_phase;
    std::vector<std::string> m_path;
    std::string m_key;
};

struct Phase {
    const char* name;        // "products" or "customers"
    const char* pageParam;   // the page that advances
    const char* cursorParam; // the previous page's cursor, which the service pages by
    const char* otherParam;
};

void walk(httplib::Client& client, const httplib::Headers& headers, const Phase& phase, Run& run)
{
    // The first request goes out with page 1 and cursor 0; after that the page number and the
    // returned cursor move on together, while the other phase's page stays at 1.
    bool hasMore = true;
    long long cursor = 0;
    for (int number = 1; hasMore; ++number) {
        const std::string path = std::string("/api/sync/bootstrap?deviceId=bench-till&") + phase.pageParam + "="
            + std::to_string(number) + "&" + phase.otherParam + "=1&" + phase.cursorParam + "=" + std::to_string(cursor);
        const auto reply = client.Get(path, headers);
        if (!reply || reply->status != 200)
            throw std::runtime_error(std::string("bootstrap page failed: ") + path);
        // A fresh reader for each page starts with hasMore false, so a reply without pagination
        // for this phase ends the loop instead of repeating the last answer.
        PageReader page(phase.name);
        json::sax_parse(reply->body, &page);
        run.pages += 1;
        run.records += page.records;
        run.bytes += static_cast<long long>(reply->body.size());
        hasMore = page.hasMore;
        cursor = page.nextCursor;
    }
}

Run bootstrapOnce(httplib::Client& client, const httplib::Headers& headers)
{
    Run run;
    const double cpuStarted = processCpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    // Both walks add to the same Run, so its pages, records and bytes cover products and customers
    // together.
    walk(client, headers, { "products", "productPage", "productCursor", "customerPage" }, run);
    walk(client, headers, { "customers", "customerPage", "customerCursor", "productPage" }, run);
    run.seconds = Seconds(std::chrono::steady_clock::now() - started).count();
    run.cpuSeconds = processCpuSeconds() - cpuStarted;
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
        std::printf("run %d: %d pages, %lld records, %.1f MB in %.2f s (%.2f s of processor time): %.1f pages/s,"
                    " %.0f records/s\n",
            i + 1, run.pages, run.records, static_cast<double>(run.bytes) / 1e6, run.seconds, run.cpuSeconds,
            run.pages / run.seconds, static_cast<double>(run.records) / run.seconds);
    }
    // Sorted by wall time, the middle element is the median: index 1 of 3 runs. With an even count
    // it is the slower of the middle two, index 2 of 4. measure needs at least one run, which main
    // ensures.
    std::sort(results.begin(), results.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    const Run& median = results[results.size() / 2];
    std::printf("median: %.1f pages/s, %.0f records/s (%.2f s per full bootstrap)\n", median.pages / median.seconds,
        static_cast<double>(median.records) / median.seconds, median.seconds);
}

}

int main(int argc, char** argv)
{
    try {
        // atoi gives 0 for text that is not a number, and max raises that and negative counts to
        // 1. Without an argument there are 3 runs.
        measure(argc > 1 ? std::max(1, std::atoi(argv[1])) : 3);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
