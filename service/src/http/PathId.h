#pragma once
// A record id at the end of a path ("/api/sales/42"). Ids too long to be a
// row id name no record: 404, never a 500 from the conversion.
#include "http/ApiError.h"

#include <httplib.h>

#include <string>

namespace PathId {

constexpr const char* kPattern = R"(/(\d+))";

inline long long of(const httplib::Request& request, const char* notFoundMessage)
{
    const std::string text = request.matches.size() > 1 ? request.matches[1].str() : std::string();
    if (text.empty() || text.size() > 18)
        throw ApiError::notFound(notFoundMessage);
    return std::stoll(text);
}

}
