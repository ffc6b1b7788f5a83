/*
 * Drives the sale routes over HTTP through the life of a bill: parked as a draft, finished as a
 * final bill, read back, found by number and deleted. The tests start from one sample bill, change
 * the few fields that matter and judge the result by the answer, the list of drafts and the stock
 * left. Numbers come from the service first, by reserving one or allocating a range, because a
 * final bill keeps only a number that was handed out to it. Expected stock and numbers such as
 * ALP-1 count from the fixture's starting state, so an added sale or reservation shifts them.
 */
#include "TestService.h"

#include <set>

class SaleTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_token = tokenFor(Fixture::kCashier);
    }

    // A bill as the terminal builds it: cart lines with what the catalogue gave them.
    static json bill(const std::string& invoiceNumber, const std::string& status = "final")
    {
        // The totals follow from the lines and have to be changed with them. The shirt is 899 * 2
        // less 179.8, or 1618.2; with the saree's 4999 that is 6617.2, and less 100 it is 6517.2.
        // The line taxes, 77.06 and 535.61, are scaled by 6517.2 / 6617.2 to 603.41. Cash of 6600
        // less 82.80 returned matches the total.
        return {
            { "invoiceNumber", invoiceNumber },
            { "customerId", "1" },
            { "customerName", "Ravi Kumar" },
            { "customerPhone", "9876543210" },
            { "invoiceType", "B2C" },
            { "customerGstin", "" },
            { "items",
                { { { "id", "line-a" }, { "productId", "1" }, { "variantId", "1" }, { "barcode", "ALP-SHIRT-S" },
                      { "name", "Linen Shirt" }, { "brand", "Desi Threads" }, { "category", "Shirt" }, { "unit", "PCS" },
                      { "size", "S" }, { "color", "White" }, { "hsn", "6205" }, { "sku", "-" }, { "mrp", 999 },
                      { "rate", 899 }, { "qty", 2 }, { "discountValue", 10 }, { "discountAmount", 179.8 }, { "taxRate", 5 },
                      { "moduleData", { { "designNo", "SH-1" }, { "_billingDiscountMode", "percent" }, { "_billingDiscountValue", 10 } } } },
                    { { "id", "line-b" }, { "productId", "2" }, { "variantId", "4" }, { "qty", 1 }, { "rate", 4999 },
                        { "taxRate", 12 } } } },
            { "globalDiscountAmt", 100 },
            { "globalDiscountValue", 100 },
            { "globalDiscountType", "amount" },
            { "tableDiscountMode", "percent" },
            { "taxAmount", 603.41 },
            { "grandTotal", 6517.2 },
            { "status", status },
            { "tender", { { "cash", "6600" }, { "modes", json::array() }, { "cashReturn", "82.80" }, { "creditAmount", "0.00" } } },
        };
    }

    Answer saveFinal(const json& payload, const std::string& base = "/api/sales")
    {
        return post(base, payload, workspace(m_token));
    }

    Answer saveDraft(const json& payload) { return post("/api/sales/save-draft", payload, workspace(m_token)); }

    json drafts(const std::string& base = "/api/sales")
    {
        const Answer answer = get(base + "/drafts", workspace(m_token));
        // EXPECT is used because googletest's ASSERT macros work only in functions that return
        // void.
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["data"];
    }

    double stockOf(const std::string& barcode)
    {
        const Answer answer = get("/api/garment/products/suggest?query=" + barcode, workspace(m_token));
        // Reads the first suggestion, so pass a full barcode that puts the wanted variant first.
        return answer.body["data"][0]["stock"].get<double>();
    }

    // Each call uses up a number of the store, so tests that expect ALP-1 by name depend on how
    // many calls came before.
    std::string reserve()
    {
        const Answer answer = post("/api/desktop/reserve-invoice-number", json::object(), workspace(m_token));
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["data"]["invoiceNumber"];
    }

    std::string m_token;
};

TEST_F(SaleTest, AFinalBillLowersStockAndRemovesTheDraftItFinishes)
{
    // Parked under the very number that reserve() gives out next. The final bill below is saved as
    // ALP-1 as well, and this draft still has to survive, since the bill names another draft as
    // its source.
    const Answer parkedByNumber = saveDraft(bill("ALP-1", "draft"));
    ASSERT_EQ(parkedByNumber.status, 200) << parkedByNumber.body.dump();
    const Answer parkedById = saveDraft(bill("INV-123456", "draft"));
    ASSERT_EQ(parkedById.status, 200);
    ASSERT_EQ(drafts().size(), 2u);

    // Finishing the draft loaded by id, under a freshly reserved number.
    json finalBill = bill(reserve());
    finalBill["sourceDraftId"] = parkedById.body["data"]["id"];
    finalBill["sourceDraftInvoiceNumber"] = "INV-123456";
    const Answer saved = saveFinal(finalBill);
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    EXPECT_TRUE(saved.body["success"].get<bool>());
    EXPECT_EQ(saved.body["data"]["invoiceNumber"], "ALP-1");
    EXPECT_EQ(saved.body["data"]["status"], "final");
    EXPECT_EQ(stockOf("ALP-SHIRT-S"), 8);
    EXPECT_EQ(stockOf("ALP-SAREE-R"), 2);
    ASSERT_EQ(drafts().size(), 1u);

    // An offline bill uploaded later finishes the draft parked under its number.
    json uploaded = bill(allocatedNumber(m_token));
    // This id is none the service gave to a draft here, so the draft can be matched only by the
    // invoice number in the next field.
    uploaded["sourceDraftId"] = "q-1767225600000-abc1234";
    uploaded["sourceDraftInvoiceNumber"] = "ALP-1";
    ASSERT_EQ(post("/api/sync/sale", uploaded, workspace(m_token)).status, 200);
    EXPECT_TRUE(drafts().empty());
    // Two bills of two shirts each have taken the fixture's 10 down to 6.
    EXPECT_EQ(stockOf("ALP-SHIRT-S"), 6);
}

TEST_F(SaleTest, ASavedBillReadsBackWithEverythingTheTerminalLoads)
{
    const Answer saved = saveDraft(bill("ALP-9", "draft"));
    ASSERT_EQ(saved.status, 200);
    const std::string id = saved.body["data"]["id"];
    {
        const Answer answer = get("/api/sales/" + id, workspace(m_token));
        ASSERT_EQ(answer.status, 200);
        const json& loaded = answer.body["data"];
        EXPECT_EQ(loaded["invoiceNumber"], "ALP-9");
        EXPECT_EQ(loaded["status"], "draft");
        EXPECT_EQ(loaded["invoiceType"], "B2C");
        EXPECT_EQ(loaded["customerGstin"], "");
        EXPECT_EQ(loaded["customer"]["id"], "1");
        EXPECT_EQ(loaded["customer"]["name"], "Ravi Kumar");
        EXPECT_EQ(loaded["customer"]["phone"], "9876543210");
        EXPECT_EQ(loaded["globalDiscountAmt"], 100);
        EXPECT_EQ(loaded["globalDiscountValue"], 100);
        EXPECT_EQ(loaded["globalDiscountType"], "amount");
        EXPECT_EQ(loaded["tableDiscountMode"], "percent");
        EXPECT_EQ(loaded["grandTotal"], 6517.2);
        ASSERT_EQ(loaded["items"].size(), 2u);

        // The loaded shape differs from the saved one: rate comes back as price, qty as quantity
        // and variantId as productVariantId, while the flat catalogue fields are nested under
        // product and variant.
        const json& shirt = loaded["items"][0];
        EXPECT_EQ(shirt["productId"], "1");
        EXPECT_EQ(shirt["productVariantId"], "1");
        EXPECT_EQ(shirt["price"], 899);
        EXPECT_EQ(shirt["quantity"], 2);
        EXPECT_EQ(shirt["discountAmount"], 179.8);
        // Sent only inside moduleData, this value is expected on the line itself after loading.
        EXPECT_EQ(shirt["_billingDiscountValue"], 10);
        EXPECT_EQ(shirt["moduleData"]["designNo"], "SH-1");
        EXPECT_EQ(shirt["product"]["name"], "Linen Shirt");
        EXPECT_EQ(shirt["product"]["hsn"], "6205");
        EXPECT_EQ(shirt["product"]["taxRate"], 5);
        EXPECT_EQ(shirt["product"]["brand"]["name"], "Desi Threads");
        EXPECT_EQ(shirt["product"]["category"]["name"], "Shirt");
        EXPECT_EQ(shirt["product"]["unit"]["shortName"], "PCS");
        EXPECT_EQ(shirt["variant"]["barcode"], "ALP-SHIRT-S");
        EXPECT_EQ(shirt["variant"]["mrp"], 999);
        EXPECT_EQ(shirt["variant"]["size"]["name"], "S");
        EXPECT_EQ(shirt["variant"]["color"]["name"], "White");

        // A line that carried only ids is completed from the catalogue.
        const json& saree = loaded["items"][1];
        EXPECT_EQ(saree["product"]["name"], "Silk Saree");
        EXPECT_EQ(saree["product"]["taxRate"], 12);
        EXPECT_EQ(saree["product"]["brand"]["name"], "Mysore Silk House");
        EXPECT_EQ(saree["variant"]["barcode"], "ALP-SAREE-R");
        EXPECT_EQ(saree["variant"]["color"]["name"], "Red");
        EXPECT_EQ(saree["variant"]["mrp"], 5200);
    }

    json walkIn = bill("ALP-10", "draft");
    // With no id, name or phone left, the answer has to carry a null customer and not an object of
    // blanks.
    walkIn["customerId"] = nullptr;
    walkIn["customerName"] = "";
    walkIn["customerPhone"] = "";
    const Answer walkInSaved = saveDraft(walkIn);
    EXPECT_TRUE(walkInSaved.body["data"]["customer"].is_null());
}

TEST_F(SaleTest, AFinalBillIsFoundByItsNumberForPrintingAgainAndNothingElseIs)
{
    // The bill is saved under the number reserved for it; a number typed with odd characters
    // that was never handed out is renumbered, so it is found only under the stored number.
    const std::string number = reserve();
    ASSERT_EQ(saveFinal(bill(number)).status, 200);
    const Answer renumbered = saveFinal(bill("ALP-77 / A&B"));
    ASSERT_EQ(renumbered.status, 200);
    ASSERT_NE(renumbered.body["data"]["invoiceNumber"], "ALP-77 / A&B");
    ASSERT_EQ(saveDraft(bill("ALP-78", "draft")).status, 200);
    // The query goes into the URL as it is, so callers have to percent-encode it; a bare & in a
    // number would end the parameter early.
    const auto byNumber = [&](const std::string& base, const std::string& query, const httplib::Headers& headers) {
        return get(base + "/by-number?invoiceNumber=" + query, headers);
    };
    const Answer found = byNumber("/api/sales", number, workspace(m_token));
    ASSERT_EQ(found.status, 200) << found.body.dump();
    EXPECT_EQ(found.body["data"]["invoiceNumber"], number);
    EXPECT_EQ(found.body["data"]["status"], "final");
    EXPECT_EQ(found.body["data"]["items"].size(), 2u);
    EXPECT_EQ(found.body["data"]["tender"]["cash"], "6600");

    // A draft, an unknown or empty number, another module's or organisation's bill: not found.
    const httplib::Headers beta = workspace(tokenFor(Fixture::kOther), Fixture::kBetaStore);
    // ALP-78 exists but only as a draft. The encoded queries check that a percent sign or quote is
    // matched as plain text, and that the number typed for the renumbered bill leads nowhere. The
    // pharmacy row asks the same store for a number that does exist, in another module.
    for (const auto& [base, query, headers] : std::vector<std::tuple<std::string, std::string, httplib::Headers>> {
             { "/api/sales", "ALP-78", workspace(m_token) },
             { "/api/sales", "ALP-79", workspace(m_token) },
             { "/api/sales", "", workspace(m_token) },
             { "/api/sales", "ALP-77%25%27%20OR%201%3D1", workspace(m_token) },
             { "/api/sales", "ALP-77%20%2F%20A%26B", workspace(m_token) },
             { "/api/universal/sales", number, workspace(m_token, Fixture::kAlphaStore, "POS_PHARMA") },
             { "/api/sales", number, beta } }) {
        const Answer answer = byNumber(base, query, headers);
        EXPECT_EQ(answer.status, 404) << query << " " << answer.body.dump();
        EXPECT_EQ(answer.body["message"], "Sale not found");
    }
}

TEST_F(SaleTest, DraftsAreListedNewestFirstReplacedUnderTheirNumberAndDeleted)
{
    ASSERT_EQ(saveDraft(bill("ALP-11", "draft")).status, 200);
    ASSERT_EQ(saveDraft(bill("DRAFT-00001234", "draft")).status, 200);
    json changed = bill("ALP-11", "draft");
    // This total does not follow from the lines, which still come to 6517.2, and the save is
    // expected to succeed: a draft is not held to the arithmetic of a final bill.
    changed["grandTotal"] = 100;
    ASSERT_EQ(saveDraft(changed).status, 200);
    json pharmaDraft = bill("ALP-12", "draft");
    ASSERT_EQ(post("/api/universal/sales/save-draft", pharmaDraft, workspace(m_token, Fixture::kAlphaStore, "POS_PHARMA")).status, 200);

    const json list = drafts();
    // Four saves leave two entries: the second ALP-11 replaced the first, and the pharmacy draft
    // belongs to another module. Replacing also moved ALP-11 ahead of the draft saved in between.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["invoiceNumber"], "ALP-11");
    EXPECT_EQ(list[0]["grandTotal"], 100);
    EXPECT_EQ(list[1]["invoiceNumber"], "DRAFT-00001234");
    EXPECT_FALSE(list[0]["createdAt"].get<std::string>().empty());

    const std::string id = list[0]["id"];
    const Answer deleted = call("DELETE", "/api/sales/drafts/" + id, {}, workspace(m_token));
    ASSERT_EQ(deleted.status, 200) << deleted.body.dump();
    EXPECT_TRUE(deleted.body["success"].get<bool>());
    EXPECT_EQ(drafts().size(), 1u);
    const Answer again = call("DELETE", "/api/sales/drafts/" + id, {}, workspace(m_token));
    EXPECT_EQ(again.status, 404);
    EXPECT_FALSE(again.body["message"].get<std::string>().empty());

    // A final bill is no draft to delete.
    const Answer finished = saveFinal(bill(reserve()));
    EXPECT_EQ(call("DELETE", "/api/sales/drafts/" + finished.body["data"]["id"].get<std::string>(), {}, workspace(m_token)).status, 404);
}

TEST_F(SaleTest, ADraftNeverReplacesOrRemovesAnotherTerminalsDraftUnderTheSameNumber)
{
    // Only the device id differs between the tills; user, store and module are the same, so it
    // alone keeps the two drafts apart.
    auto onTill = [&](const std::string& deviceId) {
        return workspace(m_token, Fixture::kAlphaStore, "POS_GARMENT", deviceId);
    };
    json first = bill("DRAFT-00001234", "draft");
    ASSERT_EQ(post("/api/sales/save-draft", first, onTill("till-1")).status, 200);
    json second = bill("DRAFT-00001234", "draft");
    second["customerName"] = "Meena Shah";
    ASSERT_EQ(post("/api/sales/save-draft", second, onTill("till-2")).status, 200);
    // drafts() names neither till and still gets both drafts, so the list covers the store's
    // workspace and not a single device.
    EXPECT_EQ(drafts().size(), 2u);
    // Saved again on its own till, a draft replaces its earlier self only.
    ASSERT_EQ(post("/api/sales/save-draft", second, onTill("till-2")).status, 200);
    ASSERT_EQ(drafts().size(), 2u);

    // Finishing till-2's draft by its number leaves till-1's.
    json finished = bill(reserve());
    // No sourceDraftId is sent, which leaves number and till as the only way to tell the two
    // drafts apart.
    finished["sourceDraftInvoiceNumber"] = "DRAFT-00001234";
    ASSERT_EQ(post("/api/sales", finished, onTill("till-2")).status, 200);
    const json left = drafts();
    ASSERT_EQ(left.size(), 1u);
    // The customer name shows which draft is left, as both carry the same number.
    EXPECT_EQ(left[0]["customerName"], "Ravi Kumar");
}

TEST_F(SaleTest, AnotherOrganisationsBillsAreNeverShownOrTouched)
{
    const Answer draft = saveDraft(bill("ALP-20", "draft"));
    const std::string id = draft.body["data"]["id"];
    const std::string other = tokenFor(Fixture::kOther);
    const httplib::Headers beta = workspace(other, Fixture::kBetaStore);

    const Answer read = get("/api/sales/" + id, beta);
    // Answered like an id that does not exist, so the reply does not reveal that the draft is
    // there.
    EXPECT_EQ(read.status, 404);
    EXPECT_FALSE(read.body.contains("data"));
    EXPECT_TRUE(get("/api/sales/drafts", beta).body["data"].empty());
    EXPECT_EQ(call("DELETE", "/api/sales/drafts/" + id, {}, beta).status, 404);
    // Naming Alpha's store in the headers is refused before anything is read.
    EXPECT_EQ(get("/api/sales/" + id, workspace(other, Fixture::kAlphaStore)).status, 403);
    // Finishing Beta's bill with Alpha's draft id leaves Alpha's draft.
    json betaBill = bill(allocatedNumber(other, Fixture::kBetaStore));
    setPlainLines(betaBill, { { { "variantId", "7" }, { "qty", 1 }, { "rate", 650 } } }, 650);
    // Id and number both point at Alpha's draft, to cover each way a source draft is looked up.
    // The sale itself is still expected to succeed.
    betaBill["sourceDraftId"] = id;
    betaBill["sourceDraftInvoiceNumber"] = "ALP-20";
    ASSERT_EQ(post("/api/sales", betaBill, beta).status, 200);
    EXPECT_EQ(drafts().size(), 1u);
    // The store's own other workspace sees its own drafts only.
    EXPECT_EQ(get("/api/universal/sales/" + id, workspace(m_token, Fixture::kAlphaStore, "POS_PHARMA")).status, 404);
}

TEST_F(SaleTest, AFinalBillSavedOnlineAlwaysGetsANumberOfItsOwn)
{
    const std::string number = reserve();
    const Answer first = saveFinal(bill(number));
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body["data"]["invoiceNumber"], number);
    // Sent again unchanged (an answer lost on the way): the same sale, stock lowered once.
    const Answer resent = saveFinal(bill(number));
    EXPECT_EQ(resent.body["data"]["id"], first.body["data"]["id"]);
    // The flag tells a repeated send from a new sale; the id alone would not show the client that
    // nothing was added.
    EXPECT_TRUE(resent.body["data"]["duplicate"].get<bool>());
    EXPECT_EQ(stockOf("ALP-SHIRT-S"), 8);

    // Another bill under a number typed over takes the store's next number;
    // so does a bill without a number, with a draft's number, or with one the
    // store never handed out (a later range would hold it for another sale).
    json other = bill(number);
    // One changed field is enough to make this another bill; left equal, it would be answered as a
    // resend of the first.
    other["customerName"] = "Meena Shah";
    std::set<std::string> numbers = { number };
    for (const json& payload : { other, bill(""), bill("DRAFT-12345678"), bill("ALP-7") }) {
        const Answer answer = saveFinal(payload);
        ASSERT_EQ(answer.status, 200) << answer.body.dump();
        EXPECT_FALSE(answer.body["data"]["duplicate"].get<bool>());
        numbers.insert(answer.body["data"]["invoiceNumber"].get<std::string>());
    }
    // Comparing the whole set catches both a reused number, which would leave fewer than five, and
    // a kept one, such as ALP-7.
    EXPECT_EQ(numbers, (std::set<std::string> { "ALP-1", "ALP-2", "ALP-3", "ALP-4", "ALP-5" }));
    // Five recorded bills of two shirts use up all 10; the resend took none. The saree starts at 3
    // and is sold five times, so running out of stock does not stop a bill from being saved.
    EXPECT_EQ(stockOf("ALP-SHIRT-S"), 0);
}

TEST_F(SaleTest, ABillTypedOnlineUnderAnotherTerminalsNumberTakesTheStoresNextAndLeavesThatNumberToItsTerminal)
{
    const httplib::Headers tillB = workspace(m_token, Fixture::kAlphaStore, "POS_GARMENT", "till-b");
    // Allocating hands the whole range to till-b before a bill uses any of it, so its first number
    // is taken though no sale carries it yet.
    const Answer range = post("/api/desktop/allocate-numbers", { { "deviceId", "till-b" }, { "count", 5 } }, tillB);
    ASSERT_EQ(range.status, 200) << range.body.dump();
    const std::string tillBNumber = "ALP-" + std::to_string(range.body["data"]["rangeStart"].get<long long>());

    // Till A's cashier types till B's number as the Bill No.
    const Answer typed = saveFinal(bill(tillBNumber));
    ASSERT_EQ(typed.status, 200) << typed.body.dump();
    EXPECT_NE(typed.body["data"]["invoiceNumber"], tillBNumber);

    // Till B's sale made offline under that number uploads as its own.
    json offline = bill(tillBNumber);
    // Differs from the bill typed at till A, so a false duplicate flag below cannot be blamed on
    // two equal bills.
    offline["customerName"] = "Meena Shah";
    const Answer uploaded = post("/api/sync/sale", offline, tillB);
    ASSERT_EQ(uploaded.status, 200) << uploaded.body.dump();
    EXPECT_FALSE(uploaded.body["data"]["duplicate"].get<bool>());
    EXPECT_EQ(uploaded.body["data"]["invoiceNumber"], tillBNumber);
}

TEST_F(SaleTest, AnExchangesInvoiceKeepsTheNumberItsCreditNoteNamesOrIsRefused)
{
    const std::string number = reserve();
    json invoice = bill(number);
    invoice["exchangeCreditNoteNumber"] = "CN-ALP-3";
    const Answer saved = saveFinal(invoice);
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    EXPECT_EQ(saved.body["data"]["invoiceNumber"], number);
    EXPECT_EQ(saved.body["data"]["exchangeCreditNoteNumber"], "CN-ALP-3");

    // Under a number the store never handed out, the bill would take another: the credit note
    // would then name a bill that is not this one, so nothing is saved.
    json typed = bill("ALP-777");
    typed["exchangeCreditNoteNumber"] = "CN-ALP-4";
    const Answer refused = saveFinal(typed);
    // Without the credit note the same kind of number is simply replaced, as for ALP-7 above. Any
    // error status will do here; the stock check then shows that only the first invoice was
    // recorded.
    EXPECT_GE(refused.status, 400) << refused.body.dump();
    EXPECT_EQ(stockOf("ALP-SHIRT-S"), 8);
}

TEST_F(SaleTest, ClientsBillingAtTheSameTimeNeverShareANumberOrLoseADecrement)
{
    std::vector<std::string> reserved;
    std::vector<std::string> saved;
    std::mutex numbersMutex;
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c) {
        // c is captured by value because the loop goes on changing it while the threads run. The
        // rest is captured by reference and outlives them, since they are joined before the test
        // ends.
        clients.emplace_back([&, c] {
            const std::string token = tokenFor(c % 2 ? Fixture::kCashier : Fixture::kAdmin);
            for (int i = 0; i < 5; ++i) {
                const std::string number
                    = post("/api/desktop/reserve-invoice-number", json::object(), workspace(token)).body["data"]["invoiceNumber"];
                json sale = bill(number);
                // Half a unit is exact in binary, so 20 subtractions leave no rounding residue and
                // the stock can be compared with exactly 0.
                setPlainLines(sale, { { { "variantId", "2" }, { "qty", 0.5 }, { "rate", 899 } } }, 449.5);
                const Answer answer = post(c % 2 ? "/api/sales" : "/api/universal/sales", sale, workspace(token));
                EXPECT_EQ(answer.status, 200) << answer.body.dump();
                // Both numbers are added under one lock, so the same index in the two vectors
                // means the same bill whatever order the clients finish in. The comparison at the
                // end relies on that.
                std::lock_guard<std::mutex> guard(numbersMutex);
                reserved.push_back(number);
                saved.push_back(answer.body["data"]["invoiceNumber"]);
            }
        });
    }
    // Joining comes before the vectors are read, as the clients are still adding to them;
    // destroying a thread that was not joined would also end the program.
    for (auto& client : clients)
        client.join();
    // Each bill kept the number its client reserved, and no number was handed out twice.
    EXPECT_EQ(saved, reserved);
    EXPECT_EQ(std::set<std::string>(reserved.begin(), reserved.end()).size(), 20u);
    // 4 clients * 5 bills * 0.5 is 10, the whole stock. Were two sales to read the same old value,
    // one decrement would be lost and some stock would remain.
    EXPECT_EQ(stockOf("ALP-SHIRT-M"), 0);
}
