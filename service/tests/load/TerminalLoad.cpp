/*
 * Seeds a store, plays a set of tills against a running service and gathers what they measured.
 * Each Terminal runs on its own thread, keeps its own tally and hands it to Shared once at the
 * end, so the threads meet at one mutex only for that and for errors. A till signs in, registers
 * its device and takes a number range before it loops over uploads and reservations, and the first
 * failed step ends its loop. Latencies are sorted after the threads are joined, which the
 * percentile relies on. The stored counts are read straight from the database, so they can be set
 * against what the tills were told.
 */
#include "TerminalLoad.h"

#include "auth/PasswordHasher.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "seed/SeedWriter.h"
#include "store/InvoiceNumber.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

// Caps the stored messages only; the error count goes on past it.
constexpr size_t kErrorsKept = 20;

// Guards the one LoadResult that the tills write to. It holds a reference, so the result must
// outlive it and should be read only once the threads are joined.
class Shared {
public:
    explicit Shared(LoadResult& result) : m_result(result) {}

    void error(const std::string& what)
    {
        std::lock_guard lock(m_mutex);
        ++m_result.errorCount;
        if (m_result.errors.size() < kErrorsKept)
            m_result.errors.push_back(what);
    }

    void merge(const LoadResult& part, const std::string& deviceId, long long synced)
    {
        std::lock_guard lock(m_mutex);
        m_result.uploads += part.uploads;
        m_result.salesRecorded += part.salesRecorded;
        m_result.linesRecorded += part.linesRecorded;
        m_result.reservations += part.reservations;
        m_result.saleLatencyMs.insert(m_result.saleLatencyMs.end(), part.saleLatencyMs.begin(), part.saleLatencyMs.end());
        m_result.invoiceNumbers.insert(
            m_result.invoiceNumbers.end(), part.invoiceNumbers.begin(), part.invoiceNumbers.end());
        // Assigned rather than added, which works because each device id is unique in a run and
        // merges once.
        m_result.salesPerDevice[deviceId] = part.salesRecorded;
        m_result.salesSyncedPerDevice[deviceId] = synced;
    }

private:
    std::mutex m_mutex;
    LoadResult& m_result;
};

class Terminal {
public:
    // Deals tills to the services by index. With two further ports, index 0 takes the main port, 1
    // and 2 the further ones, and 3 the main port again. The plan and the Shared are kept by
    // reference and must outlive the till.
    Terminal(const LoadPlan& plan, int index, Shared& shared)
        : m_plan(plan)
        , m_index(index)
        , m_deviceId("load-till-" + std::to_string(index + 1))
        , m_client(plan.host, index % static_cast<int>(plan.morePorts.size() + 1) == 0
                  ? plan.port
                  : plan.morePorts[static_cast<size_t>(index % static_cast<int>(plan.morePorts.size() + 1) - 1)])
        , m_shared(shared)
    {
        // The terminal's own limit for a service call.
        m_client.set_connection_timeout(30);
        m_client.set_read_timeout(30);
        m_client.set_write_timeout(30);
        m_client.set_keep_alive(true);
    }

    void run(Clock::time_point deadline)
    {
        // However the work ends, the tally is merged, so a till that failed early still shows what
        // it did. Without a token the status call could not be authorised, and -1 stands for an
        // unknown count.
        work(deadline);
        m_shared.merge(m_part, m_deviceId, m_token.empty() ? -1 : syncedCount());
    }

private:
    void work(Clock::time_point deadline)
    {
        if (!signIn() || !post("/api/desktop/register-device", { { "deviceId", m_deviceId } }) || !allocate())
            return;
        int sales = 0;
        // The deadline is checked between steps, so a request under way at that moment is still
        // finished. Steps count from 1: with reserveEvery at 5, steps 5, 10 and so on reserve and
        // leave the sale count alone. As divisors, reserveEvery and repeatEvery must not be zero.
        for (long long step = 1; Clock::now() < deadline; ++step) {
            if (m_plan.salesPerTerminal > 0 && sales >= m_plan.salesPerTerminal)
                break;
            if (step % m_plan.reserveEvery == 0) {
                if (!reserve())
                    return;
                continue;
            }
            // The range end is inclusive: for 1 to 200, number 200 is still used and a new range
            // is fetched when the next one would be 201.
            if (m_next > m_rangeEnd && !allocate())
                return;
            if (!upload(m_prefix, m_next++, ++sales))
                return;
        }
    }

    httplib::Headers headers() const
    {
        return { { "Authorization", "Bearer " + m_token }, { "x-active-store-id", m_plan.store.storeId },
            { "x-active-module-code", m_plan.store.moduleCode }, { "x-desktop-device-id", m_deviceId } };
    }

    // The reply's body when it is a success envelope; otherwise the failure is noted.
    std::optional<json> answer(const std::string& what, const httplib::Result& result)
    {
        if (!result) {
            m_shared.error(m_deviceId + " " + what + ": " + httplib::to_string(result.error()));
            return std::nullopt;
        }
        // Parsing with exceptions off turns a malformed body into a discarded value, which is not
        // an object, so it is noted as an error below instead of throwing out of the thread.
        json body = json::parse(result->body, nullptr, false);
        if (result->status != 200 || !body.is_object() || body.value("success", false) != true) {
            m_shared.error(m_deviceId + " " + what + ": " + std::to_string(result->status) + " " + result->body.substr(0, 200));
            return std::nullopt;
        }
        return body;
    }

    std::optional<json> post(const std::string& path, const json& body)
    {
        return answer("POST " + path, m_client.Post(path, headers(), body.dump(), "application/json"));
    }

    bool signIn()
    {
        // Wraps around when there are more tills than cashiers, so accounts may be shared while
        // device ids stay distinct. The list must not be empty. This call skips post() because its
        // headers need the token being fetched here.
        const json body = { { "email", m_plan.store.cashierEmails[m_index % m_plan.store.cashierEmails.size()] },
            { "password", m_plan.store.password }, { "deviceId", m_deviceId }, { "deviceType", "DESKTOP_TERMINAL" } };
        const auto reply = answer("sign-in", m_client.Post("/api/auth/login", body.dump(), "application/json"));
        if (!reply)
            return false;
        m_token = reply->value("accessToken", "");
        return !m_token.empty();
    }

    bool allocate()
    {
        const auto reply = post("/api/desktop/allocate-numbers",
            { { "deviceId", m_deviceId }, { "count", m_plan.numbersPerAllocation } });
        if (!reply)
            return false;
        const json& data = (*reply)["data"];
        m_prefix = data.value("prefix", "");
        m_next = data.value("rangeStart", 0LL);
        m_rangeEnd = data.value("rangeEnd", -1LL);
        return true;
    }

    bool reserve()
    {
        const auto reply = post("/api/desktop/reserve-invoice-number", { { "deviceId", m_deviceId } });
        if (!reply)
            return false;
        // Reserved numbers join the same list as uploaded ones, so repeatedNumbers() also finds a
        // clash between the two ways of getting a number.
        m_part.invoiceNumbers.push_back((*reply)["data"].value("invoiceNumber", ""));
        ++m_part.reservations;
        return true;
    }

    // Builds a bill from the sale count alone, with one to three lines. Sale 4 has 4 % 3 + 1 = 2
    // lines, 1 at 100 and 2 at 101, for a total of 302. The variant shifts with till, sale and
    // line, so tills spread over the stock items.
    json sale(const std::string& invoiceNumber, int sales) const
    {
        const auto& variants = m_plan.store.variantIds;
        json items = json::array();
        double total = 0;
        for (int line = 0; line <= sales % 3; ++line) {
            const std::string& variantId = variants[(m_index + sales + line) % variants.size()];
            items.push_back({ { "id", "line-" + std::to_string(line) }, { "productId", "" },
                { "variantId", variantId }, { "name", "Load item " + variantId }, { "qty", 1 + line },
                { "rate", 100.0 + line }, { "taxRate", 5 }, { "moduleData", json::object() } });
            total += (1 + line) * (100.0 + line);
        }
        // Rates include the 5 percent tax, so the tax is taken out of the total: 302 * 5 / 105 is
        // about 14.38.
        return { { "invoiceNumber", invoiceNumber }, { "customerId", nullptr }, { "customerName", "" },
            { "customerPhone", "" }, { "invoiceType", "B2C" }, { "customerGstin", "" }, { "items", items },
            { "taxAmount", total * 5 / 105 }, { "grandTotal", total }, { "status", "final" },
            { "orgId", m_plan.store.storeId }, { "moduleCode", m_plan.store.moduleCode },
            { "offlineCreatedAt", "2026-01-01T10:00:00.000Z" } };
    }

    bool upload(const std::string& prefix, long long sequence, int sales)
    {
        const std::string number = InvoiceNumber::format(prefix, sequence);
        const json body = sale(number, sales);
        // With repeatEvery at 7, sales 7, 14 and so on are sent twice with the very same body.
        const int sends = sales % m_plan.repeatEvery == 0 ? 2 : 1;
        for (int send = 0; send < sends; ++send) {
            const auto started = Clock::now();
            const auto reply = post("/api/sync/sale", body);
            // Time and upload count are taken before the reply is judged, so failed and repeated
            // sends are included.
            m_part.saleLatencyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            ++m_part.uploads;
            if (!reply)
                return false;
            const json& data = (*reply)["data"];
            // The first send must be answered as new and the second as a duplicate, both under the
            // number sent. Anything else is an error and ends the till's run.
            if (data.value("invoiceNumber", "") != number || data.value("duplicate", false) != (send > 0)) {
                m_shared.error(m_deviceId + " upload of " + number + " answered " + reply->dump());
                return false;
            }
        }
        // Reached once per bill, after all its sends, so a deliberate repeat does not show up as a
        // repeated number or a second sale.
        m_part.invoiceNumbers.push_back(number);
        ++m_part.salesRecorded;
        m_part.linesRecorded += static_cast<long long>(body["items"].size());
        return true;
    }

    long long syncedCount()
    {
        const auto reply = answer("GET /api/sync/status",
            m_client.Get("/api/sync/status?deviceId=" + m_deviceId, headers()));
        return reply ? (*reply)["data"].value("salesSynced", -1LL) : -1;
    }

    const LoadPlan& m_plan;
    int m_index;
    std::string m_deviceId;
    httplib::Client m_client;
    Shared& m_shared;
    std::string m_token;
    std::string m_prefix;
    // Next number above range end means an empty range; these start values hold until allocate()
    // fills them.
    long long m_next = 0;
    long long m_rangeEnd = -1;
    // Touched only by this till's own thread until it is merged, so it needs no lock.
    LoadResult m_part;
};

}

LoadStore seedLoadStore(Database& db, const PasswordHasher& hasher, const std::string& password, int cashiers,
    const std::string& now)
{
    // Hashed once and shared by all the accounts, which keeps seeding many cashiers from repeating
    // the hashing.
    const std::string hash = hasher.hash(password);
    SeedWriter writer(db, now);
    const long long org = writer.addOrganisation("Load Test Retail");
    const long long store = writer.addStore(org, "Load Test Counter Hall", "LD-", 1, 1);
    LoadStore loadStore { std::to_string(store), "POS_GARMENT", password, {}, {} };
    writer.addModule(store, loadStore.moduleCode, 1);
    for (int i = 1; i <= cashiers; ++i) {
        const std::string email = "till" + std::to_string(i) + "@load.tavorin.test";
        writer.addUser(org, email, hash, "org_user", "Till " + std::to_string(i), "Till Cashier " + std::to_string(i));
        loadStore.cashierEmails.push_back(email);
    }
    SeedProduct shirt { store, loadStore.moduleCode, "Load Shirt", "Load", "Shirt", "PCS", "6205", 5, json::object(), {} };
    for (const char* size : { "S", "M", "L", "XL" })
        shirt.variants.push_back({ std::string("LD-SHIRT-") + size, size, "Blue", 999, 899, 1'000'000 });
    writer.addProduct(shirt);
    // The ids are known only after the product is written, so they are read back through the same
    // writer before the commit.
    for (const json& product : writer.products(store, loadStore.moduleCode, 100))
        loadStore.variantIds.push_back(product.value("variantId", ""));
    writer.commit();
    return loadStore;
}

LoadResult runTerminalLoad(const LoadPlan& plan)
{
    LoadResult result;
    Shared shared(result);
    const auto started = Clock::now();
    const auto deadline = started + plan.duration;
    std::vector<std::unique_ptr<Terminal>> terminals;
    std::vector<std::thread> threads;
    for (int i = 0; i < plan.terminals; ++i)
        terminals.push_back(std::make_unique<Terminal>(plan, i, shared));
    // Starts after all tills are built, since each thread refers to an element of the vector,
    // which must not grow any more.
    for (auto& terminal : terminals)
        threads.emplace_back([&terminal, deadline] { terminal->run(deadline); });
    for (std::thread& thread : threads)
        thread.join();
    // Covers building the tills, steps that ran past the deadline and the closing status calls, so
    // it can exceed the planned duration.
    result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    std::sort(result.saleLatencyMs.begin(), result.saleLatencyMs.end());
    return result;
}

// Takes the nearest rank from the sorted list. For 95 percent of 50 values, 47.5 rounds up to rank
// 48, which is index 47. The clamp makes 0 percent give the smallest value, and an empty list
// gives 0.
double LoadResult::saleLatencyPercentile(double percent) const
{
    if (saleLatencyMs.empty())
        return 0;
    const size_t rank = static_cast<size_t>(std::ceil(percent / 100.0 * saleLatencyMs.size()));
    return saleLatencyMs[std::clamp<size_t>(rank, 1, saleLatencyMs.size()) - 1];
}

// Lists a number once for each use after its first, so one used three times appears twice.
std::vector<std::string> LoadResult::repeatedNumbers() const
{
    std::set<std::string> seen;
    std::vector<std::string> repeated;
    for (const std::string& number : invoiceNumbers)
        if (!seen.insert(number).second)
            repeated.push_back(number);
    return repeated;
}

StoredSales storedSales(Database& db, const LoadStore& store)
{
    // Held until both counts have been read.
    auto guard = db.lock();
    Statement bills(db,
        "SELECT COUNT(*), COUNT(DISTINCT invoice_number) FROM sales WHERE store_id = ? AND status = 'final'");
    bills.bind(1, std::stoll(store.storeId));
    // A COUNT without grouping gives exactly one row, even for a store with no sales, so a single
    // step is enough.
    bills.step();
    Statement lines(db,
        "SELECT COUNT(*) FROM sale_items WHERE sale_id IN (SELECT id FROM sales WHERE store_id = ? AND status = 'final')");
    lines.bind(1, std::stoll(store.storeId));
    lines.step();
    return StoredSales { bills.integer(0), bills.integer(1), lines.integer(0) };
}
