/*
 * Saves final bills and drafts and reads them back, alike under the garment and the universal
 * path. Each handler first settles the caller and the workspace, and the stores are asked within
 * that workspace. The two saving handlers read the body through SalePayload, add device, source
 * and user, record the sale with the current time and answer with the bill as it was saved. Only
 * final bills go through the GSTIN, figures and number checks.
 */
#include "routes/SaleRoutes.h"

#include "app/Clock.h"
#include "app/Text.h"
#include "http/ApiError.h"
#include "http/PathId.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "routes/SalePayload.h"
#include "store/SaleStore.h"
#include "store/SavedBills.h"

using nlohmann::json;

namespace {

// More drafts than a counter keeps parked at once.
constexpr int kMaxDrafts = 200;

}

void SaleRoutes::install(ApiServer& server)
{
    // Each turn registers the same six routes, so one added here appears under both paths. The
    // lambdas hold `this`, so the object must live as long as the server can call them.
    for (const std::string base : { "/api/sales", "/api/universal/sales" }) {
        server.post(base, Access::Bill, [this](const httplib::Request& req, httplib::Response& res) { saveFinal(req, res); });
        server.post(base + "/save-draft", Access::Bill, [this](const httplib::Request& req, httplib::Response& res) { saveDraft(req, res); });
        server.get(base + "/drafts", Access::Read, [this](const httplib::Request& req, httplib::Response& res) { drafts(req, res); });
        server.remove(base + "/drafts" + PathId::kPattern, Access::Bill,
            [this](const httplib::Request& req, httplib::Response& res) { deleteDraft(req, res); });
        server.get(base + PathId::kPattern, Access::Read, [this](const httplib::Request& req, httplib::Response& res) { bill(req, res); });
        server.get(base + "/by-number", Access::Read, [this](const httplib::Request& req, httplib::Response& res) { billByNumber(req, res); });
    }
}

void SaleRoutes::saveFinal(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    const Workspace workspace = m_guard.workspace(request, caller);
    const json body = RequestBody::parseObject(request);
    // Has to come before recording: the sale is booked in the request's workspace whatever store
    // the body names.
    SalePayload::expectSameWorkspace(body, workspace);
    NewSale sale = SalePayload::read(body, workspace, SalePayload::Number::AssignedWhenMissing);
    SalePayload::expectValidGstin(sale);
    // Also fills in totals the body left out, so it must run after read() and before the sale is
    // recorded.
    SalePayload::expectFiguresFollow(body, sale);
    sale.deviceId = deviceIdOf(request, body);
    sale.source = "online";
    sale.userId = caller.userId;
    // An exchange's credit note already names the invoice's number: another number would leave
    // the two documents naming different bills, so a number that cannot be used is refused.
    sale.takenNumber = body.contains("exchangeCreditNoteNumber") ? TakenNumber::Refused : TakenNumber::NextNumber;
    const RecordedSale recorded = m_sales.recordFinal(sale, isoTime(m_clock.now()));
    // A refused number comes back in the result, so it must be checked before the sale's id is
    // used.
    SalePayload::expectRecorded(recorded);
    // A short answer for the case that the bill cannot be read back in this workspace; otherwise
    // the full bill replaces it.
    json saved = { { "id", std::to_string(recorded.saleId) }, { "invoiceNumber", recorded.invoiceNumber },
        { "status", "final" } };
    // A number is the store's, so a repeated bill may have been recorded in
    // another module of it; the answer still names the saved number.
    if (const json bill = m_bills.find(workspace, recorded.saleId); !bill.is_null())
        saved = bill;
    // Set last, because the bill read back replaces the whole object and would drop a flag set
    // earlier.
    saved["duplicate"] = recorded.duplicate;
    Reply::data(response, saved, recorded.duplicate ? "Invoice was already saved" : "Invoice saved");
}

void SaleRoutes::saveDraft(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    const Workspace workspace = m_guard.workspace(request, caller);
    const json body = RequestBody::parseObject(request);
    SalePayload::expectSameWorkspace(body, workspace);
    // By default read() requires a number and keeps a "DRAFT-" one as it is. GSTIN and figures are
    // not checked, so an unfinished bill can be parked.
    NewSale draft = SalePayload::read(body, workspace);
    draft.deviceId = deviceIdOf(request, body);
    // Only the presence of the key counts, whatever its value: a body with `orgId` is marked as an
    // offline upload, one without as online.
    draft.source = body.contains("orgId") ? "offline_sync" : "online";
    draft.userId = caller.userId;
    const RecordedSale recorded = m_sales.saveDraft(draft, isoTime(m_clock.now()));
    Reply::data(response, m_bills.find(workspace, recorded.saleId), "Draft saved");
}

void SaleRoutes::drafts(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    Reply::data(response, m_bills.drafts(workspace, kMaxDrafts));
}

void SaleRoutes::deleteDraft(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    const long long draftId = PathId::of(request, "Draft not found");
    // The id reader above is given the same message, so an unusable id and a missing draft read
    // alike to the client.
    if (!m_sales.deleteDraft(workspace, draftId))
        throw ApiError::notFound("Draft not found");
    Reply::data(response, { { "id", std::to_string(draftId) } }, "Draft deleted");
}

void SaleRoutes::bill(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    const json bill = m_bills.find(workspace, PathId::of(request, "Sale not found"));
    // A null bill means that none was found in this workspace, and it becomes a 404 instead of a
    // success with empty data.
    if (bill.is_null())
        throw ApiError::notFound("Sale not found");
    Reply::data(response, bill);
}

void SaleRoutes::billByNumber(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    const std::string number = Text::trimmed(RequestBody::queryText(request, "invoiceNumber"));
    // A blank number is not looked up; it stands as a null bill and so ends in the same 404 as an
    // unknown number.
    const json bill = number.empty() ? json() : m_bills.findFinal(workspace, number);
    if (bill.is_null())
        throw ApiError::notFound("Sale not found");
    Reply::data(response, bill);
}
