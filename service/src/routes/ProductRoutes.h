#pragma once
// "/api/{garment,universal}/products/suggest" and "/api/products/quick-add":
// finding products while billing and adding one that the store lacks.
#include <httplib.h>

class ApiServer;

class ProductStore;
class RequestGuard;

class ProductRoutes {
public:
    ProductRoutes(const RequestGuard& guard, ProductStore& products) : m_guard(guard), m_products(products) {}

    void install(ApiServer& server);

private:
    void suggest(const httplib::Request& request, httplib::Response& response);
    void quickAdd(const httplib::Request& request, httplib::Response& response);

    const RequestGuard& m_guard;
    ProductStore& m_products;
};
