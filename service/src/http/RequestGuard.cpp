/*
 * Settles who is calling, whether their role may use a route, and which store and module the
 * request is about, throwing an ApiError on refusal. `permit` looks the caller up itself, while
 * `workspace` expects a Caller already obtained and takes the organisation from it, not from a
 * header. The device id functions need neither a guard nor a token.
 */
#include "http/RequestGuard.h"

#include "app/Text.h"
#include "auth/Authenticator.h"
#include "http/ApiError.h"
#include "http/RequestBody.h"
#include "store/OrganisationStore.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr size_t kMaxDeviceIdLength = 128;

}

Caller RequestGuard::caller(const httplib::Request& request) const
{
    const auto caller = m_authenticator.callerFor(request.get_header_value("Authorization"));
    if (!caller)
        throw ApiError::unauthorized("Authentication required: missing, invalid or expired access token");
    return *caller;
}

void RequestGuard::permit(const httplib::Request& request, Access access) const
{
    // Returns before the token is looked at, so an expired one does not keep a client from a
    // public route.
    if (access == Access::Public)
        return;
    if (!RoleAccess::allows(caller(request).userType, access))
        throw ApiError::forbidden(RoleAccess::refusal(access));
}

Workspace RequestGuard::workspace(const httplib::Request& request, const Caller& caller) const
{
    const std::string storeText = Text::trimmed(request.get_header_value("x-active-store-id"));
    const std::string moduleCode = Text::upperCased(Text::trimmed(request.get_header_value("x-active-module-code")));
    if (storeText.empty() || moduleCode.empty())
        throw ApiError::forbidden("Select a store and module: x-active-store-id and x-active-module-code are required");
    // Eighteen digits always fit a long long, which reaches about 9.2e18, so `stoll` below cannot
    // overflow. Text that is not a number skips the lookup and gets the same refusal as a store
    // that was not found.
    const bool numeric = storeText.size() <= 18
        && std::all_of(storeText.begin(), storeText.end(), [](unsigned char c) { return std::isdigit(c); });
    const auto store = numeric ? m_organisations.findStore(caller.orgId, std::stoll(storeText)) : std::nullopt;
    if (!store)
        throw ApiError::forbidden("The selected store does not belong to your organisation");
    const auto& modules = store->unlockedModules;
    // The header was upper-cased above and the comparison is exact, so a code matches only if the
    // store lists it in upper case.
    if (std::find(modules.begin(), modules.end(), moduleCode) == modules.end())
        throw ApiError::forbidden("The module " + moduleCode + " is not unlocked for this store");
    return Workspace { caller.orgId, store->id, moduleCode };
}

std::string deviceIdOf(const httplib::Request& request, const nlohmann::json& body)
{
    std::string deviceId;
    // A body field that is present wins even when blank: "" yields an empty id and does not fall
    // back to the query or header. A null one does fall through.
    if (const auto fromBody = RequestBody::optionalText(body, "deviceId"))
        deviceId = *fromBody;
    else if (request.has_param("deviceId"))
        deviceId = request.get_param_value("deviceId");
    else
        deviceId = request.get_header_value("x-desktop-device-id");
    deviceId = Text::trimmed(deviceId);
    // Measured after trimming, so surrounding blanks do not count towards the 128 bytes.
    if (deviceId.size() > kMaxDeviceIdLength)
        throw ApiError::badRequest("deviceId is too long");
    return deviceId;
}

std::string requireDeviceId(const httplib::Request& request, const nlohmann::json& body)
{
    std::string deviceId = deviceIdOf(request, body);
    if (deviceId.empty())
        throw ApiError::badRequest("deviceId is required");
    return deviceId;
}
