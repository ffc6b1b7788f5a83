#pragma once
// The checks every protected route makes first: who is calling, and which
// workspace of the caller's organisation the request is about.
#include "auth/Access.h"
#include "store/AccountStore.h"
#include "store/Workspace.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

class Authenticator;
class OrganisationStore;

class RequestGuard {
public:
    RequestGuard(const Authenticator& authenticator, OrganisationStore& organisations)
        : m_authenticator(authenticator)
        , m_organisations(organisations)
    {
    }

    // 401 unless the bearer token is valid.
    Caller caller(const httplib::Request& request) const;
    // 401 as above unless the access is public, then 403 unless the caller's
    // role allows it. The server runs it before every route's handler.
    void permit(const httplib::Request& request, Access access) const;
    // 403 unless "x-active-store-id" names a store of the caller's
    // organisation and "x-active-module-code" a module unlocked for it.
    Workspace workspace(const httplib::Request& request, const Caller& caller) const;

private:
    const Authenticator& m_authenticator;
    OrganisationStore& m_organisations;
};

// The terminal's device id: the body's or query's `deviceId`, else the
// "x-desktop-device-id" header. Empty when neither is sent; 400 when malformed.
std::string deviceIdOf(const httplib::Request& request, const nlohmann::json& body);
std::string requireDeviceId(const httplib::Request& request, const nlohmann::json& body);
