#pragma once
// "/api/sales/{id}/e-invoice" and "/api/universal/sales/{id}/e-invoice":
// the organisation attaches the invoice registration portal's answer (IRN,
// acknowledgement, signed QR) to a final bill, which prints them from then on.
#include <httplib.h>

class ApiServer;

class EInvoiceStore;
class RequestGuard;
class SavedBills;

class EInvoiceRoutes {
public:
    EInvoiceRoutes(const RequestGuard& guard, EInvoiceStore& eInvoices, SavedBills& bills)
        : m_guard(guard)
        , m_eInvoices(eInvoices)
        , m_bills(bills)
    {
    }

    void install(ApiServer& server);

private:
    void attach(const httplib::Request& request, httplib::Response& response);

    const RequestGuard& m_guard;
    EInvoiceStore& m_eInvoices;
    SavedBills& m_bills;
};
