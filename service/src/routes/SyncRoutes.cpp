#include "routes/SyncRoutes.h"

#include "app/Clock.h"
#include "app/Settings.h"
#include "http/ApiError.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "routes/SalePayload.h"
#include "store/CatalogueStore.h"
#include "store/DeviceStore.h"
#include "store/InvoiceNumberStore.h"
#include "store/SaleStore.h"

#include <algorithm>
#include <limits>

using nlohmann::json;

namespace {

// Pages of one bootstrap run follow each other within seconds; a pause this
// long ends the run.
constexpr int kBootstrapRunGapSeconds = 120;
// Far beyond any catalogue, and small enough that page times page size cannot overflow.
constexpr long long kMaxPage = 10'000'000;
// Room set aside for a bootstrap page, so that it is not copied as it grows:
// a product's JSON text runs to about 450 bytes. Pages are never reserved
// beyond the cap, whatever page size the settings name.
constexpr long long kRecordBytesReserved = 640;
constexpr long long kMaxPageBytesReserved = 64LL * 1024 * 1024;

json poolStatus(const InvoiceAllocation& allocation)
{
    const long long remaining = std::max(0LL, allocation.remaining());
    return { { "allocationId", std::to_string(allocation.id) }, { "prefix", allocation.prefix },
        { "rangeStart", allocation.rangeStart }, { "rangeEnd", allocation.rangeEnd },
        { "nextSequence", allocation.nextSequence() }, { "remaining", remaining },
        { "status", remaining > 0 ? "active" : "exhausted" }, { "allocatedAt", allocation.createdAt } };
}

// How a request pages one kind of record: by the cursor of the previous page
// (0 to begin), or else by page number (from 1). A cursor wins over a page
// number sent with it, so a terminal can send both to services of either kind.
struct PagedKind {
    long long page = 1;
    long long cursor = 0;
    bool byCursor = false;

    bool first() const { return byCursor ? cursor == 0 : page == 1; }
    PageStart start(long long pageSize) const
    {
        return byCursor ? PageStart { cursor, 0 } : PageStart { 0, (page - 1) * pageSize };
    }
};

PagedKind pagedKind(const httplib::Request& request, const char* pageName, const char* cursorName)
{
    PagedKind kind;
    kind.byCursor = request.has_param(cursorName);
    kind.page = RequestBody::queryWholeNumber(request, pageName, 1, 1, kMaxPage);
    kind.cursor = RequestBody::queryWholeNumber(request, cursorName, 0, 0, std::numeric_limits<long long>::max());
    return kind;
}

// A kind left out of a walk by cursor tells at most its total.
json paginationOf(const PagedKind& kind, const PageEnd& end, bool byCursor, long long pageSize)
{
    if (byCursor && !kind.byCursor)
        return json::object();
    return { { "page", kind.page }, { "pageSize", pageSize }, { "hasMore", end.hasMore },
        { "nextCursor", end.lastId ? end.lastId : kind.cursor } };
}
}

void SyncRoutes::install(ApiServer& server)
{
    server.get("/api/sync/bootstrap", Access::Read, [this](const httplib::Request& req, httplib::Response& res) { bootstrap(req, res); });
    server.get("/api/sync/delta", Access::Read, [this](const httplib::Request& req, httplib::Response& res) { delta(req, res); });
    server.get("/api/sync/status", Access::Read, [this](const httplib::Request& req, httplib::Response& res) { status(req, res); });
    server.post("/api/sync/sale", Access::Bill, [this](const httplib::Request& req, httplib::Response& res) { sale(req, res); });
}

void SyncRoutes::bootstrap(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m.guard.caller(request);
    const Workspace workspace = m.guard.workspace(request, caller);
    const PagedKind products = pagedKind(request, "productPage", "productCursor");
    const PagedKind customers = pagedKind(request, "customerPage", "customerCursor");
    // A walk by cursor pages only the kinds it names a cursor for; paging by
    // page number answers both kinds.
    const bool byCursor = products.byCursor || customers.byCursor;
    const bool firstPage = products.first() && customers.first();
    const std::string deviceId = deviceIdOf(request, json::object());
    const std::string serverTime = deviceId.empty()
        ? isoTime(m.clock.now() - std::chrono::milliseconds(1))
        : m.devices.bootstrapServerTime(caller.orgId, deviceId, caller.userId, firstPage, m.clock.now(), kBootstrapRunGapSeconds);

    const long long pageSize = m.settings.bootstrapPageSize;
    const bool withProducts = !byCursor || products.byCursor;
    const bool withCustomers = !byCursor || customers.byCursor;
    // Pages run to thousands of records: their JSON text is written straight
    // into the answer, which is sized for it up front.
    std::string answer = Reply::dataOpening(static_cast<size_t>(
        std::min((withProducts + withCustomers) * pageSize * kRecordBytesReserved, kMaxPageBytesReserved)));
    answer += R"({"serverTime":)";
    answer += json(serverTime).dump();
    // A kind the request leaves out answers an empty list.
    const auto appendList = [&answer](const char* key, bool included, const auto& appendPage) {
        answer += key;
        if (included)
            return appendPage();
        answer += "[]";
        return PageEnd {};
    };
    const PageEnd productsEnd = appendList(R"(,"products":)", withProducts,
        [&] { return m.catalogue.appendProductPage(answer, workspace, products.start(pageSize), pageSize); });
    const PageEnd customersEnd = appendList(R"(,"customers":)", withCustomers,
        [&] { return m.catalogue.appendCustomerPage(answer, workspace, customers.start(pageSize), pageSize); });
    // The totals let the terminal show how far its download has come. Counting
    // a large workspace costs more than a page, so a walk by cursor learns them
    // on its first page only.
    json pagination = {
        { "products", paginationOf(products, productsEnd, byCursor, pageSize) },
        { "customers", paginationOf(customers, customersEnd, byCursor, pageSize) },
    };
    if (!byCursor || (products.byCursor && products.first()) || (customers.byCursor && customers.first())) {
        const CatalogueCounts totals = m.catalogue.counts(workspace);
        pagination["products"]["total"] = totals.products;
        pagination["customers"]["total"] = totals.customers;
    }
    answer += R"(,"pagination":)";
    answer += pagination.dump();
    answer += '}';
    Reply::sendData(response, std::move(answer));
}

void SyncRoutes::delta(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m.guard.caller(request);
    const Workspace workspace = m.guard.workspace(request, caller);
    const std::string sinceText = RequestBody::queryText(request, "since");
    if (sinceText.empty())
        throw ApiError::badRequest("since is required");
    const auto since = parseIsoTime(sinceText);
    if (!since)
        throw ApiError::badRequest("since must be an ISO-8601 UTC time such as 2024-05-01T10:20:30.000Z");
    const std::string deviceId = deviceIdOf(request, json::object());
    if (!deviceId.empty())
        m.devices.noteSeen(caller.orgId, deviceId, caller.userId, isoTime(m.clock.now()));

    CatalogueDelta changes = m.catalogue.changesSince(workspace, isoTime(*since));
    Reply::data(response,
        { { "serverTime", changes.serverTime }, { "since", isoTime(*since) },
            { "products", std::move(changes.products) }, { "customers", std::move(changes.customers) } });
}

void SyncRoutes::status(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m.guard.caller(request);
    const Workspace workspace = m.guard.workspace(request, caller);
    const std::string deviceId = deviceIdOf(request, json::object());
    const CatalogueCounts counts = m.catalogue.counts(workspace);
    json data = {
        { "serverTime", isoTime(m.clock.now()) },
        { "storeId", std::to_string(workspace.storeId) },
        { "moduleCode", workspace.moduleCode },
        { "deviceId", deviceId },
        { "device", nullptr },
        { "invoicePool", nullptr },
        { "catalogue", { { "products", counts.products }, { "customers", counts.customers } } },
    };
    if (!deviceId.empty()) {
        if (const auto device = m.devices.find(caller.orgId, deviceId))
            data["device"] = { { "deviceType", device->deviceType }, { "registeredAt", device->registeredAt },
                { "lastSeenAt", device->lastSeenAt } };
        if (const auto allocation = m.numbers.currentAllocation(workspace.storeId, deviceId))
            data["invoicePool"] = poolStatus(*allocation);
        data["salesSynced"] = m.sales.countFinalFromDevice(workspace, deviceId);
    }
    Reply::data(response, data);
}

void SyncRoutes::sale(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m.guard.caller(request);
    const Workspace workspace = m.guard.workspace(request, caller);
    const json body = RequestBody::parseObject(request);
    SalePayload::expectSameWorkspace(body, workspace);
    NewSale sale = SalePayload::read(body, workspace);
    SalePayload::expectFiguresFollow(body, sale);
    sale.deviceId = deviceIdOf(request, body);
    sale.source = "offline_sync";
    sale.userId = caller.userId;
    const RecordedSale recorded = m.sales.recordFinal(sale, isoTime(m.clock.now()));
    SalePayload::expectRecorded(recorded);
    Reply::data(response,
        { { "id", std::to_string(recorded.saleId) }, { "invoiceNumber", recorded.invoiceNumber },
            { "status", "final" }, { "duplicate", recorded.duplicate } },
        recorded.duplicate ? "Sale was already recorded" : "Sale recorded");
}
