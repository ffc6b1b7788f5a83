/*
 * Registers terminals and hands out invoice and credit note numbers, either as a range for use
 * offline or one at a time. Two handlers serve both kinds of number, with the series fixed by the
 * route. A handler resolves the caller, reads the body and the device id, and passes the current
 * time from the clock to the store. Devices are kept by organisation, while numbers are drawn by
 * store.
 */
#include "routes/DesktopRoutes.h"

#include "app/Clock.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "store/DeviceStore.h"
#include "store/InvoiceNumberStore.h"

using nlohmann::json;

namespace {

// Three times what a terminal asks for, enough for a busy day offline; small
// enough that neither a typo nor a stolen session can swallow the store's
// number space (a new range replaces the device's last one).
constexpr long long kMaxAllocation = 1000;

}

void DesktopRoutes::install(ApiServer& server)
{
    server.post("/api/desktop/register-device", Access::Bill,
        [this](const httplib::Request& req, httplib::Response& res) { registerDevice(req, res); });
    // The series is bound here and not read from the body, so a client cannot ask one route for
    // the other kind of number.
    server.post("/api/desktop/allocate-numbers", Access::Bill,
        [this](const httplib::Request& req, httplib::Response& res) { allocateNumbers(req, res, NumberSeries::Invoice); });
    server.post("/api/desktop/reserve-invoice-number", Access::Bill,
        [this](const httplib::Request& req, httplib::Response& res) { reserveNumber(req, res, NumberSeries::Invoice); });
    server.post("/api/desktop/allocate-credit-note-numbers", Access::Bill,
        [this](const httplib::Request& req, httplib::Response& res) { allocateNumbers(req, res, NumberSeries::CreditNote); });
    server.post("/api/desktop/reserve-credit-note-number", Access::Bill,
        [this](const httplib::Request& req, httplib::Response& res) { reserveNumber(req, res, NumberSeries::CreditNote); });
}

// Needs no workspace, because a device is registered for the organisation and not for a store.
void DesktopRoutes::registerDevice(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    const json body = RequestBody::parseObject(request);
    const std::string deviceId = requireDeviceId(request, body);
    const std::string deviceType = RequestBody::optionalText(body, "deviceType").value_or("DESKTOP_TERMINAL");
    const DeviceRow device
        = m_devices.registerDevice(caller.orgId, deviceId, deviceType, caller.userId, isoTime(m_clock.now()));
    // Built from the row that the store returned, so the reply shows what is on record and not
    // what was sent.
    Reply::data(response,
        { { "deviceId", device.deviceId }, { "deviceType", device.deviceType },
            { "registeredAt", device.registeredAt }, { "lastSeenAt", device.lastSeenAt } },
        "Device registered");
}

void DesktopRoutes::allocateNumbers(const httplib::Request& request, httplib::Response& response, NumberSeries series)
{
    const Caller caller = m_guard.caller(request);
    const Workspace workspace = m_guard.workspace(request, caller);
    const json body = RequestBody::parseObject(request);
    const std::string deviceId = requireDeviceId(request, body);
    // A count outside 1 to 1000 is refused, not cut down to fit, so a terminal does not get a
    // shorter range than it asked for without notice.
    const long long count = RequestBody::requireWholeNumber(body, "count", 1, kMaxAllocation);
    // Read once, so that the device's last-seen time and the allocation carry the same moment.
    const std::string now = isoTime(m_clock.now());
    // Comes before the allocation, so the device is noted as seen even if allocating then fails.
    m_devices.noteSeen(caller.orgId, deviceId, caller.userId, now);
    const InvoiceAllocation allocation = m_numbers.allocate(workspace.storeId, deviceId, count, now, series);
    // The two ids go out as text, while the range and the next sequence keep the types they have
    // in the allocation.
    Reply::data(response,
        { { "allocationId", std::to_string(allocation.id) }, { "rangeStart", allocation.rangeStart },
            { "rangeEnd", allocation.rangeEnd }, { "nextSequence", allocation.nextSequence() },
            { "prefix", allocation.prefix }, { "status", allocation.status }, { "deviceId", deviceId },
            { "storeId", std::to_string(workspace.storeId) } },
        series == NumberSeries::CreditNote ? "Credit note numbers allocated" : "Invoice numbers allocated");
}

// Draws a single number for immediate use. Unlike allocateNumbers(), it passes the user to the
// number store and does not update the device's last-seen time.
void DesktopRoutes::reserveNumber(const httplib::Request& request, httplib::Response& response, NumberSeries series)
{
    const Caller caller = m_guard.caller(request);
    const Workspace workspace = m_guard.workspace(request, caller);
    const json body = RequestBody::parseObject(request);
    const std::string deviceId = deviceIdOf(request, body);
    const ReservedInvoiceNumber reserved
        = m_numbers.reserve(workspace.storeId, deviceId, caller.userId, isoTime(m_clock.now()), series);
    // The key follows the series, although the struct's field is called invoiceNumber for both: a
    // credit note number goes out as "creditNoteNumber".
    Reply::data(response,
        { { series == NumberSeries::CreditNote ? "creditNoteNumber" : "invoiceNumber", reserved.invoiceNumber },
            { "sequence", reserved.sequence } });
}
