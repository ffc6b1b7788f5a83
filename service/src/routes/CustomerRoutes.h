#pragma once
// "/api/customers" (garment) and "/api/universal/customers": finding,
// creating and correcting the organisation's customers while billing.
#include <httplib.h>

class ApiServer;

class CustomerStore;
class RequestGuard;

class CustomerRoutes {
public:
    CustomerRoutes(const RequestGuard& guard, CustomerStore& customers) : m_guard(guard), m_customers(customers) {}

    void install(ApiServer& server);

private:
    void search(const httplib::Request& request, httplib::Response& response);
    void create(const httplib::Request& request, httplib::Response& response);
    void update(const httplib::Request& request, httplib::Response& response);

    const RequestGuard& m_guard;
    CustomerStore& m_customers;
};
