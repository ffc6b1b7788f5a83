#include "routes/SettingsRoutes.h"

#include "app/Text.h"
#include "http/ApiError.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "store/ModuleSetupStore.h"
#include "store/OrganisationSettingsStore.h"

using nlohmann::json;

namespace {

constexpr long long kMaxBarcodeSequence = 999'999'999'999LL;
// A logo may be stored inline as a data: URL.
constexpr size_t kMaxLogoUrlBytes = 2 * 1024 * 1024;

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
    return change;
}

}

void SettingsRoutes::install(ApiServer& server)
{
    server.get("/api/settings/organization", Access::Read, [this](const httplib::Request& request, httplib::Response& response) {
        const Caller caller = m_guard.caller(request);
        Reply::data(response, m_organisationSettings.settings(caller.orgId));
    });
    server.put("/api/settings/organization", Access::Administer,
        [this](const httplib::Request& req, httplib::Response& res) { changeOrganisationSettings(req, res); });
    server.get("/api/universal/settings/setup", Access::Read, [this](const httplib::Request& request, httplib::Response& response) {
        const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
        Reply::data(response, m_setups.setup(workspace.orgId, workspace.moduleCode));
    });
}

void SettingsRoutes::changeOrganisationSettings(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    const OrganisationSettingsChange change = readChange(RequestBody::parseObject(request));
    Reply::data(response, m_organisationSettings.change(caller.orgId, change), "Settings saved");
}
