/*
 * Holds references only, so the guard, the organisation store and this object must all outlive the
 * server's use of the installed route.
 */
#pragma once
// "/api/workspaces/mine": the caller's stores and their unlocked modules.
#include <httplib.h>

class ApiServer;

class OrganisationStore;
class RequestGuard;

class WorkspaceRoutes {
public:
    WorkspaceRoutes(const RequestGuard& guard, OrganisationStore& organisations)
        : m_guard(guard)
        , m_organisations(organisations)
    {
    }

    void install(ApiServer& server);

private:
    const RequestGuard& m_guard;
    OrganisationStore& m_organisations;
};
