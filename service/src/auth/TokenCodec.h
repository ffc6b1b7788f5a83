#pragma once
// Opaque bearer tokens: 32 random bytes as URL-safe text. Only a hash of a
// token is ever stored, so a copy of the database grants no session.
#include <string>

namespace TokenCodec {
std::string newToken();
std::string hashOf(const std::string& token);
}
