#include "store/SaleDigest.h"

#include <sodium.h>

#include <array>

namespace SaleDigest {

namespace {

// When, where and from where the sale was sent, not what was sold: a sale
// saved online whose answer was lost is queued with its workspace and time
// added, and uploaded later as the same sale.
constexpr std::array kNotContent = { "offlineCreatedAt", "createdAt", "updatedAt", "syncedAt", "retries", "error",
    "status", "deviceId", "orgId", "moduleCode", "sourceDraftId", "sourceDraftInvoiceNumber" };
// Ids of records made offline are replaced by the service's ids once those
// records are uploaded, which may happen between two attempts at one sale;
// the names, phone and quantities they stand for are content enough.
constexpr std::array kIds = { "id", "productId", "variantId" };

std::string digestOf(const nlohmann::json& payload, const char* ownNumber)
{
    nlohmann::json content = payload;
    if (content.is_object()) {
        for (const char* key : kNotContent)
            content.erase(key);
        content.erase(ownNumber);
        content.erase("customerId");
        if (auto items = content.find("items"); items != content.end() && items->is_array())
            for (nlohmann::json& item : *items)
                if (item.is_object())
                    for (const char* key : kIds)
                        item.erase(key);
    }
    return ofWhole(content);
}

}

std::string ofWhole(const nlohmann::json& record)
{
    const std::string text = record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::array<unsigned char, crypto_hash_sha256_BYTES> hash {};
    crypto_hash_sha256(hash.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex {};
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    return hex.data();
}

std::string of(const nlohmann::json& payload)
{
    return digestOf(payload, "invoiceNumber");
}

std::string ofCreditNote(const nlohmann::json& payload)
{
    return digestOf(payload, "creditNoteNumber");
}

}
