/*
 * Checks the shift records that terminals upload, hands them to the shift store, and reads back a
 * day's Z reports. The three upload handlers all go through record(), which settles the caller and
 * workspace, parses the body, reads the shift heading and calls the handler's lambda to check the
 * remaining fields and pick the record's key. Each failed check throws an ApiError, and all of
 * them come before the store is called, so a refused upload records nothing. The store's outcome
 * then goes to answer(), which turns it into a reply or a 409.
 */
#include "routes/ShiftRoutes.h"

#include "app/Clock.h"
#include "app/Text.h"
#include "http/ApiError.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "store/DeviceStore.h"
#include "store/ShiftStore.h"

#include <array>
#include <chrono>
#include <utility>

using nlohmann::json;

namespace {

// A Z report with its figures is a few kilobytes.
constexpr size_t kMaxBodyBytes = 64 * 1024;
// Counted in bytes after trimming, so a key in a non-Latin script reaches the limit with fewer
// characters.
constexpr size_t kMaxKeyBytes = 100;
constexpr long long kMaxPaise = 100'000'000'000'000LL; // ₹1,000 crore: far beyond any drawer
// India keeps one time zone all year: a shift belongs to the day it opened there.
constexpr std::chrono::minutes kIndiaOffset { 5 * 60 + 30 };

// The notes and coins a drawer is counted in, by the keys the terminal sends, in paise.
constexpr std::array<std::pair<const char*, long long>, 12> kDenominations = { {
    { "note2000", 200000 }, { "note500", 50000 }, { "note200", 20000 }, { "note100", 10000 }, { "note50", 5000 },
    { "note20", 2000 }, { "note10", 1000 }, { "coin20", 2000 }, { "coin10", 1000 }, { "coin5", 500 },
    { "coin2", 200 }, { "coin1", 100 },
} };

std::string requireKey(const json& body, const char* field)
{
    const std::string key = Text::trimmed(RequestBody::requireText(body, field));
    if (key.size() > kMaxKeyBytes)
        throw ApiError::badRequest(std::string(field) + " is too long");
    return key;
}

// Returns the text as it was sent, not a normalised form; parsing only proves that it can be read
// as a time.
std::string requireTime(const json& body, const char* field)
{
    const std::string text = RequestBody::requireText(body, field);
    if (!parseIsoTime(text))
        throw ApiError::badRequest(std::string(field) + " must be an ISO-8601 UTC time");
    return text;
}

// Passing a negative min admits amounts below zero. The cap also keeps the sums in
// checkedClosing() far inside the range of long long.
long long requirePaise(const json& body, const char* field, long long min = 0)
{
    return RequestBody::requireWholeNumber(body, field, min, kMaxPaise);
}

// Expects text that requireTime() has accepted, because the parse result is dereferenced
// unchecked. Example: 2024-05-01T20:00:00Z plus 5:30 is 01:30 on the next day, so the shift
// belongs to 2024-05-02.
std::string businessDayOf(const std::string& openedAt)
{
    return isoTime(*parseIsoTime(openedAt) + kIndiaOffset).substr(0, 10);
}

// The result refers into body and is valid only as long as body is.
const json& requireObject(const json& body, const char* field)
{
    const auto found = body.find(field);
    if (found == body.end() || !found->is_object())
        throw ApiError::badRequest(std::string(field) + " must be an object");
    return *found;
}

// The figures a Z report states must agree with each other: the drawer's
// expected cash with the cash figures, the counted cash with the count, the
// difference with both. What the terminal billed is its own record's to say.
json checkedClosing(const json& body, long long openingFloat)
{
    const json& report = requireObject(body, "report");
    const json& payments = requireObject(report, "payments");
    const json& refunds = requireObject(report, "refunds");
    if (requirePaise(report, "float") != openingFloat)
        throw ApiError::badRequest("The report's float is not the shift's opening float");
    // Expected cash may be negative, as when refunds and cash taken out exceed the float and the
    // cash received.
    const long long expected = requirePaise(report, "expectedCash", -kMaxPaise);
    // Example in paise: float 100000 + cash 250000 - refunds 20000 + cash in 5000 - cash out 10000
    // gives 325000, and the report must state exactly that.
    if (expected != openingFloat + requirePaise(payments, "cash", -kMaxPaise) - requirePaise(refunds, "cash", -kMaxPaise)
            + requirePaise(report, "cashIn") - requirePaise(report, "cashOut"))
        throw ApiError::badRequest("The expected cash does not follow from the float, cash sales, refunds and cash in and out");

    const json& count = requireObject(body, "count");
    json kept = json::object();
    long long counted = 0;
    // A denomination left out counts as no pieces. Example: 6 of note500, 2 of note100 and 2 of
    // coin20 make 300000 + 20000 + 4000 = 324000 paise. Even a million pieces of every kind stays
    // below kMaxPaise.
    for (const auto& [key, face] : kDenominations) {
        if (!count.contains(key))
            continue;
        const long long pieces = RequestBody::requireWholeNumber(count, key, 0, 1'000'000);
        counted += pieces * face;
        kept[key] = pieces;
    }
    // kept holds only the known keys found in count, so a difference in size means count has a key
    // missing from kDenominations. Without this check such money would be dropped silently.
    if (kept.size() != count.size())
        throw ApiError::badRequest("The count names a note or coin the drawer is not counted in");
    if (requirePaise(body, "countedCash") != counted)
        throw ApiError::badRequest("The counted cash is not the sum of the notes and coins counted");
    // Negative when the drawer is short: 324000 counted against 325000 expected must be stated as
    // -1000.
    if (RequestBody::requireWholeNumber(body, "difference", -kMaxPaise, kMaxPaise) != counted - expected)
        throw ApiError::badRequest("The difference is not the counted cash less the expected cash");
    // The report is kept whole, including fields not checked here, while the count is the rebuilt
    // one.
    return { { "report", report }, { "count", kept }, { "expectedCash", expected }, { "countedCash", counted },
        { "difference", counted - expected },
        { "differenceReason", Text::trimmed(RequestBody::optionalText(body, "differenceReason").value_or("")) } };
}

ShiftHeading headingOf(const json& body)
{
    return { requireKey(body, "shiftId"), requireTime(body, "openedAt") };
}

// The terminal a record is of: the one the request comes from, registered to the caller's organisation.
std::string terminalOf(const httplib::Request& request, const json& body, long long orgId, DeviceStore& devices)
{
    const std::string deviceId = requireDeviceId(request, body);
    // A request without this header, or with a blank one, skips the comparison and goes on to the
    // registration check.
    const std::string sender = Text::trimmed(request.get_header_value("x-desktop-device-id"));
    if (!sender.empty() && sender != deviceId)
        throw ApiError::forbidden("A terminal records its own shifts only");
    if (!devices.find(orgId, deviceId))
        throw ApiError::forbidden("This terminal is not registered with your organisation");
    return deviceId;
}

void answer(httplib::Response& response, const RecordedShiftRecord& recorded, const std::string& what)
{
    using Outcome = RecordedShiftRecord::Outcome;
    switch (recorded.outcome) {
    case Outcome::Recorded:
    // A repeated upload gets a success reply with the record's id and duplicate set to true, so a
    // terminal that missed the first answer can send again.
    case Outcome::Duplicate: {
        const bool duplicate = recorded.outcome == Outcome::Duplicate;
        Reply::data(response, { { "id", std::to_string(recorded.id) }, { "duplicate", duplicate } },
            what + (duplicate ? " was already recorded" : " recorded"));
        return;
    }
    // A key already used with different content is a conflict, not a repeat; the error code lets
    // the terminal tell it from a closed shift.
    case Outcome::OtherContent:
        throw ApiError(409, what + " is already recorded with other content, so this one was not recorded.", "SHIFT_RECORD_CONFLICT");
    case Outcome::ShiftClosed:
        throw ApiError(409, "This shift was closed by another Z report, so this one was not recorded.", "SHIFT_ALREADY_CLOSED");
    }
}

}

// Uploading needs billing access and reading the reports needs review access. The handlers capture
// this, so the object must outlive the server's use of them.
void ShiftRoutes::install(ApiServer& server)
{
    server.post("/api/shifts/open", Access::Bill, [this](const httplib::Request& req, httplib::Response& res) { recordOpening(req, res); });
    server.post("/api/shifts/cash-movements", Access::Bill,
        [this](const httplib::Request& req, httplib::Response& res) { recordCashMovement(req, res); });
    server.post("/api/shifts/z-reports", Access::Bill, [this](const httplib::Request& req, httplib::Response& res) { recordZReport(req, res); });
    server.get("/api/shifts/z-reports", Access::Review, [this](const httplib::Request& req, httplib::Response& res) { zReports(req, res); });
}

void ShiftRoutes::record(const httplib::Request& request, httplib::Response& response, ShiftRecordKind kind,
    const std::string& what, const std::function<KeyedRecord(const json& body, const ShiftHeading& heading)>& read)
{
    const Caller caller = m_guard.caller(request);
    const Workspace workspace = m_guard.workspace(request, caller);
    const json body = RequestBody::parseObject(request, kMaxBodyBytes);
    const ShiftHeading heading = headingOf(body);
    KeyedRecord keyed = read(body, heading);
    // Set after read() returns, so the heading's checked values replace whatever the lambda put
    // under these names.
    keyed.payload["shiftId"] = heading.shiftId;
    keyed.payload["openedAt"] = heading.openedAt;
    // Braced initialisers run in order: the key is copied before the payload is moved out, and the
    // terminal is checked here, after the body's own fields.
    const ShiftRecord record { workspace.storeId, terminalOf(request, body, caller.orgId, m_devices), kind, keyed.key,
        heading.shiftId, businessDayOf(heading.openedAt), std::move(keyed.payload), caller.userId };
    answer(response, m_shifts.record(record, isoTime(m_clock.now())), what);
}

// The shift id doubles as the record's key, as the opening has no id of its own.
void ShiftRoutes::recordOpening(const httplib::Request& request, httplib::Response& response)
{
    record(request, response, ShiftRecordKind::Opening, "The shift's opening", [](const json& body, const ShiftHeading& heading) {
        return KeyedRecord { heading.shiftId,
            { { "cashierName", Text::trimmed(RequestBody::optionalText(body, "cashierName").value_or("")) },
                { "openingFloat", requirePaise(body, "openingFloat") } } };
    });
}

void ShiftRoutes::recordCashMovement(const httplib::Request& request, httplib::Response& response)
{
    record(request, response, ShiftRecordKind::CashMovement, "The cash movement", [](const json& body, const ShiftHeading&) {
        const std::string kind = RequestBody::requireText(body, "kind");
        if (kind != "in" && kind != "out")
            throw ApiError::badRequest("kind must be \"in\" or \"out\"");
        const std::string reason = Text::trimmed(RequestBody::requireText(body, "reason"));
        if (reason.empty())
            throw ApiError::badRequest("reason is required");
        const std::string movementId = requireKey(body, "movementId");
        // The amount is at least 1 and never signed; kind alone gives the direction, so 50 rupees
        // taken out is "out" with 5000.
        return KeyedRecord { movementId,
            { { "movementId", movementId }, { "kind", kind }, { "amount", requirePaise(body, "amount", 1) },
                { "reason", reason }, { "createdAt", requireTime(body, "createdAt") } } };
    });
}

void ShiftRoutes::recordZReport(const httplib::Request& request, httplib::Response& response)
{
    record(request, response, ShiftRecordKind::ZReport, "The Z report under this number", [](const json& body, const ShiftHeading&) {
        const long long zNumber = RequestBody::requireWholeNumber(body, "zNumber", 1, 1'000'000'000);
        // Read before the closing figures because checkedClosing() compares the report's float
        // with it.
        const long long openingFloat = requirePaise(body, "openingFloat");
        json payload = checkedClosing(body, openingFloat);
        payload["zNumber"] = zNumber;
        payload["closedAt"] = requireTime(body, "closedAt");
        payload["openingFloat"] = openingFloat;
        payload["cashierName"] = Text::trimmed(RequestBody::optionalText(body, "cashierName").value_or(""));
        return KeyedRecord { std::to_string(zNumber), std::move(payload) };
    });
}

void ShiftRoutes::zReports(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    const std::string day = RequestBody::queryText(request, "day");
    // The length check admits only a bare date, so a full timestamp is refused; midnight is then
    // added because parseIsoTime() reads times.
    if (day.size() != 10 || !parseIsoTime(day + "T00:00:00Z"))
        throw ApiError::badRequest("day must be a date as YYYY-MM-DD");
    Reply::data(response, m_shifts.zReportsOfDay(workspace.storeId, day));
}
