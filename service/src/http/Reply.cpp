#include "http/Reply.h"

namespace Reply {

namespace {

// The HTTP library compresses a reply whose type is exactly "application/json", and when the
// client accepts brotli (the terminal's network stack always does) it uses brotli's slowest
// setting: about 0.7 s for one 240 KB page of the catalogue, far more than sending it. The
// charset parameter, standard for JSON, keeps replies uncompressed; the service answers on the
// store's own machine or network, where compression saves nothing worth that time.
constexpr const char* kJsonType = "application/json; charset=utf-8";

}

void json(httplib::Response& response, int status, const nlohmann::json& body)
{
    response.status = status;
    response.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJsonType);
}

void data(httplib::Response& response, nlohmann::json data, const std::string& message)
{
    nlohmann::json body = nlohmann::json::object();
    body["success"] = true;
    body["data"] = std::move(data);
    if (!message.empty())
        body["message"] = message;
    json(response, 200, body);
}

void dataText(httplib::Response& response, std::string dataObject)
{
    std::string body = R"({"success":true,"data":)";
    body.reserve(body.size() + dataObject.size() + 1);
    body += dataObject;
    body += '}';
    response.status = 200;
    response.set_content(std::move(body), kJsonType);
}

void failure(httplib::Response& response, int status, const std::string& message, const std::string& code)
{
    nlohmann::json body = { { "success", false }, { "message", message } };
    if (!code.empty())
        body["code"] = code;
    json(response, status, body);
}

}
