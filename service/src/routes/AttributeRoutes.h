#pragma once
// "/api/{garment,universal}/attributes/…": the values quick-add offers for
// each product field, and "/api/universal/attributes/custom-suggest" for the
// module's own fields.
#include <httplib.h>

class ApiServer;

class AttributeStore;
class RequestGuard;

class AttributeRoutes {
public:
    AttributeRoutes(const RequestGuard& guard, AttributeStore& attributes) : m_guard(guard), m_attributes(attributes) {}

    void install(ApiServer& server);

private:
    void customSuggest(const httplib::Request& request, httplib::Response& response);

    const RequestGuard& m_guard;
    AttributeStore& m_attributes;
};
