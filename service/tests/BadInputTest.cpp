/*
 * Sends requests that are wrong in form, in size or in what they ask for, and checks that a
 * refusal has the fitting 4xx status, success false and a message. Fixed tables of cases cover
 * single fields; for endpoints taking a body, mutationsOf() derives bad bodies from a valid one,
 * with withRawValue() writing in what a JSON library would not produce. The status tells the
 * cause: 400 for input that cannot be read as asked, 409 or 422 for a well-formed request that may
 * not be carried out, 413 for size. Valid requests sent after the bad ones show that the service
 * still works.
 */
#include "TestService.h"

using BadInputTest = ServiceTest;

TEST_F(BadInputTest, MalformedOrMistypedRequestsAnswer400WithAMessage)
{
    const std::string token = tokenFor(Fixture::kAdmin);
    const httplib::Headers headers = workspace(token);
    const std::string item = R"({"variantId":"1","qty":1,"rate":899})";
    struct Case {
        std::string method;
        std::string path;
        std::string body;
    };
    // The rows include a number with letters behind it (12abc), a number sent as text ("300"), a
    // page number at the top of the 64-bit range, where multiplying by a page size would overflow,
    // and a quote character meant to end an SQL string. The row with 200000 opening brackets has
    // to be turned down without exhausting the parser's stack. A tax of 9 on an amount of 5 is
    // refused although both are valid numbers.
    const std::vector<Case> cases = {
        { "POST", "/api/auth/login", "{not json" },
        { "POST", "/api/auth/login", "[1,2]" },
        { "POST", "/api/auth/login", R"({"password":"x"})" },
        { "POST", "/api/auth/login", R"({"email":42,"password":"x"})" },
        { "POST", "/api/auth/login", R"({"email":"a@b.c","password":"x","forceLogin":"yes"})" },
        { "POST", "/api/auth/login", R"({"email":"a@b.c","password":"x","deviceId":7})" },
        { "POST", "/api/auth/refresh", "" },
        { "POST", "/api/auth/refresh", R"({"refreshToken":null})" },
        { "POST", "/api/desktop/register-device", R"({"deviceId":["a"]})" },
        { "POST", "/api/desktop/allocate-numbers", R"({"deviceId":"till-1"})" },
        { "POST", "/api/desktop/allocate-numbers", R"({"deviceId":"till-1","count":0})" },
        { "POST", "/api/desktop/allocate-numbers", R"({"deviceId":"till-1","count":-5})" },
        { "POST", "/api/desktop/allocate-numbers", R"({"deviceId":"till-1","count":1.5})" },
        { "POST", "/api/desktop/allocate-numbers", R"({"deviceId":"till-1","count":"300"})" },
        { "POST", "/api/desktop/allocate-numbers", R"({"deviceId":"till-1","count":100000000})" },
        { "POST", "/api/desktop/allocate-numbers", "{\"deviceId\":\"" + std::string(200, 'x') + "\",\"count\":3}" },
        { "POST", "/api/desktop/reserve-invoice-number", "{\"deviceId\":" },
        { "GET", "/api/sync/bootstrap?productPage=0", "" },
        { "GET", "/api/sync/bootstrap?customerPage=two", "" },
        { "GET", "/api/sync/bootstrap?productPage=9223372036854775807", "" },
        { "GET", "/api/sync/bootstrap?productPage=1%27%20OR%201%3D1", "" },
        { "GET", "/api/sync/bootstrap?productCursor=-1", "" },
        { "GET", "/api/sync/bootstrap?customerCursor=12abc", "" },
        { "GET", "/api/sync/delta", "" },
        { "GET", "/api/sync/delta?since=yesterday", "" },
        { "GET", "/api/sync/delta?since=2026-13-01T00:00:00.000Z", "" },
        { "POST", "/api/sync/sale", "" },
        { "POST", "/api/sync/sale", "{\"invoiceNumber\":\"ALP-1\",\"items\":[" },
        { "POST", "/api/sync/sale", R"({"items":[)" + item + "]}" },
        { "POST", "/api/sync/sale", R"({"invoiceNumber":5,"items":[)" + item + "]}" },
        { "POST", "/api/sync/sale", R"({"invoiceNumber":"ALP-1"})" },
        { "POST", "/api/sync/sale", R"({"invoiceNumber":"ALP-1","items":{}})" },
        { "POST", "/api/sync/sale", R"({"invoiceNumber":"ALP-1","items":[]})" },
        { "POST", "/api/sync/sale", R"({"invoiceNumber":"ALP-1","items":["shirt"]})" },
        { "POST", "/api/sync/sale", R"({"invoiceNumber":"ALP-1","items":[{"variantId":"1","qty":"two"}]})" },
        { "POST", "/api/sync/sale", R"({"invoiceNumber":"ALP-1","items":[{"variantId":{"a":1},"qty":1}]})" },
        { "POST", "/api/sync/sale", R"({"invoiceNumber":"ALP-1","grandTotal":"100","items":[)" + item + "]}" },
        { "POST", "/api/sync/sale", R"({"invoiceNumber":"ALP-1","customerId":true,"items":[)" + item + "]}" },
        { "POST", "/api/sync/sale", R"({"invoiceNumber":"ALP-1","tender":"cash","items":[)" + item + "]}" },
        { "POST", "/api/sync/sale",
            R"({"invoiceNumber":"ALP-1","items":[{"variantId":"1","extra":)" + std::string(200000, '[')
                + std::string(200000, ']') + "}]}" },
        { "GET", "/api/garment/products/suggest?query=" + std::string(300, 'a'), "" },
        { "POST", "/api/products/quick-add", "{}" },
        { "POST", "/api/products/quick-add", R"({"name":"  ","rate":10})" },
        { "POST", "/api/products/quick-add", R"({"name":5,"rate":10})" },
        { "POST", "/api/products/quick-add", R"({"name":"Kurta","rate":"ten"})" },
        { "POST", "/api/products/quick-add", R"({"name":"Kurta","rate":"12abc"})" },
        { "POST", "/api/products/quick-add", R"({"name":"Kurta","rate":-1})" },
        { "POST", "/api/products/quick-add", R"({"name":"Kurta","rate":10,"qty":"-2"})" },
        { "POST", "/api/products/quick-add", R"({"name":"Kurta","rate":10,"gstPercent":150})" },
        { "POST", "/api/products/quick-add", R"({"name":"Kurta","rate":10,"moduleData":"x"})" },
        { "POST", "/api/products/quick-add", R"({"name":"Kurta","rate":10,"barcode":["x"]})" },
        { "POST", "/api/customers", "{}" },
        { "POST", "/api/customers", R"({"name":""})" },
        { "POST", "/api/universal/customers", R"({"name":"Asha","phone":9876543210})" },
        { "POST", "/api/customers", R"({"name":"Asha","customerType":"vip"})" },
        { "PUT", "/api/customers/1", R"({"name":" "})" },
        { "PUT", "/api/universal/customers/1", R"({"email":5})" },
        { "POST", "/api/sales", R"({"invoiceNumber":"ALP-1","items":[]})" },
        { "POST", "/api/desktop/allocate-credit-note-numbers", R"({"count":0})" },
        { "GET", "/api/credit-notes/returnable", "" },
        { "GET", "/api/credit-notes?limit=0", "" },
        { "POST", "/api/credit-notes", R"({"refundMode":"cash","items":[{"lineNo":1,"qty":1,"amount":1}]})" },
        { "POST", "/api/credit-notes", R"({"invoiceNumber":"ALP-1","items":[{"lineNo":1,"qty":1,"amount":1}]})" },
        { "POST", "/api/credit-notes", R"({"invoiceNumber":"ALP-1","refundMode":"cheque","items":[{"lineNo":1,"qty":1,"amount":1}]})" },
        { "POST", "/api/credit-notes", R"({"invoiceNumber":"ALP-1","refundMode":"cash","items":[]})" },
        { "POST", "/api/credit-notes", R"({"invoiceNumber":"ALP-1","refundMode":"cash","items":[{"qty":1,"amount":1}]})" },
        { "POST", "/api/credit-notes", R"({"invoiceNumber":"ALP-1","refundMode":"cash","items":[{"lineNo":1,"qty":0,"amount":1}]})" },
        { "POST", "/api/credit-notes", R"({"invoiceNumber":"ALP-1","refundMode":"cash","items":[{"lineNo":1,"qty":-1,"amount":1}]})" },
        { "POST", "/api/credit-notes", R"({"invoiceNumber":"ALP-1","refundMode":"cash","items":[{"lineNo":1,"qty":1,"amount":-5}]})" },
        { "POST", "/api/credit-notes", R"({"invoiceNumber":"ALP-1","refundMode":"cash","items":[{"lineNo":1,"qty":1,"amount":5,"taxAmount":9}]})" },
        { "POST", "/api/credit-notes", R"({"invoiceNumber":"ALP-1","refundMode":"cash","items":[{"lineNo":"1","qty":1,"amount":1}]})" },
        { "POST", "/api/universal/sales", R"({"invoiceNumber":7,"items":[)" + item + "]}" },
        { "POST", "/api/sales", R"({"items":[)" + item + R"(],"sourceDraftId":{"id":1}})" },
        { "POST", "/api/sales/save-draft", R"({"items":[)" + item + "]}" },
        { "POST", "/api/universal/sales/save-draft", R"({"invoiceNumber":"ALP-1","items":"none"})" },
        { "PUT", "/api/settings/organization", R"({"barcodeSequence":0})" },
        { "PUT", "/api/settings/organization", R"({"barcodeSequence":"10"})" },
        { "PUT", "/api/settings/organization", R"({"printPreferences":"thermal"})" },
        { "PUT", "/api/settings/organization", R"({"name":""})" },
        { "PUT", "/api/settings/organization", "[]" },
        { "PUT", "/api/settings/organization", R"({"scaleLayouts":{"prefix":"21"}})" },
        { "PUT", "/api/settings/organization", R"({"scaleLayouts":[{"prefix":"21","itemCodeDigits":4,"valueKind":"weight","decimals":3}]})" },
        { "PUT", "/api/settings/organization", R"({"scaleLayouts":[{"prefix":"2A","itemCodeDigits":5,"valueKind":"weight","decimals":3}]})" },
        { "PUT", "/api/settings/organization", R"({"scaleLayouts":[{"prefix":"21","itemCodeDigits":5,"valueKind":"count","decimals":3}]})" },
        { "PUT", "/api/settings/organization", R"({"scaleLayouts":[{"prefix":"21","itemCodeDigits":5,"valueKind":"price","decimals":7}]})" },
        { "POST", "/api/products/quick-add", R"({"name":"Rice","rate":60,"scaleCode":"12"})" },
        { "POST", "/api/products/quick-add", R"({"name":"Rice","rate":60,"scaleCode":"1234567"})" },
        { "GET", "/api/universal/attributes/custom-suggest?keys=" + std::string(101, 'k'), "" },
    };
    for (const Case& c : cases) {
        const Answer answer = call(c.method, c.path, c.body, headers);
        EXPECT_EQ(answer.status, 400) << c.method << " " << c.path << " " << c.body << " -> " << answer.body.dump();
        // The default of true makes an answer without the field fail, and a missing message fails
        // the same way below.
        EXPECT_FALSE(answer.body.value("success", true)) << c.path << " " << c.body;
        EXPECT_FALSE(answer.body.value("message", "").empty()) << c.path << " " << c.body;
    }
    // The service is still answering after all of that.
    EXPECT_EQ(get("/api/workspaces/mine", headers).status, 200);
}

// A GSTIN that cannot be anybody's (its check character, state code or shape
// is wrong) is a well-formed request the service still refuses: 422.
TEST_F(BadInputTest, InvalidGstinsAnswer422)
{
    const std::string token = tokenFor(Fixture::kAdmin);
    const httplib::Headers headers = workspace(token);
    const std::string item = R"({"variantId":"1","qty":1,"rate":899})";
    // Left open after its last key: a case appends the GSTIN as a quoted value and the closing
    // brace.
    const std::string sale = R"({"invoiceType":"B2B","items":[)" + item + R"(],"customerGstin":)";
    struct Case {
        std::string method;
        std::string path;
        std::string body;
    };
    // The rows vary the valid 27AAPFU0939F1ZV: A instead of V at the end, state code 45, X in
    // place of the Z, one character short, and cut off with spaces. The PUT row puts another state
    // code, 29, in front of the old check character; since that character is computed from the
    // ones before it, V no longer fits.
    const std::vector<Case> cases = {
        { "POST", "/api/customers", R"({"name":"Asha","gstin":"27AAPFU0939F1ZA"})" },
        { "POST", "/api/universal/customers", R"({"name":"Asha","gstin":"45AAPFU0939F1ZV"})" },
        { "POST", "/api/universal/customers", R"({"name":"Asha","gstin":"27AAPFU0939F1XV"})" },
        { "POST", "/api/universal/customers", R"({"name":"Asha","gstin":"27AAPFU0939F1Z"})" },
        { "PUT", "/api/universal/customers/1", R"({"gstin":"29AAPFU0939F1ZV"})" },
        { "POST", "/api/sales", sale + R"("27AAPFU0939F1ZA"})" },
        { "POST", "/api/universal/sales", sale + R"("27 AAPFU 0939"})" },
    };
    for (const Case& c : cases) {
        const Answer answer = call(c.method, c.path, c.body, headers);
        EXPECT_EQ(answer.status, 422) << c.method << " " << c.path << " " << c.body << " -> " << answer.body.dump();
        EXPECT_EQ(answer.body.value("code", ""), "INVALID_GSTIN") << c.path << " " << c.body;
        EXPECT_FALSE(answer.body.value("message", "").empty()) << c.path << " " << c.body;
    }
    // The same requests with a valid GSTIN, typed in lower case, are taken.
    EXPECT_EQ(call("POST", "/api/universal/customers", R"({"name":"Asha","gstin":"27aapfu0939f1zv"})", headers).status, 200);
    // The sale goes through without an invoice number, so the GSTIN alone was what the sale rows
    // above were refused for.
    EXPECT_EQ(call("POST", "/api/universal/sales", sale + R"("27AAPFU0939F1ZV"})", headers).status, 200);
}

namespace {

// A body endpoint with a body it accepts, the fields it cannot do without,
// whether an empty body is a complete request for it, and the size beyond
// which a body is refused unread (0: the server's own limit).
struct BodyEndpoint {
    std::string method;
    std::string path;
    // Also the source of the mutations: a field added here is sent as an object, a list and true,
    // so the endpoint has to refuse all three for it. Its being a string or a number decides which
    // further values are tried.
    json valid;
    std::vector<std::string> required;
    bool emptyBodyAccepted = false;
    size_t maxBodyBytes = 0;
};

// The largest sign-in or renewal body still read: 8192 bytes are parsed, 8193 answer 413.
constexpr size_t kMaxSignInBodyBytes = 8 * 1024;

struct Mutation {
    std::string what;
    std::string body;
    std::string contentType = "application/json";
};

// Builds JSON text that a json value cannot hold or dump() would not write, such as 1e400, a lone
// surrogate or bytes that are not UTF-8. A placeholder string is set as the field and replaced
// after dumping: {"count":5} with count and 1e400 becomes {"count":"@@RAW@@"} and then
// {"count":1e400}. A field that the valid body lacks, such as deep, is added.
std::string withRawValue(const json& valid, const std::string& field, const std::string& rawValue)
{
    json copy = valid;
    copy[field] = "@@RAW@@";
    std::string text = copy.dump();
    // The quotes belong to the marker, so that the raw value stands bare and brings its own when
    // it is a string. The first match is replaced, so a valid body may not contain this text
    // itself.
    const std::string marker = "\"@@RAW@@\"";
    return text.replace(text.find(marker), marker.size(), rawValue);
}

// Every way a body can be wrong, derived from the valid one.
std::vector<Mutation> mutationsOf(const BodyEndpoint& endpoint)
{
    const json& valid = endpoint.valid;
    const std::string text = valid.dump();
    // The first entry is a valid body under the wrong content type. The truncated one loses its
    // closing brace, and the bad key goes in at that same place with the brace written again. The
    // fields deep and note are in none of the valid bodies and still have to be refused: the text
    // is judged as a whole, not just in the fields an endpoint reads.
    std::vector<Mutation> mutations = {
        { "wrong content type", text, "text/plain" },
        { "form content type", "a=1&b=2", "application/x-www-form-urlencoded" },
        { "truncated", text.substr(0, text.size() - 1) },
        { "a list", "[" + text + "]" },
        { "a string", "\"text\"" },
        { "a number", "42" },
        { "null", "null" },
        { "deep nesting", withRawValue(valid, "deep", std::string(100000, '[') + std::string(100000, ']')) },
        { "bad UTF-8 in a key", text.substr(0, text.size() - 1) + ",\"\xff\xfe\":1}" },
        { "lone surrogate", withRawValue(valid, "note", "\"\\ud800\"") },
    };
    // Endpoints whose fields are all optional take an empty body as a request, so it is no
    // mutation there.
    if (!endpoint.emptyBodyAccepted)
        mutations.push_back({ "empty body", "" });
    for (const std::string& field : endpoint.required) {
        json missing = valid;
        missing.erase(field);
        mutations.push_back({ "missing " + field, missing.dump() });
    }
    for (const auto& [field, value] : valid.items()) {
        // A value can have the right outer type and still be wrong: for items, [1] is a list as
        // expected, but its element is no object.
        for (const char* wrong : { "{\"a\":1}", "[1]", "true" })
            mutations.push_back({ field + " as " + wrong, withRawValue(valid, field, wrong) });
        if (value.is_string()) {
            mutations.push_back({ field + " with bad UTF-8", withRawValue(valid, field, "\"ab\xff\xfe\xc3\"") });
            // Over the 8 KiB of the sign-in endpoints, so it answers 413 there; elsewhere the
            // length of the field has to bring the 400.
            mutations.push_back({ field + " very long", withRawValue(valid, field, json(std::string(100000, 'x')).dump()) });
        }
        if (value.is_number()) {
            // 1e300 is a finite double far beyond a 64-bit integer, 1e400 is beyond a double as
            // well, and 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer
            // holds. Converted without a range check, such values would not come out as the number
            // sent.
            for (const char* huge : { "1e300", "-1e300", "1e400", "18446744073709551616", "\"ten\"" })
                mutations.push_back({ field + " = " + huge, withRawValue(valid, field, huge) });
        }
    }
    return mutations;
}

}

// Every body endpoint, every kind of bad body: each answers 400 with a
// message, and the service still serves the valid body afterwards.
TEST_F(BadInputTest, EveryBodyEndpointRefusesEveryKindOfBadBodyWith400)
{
    const std::string token = tokenFor(Fixture::kAdmin);
    const httplib::Headers headers = workspace(token, Fixture::kAlphaStore, "POS_GARMENT", "");
    // A session of its own for the refresh endpoint: the valid body there spends this token, while
    // the access token in the headers belongs to another sign-in and stays usable.
    const std::string refreshToken
        = post("/api/auth/login", { { "email", Fixture::kAdmin }, { "password", Fixture::kPassword } })
              .body.value("refreshToken", "");
    const json item = { { "variantId", "1" }, { "name", "Linen Shirt" }, { "qty", 1 }, { "rate", 899 } };
    const json sale = { { "invoiceNumber", allocatedNumber(token) }, { "deviceId", "device-1" }, { "customerName", "Ravi" },
        { "grandTotal", 899 }, { "items", json::array({ item }) } };
    // The second sale needs a number of its own, because the sync sale uses up the first one
    // before this endpoint is reached.
    json onlineSale = sale;
    onlineSale["invoiceNumber"] = allocatedNumber(token);
    // The order counts: the draft carries the number that the sync sale has recorded by then. The
    // login row yields 23 bad bodies: the 10 fixed ones, the empty one, 2 with a missing field and
    // 5 for each of its 2 strings. They must not count as failed sign-ins, or the address would be
    // over its limit when the valid body is sent.
    const std::vector<BodyEndpoint> endpoints = {
        { "POST", "/api/auth/login", { { "email", Fixture::kCashier }, { "password", Fixture::kPassword } },
            { "email", "password" }, false, kMaxSignInBodyBytes },
        { "POST", "/api/auth/refresh", { { "refreshToken", refreshToken } }, { "refreshToken" }, false,
            kMaxSignInBodyBytes },
        { "POST", "/api/desktop/register-device", { { "deviceId", "till-9" } }, { "deviceId" } },
        { "POST", "/api/desktop/allocate-numbers", { { "deviceId", "till-9" }, { "count", 5 } },
            { "deviceId", "count" } },
        { "POST", "/api/desktop/reserve-invoice-number", { { "deviceId", "till-9" } }, {}, true },
        { "POST", "/api/sync/sale", sale, { "invoiceNumber", "items" } },
        { "POST", "/api/sales", onlineSale, { "items" } },
        { "POST", "/api/universal/sales/save-draft", sale, { "invoiceNumber", "items" } },
        { "POST", "/api/products/quick-add", { { "name", "Kurta" }, { "rate", 10 }, { "qty", 2 } }, { "name" } },
        { "POST", "/api/customers", { { "name", "Anita" }, { "phone", "9820012345" } }, { "name" } },
        { "PUT", "/api/universal/customers/1", { { "name", "Ravi K" }, { "city", "Pune" } }, {}, true },
        { "PUT", "/api/settings/organization", { { "name", "Alpha Retail" }, { "barcodeSequence", 500 } }, {}, true },
    };
    httplib::Client client("127.0.0.1", port());
    for (const BodyEndpoint& endpoint : endpoints) {
        for (const Mutation& mutation : mutationsOf(endpoint)) {
            const auto result = endpoint.method == "PUT"
                ? client.Put(endpoint.path, headers, mutation.body, mutation.contentType.c_str())
                : client.Post(endpoint.path, headers, mutation.body, mutation.contentType.c_str());
            ASSERT_TRUE(result) << endpoint.path << " " << mutation.what << ": no answer";
            const json body = json::parse(result->body, nullptr, false);
            // Size comes first: the login body with 200000 brackets answers 413, while the same
            // mutation on /api/customers, which has no limit set here, answers 400.
            const bool oversized = endpoint.maxBodyBytes > 0 && mutation.body.size() > endpoint.maxBodyBytes;
            EXPECT_EQ(result->status, oversized ? 413 : 400) << endpoint.path << " " << mutation.what << " -> " << result->body.substr(0, 300);
            EXPECT_FALSE(body.value("success", true)) << endpoint.path << " " << mutation.what;
            EXPECT_FALSE(body.value("message", "").empty()) << endpoint.path << " " << mutation.what;
        }
        // Sent once, after the bad ones: the refresh token and the invoice numbers for recorded
        // sales work a single time, so a 200 shows that no refused body used them up.
        const Answer answer = call(endpoint.method, endpoint.path, endpoint.valid.dump(), headers);
        EXPECT_EQ(answer.status, 200) << endpoint.path << " valid body -> " << answer.body.dump();
    }
}

// Sales that read well but may not be recorded: refused for good with a
// status and a code the terminal acts on, and a message for the cashier.
TEST_F(BadInputTest, SalesThatMayNotBeRecordedAnswer409Or422WithACode)
{
    const std::string token = tokenFor(Fixture::kAdmin);
    const httplib::Headers headers = workspace(token);
    const json item = { { "variantId", "1" }, { "name", "Linen Shirt" }, { "qty", 1 }, { "rate", 899 } };
    auto sale = [&](const std::string& number) {
        return json { { "invoiceNumber", number }, { "customerName", "Ravi" }, { "grandTotal", 899 },
            { "items", json::array({ item }) } };
    };
    // Recorded first, so that the same number with another customer name is a different sale under
    // a number in use, which is a 409 and not a repeat.
    const std::string used = allocatedNumber(token);
    ASSERT_EQ(post("/api/sync/sale", sale(used), headers).status, 200);
    json otherSale = sale(used);
    otherSale["customerName"] = "Meena";
    const Answer otherTill = post("/api/desktop/allocate-numbers", { { "deviceId", "till-2" }, { "count", 5 } }, headers);
    // The first number of the range just given to till-2. The sale itself is not sent as till-2,
    // so the number is another device's.
    const std::string otherTillNumber = "ALP-" + std::to_string(otherTill.body["data"].value("rangeStart", 0LL));
    // On an allocated number, so that the figures are the one thing wrong: the line comes to 899
    // and the total says 99.
    json wrongTotal = sale(allocatedNumber(token));
    wrongTotal["grandTotal"] = 99;
    json negativeTotal = sale(allocatedNumber(token));
    // Quantity and total agree here, -1 times 899 being -899, and the sale is refused all the
    // same: adding up is not enough for a negative total.
    negativeTotal["items"][0]["qty"] = -1;
    negativeTotal["grandTotal"] = -899;

    struct Case {
        std::string path;
        json body;
        int status;
        std::string code;
    };
    const std::vector<Case> cases = {
        { "/api/sync/sale", otherSale, 409, "INVOICE_NUMBER_TAKEN" },
        { "/api/sync/sale", sale(otherTillNumber), 422, "INVOICE_NUMBER_OF_ANOTHER_DEVICE" },
        { "/api/sync/sale", sale("ALP-99999"), 422, "INVOICE_NUMBER_NOT_ALLOCATED" },
        { "/api/sync/sale", wrongTotal, 422, "SALE_FIGURES_DIFFER" },
        { "/api/sync/sale", negativeTotal, 422, "SALE_FIGURES_DIFFER" },
        { "/api/sales", wrongTotal, 422, "SALE_FIGURES_DIFFER" },
        { "/api/universal/sales", negativeTotal, 422, "SALE_FIGURES_DIFFER" },
    };
    for (const Case& c : cases) {
        const Answer answer = post(c.path, c.body, headers);
        EXPECT_EQ(answer.status, c.status) << c.path << " " << c.body.dump() << " -> " << answer.body.dump();
        EXPECT_FALSE(answer.body.value("success", true));
        EXPECT_EQ(answer.body.value("code", ""), c.code) << answer.body.dump();
        EXPECT_FALSE(answer.body.value("message", "").empty());
    }
}

// Query values of every shape on every reading endpoint: a refusal is a 4xx
// with a message, never a 5xx.
TEST_F(BadInputTest, OddQueryValuesNeverAnswer5xx)
{
    const httplib::Headers headers = workspace(tokenFor(Fixture::kAdmin));
    const std::vector<std::string> paths = { "/api/workspaces/mine?x=", "/api/sync/bootstrap?productPage=",
        "/api/sync/bootstrap?customerPage=", "/api/sync/bootstrap?productCursor=", "/api/sync/delta?since=", "/api/sync/status?deviceId=",
        "/api/garment/products/suggest?query=", "/api/universal/customers?search=", "/api/sales/drafts?x=",
        "/api/universal/attributes/brand?x=", "/api/universal/attributes/custom-suggest?keys=",
        "/api/universal/settings/setup?x=", "/api/settings/organization?x=" };
    // Among them are bytes that are not UTF-8, a zero byte, numbers past a double and past 64
    // bits, an overlong text, empty list items, and a valid time with a zero byte behind it, where
    // a parser stopping at the zero would miss the rest. They are percent-encoded already, because
    // the loop below appends them to the path as they stand.
    const std::vector<std::string> values = { "%FF%FE%C3", "%00", "-1", "1e400", "99999999999999999999999",
        std::string(5000, 'a'), "%E2%80%AE", "a%2Cb%2C%2C%2C", "2026-01-01T00:00:00.000Z%00", "%27%3B--" };
    for (const std::string& path : paths) {
        for (const std::string& value : values) {
            const Answer answer = get(path + value, headers);
            EXPECT_GE(answer.status, 200) << path << value;
            EXPECT_LT(answer.status, 500) << path << value << " -> " << answer.body.dump();
            if (answer.status >= 400)
                EXPECT_FALSE(answer.body.value("message", "").empty()) << path << value;
        }
    }
    // These ids fit 64 bits but name no record: absent, not malformed, so 404 and not 400.
    for (const char* path : { "/api/sales/99999999999999999", "/api/universal/sales/0", "/api/sales/drafts/-1" })
        EXPECT_EQ(get(path, headers).status, 404) << path;
}

// Sign-in and renewal take a few short fields; anything over 8 KiB is refused
// unparsed, whether or not it would parse.
TEST_F(BadInputTest, SignInAndRefreshBodiesOver8KiBAnswer413)
{
    // Pads a body to an exact size in bytes. The empty note goes in first so that its key and
    // quotes are measured with the rest: the renewal body then takes 36 bytes, and a size of 8192
    // leaves room for 8156 x, each one byte in JSON. The size must not be below the measured
    // length, as the subtraction is unsigned and would wrap.
    const auto padded = [](json body, size_t size) {
        body["note"] = "";
        body["note"] = std::string(size - body.dump().size(), 'x');
        return body.dump();
    };
    // Both are well formed but hold wrong credentials, so a body that is read ends in 401 and one
    // that is not ends in 413.
    const json signIn = { { "email", Fixture::kCashier }, { "password", "wrong" } };
    const json renewal = { { "refreshToken", "made-up" } };
    struct Case {
        std::string path;
        std::string body;
        int status;
    };
    // The rows at 8193 and 8192 bytes fix the limit from both sides. The rows of bare brackets
    // would not parse at all, and 413 instead of 400 shows that the size is judged first.
    for (const Case& c : std::vector<Case> {
             { "/api/auth/login", std::string(100000, '{'), 413 },
             { "/api/auth/login", padded(signIn, kMaxSignInBodyBytes + 1), 413 },
             { "/api/auth/refresh", padded(renewal, kMaxSignInBodyBytes + 1), 413 },
             { "/api/auth/refresh", std::string(kMaxSignInBodyBytes + 1, '['), 413 },
             { "/api/auth/login", padded(signIn, kMaxSignInBodyBytes), 401 },
             { "/api/auth/refresh", padded(renewal, kMaxSignInBodyBytes), 401 },
         }) {
        const Answer answer = call("POST", c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << c.path << " " << c.body.size() << " bytes -> " << answer.body.dump();
        EXPECT_FALSE(answer.body.value("success", true)) << c.path;
        EXPECT_FALSE(answer.body.value("message", "").empty()) << c.path;
    }
}

TEST_F(BadInputTest, UnknownPathsAnswer404InTheEnvelope)
{
    // Sent without a token: an unknown path is reported as missing, not as 401.
    const Answer answer = get("/api/no-such-thing");
    EXPECT_EQ(answer.status, 404);
    EXPECT_FALSE(answer.body["success"].get<bool>());
    EXPECT_EQ(answer.body["message"], "Not found");
}
