/*
 * Sends bills with known arithmetic through both the upload route and the online route and checks
 * the answers. The tests share one table of correct bills: they are sent unchanged, one is copied
 * and altered to get a 422 naming the figure, and one loses its totals so that the service has to
 * derive them. The amounts are literals, so a changed rate or quantity needs its tax and totals
 * recomputed too.
 */
#include "TestService.h"

#include <functional>

// Final bills as the terminal's bill arithmetic works them out, uploaded and
// saved online; the same bills with one figure altered are refused.
class SaleFiguresTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_token = tokenFor(Fixture::kCashier);
    }

    // Rates include GST, so a line's tax is net * taxRate / (100 + taxRate): 1050 * 2 less 210 is
    // 1890, and 1890 * 5 / 105 gives 90. Nothing is computed here; the caller keeps the figures in
    // step.
    static json line(double rate, double qty, double discountValue, double discountAmount, double taxRate, double taxAmount)
    {
        return { { "variantId", "3" }, { "name", "Cotton Kurta" }, { "rate", rate }, { "qty", qty },
            { "discountValue", discountValue }, { "discountAmount", discountAmount }, { "discountRs", discountAmount },
            { "taxRate", taxRate }, { "taxAmount", taxAmount } };
    }

    // extraValue is the discount as entered and extraAmount what it comes to in money: 5 with
    // "percent" on lines of 6697 is 334.85, while with "amount" the two are equal.
    static json bill(const std::vector<json>& items, const char* lineMode, double extraValue, const char* extraType, double extraAmount,
        double taxAmount, double grandTotal)
    {
        return { { "items", items }, { "tableDiscountMode", lineMode }, { "globalDiscountValue", extraValue },
            { "globalDiscountType", extraType }, { "globalDiscountAmt", extraAmount }, { "taxAmount", taxAmount },
            { "grandTotal", grandTotal }, { "invoiceType", "B2C" }, { "status", "final" } };
    }

    struct Bill {
        const char* what;
        json body;
    };

    // Figures as the terminal computes them, unrounded.
    static std::vector<Bill> terminalBills()
    {
        // The bill's GST is the sum of the line taxes scaled by what the extra discount leaves: 90
        // * 1800 / 1890 is 85.714 in the first bill. A negative extra discount leaves the tax
        // alone, and one larger than the lines brings tax and total to 0. The second entry is also
        // fetched by its index, so keep its place.
        return {
            { "a percent line discount and an extra discount spread over the line",
                bill({ line(1050, 2, 10, 210, 5, 90) }, "percent", 90, "amount", 90, 85.71428571428571, 1800) },
            { "two GST rates, an amount line discount and a percent extra discount",
                bill({ line(899, 2, 100, 100, 5, 80.85714285714286), line(4999, 1, 0, 0, 12, 535.6071428571429) }, "amount",
                    5, "percent", 334.85, 585.6410714285714, 6362.15) },
            { "an item taken back on the bill",
                bill({ line(899, 2, 0, 0, 5, 85.61904761904762), line(450, -1, 0, 0, 12, -48.214285714285715) }, "amount",
                    0, "amount", 0, 37.404761904761905, 1348) },
            { "a surcharge raises the net but not the GST",
                bill({ line(1050, 1, 0, 0, 5, 50) }, "amount", -50, "amount", -50, 50, 1100) },
            { "an extra discount beyond the lines leaves nothing to pay",
                bill({ line(500, 1, 0, 0, 18, 76.27118644067797) }, "amount", 600, "amount", 600, 0, 0) },
            { "figures as a print rounds them", bill({ line(1050, 2, 10, 210, 5, 90) }, "percent", 90, "amount", 90, 85.71, 1800) },
        };
    }

    Answer upload(json body)
    {
        // The body is taken by value, so the number set here does not reach the caller's bill,
        // which goes to the other route as well.
        body["invoiceNumber"] = allocatedNumber(m_token);
        return post("/api/sync/sale", body, workspace(m_token));
    }

    Answer saveOnline(json body)
    {
        body["invoiceNumber"] = "";
        return post("/api/sales", body, workspace(m_token));
    }

    double stockOfKurta()
    {
        const Answer page = get("/api/sync/bootstrap", workspace(m_token));
        for (const json& product : page.body["data"]["products"])
            if (product["variantId"] == "3")
                return product["stock"].get<double>();
        return -1;
    }

    std::string m_token;
};

TEST_F(SaleFiguresTest, EveryBillTheTerminalWorksOutIsRecordedOnlineAndUploaded)
{
    for (const Bill& sale : terminalBills()) {
        for (const Answer& answer : { upload(sale.body), saveOnline(sale.body) }) {
            EXPECT_EQ(answer.status, 200) << sale.what << " " << answer.body.dump();
        }
    }
}

TEST_F(SaleFiguresTest, AFigureThatDoesNotFollowFromTheLinesIsRefusedByName)
{
    const double stockBefore = stockOfKurta();
    const json good = terminalBills()[1].body;
    struct Case {
        const char* figure;
        std::function<void(json&)> alter;
    };
    // Some cases agree with themselves so that only one rule can refuse them: 2000 off a 1798 line
    // leaves -202, whose tax is indeed -9.619. 616.46 and 6697 are the tax and total before the
    // extra discount. 535.62 is 0.013 off and refused, while 85.71 for 85.714 in the table above
    // is accepted.
    const std::vector<Case> cases = {
        { "items[0].discountAmount", [](json& b) { b["items"][0]["discountAmount"] = 10; } },
        { "items[1].taxAmount", [](json& b) { b["items"][1]["taxAmount"] = 535.62; } },
        { "items[0].taxAmount", [](json& b) { b["items"][0]["taxRate"] = 12; } },
        { "items[1]", [](json& b) { b["items"][1]["rate"] = -4999; b["items"][1]["taxAmount"] = -535.6071428571429; } },
        { "items[0]", [](json& b) { b["items"][0]["discountValue"] = 2000; b["items"][0]["discountAmount"] = 2000; b["items"][0]["taxAmount"] = -9.619047619047619; } },
        { "globalDiscountAmt", [](json& b) { b["globalDiscountAmt"] = 0; } },
        { "taxAmount", [](json& b) { b["taxAmount"] = 616.46; } },
        { "grandTotal", [](json& b) { b["grandTotal"] = 6697; } },
        { "grandTotal", [](json& b) { b["grandTotal"] = 6363.5; } },
        { "grandTotal", [](json& b) { b["items"] = json::array({ line(100, -1, 0, 0, 0, 0) }); b["globalDiscountAmt"] = 0; b["globalDiscountValue"] = 0; b["taxAmount"] = 0; b["grandTotal"] = -100; } },
    };
    for (const Case& altered : cases) {
        json body = good;
        altered.alter(body);
        for (const Answer& answer : { upload(body), saveOnline(body) }) {
            EXPECT_EQ(answer.status, 422) << altered.figure << " " << answer.body.dump();
            EXPECT_EQ(answer.body.value("code", ""), "SALE_FIGURES_DIFFER");
            const std::string message = answer.body.value("message", "");
            // The name has to stand right after the first colon, so a message about
            // items[1].taxAmount does not pass for one about the bill's own taxAmount.
            EXPECT_EQ(message.find(std::string(": ") + altered.figure + " "), message.find(": ")) << message;
        }
    }
    // Nothing of a refused bill moved stock.
    EXPECT_EQ(stockOfKurta(), stockBefore);
}

TEST_F(SaleFiguresTest, TotalsABillLeavesOutAreWorkedOutFromItsLines)
{
    json body = terminalBills()[0].body;
    body.erase("grandTotal");
    body.erase("taxAmount");
    const Answer saved = saveOnline(body);
    ASSERT_EQ(saved.status, 200) << saved.body.dump();
    EXPECT_EQ(saved.body["data"]["grandTotal"], 1800);
}
