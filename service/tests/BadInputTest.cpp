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
        { "POST", "/api/auth/login", std::string(100000, '{') },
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
        { "POST", "/api/universal/sales", R"({"invoiceNumber":7,"items":[)" + item + "]}" },
        { "POST", "/api/sales", R"({"items":[)" + item + R"(],"sourceDraftId":{"id":1}})" },
        { "POST", "/api/sales/save-draft", R"({"items":[)" + item + "]}" },
        { "POST", "/api/universal/sales/save-draft", R"({"invoiceNumber":"ALP-1","items":"none"})" },
        { "PUT", "/api/settings/organization", R"({"barcodeSequence":0})" },
        { "PUT", "/api/settings/organization", R"({"barcodeSequence":"10"})" },
        { "PUT", "/api/settings/organization", R"({"printPreferences":"thermal"})" },
        { "PUT", "/api/settings/organization", R"({"name":""})" },
        { "PUT", "/api/settings/organization", "[]" },
        { "GET", "/api/universal/attributes/custom-suggest?keys=" + std::string(101, 'k'), "" },
    };
    for (const Case& c : cases) {
        const Answer answer = call(c.method, c.path, c.body, headers);
        EXPECT_EQ(answer.status, 400) << c.method << " " << c.path << " " << c.body << " -> " << answer.body.dump();
        EXPECT_FALSE(answer.body.value("success", true)) << c.path << " " << c.body;
        EXPECT_FALSE(answer.body.value("message", "").empty()) << c.path << " " << c.body;
    }
    // The service is still answering after all of that.
    EXPECT_EQ(get("/api/workspaces/mine", headers).status, 200);
}

TEST_F(BadInputTest, UnknownPathsAnswer404InTheEnvelope)
{
    const Answer answer = get("/api/no-such-thing");
    EXPECT_EQ(answer.status, 404);
    EXPECT_FALSE(answer.body["success"].get<bool>());
    EXPECT_EQ(answer.body["message"], "Not found");
}
