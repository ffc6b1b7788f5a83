#pragma once
// "/api/sync/…": the download of a workspace's catalogue, its changes, the
// device's sync status, and the upload of bills made offline.
#include <httplib.h>

class ApiServer;

class CatalogueStore;
class Clock;
class DeviceStore;
class InvoiceNumberStore;
class RequestGuard;
class SaleStore;
struct Settings;

class SyncRoutes {
public:
    struct Parts {
        const RequestGuard& guard;
        CatalogueStore& catalogue;
        DeviceStore& devices;
        InvoiceNumberStore& numbers;
        SaleStore& sales;
        const Clock& clock;
        const Settings& settings;
    };

    explicit SyncRoutes(const Parts& parts) : m(parts) {}

    void install(ApiServer& server);

private:
    void bootstrap(const httplib::Request& request, httplib::Response& response);
    void delta(const httplib::Request& request, httplib::Response& response);
    void status(const httplib::Request& request, httplib::Response& response);
    void sale(const httplib::Request& request, httplib::Response& response);

    Parts m;
};
