/*
 * Holds every part of the service by value, so one object owns the database, the stores, the
 * sign-in chain and the HTTP server. The constructor wires them together, and the public methods
 * either hand out a shared part or forward to the server. The parts refer to each other, which
 * makes the order of the members below part of the design.
 */
#pragma once
// The whole service assembled: database, storage, sign-in and routes on one
// HTTP server. main() and the tests build it the same way.
#include "app/Clock.h"
#include "app/Settings.h"
#include "auth/Authenticator.h"
#include "auth/LoginRateLimiter.h"
#include "auth/LoginService.h"
#include "auth/PasswordHasher.h"
#include "db/Database.h"
#include "http/ApiServer.h"
#include "http/RequestGuard.h"
#include "routes/AttributeRoutes.h"
#include "routes/AuthRoutes.h"
#include "routes/CreditNoteRoutes.h"
#include "routes/CustomerRoutes.h"
#include "routes/DesktopRoutes.h"
#include "routes/EInvoiceRoutes.h"
#include "routes/ProductRoutes.h"
#include "routes/SaleRoutes.h"
#include "routes/SettingsRoutes.h"
#include "routes/ShiftRoutes.h"
#include "routes/SyncRoutes.h"
#include "routes/WorkspaceRoutes.h"
#include "store/AccountStore.h"
#include "store/AttributeStore.h"
#include "store/CatalogueStore.h"
#include "store/CreditNoteStore.h"
#include "store/CustomerStore.h"
#include "store/DeviceStore.h"
#include "store/EInvoiceStore.h"
#include "store/InvoiceNumberStore.h"
#include "store/ModuleSetupStore.h"
#include "store/OrganisationSettingsStore.h"
#include "store/OrganisationStore.h"
#include "store/ProductStore.h"
#include "store/SaleStore.h"
#include "store/SavedBills.h"
#include "store/ShiftStore.h"
#include "store/UpdateStamps.h"

#include <string>
#include <vector>

class Logger;

class Service {
public:
    // The settings are copied, but the clock is kept by reference and must outlive the service.
    Service(const Settings& settings, const std::string& databasePath, const Clock& clock, Logger& logger);

    // The same database the stores work on, so changes made through it are seen by the routes.
    Database& database() { return m_database; }
    // The one instance the stamping stores share; a writer outside them should use it too rather
    // than make its own.
    UpdateStamps& stamps() { return m_stamps; }
    const PasswordHasher& passwordHasher() const { return m_hasher; }

    const std::vector<ApiServer::Route>& routes() const { return m_server.routes(); }

    int bind(const std::string& host, int port) { return m_server.bind(host, port); }
    bool run() { return m_server.run(); }
    void stop() { m_server.stop(); }
    bool isRunning() const { return m_server.isRunning(); }

private:
    // Declared first because the hasher, limiter and authenticator read their limits from this
    // copy while they are being constructed.
    Settings m_settings;
    const Clock& m_clock;
    // Sits ahead of the stores, so it is opened before them and destroyed after them.
    Database m_database;
    UpdateStamps m_stamps;
    AccountStore m_accounts;
    OrganisationStore m_organisations;
    DeviceStore m_devices;
    InvoiceNumberStore m_numbers;
    CatalogueStore m_catalogue;
    SaleStore m_sales;
    SavedBills m_bills;
    CreditNoteStore m_creditNotes;
    EInvoiceStore m_eInvoices;
    ProductStore m_products;
    CustomerStore m_customers;
    AttributeStore m_attributes;
    OrganisationSettingsStore m_organisationSettings;
    ModuleSetupStore m_setups;
    ShiftStore m_shifts;
    PasswordHasher m_hasher;
    LoginRateLimiter m_limiter;
    LoginService m_logins;
    Authenticator m_authenticator;
    RequestGuard m_guard;
    // Needs the guard above it; the route groups below are installed on it once all are built.
    ApiServer m_server;
    AuthRoutes m_authRoutes;
    WorkspaceRoutes m_workspaceRoutes;
    DesktopRoutes m_desktopRoutes;
    SyncRoutes m_syncRoutes;
    ProductRoutes m_productRoutes;
    CustomerRoutes m_customerRoutes;
    SaleRoutes m_saleRoutes;
    CreditNoteRoutes m_creditNoteRoutes;
    EInvoiceRoutes m_eInvoiceRoutes;
    AttributeRoutes m_attributeRoutes;
    SettingsRoutes m_settingsRoutes;
    ShiftRoutes m_shiftRoutes;
};
