/*
 * Looks up what can still be returned of a saved bill, and records, lists and finds credit notes.
 * For a new note the body is checked and summed first, then the amounts of the sale's lines are
 * attached, and the store is asked to record it. The store reports refusals as values, which are
 * turned into errors here before the saved note is read back. Line numbers tie the two sides
 * together: they count the sale's items from 1, both in the lookup reply and in the recorded note.
 */
#include "routes/CreditNoteRoutes.h"

#include "app/Clock.h"
#include "app/Text.h"
#include "http/ApiError.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "money/BillFigures.h"
#include "routes/SalePayload.h"
#include "store/CreditNoteStore.h"
#include "store/SavedBills.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

using nlohmann::json;

namespace {

constexpr size_t kMaxNumberLength = 64;
// Caps the "limit" a client may ask for, and is the fixed size of the list sent along with a
// returnable sale.
constexpr int kMaxListed = 200;
// Far beyond the lines of any bill.
constexpr long long kMaxLineNo = 100000;
// The error text in readNote() spells these out, so a new mode has to be added there too.
constexpr std::array kRefundModes = { "cash", "upi", "card", "store_credit" };

// Stream formatting drops trailing zeros and keeps six significant digits, so 2.0 reads "2" and
// 1.5 reads "1.5".
std::string quantityText(double qty)
{
    std::ostringstream text;
    text << qty;
    return text.str();
}

CreditNoteLine readLine(const json& item, size_t index)
{
    const std::string where = "items[" + std::to_string(index) + "]";
    if (!item.is_object())
        throw ApiError::badRequest(where + " must be an object");
    // Errors raised inside are thrown again with the item's position in front, giving
    // "items[2].qty must be a number above 0". The object check above stays outside because its
    // text already names the item.
    try {
        CreditNoteLine line;
        line.lineNo = RequestBody::requireWholeNumber(item, "lineNo", 1, kMaxLineNo);
        const auto qty = RequestBody::optionalNumber(item, "qty");
        if (!qty || *qty <= 0)
            throw ApiError::badRequest("qty must be a number above 0");
        line.qty = *qty;
        const auto amount = RequestBody::optionalNumber(item, "amount");
        if (!amount || *amount < 0)
            throw ApiError::badRequest("amount must be a number of at least 0");
        line.amount = *amount;
        const auto tax = RequestBody::optionalNumber(item, "taxAmount");
        // The tax is part of the amount and so cannot exceed it beyond rounding: with an amount of
        // 100, 100.01 is about the limit. The value is checked here but not stored in the line.
        if (tax && (*tax < 0 || *tax > line.amount + BillFigures::kLineTolerance))
            throw ApiError::badRequest("taxAmount must be a number from 0 to the amount");
        return line;
    } catch (const ApiError& error) {
        throw ApiError::badRequest(where + "." + error.what());
    }
}

NewCreditNote readNote(const json& body, const Workspace& workspace)
{
    NewCreditNote note;
    note.workspace = workspace;
    // Stays empty when the terminal sends no number; later steps use the number that the store
    // reports back.
    note.creditNoteNumber = Text::trimmed(RequestBody::optionalText(body, "creditNoteNumber").value_or(""));
    note.invoiceNumber = Text::trimmed(RequestBody::requireText(body, "invoiceNumber"));
    if (note.creditNoteNumber.size() > kMaxNumberLength || note.invoiceNumber.size() > kMaxNumberLength)
        throw ApiError::badRequest("creditNoteNumber and invoiceNumber must be at most 64 characters");
    note.refundMode = RequestBody::requireText(body, "refundMode");
    if (std::find(kRefundModes.begin(), kRefundModes.end(), note.refundMode) == kRefundModes.end())
        throw ApiError::badRequest("refundMode must be cash, upi, card or store_credit");
    note.offlineCreatedAt = RequestBody::optionalText(body, "offlineCreatedAt");
    // Called for its check alone. The result is dropped, and the value travels on inside
    // note.payload.
    RequestBody::optionalText(body, "exchangeInvoiceNumber", kMaxNumberLength);
    const auto items = body.find("items");
    if (items == body.end() || !items->is_array())
        throw ApiError::badRequest("items must be a list");
    if (items->empty())
        throw ApiError::badRequest("items must not be empty");
    for (size_t i = 0; i < items->size(); ++i) {
        note.lines.push_back(readLine((*items)[i], i));
        note.grandTotal += note.lines.back().amount;
        // Read from the item again because readLine() does not hand the tax back; a line without
        // one adds 0.
        note.taxAmount += RequestBody::optionalNumber((*items)[i], "taxAmount").value_or(0);
    }
    // The credited total is the sum of the lines, whatever the note states.
    if (const auto stated = RequestBody::optionalNumber(body, "grandTotal");
        stated && std::abs(*stated - note.grandTotal) > BillFigures::kTotalTolerance)
        throw ApiError(422,
            "The credit note's total does not add up to its lines, so it was not recorded.", "CREDIT_NOTE_FIGURES_DIFFER");
    // Rounded once after summing, not line by line, which clears floating-point residue such as
    // 0.1 + 0.2 = 0.30000000000000004.
    note.grandTotal = std::round(note.grandTotal * 100) / 100;
    note.taxAmount = std::round(note.taxAmount * 100) / 100;
    // The body is kept as it was sent, so a total stated in it can differ from note.grandTotal
    // within the tolerance.
    note.payload = body;
    return note;
}

// Returns quietly when the store accepted the return, and otherwise throws a 422 whose text is
// written for the cashier and whose code is for the terminal.
void expectReturnAccepted(const RecordedCreditNote& recorded, const NewCreditNote& note)
{
    const std::string against = "invoice " + note.invoiceNumber;
    switch (recorded.returnRefusal) {
    case ReturnRefusal::None:
        return;
    case ReturnRefusal::SaleNotFound:
        throw ApiError(422, "There is no saved bill " + note.invoiceNumber + " in this store, so the return was not recorded.",
            "RETURN_SALE_NOT_FOUND");
    case ReturnRefusal::LineNotOnSale:
        throw ApiError(422, "The return names a line that " + against + " does not have, so it was not recorded.",
            "RETURN_LINE_NOT_ON_SALE");
    case ReturnRefusal::MoreThanSold:
        throw ApiError(422,
            "Only " + quantityText(recorded.left) + " of " + (recorded.lineName.empty() ? "line " + std::to_string(recorded.lineNo) : recorded.lineName)
                + " can still be returned against " + against + ", so the return was not recorded.",
            "RETURN_EXCEEDS_SALE");
    // Shares its code with the case above, so a client can tell the two apart only by the message.
    case ReturnRefusal::MoreThanPaid:
        throw ApiError(422, "The return credits more than is left of " + against + ", so it was not recorded.",
            "RETURN_EXCEEDS_SALE");
    }
}

}

void CreditNoteRoutes::install(ApiServer& server)
{
    server.get("/api/credit-notes/returnable", Access::Read,
        [this](const httplib::Request& req, httplib::Response& res) { returnable(req, res); });
    server.get("/api/credit-notes/by-number", Access::Read,
        [this](const httplib::Request& req, httplib::Response& res) { byNumber(req, res); });
    // Recording takes the billing right; the three lookups take the read right.
    server.post("/api/credit-notes", Access::Bill, [this](const httplib::Request& req, httplib::Response& res) { record(req, res); });
    server.get("/api/credit-notes", Access::Read, [this](const httplib::Request& req, httplib::Response& res) { list(req, res); });
}

void CreditNoteRoutes::returnable(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    const std::string number = Text::trimmed(RequestBody::queryText(request, "invoiceNumber"));
    if (number.empty())
        throw ApiError::badRequest("invoiceNumber is required");
    // A copy of the saved bill, which is filled in below for the reply; nothing here writes it
    // back.
    json sale = m_bills.findFinal(workspace, number);
    if (sale.is_null())
        throw ApiError::notFound("No saved bill " + number + " in this store");
    // The id is text in the bill's JSON but a number for the credit note store.
    const long long saleId = std::stoll(sale["id"].get<std::string>());
    const std::map<long long, double> returned = m_notes.returnedByLine(saleId);
    sale["invoiceDate"] = m_notes.saleDate(saleId);
    long long lineNo = 0;
    for (json& item : sale["items"]) {
        const auto done = returned.find(++lineNo);
        const double returnedQty = done == returned.end() ? 0 : done->second;
        item["lineNo"] = lineNo;
        item["returnedQty"] = returnedQty;
        // With 5 sold and 2 returned, 3 are left. The floor of 0 covers an item with a negative
        // quantity, taken back on the bill itself, which has nothing left to return.
        item["returnableQty"] = std::max(0.0, item.value("quantity", 0.0) - returnedQty);
    }
    Reply::data(response, { { "sale", sale }, { "creditNotes", m_notes.list(workspace, number, kMaxListed) } });
}

void CreditNoteRoutes::record(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    const Workspace workspace = m_guard.workspace(request, caller);
    const json body = RequestBody::parseObject(request);
    // Comes before the note is read, so a body meant for another workspace is turned away first.
    SalePayload::expectSameWorkspace(body, workspace);
    NewCreditNote note = readNote(body, workspace);
    note.deviceId = deviceIdOf(request, body);
    // The presence of offlineCreatedAt alone decides the source.
    note.source = note.offlineCreatedAt ? "offline_sync" : "online";
    note.userId = caller.userId;
    // When no bill is found the amounts stay empty and the note still goes to the store, whose
    // SaleNotFound refusal becomes the error.
    if (const json sale = m_bills.findFinal(workspace, note.invoiceNumber); !sale.is_null()) {
        const std::vector<double> amounts = SalePayload::savedLineAmounts(sale);
        for (size_t i = 0; i < amounts.size(); ++i)
            note.soldLineAmounts[static_cast<long long>(i) + 1] = amounts[i];
    }
    const RecordedCreditNote recorded = m_notes.record(note, isoTime(m_clock.now()));
    // A refused number is reported ahead of a refused return. Both checks must precede the lookup
    // below, which assumes that the note was recorded.
    SalePayload::expectNumberAccepted(recorded.numberRefusal, recorded.creditNoteNumber,
        { "Credit note number", "credit note numbers", "credit note", "CREDIT_NOTE_NUMBER" });
    expectReturnAccepted(recorded, note);
    // A number is the store's, so a note sent again may have been recorded
    // in another module of it; the answer still names the number.
    json saved = m_notes.find(workspace, recorded.creditNoteNumber);
    if (saved.is_null())
        saved = { { "id", std::to_string(recorded.id) }, { "creditNoteNumber", recorded.creditNoteNumber } };
    // A note sent again is answered as a success with this flag set, so a terminal that lost the
    // first reply can resend and still settle its copy.
    saved["duplicate"] = recorded.duplicate;
    Reply::data(response, saved, recorded.duplicate ? "Credit note was already recorded" : "Credit note recorded");
}

void CreditNoteRoutes::list(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    // The upper bound of 200 is what makes the cast to int below lossless.
    const long long limit = RequestBody::queryWholeNumber(request, "limit", 50, 1, kMaxListed);
    Reply::data(response,
        m_notes.list(workspace, Text::trimmed(RequestBody::queryText(request, "invoiceNumber")), static_cast<int>(limit)));
}

void CreditNoteRoutes::byNumber(const httplib::Request& request, httplib::Response& response)
{
    const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
    const std::string number = Text::trimmed(RequestBody::queryText(request, "creditNoteNumber"));
    // An empty number skips the store and ends in the same not-found answer as an unknown one.
    const json note = number.empty() ? json() : m_notes.find(workspace, number);
    if (note.is_null())
        throw ApiError::notFound("Credit note not found");
    Reply::data(response, note);
}
