#pragma once
// "/api/settings/organization" (the organisation's details, barcode
// numbering and print preferences) and "/api/universal/settings/setup" (the
// active module's setup).
#include <httplib.h>

class ApiServer;

class ModuleSetupStore;
class OrganisationSettingsStore;
class RequestGuard;

class SettingsRoutes {
public:
    SettingsRoutes(const RequestGuard& guard, OrganisationSettingsStore& organisationSettings, ModuleSetupStore& setups)
        : m_guard(guard)
        , m_organisationSettings(organisationSettings)
        , m_setups(setups)
    {
    }

    void install(ApiServer& server);

private:
    void changeOrganisationSettings(const httplib::Request& request, httplib::Response& response);

    const RequestGuard& m_guard;
    OrganisationSettingsStore& m_organisationSettings;
    ModuleSetupStore& m_setups;
};
