/*
 * Reads and changes the settings of an organisation and serves the setup of a module. A change
 * covers only some fields: readChange checks those that were sent and leaves the others unset, and
 * the store then applies the result to the caller's organisation. The checks run before the store
 * is called, so one refused field keeps the whole request from changing anything. Settings need
 * only the caller, while the setup also needs the workspace for its module code.
 */
#include "routes/SettingsRoutes.h"

#include "app/Text.h"
#include "http/ApiError.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "store/ModuleSetupStore.h"
#include "store/OrganisationSettingsStore.h"

#include <algorithm>
#include <cctype>
#include <regex>

using nlohmann::json;

namespace {

// The largest number of twelve digits.
constexpr long long kMaxBarcodeSequence = 999'999'999'999LL;
// A logo may be stored inline as a data: URL.
constexpr size_t kMaxLogoUrlBytes = 2 * 1024 * 1024;

// The error text in readChange spells this limit out as 10, so the two must be changed together.
constexpr size_t kMaxScaleLayouts = 10;
constexpr int kEan13Digits = 13;
constexpr int kScaleValueDigits = 5;

// One weighing-scale label layout: an EAN-13 of the prefix, the item's scale
// code, a five-digit value and the check digit, so the lengths must add up.
json readScaleLayout(const json& entry, size_t index)
{
    const std::string where = "scaleLayouts[" + std::to_string(index) + "]";
    if (!entry.is_object())
        throw ApiError::badRequest(where + " must be an object");
    try {
        const std::string prefix = Text::trimmed(RequestBody::requireText(entry, "prefix"));
        // all_of is true for empty text, so the empty prefix needs a test of its own. The unsigned
        // char keeps std::isdigit defined for non-ASCII bytes.
        if (prefix.empty() || !std::all_of(prefix.begin(), prefix.end(), [](unsigned char c) { return std::isdigit(c); }))
            throw ApiError::badRequest("prefix must be digits");
        const long long itemCodeDigits = RequestBody::requireWholeNumber(entry, "itemCodeDigits", 4, 6);
        // Prefix and item code must come to 7 digits, which leaves 5 for the value and 1 for the
        // check digit. "21" with 5 code digits fits (2 + 5 + 5 + 1 = 13); with 6 it makes 14 and
        // is refused. As codes have 4 to 6 digits, a prefix has 1 to 3.
        if (static_cast<long long>(prefix.size()) + itemCodeDigits + kScaleValueDigits + 1 != kEan13Digits)
            throw ApiError::badRequest("prefix and itemCodeDigits must leave 5 value digits and the check digit of an EAN-13");
        const std::string valueKind = Text::lowerCased(Text::trimmed(RequestBody::requireText(entry, "valueKind")));
        if (valueKind != "weight" && valueKind != "price")
            throw ApiError::badRequest("valueKind must be weight or price");
        const long long decimals = RequestBody::requireWholeNumber(entry, "decimals", 0, 3);
        // Built anew from the checked values, so unknown fields of the entry are dropped and the
        // trimmed, lower-cased forms are kept: "Weight" becomes "weight".
        return { { "prefix", prefix }, { "itemCodeDigits", itemCodeDigits }, { "valueKind", valueKind }, { "decimals", decimals } };
    } catch (const ApiError& error) {
        // Puts the layout's place in front of the field's error: one in the third layout starts
        // with "scaleLayouts[2].".
        throw ApiError::badRequest(where + "." + error.what());
    }
}

// A UPI id (VPA) is a handle and a bank's name joined by "@": it goes into every payment QR the
// store prints, so anything else is refused rather than printed.
bool looksLikeUpiId(const std::string& id)
{
    // Static, so the pattern is compiled once and not on each call. regex_match has to cover the
    // whole text, so no anchors are needed: "shop.name@bank" passes, "shop@my-bank" does not,
    // because only letters and digits may follow the "@".
    static const std::regex pattern("[A-Za-z0-9._-]{2,256}@[A-Za-z0-9]{2,64}");
    return std::regex_match(id, pattern);
}

// Only the fields sent change: the print dialog sends `printPreferences` alone.
// Credit note numbers are this prefix before the store's invoice prefix: an
// empty one would number credit notes like invoices.
bool looksLikeCreditNotePrefix(const std::string& prefix)
{
    // "CN-" and "CN/" pass; "CN 1" fails on its space. The cast is needed because std::isalnum is
    // undefined for negative char values.
    return !prefix.empty() && prefix.size() <= 12
        && std::all_of(prefix.begin(), prefix.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/'; });
}

// An unset member stands for a field to leave alone, a set one for its new value. Empty text is a
// value too: it is accepted for `upiId`, but refused for `name` and `creditNotePrefix`.
OrganisationSettingsChange readChange(const json& body)
{
    OrganisationSettingsChange change;
    change.name = RequestBody::textChange(body, "name");
    // Trimmed for this test only; the name itself keeps the blanks it was sent with.
    if (change.name && Text::trimmed(*change.name).empty())
        throw ApiError::badRequest("name is required");
    change.address = RequestBody::textChange(body, "address");
    change.phone = RequestBody::textChange(body, "phone");
    change.gstin = RequestBody::textChange(body, "gstin");
    if (change.gstin)
        change.gstin = Text::upperCased(Text::trimmed(*change.gstin));
    change.logoUrl = RequestBody::textChange(body, "logoUrl", kMaxLogoUrlBytes);
    change.salesTerms = RequestBody::textChange(body, "salesTerms");
    change.barcodePrefix = RequestBody::textChange(body, "barcodePrefix");
    if (change.barcodePrefix)
        change.barcodePrefix = Text::trimmed(*change.barcodePrefix);
    // A null sequence counts as not sent, unlike a null `printPreferences` or `scaleLayouts`
    // below, which sets an empty value.
    if (body.contains("barcodeSequence") && !body["barcodeSequence"].is_null())
        change.barcodeSequence = RequestBody::requireWholeNumber(body, "barcodeSequence", 1, kMaxBarcodeSequence);
    RequestBody::expectKindIfPresent(body, "printPreferences", json::value_t::object, "an object");
    if (const auto preferences = body.find("printPreferences"); preferences != body.end())
        change.printPreferences = preferences->is_null() ? json::object() : *preferences;
    RequestBody::expectKindIfPresent(body, "scaleLayouts", json::value_t::array, "a list");
    if (const auto layouts = body.find("scaleLayouts"); layouts != body.end()) {
        if (layouts->is_array() && layouts->size() > kMaxScaleLayouts)
            throw ApiError::badRequest("scaleLayouts may list at most 10 layouts");
        // A null is no array, so the loop is skipped and the change holds an empty list, just as
        // for []. One bad layout refuses the whole request.
        json read = json::array();
        for (size_t i = 0; layouts->is_array() && i < layouts->size(); ++i)
            read.push_back(readScaleLayout((*layouts)[i], i));
        change.scaleLayouts = read;
    }
    change.upiId = RequestBody::textChange(body, "upiId");
    if (change.upiId) {
        // Trimmed before the test, so blanks around a good id do no harm and an id of blanks alone
        // counts as empty, which is allowed.
        change.upiId = Text::trimmed(*change.upiId);
        if (!change.upiId->empty() && !looksLikeUpiId(*change.upiId))
            throw ApiError::badRequest("upiId must be a UPI id such as shopname@bank");
    }
    change.creditNotePrefix = RequestBody::textChange(body, "creditNotePrefix");
    if (change.creditNotePrefix) {
        // The trim comes first, so " CN- " is accepted as "CN-", while a prefix of blanks alone
        // ends up empty and is refused.
        change.creditNotePrefix = Text::trimmed(*change.creditNotePrefix);
        if (!looksLikeCreditNotePrefix(*change.creditNotePrefix))
            throw ApiError::badRequest("creditNotePrefix must be 1 to 12 letters, digits, '-' or '/', such as CN-");
    }
    change.upiPayeeName = RequestBody::textChange(body, "upiPayeeName");
    if (change.upiPayeeName)
        change.upiPayeeName = Text::trimmed(*change.upiPayeeName);
    return change;
}

}

void SettingsRoutes::install(ApiServer& server)
{
    // Reading the settings needs only read access, while changing them below asks for
    // administering rights. The handlers hold `this`, so the object must live as long as the
    // server can call them.
    server.get("/api/settings/organization", Access::Read, [this](const httplib::Request& request, httplib::Response& response) {
        const Caller caller = m_guard.caller(request);
        Reply::data(response, m_organisationSettings.settings(caller.orgId));
    });
    server.put("/api/settings/organization", Access::Administer,
        [this](const httplib::Request& req, httplib::Response& res) { changeOrganisationSettings(req, res); });
    server.get("/api/universal/settings/setup", Access::Read, [this](const httplib::Request& request, httplib::Response& response) {
        const Workspace workspace = m_guard.workspace(request, m_guard.caller(request));
        Reply::data(response, m_setups.setup(workspace.orgId, workspace.moduleCode));
    });
}

void SettingsRoutes::changeOrganisationSettings(const httplib::Request& request, httplib::Response& response)
{
    const Caller caller = m_guard.caller(request);
    const OrganisationSettingsChange change = readChange(RequestBody::parseObject(request));
    // The reply carries what the store returns from the change, so no second read is made here.
    Reply::data(response, m_organisationSettings.change(caller.orgId, change), "Settings saved");
}
