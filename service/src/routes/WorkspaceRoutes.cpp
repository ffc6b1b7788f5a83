/*
 * Answers a single GET route with the stores of the caller's organisation, read from the
 * organisation store on each request.
 */
#include "routes/WorkspaceRoutes.h"

#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestGuard.h"
#include "store/OrganisationStore.h"

using nlohmann::json;

void WorkspaceRoutes::install(ApiServer& server)
{
    server.get("/api/workspaces/mine", Access::Read, [this](const httplib::Request& request, httplib::Response& response) {
        const Caller caller = m_guard.caller(request);
        // Starting from an explicit array makes an organisation without stores answer [] instead
        // of null, so the terminal can always read a list.
        json stores = json::array();
        for (const StoreRow& store : m_organisations.storesOf(caller.orgId))
            stores.push_back({ { "id", std::to_string(store.id) }, { "name", store.name },
                { "unlockedModules", store.unlockedModules } });
        // The terminal reads `stores` at the top level of the reply.
        Reply::json(response, 200, { { "success", true }, { "stores", stores }, { "data", { { "stores", stores } } } });
    });
}
