/*
 * Makes random tokens and the fixed-length hashes under which they can be looked up again.
 */
#include "auth/TokenCodec.h"

#include <sodium.h>

#include <array>

namespace TokenCodec {

std::string newToken()
{
    std::array<unsigned char, 32> bytes {};
    randombytes_buf(bytes.data(), bytes.size());
    const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
    // The encoded length counts the terminating zero: 32 bytes need 44 characters, and 43 remain.
    text.resize(text.find('\0'));
    return text;
}

std::string hashOf(const std::string& token)
{
    // Unkeyed, so the same token gives the same hash on each call.
    std::array<unsigned char, crypto_generichash_BYTES> digest {};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(token.data()),
        token.size(), nullptr, 0);
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

}
