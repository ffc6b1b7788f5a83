/*
 * Finds, creates and updates customers under two base paths that share the same handlers.
 * Customers are looked up by the caller's organisation, so no workspace is resolved here. Create
 * and update both pass the body through readFields() and the store's result through
 * savedOrThrow(), which keeps their checks and error replies alike.
 */
#include "routes/CustomerRoutes.h"

#include "app/Text.h"
#include "http/ApiError.h"
#include "http/PathId.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "store/CustomerStore.h"

using nlohmann::json;

namespace {

const char* const kInvalidGstin = "Invalid GSTIN: check the state code, the PAN and the check character.";

// As many as the terminal's own cache search offers.
constexpr int kSearchLimit = 20;
constexpr size_t kMaxSearchLength = 200;

// An absent value stays absent, while a text of blanks becomes an empty text; readFields() depends
// on that difference.
std::optional<std::string> trimmed(std::optional<std::string> text)
{
    if (text)
        *text = Text::trimmed(*text);
    return text;
}

// Absent fields stay absent (an update keeps them); null clears a field.
CustomerFields readFields(const json& body)
{
    CustomerFields fields;
    fields.name = trimmed(RequestBody::textChange(body, "name"));
    // A name that is present but blank is refused, while an absent one passes, since an update may
    // leave the name alone.
    if (fields.name && fields.name->empty())
        throw ApiError::badRequest("name is required");
    fields.phone = trimmed(RequestBody::textChange(body, "phone"));
    fields.email = trimmed(RequestBody::textChange(body, "email"));
    fields.gstin = trimmed(RequestBody::textChange(body, "gstin"));
    // Upper-cased before it reaches the store, which judges whether the GSTIN is valid.
    if (fields.gstin)
        fields.gstin = Text::upperCased(*fields.gstin);
    // Kept as typed, unlike the fields around it, so blanks at its ends survive.
    fields.address = RequestBody::textChange(body, "address");
    fields.city = trimmed(RequestBody::textChange(body, "city"));
    fields.state = trimmed(RequestBody::textChange(body, "state"));
    // A blank type counts as absent and changes nothing; " Business " is stored as "business", and
    // other words are refused.
    if (const auto type = RequestBody::optionalText(body, "customerType"); type && !Text::trimmed(*type).empty()) {
        fields.customerType = Text::lowerCased(Text::trimmed(*type));
        if (*fields.customerType != "retail" && *fields.customerType != "business")
            throw ApiError::badRequest("customerType must be retail or business");
    }
    return fields;
}

// Hands back the customer's JSON on success, and turns the other outcomes into errors so that both
// handlers can use the result directly.
json savedOrThrow(const CustomerWrite& written)
{
    switch (written.outcome) {
    case CustomerWrite::Outcome::PhoneTaken:
        throw ApiError(409, "A customer with this phone number already exists.");
    case CustomerWrite::Outcome::InvalidGstin:
        throw ApiError(422, kInvalidGstin, "INVALID_GSTIN");
    case CustomerWrite::Outcome::NotFound:
        throw ApiError::notFound("Customer not found");
    case CustomerWrite::Outcome::Saved:
        break;
    }
    return written.customer;
}

}

void CustomerRoutes::install(ApiServer& server)
{
    // Both bases get the same three routes; the update route adds the id pattern to the path that
    // create uses.
    for (const std::string base : { "/api/customers", "/api/universal/customers" }) {
        server.get(base, Access::Read, [this](const httplib::Request& req, httplib::Response& res) { search(req, res); });
        server.post(base, Access::Bill, [this](const httplib::Request& req, httplib::Response& res) { create(req, res); });
        server.put(base + PathId::kPattern, Access::Bill, [this](const httplib::Request& req, httplib::Response& res) { update(req, res); });
    }
}

void CustomerRoutes::search(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    const std::string text = Text::trimmed(RequestBody::queryText(request, "search"));
    // The length is counted in bytes after trimming, so text outside ASCII reaches the limit with
    // fewer characters.
    if (text.size() > kMaxSearchLength)
        throw ApiError::badRequest("search is too long");
    Reply::data(response, m_customers.search(caller.orgId, text, kSearchLimit));
}

void CustomerRoutes::create(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    const json body = RequestBody::parseObject(request);
    // Called for its check alone: readFields() lets a missing name pass, which would be wrong for
    // a new customer.
    RequestBody::requireText(body, "name");
    Reply::data(response, savedOrThrow(m_customers.create(caller.orgId, readFields(body))), "Customer created");
}

void CustomerRoutes::update(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    // The id is taken from the path before the body is parsed, so a problem with the id is
    // reported first.
    const long long customerId = PathId::of(request, "Customer not found");
    const CustomerFields fields = readFields(RequestBody::parseObject(request));
    // Fields missing from the body are absent in the struct, which is how a partial update reaches
    // the store.
    Reply::data(response, savedOrThrow(m_customers.update(caller.orgId, customerId, fields)), "Customer updated");
}
