#pragma once
// The reply envelope: `success`, `data`, `message`, and `code` where a
// failure has a name the terminal reacts to.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>

namespace Reply {

void json(httplib::Response& response, int status, const nlohmann::json& body);
// Takes the data by value: a large page moves into the envelope instead of being copied.
void data(httplib::Response& response, nlohmann::json data, const std::string& message = {});
// The envelope around data written as JSON object text, for answers too large
// to copy: start with `dataOpening()`, append the data object, then `sendData`.
std::string dataOpening(size_t dataBytes);
void sendData(httplib::Response& response, std::string envelope);
void failure(httplib::Response& response, int status, const std::string& message, const std::string& code = {});

}
