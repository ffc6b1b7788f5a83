/*
 * Builds the service in the order its parts depend on one another: database, stores, sign-in,
 * guard, server and routes. The stores share one database, and those that stamp their changes
 * share one UpdateStamps. Once everything exists, the constructor body registers the routes on the
 * server.
 */
#include "app/Service.h"

#include "db/Schema.h"
#include "store/SuggestOrder.h"

namespace {

// Passes the database through so that the schema work can run inside the initialiser list, between
// opening the database and constructing the first store.
Database& migrated(Database& database)
{
    Schema::migrate(database);
    SuggestOrder::keep(database);
    return database;
}

}

// Initialisers run in the order the members are declared in the class, not the order written here.
// The migration hangs on m_accounts, so that must stay the first member that needs the tables.
Service::Service(const Settings& settings, const std::string& databasePath, const Clock& clock, Logger& logger)
    : m_settings(settings)
    , m_clock(clock)
    , m_database(databasePath, settings.databasePoolSize)
    , m_stamps(clock)
    , m_accounts(migrated(m_database))
    , m_organisations(m_database)
    , m_devices(m_database)
    , m_numbers(m_database)
    , m_catalogue(m_database, m_stamps)
    , m_sales(m_database, m_stamps)
    , m_bills(m_database)
    , m_creditNotes(m_database, m_stamps)
    , m_eInvoices(m_database)
    , m_products(m_database, m_stamps)
    , m_customers(m_database, m_stamps)
    , m_attributes(m_database)
    , m_organisationSettings(m_database)
    , m_setups(m_database)
    , m_shifts(m_database)
    , m_hasher(m_settings.passwordOpsLimit, m_settings.passwordMemLimit)
    , m_limiter(m_database, clock, m_settings.loginWindowSeconds, m_settings.loginMaxFailuresPerAccount,
          m_settings.loginMaxFailuresPerAddress)
    , m_logins(m_accounts, m_hasher, m_limiter, clock, m_settings)
    , m_authenticator(m_accounts, clock, m_settings.sessionSeconds)
    , m_guard(m_authenticator, m_organisations)
    , m_server(logger, m_guard)
    , m_authRoutes(m_logins, m_settings)
    , m_workspaceRoutes(m_guard, m_organisations)
    , m_desktopRoutes(m_guard, m_devices, m_numbers, clock)
    , m_syncRoutes(SyncRoutes::Parts { m_guard, m_catalogue, m_devices, m_numbers, m_sales, clock, m_settings })
    , m_productRoutes(m_guard, m_products)
    , m_customerRoutes(m_guard, m_customers)
    , m_saleRoutes(m_guard, m_sales, m_bills, clock)
    , m_creditNoteRoutes(m_guard, m_creditNotes, m_bills, clock)
    , m_eInvoiceRoutes(m_guard, m_eInvoices, m_bills)
    , m_attributeRoutes(m_guard, m_attributes)
    , m_settingsRoutes(m_guard, m_organisationSettings, m_setups)
    , m_shiftRoutes(m_guard, m_shifts, m_devices, clock)
{
    // Each route group adds its handlers to the one server; by now every store and helper they
    // were given is constructed.
    m_authRoutes.install(m_server);
    m_workspaceRoutes.install(m_server);
    m_desktopRoutes.install(m_server);
    m_syncRoutes.install(m_server);
    m_productRoutes.install(m_server);
    m_customerRoutes.install(m_server);
    m_saleRoutes.install(m_server);
    m_creditNoteRoutes.install(m_server);
    m_eInvoiceRoutes.install(m_server);
    m_attributeRoutes.install(m_server);
    m_settingsRoutes.install(m_server);
    m_shiftRoutes.install(m_server);
}
