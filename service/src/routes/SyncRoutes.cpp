#include "routes/SyncRoutes.h"

#include "app/Clock.h"
#include "app/Settings.h"
#include "http/ApiError.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "routes/SalePayload.h"
#include "store/CatalogueStore.h"
#include "store/DeviceStore.h"
#include "store/InvoiceNumberStore.h"
#include "store/SaleStore.h"

#include <algorithm>

using nlohmann::json;

namespace {

// Pages of one bootstrap run follow each other within seconds; a pause this
// long ends the run.
constexpr int kBootstrapRunGapSeconds = 120;
// Far beyond any catalogue, and small enough that page times page size cannot overflow.
constexpr long long kMaxPage = 10'000'000;

json poolStatus(const InvoiceAllocation& allocation)
{
    const long long remaining = std::max(0LL, allocation.remaining());
    return { { "allocationId", std::to_string(allocation.id) }, { "prefix", allocation.prefix },
        { "rangeStart", allocation.rangeStart }, { "rangeEnd", allocation.rangeEnd },
        { "nextSequence", allocation.nextSequence() }, { "remaining", remaining },
        { "status", remaining > 0 ? "active" : "exhausted" }, { "allocatedAt", allocation.createdAt } };
}

}

void SyncRoutes::install(httplib::Server& server)
{
    server.Get("/api/sync/bootstrap", [this](const httplib::Request& req, httplib::Response& res) { bootstrap(req, res); });
    server.Get("/api/sync/delta", [this](const httplib::Request& req, httplib::Response& res) { delta(req, res); });
    server.Get("/api/sync/status", [this](const httplib::Request& req, httplib::Response& res) { status(req, res); });
    server.Post("/api/sync/sale", [this](const httplib::Request& req, httplib::Response& res) { sale(req, res); });
}

void SyncRoutes::bootstrap(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m.guard.caller(request);
    const Workspace workspace = m.guard.workspace(request, caller);
    const long long productPage = RequestBody::queryWholeNumber(request, "productPage", 1, 1, kMaxPage);
    const long long customerPage = RequestBody::queryWholeNumber(request, "customerPage", 1, 1, kMaxPage);
    const std::string deviceId = deviceIdOf(request, json::object());
    const bool firstPage = productPage == 1 && customerPage == 1;
    const std::string serverTime = deviceId.empty()
        ? isoTime(m.clock.now() - std::chrono::milliseconds(1))
        : m.devices.bootstrapServerTime(caller.orgId, deviceId, caller.userId, firstPage, m.clock.now(), kBootstrapRunGapSeconds);

    const long long pageSize = m.settings.bootstrapPageSize;
    RecordPage products = m.catalogue.productPage(workspace, productPage, pageSize);
    RecordPage customers = m.catalogue.customerPage(workspace, customerPage, pageSize);
    // The totals let the terminal show how far its download has come.
    const CatalogueCounts totals = m.catalogue.counts(workspace);
    json pagination = {
        { "products", { { "page", productPage }, { "pageSize", pageSize }, { "hasMore", products.hasMore }, { "total", totals.products } } },
        { "customers", { { "page", customerPage }, { "pageSize", pageSize }, { "hasMore", customers.hasMore }, { "total", totals.customers } } },
    };
    // Assigned one by one: an initialiser list would copy every record of the page.
    json data = json::object();
    data["serverTime"] = serverTime;
    data["products"] = std::move(products.records);
    data["customers"] = std::move(customers.records);
    data["pagination"] = std::move(pagination);
    Reply::data(response, std::move(data));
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
