#include "routes/SettingsRoutes.h"

#include "app/Text.h"
#include "http/ApiError.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "store/ModuleSetupStore.h"
#include "store/OrganisationSettingsStore.h"

#include <regex>

using nlohmann::json;

namespace {

constexpr const char* kAdminRole = "org_admin";
constexpr long long kMaxBarcodeSequence = 999'999'999'999LL;
// A logo may be stored inline as a data: URL.
constexpr size_t kMaxLogoUrlBytes = 2 * 1024 * 1024;

// A UPI id (VPA) is a handle and a bank's name joined by "@": it goes into every payment QR the
// store prints, so anything else is refused rather than printed.
bool looksLikeUpiId(const std::string& id)
{
    static const std::regex pattern("[A-Za-z0-9._-]{2,256}@[A-Za-z0-9]{2,64}");
    return std::regex_match(id, pattern);
}

// Only the fields sent change: the print dialog sends `printPreferences` alone.
OrganisationSettingsChange readChange(const json& body)
{
    OrganisationSettingsChange change;
    change.name = RequestBody::textChange(body, "name");
    if (change.name && Text::trimmed(*change.name).empty())
        throw ApiError::badRequest("name is required");
    change.address = RequestBody::textChange(body, "address");
    change.phone = RequestBody::textChange(body, "phone");
    change.gstin = RequestBody::textChange(body, "gstin");
    if (change.gstin)
        change.gstin = Text::upperCased(Text::trimmed(*change.gstin));
    change.logoUrl = RequestBody::textChange(body, "logoUrl", kMaxLogoUrlBytes);
    change.salesTerms = RequestBody::textChange(body, "salesTerms");
    change.barcodePrefix = RequestBody::textChange(body, "barcodePrefix");
    if (change.barcodePrefix)
        change.barcodePrefix = Text::trimmed(*change.barcodePrefix);
    if (body.contains("barcodeSequence") && !body["barcodeSequence"].is_null())
        change.barcodeSequence = RequestBody::requireWholeNumber(body, "barcodeSequence", 1, kMaxBarcodeSequence);
    RequestBody::expectKindIfPresent(body, "printPreferences", json::value_t::object, "an object");
    if (const auto preferences = body.find("printPreferences"); preferences != body.end())
        change.printPreferences = preferences->is_null() ? json::object() : *preferences;
    change.upiId = RequestBody::textChange(body, "upiId");
    if (change.upiId) {
        change.upiId = Text::trimmed(*change.upiId);
        if (!change.upiId->empty() && !looksLikeUpiId(*change.upiId))
            throw ApiError::badRequest("upiId must be a UPI id such as shopname@bank");
    }
    change.upiPayeeName = RequestBody::textChange(body, "upiPayeeName");
    if (change.upiPayeeName)
        change.upiPayeeName = Text::trimmed(*change.upiPayeeName);
    return change;
}

}

void SettingsRoutes::install(httplib::Server& server)
{
    server.Get("/api/settings/organization", [this](const httplib::Request& request, httplib::Response& response) {
        const Caller caller = m_guard.caller(request);
        Reply::data(response, m_organisationSettings.settings(caller.orgId));
    });
    server.Put("/api/settings/organization",
        [this](const httplib::Request& req, httplib::Response& res) { changeOrganisationSettings(req, res); });
    server.Get("/api/universal/settings/setup", [this](const httplib::Request& request, httplib::Response& response) {
        const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
        Reply::data(response, m_setups.setup(workspace.orgId, workspace.moduleCode));
    });
}

void SettingsRoutes::changeOrganisationSettings(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    if (caller.userType != kAdminRole)
        throw ApiError::forbidden("Only an organisation admin can change the organisation's settings.");
    const OrganisationSettingsChange change = readChange(RequestBody::parseObject(request));
    Reply::data(response, m_organisationSettings.change(caller.orgId, change), "Settings saved");
}
