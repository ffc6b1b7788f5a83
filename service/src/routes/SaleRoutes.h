#pragma once
// "/api/sales" (garment) and "/api/universal/sales": final bills saved
// online, drafts, and saved bills read back for editing or, by their
// number, for printing again.
#include <httplib.h>

class ApiServer;

class Clock;
class RequestGuard;
class SaleStore;
class SavedBills;

class SaleRoutes {
public:
    SaleRoutes(const RequestGuard& guard, SaleStore& sales, SavedBills& bills, const Clock& clock)
        : m_guard(guard)
        , m_sales(sales)
        , m_bills(bills)
        , m_clock(clock)
    {
    }

    void install(ApiServer& server);

private:
    void saveFinal(const httplib::Request& request, httplib::Response& response);
    void saveDraft(const httplib::Request& request, httplib::Response& response);
    void drafts(const httplib::Request& request, httplib::Response& response);
    void deleteDraft(const httplib::Request& request, httplib::Response& response);
    void bill(const httplib::Request& request, httplib::Response& response);
    void billByNumber(const httplib::Request& request, httplib::Response& response);

    const RequestGuard& m_guard;
    SaleStore& m_sales;
    SavedBills& m_bills;
    const Clock& m_clock;
};
