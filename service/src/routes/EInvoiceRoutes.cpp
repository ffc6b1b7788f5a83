/*
 * Takes the registration details of an e-invoice for a saved bill and answers with that bill read
 * back. One handler serves both sale paths: it settles caller and workspace, then the id, then the
 * body, and only then calls the store, whose outcome picks the error or the reply. A request that
 * fails an earlier step never reaches the store.
 */
#include "routes/EInvoiceRoutes.h"

#include "app/Text.h"
#include "auth/Access.h"
#include "http/ApiServer.h"
#include "http/ApiError.h"
#include "http/PathId.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "store/EInvoiceStore.h"
#include "store/SavedBills.h"

using nlohmann::json;

namespace {

constexpr size_t kMaxFieldBytes = 200;
// A signed QR is a signed token of the invoice's summary: a thousand
// characters or so, never near this.
constexpr size_t kMaxSignedQrBytes = 16000;

// A missing field and one of blanks alone both come out of the trim as empty text, so both get the
// same "is required" error.
std::string requiredText(const json& body, const char* field, size_t maxBytes)
{
    const std::string text = Text::trimmed(RequestBody::optionalText(body, field, maxBytes).value_or(""));
    if (text.empty())
        throw ApiError::badRequest(std::string(field) + " is required");
    return text;
}

EInvoiceDetails readDetails(const json& body)
{
    // Braced values are evaluated left to right, so with several fields missing the error names
    // the first in this order. The order must also match the members of EInvoiceDetails.
    return { requiredText(body, "irn", kMaxFieldBytes), requiredText(body, "ackNo", kMaxFieldBytes),
        requiredText(body, "ackDate", kMaxFieldBytes), requiredText(body, "signedQrCode", kMaxSignedQrBytes) };
}

}

void EInvoiceRoutes::install(ApiServer& server)
{
    for (const std::string base : { "/api/sales", "/api/universal/sales" })
        server.post(base + PathId::kPattern + "/e-invoice", Access::Administer,
            [this](const httplib::Request& req, httplib::Response& res) { attach(req, res); });
}

void EInvoiceRoutes::attach(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    const Workspace workspace = m_guard.workspace(request, caller);
    const long long saleId = PathId::of(request, "Sale not found");
    const EInvoiceDetails details = readDetails(RequestBody::parseObject(request));
    // Each outcome but Attached throws. A new outcome needs its own case here, since without one
    // it would fall through to the success reply.
    switch (m_eInvoices.attach(workspace, saleId, details).outcome) {
    case EInvoiceAttach::Outcome::SaleNotFound:
        throw ApiError::notFound("Sale not found");
    case EInvoiceAttach::Outcome::NotFinal:
        throw ApiError(422, "E-invoice details belong to a final bill, not a draft.", "SALE_NOT_FINAL");
    case EInvoiceAttach::Outcome::OtherDetails:
        throw ApiError(409, "This bill already carries other e-invoice details.", "EINVOICE_ALREADY_ATTACHED");
    case EInvoiceAttach::Outcome::Attached:
        break;
    }
    Reply::data(response, m_bills.find(workspace, saleId), "E-invoice details attached");
}
