#include "http/Reply.h"

#include <memory>

namespace Reply {

namespace {

constexpr const char* kDataOpening = R"({"success":true,"data":)";

// Every answer goes out as written, never compressed: the HTTP library
// compresses whenever the client offers an encoding, and the terminal's client
// offers brotli, which the library runs at its slowest setting (a bootstrap
// page of 500 records took 0.6 s instead of 10 ms). Terminals reach this
// service over the loopback or a shop's network, where the bytes cost far less.
// A body given by a provider of known length is the library's way to send it
// as it is, and it is written to the socket from this text without a copy.
void send(httplib::Response& response, int status, std::string text)
{
    response.status = status;
    auto body = std::make_shared<const std::string>(std::move(text));
    response.set_content_provider(body->size(), "application/json",
        [body](size_t offset, size_t length, httplib::DataSink& sink) {
            return sink.write(body->data() + offset, length);
        });
}

}

void json(httplib::Response& response, int status, const nlohmann::json& body)
{
    send(response, status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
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

std::string dataOpening(size_t dataBytes)
{
    std::string envelope = kDataOpening;
    envelope.reserve(envelope.size() + dataBytes + 1);
    return envelope;
}

void sendData(httplib::Response& response, std::string envelope)
{
    envelope += '}';
    send(response, 200, std::move(envelope));
}

void failure(httplib::Response& response, int status, const std::string& message, const std::string& code)
{
    nlohmann::json body = { { "success", false }, { "message", message } };
    if (!code.empty())
        body["code"] = code;
    json(response, status, body);
}

}
