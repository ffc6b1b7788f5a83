#include "TestService.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <filesystem>

namespace {

// A signed QR as the registration portal returns it: a JWT-like text of
// about 900 characters (header, claims, signature in base64url).
std::string signedQrCode()
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text = "eyJhbGciOiJSUzI1NiIsImtpZCI6IkVEQzU3REUxMzU4QjMwMEJBOUY3OTM0MEE2Njk2ODMxRjNDODUwNDciLCJ0eXAiOiJKV1QifQ.";
    for (int i = 0; i < 560; ++i)
        text += alphabet[(i * 37 + 11) % alphabet.size()];
    text += ".";
    for (int i = 0; i < 342; ++i)
        text += alphabet[(i * 53 + 5) % alphabet.size()];
    return text;
}

const std::string kIrn = "a5c12dca80e743321740b001fd70953e8738d109865d28ba4013750f2046f229";

}

class EInvoiceTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_admin = tokenFor(Fixture::kAdmin);
    }

    // A final B2B bill saved online; its id.
    std::string finalSale()
    {
        const json sale = { { "invoiceType", "B2B" }, { "customerName", "Kumar Traders" },
            { "customerGstin", "27AAPFU0939F1ZV" }, { "grandTotal", 899 },
            { "items", json::array({ { { "variantId", "1" }, { "name", "Linen Shirt" }, { "qty", 1 }, { "rate", 899 } } }) } };
        const Answer saved = post("/api/sales", sale, workspace(m_admin));
        EXPECT_EQ(saved.status, 200) << saved.body.dump();
        return saved.body["data"]["id"];
    }

    Answer attach(const std::string& saleId, const json& details, const std::string& token)
    {
        return post("/api/sales/" + saleId + "/e-invoice", details, workspace(token));
    }

    const json m_details = { { "irn", kIrn }, { "ackNo", "112010036563310" }, { "ackDate", "2026-01-01 10:15:00" },
        { "signedQrCode", signedQrCode() } };
    std::string m_admin;
};

TEST_F(EInvoiceTest, DetailsAttachedToAFinalBillComeBackWithItAndASecondAttachIsTheSame)
{
    const std::string saleId = finalSale();
    const Answer attached = attach(saleId, m_details, m_admin);
    ASSERT_EQ(attached.status, 200) << attached.body.dump();
    EXPECT_EQ(attached.body["data"]["irn"], kIrn);

    EXPECT_EQ(attach(saleId, m_details, m_admin).status, 200);
    const json bill = get("/api/sales/" + saleId, workspace(m_admin)).body["data"];
    const json byNumber
        = get("/api/sales/by-number?invoiceNumber=" + bill["invoiceNumber"].get<std::string>(), workspace(m_admin)).body["data"];
    for (const json& read : { bill, byNumber }) {
        EXPECT_EQ(read["irn"], kIrn);
        EXPECT_EQ(read["ackNo"], "112010036563310");
        EXPECT_EQ(read["ackDate"], "2026-01-01 10:15:00");
        EXPECT_EQ(read["signedQrCode"], signedQrCode());
    }

    json other = m_details;
    other["irn"] = std::string(64, 'f');
    const Answer clash = attach(saleId, other, m_admin);
    EXPECT_EQ(clash.status, 409);
    EXPECT_EQ(get("/api/sales/" + saleId, workspace(m_admin)).body["data"]["irn"], kIrn);
}

TEST_F(EInvoiceTest, ABillWithoutDetailsLeavesThemOut)
{
    const json bill = get("/api/sales/" + finalSale(), workspace(m_admin)).body["data"];
    EXPECT_FALSE(bill.contains("irn"));
    EXPECT_FALSE(bill.contains("signedQrCode"));
}

TEST_F(EInvoiceTest, OnlyAnAdminAttachesDetailsAndOnlyToAFinalBillOfTheWorkspace)
{
    const std::string saleId = finalSale();
    const json draft = post("/api/sales/save-draft",
        { { "invoiceNumber", "DRAFT-00000001" }, { "items", json::array({ { { "variantId", "1" }, { "qty", 1 }, { "rate", 899 } } }) } },
        workspace(m_admin)).body["data"];
    json missingQr = m_details;
    missingQr.erase("signedQrCode");
    json blankIrn = m_details;
    blankIrn["irn"] = "  ";
    struct Case {
        std::string what;
        std::string saleId;
        json details;
        std::string token;
        int status;
    };
    const std::vector<Case> cases = {
        { "a cashier", saleId, m_details, tokenFor(Fixture::kCashier), 403 },
        { "another organisation", saleId, m_details, tokenFor(Fixture::kOther), 403 },
        { "a draft", draft["id"], m_details, m_admin, 422 },
        { "an unknown sale", "987654", m_details, m_admin, 404 },
        { "no signed QR", saleId, missingQr, m_admin, 400 },
        { "a blank IRN", saleId, blankIrn, m_admin, 400 },
    };
    for (const Case& c : cases) {
        const Answer answer = attach(c.saleId, c.details, c.token);
        EXPECT_EQ(answer.status, c.status) << c.what << " -> " << answer.body.dump();
        EXPECT_FALSE(answer.body.value("success", true)) << c.what;
    }
    EXPECT_FALSE(get("/api/sales/" + saleId, workspace(m_admin)).body["data"].contains("irn"));
}

// A database as the build before e-invoices and scale codes left it, with a
// final bill: every row is kept, and the new fields start empty.
TEST_F(EInvoiceTest, ADatabaseOfThePreviousSchemaKeepsItsRowsAndGainsEmptyDetails)
{
    const std::string path = demoDatabaseOfSchema(6);
    long long products = 0;
    {
        Database old(path);
        Statement sale(old,
            "INSERT INTO sales (store_id, module_code, invoice_number, status, invoice_type, payload, source, created_at,"
            " updated_at) VALUES (1, 'POS_GARMENT', 'MFH-1001', 'final', 'B2B', '{\"invoiceNumber\":\"MFH-1001\"}', 'online', ?, ?)");
        sale.bind(1, isoTime(m_clock.now())).bind(2, isoTime(m_clock.now())).run();
        Statement count(old, "SELECT COUNT(*) FROM products");
        count.step();
        products = count.integer(0);
    }
    std::ostringstream log;
    Logger logger(log);
    Service upgraded(m_settings, path, m_clock, logger);
    {
        auto guard = upgraded.database().lock();
        Statement bills(upgraded.database(), "SELECT COUNT(*), COUNT(*) FILTER (WHERE payload <> ''),"
            " COUNT(*) FILTER (WHERE irn = '' AND signed_qr_code = '') FROM sales");
        bills.step();
        EXPECT_EQ(bills.integer(0), 1);
        EXPECT_EQ(bills.integer(1), 1);
        EXPECT_EQ(bills.integer(2), 1);
        Statement catalogue(upgraded.database(), "SELECT COUNT(*), COUNT(*) FILTER (WHERE scale_code = '') FROM products");
        catalogue.step();
        EXPECT_EQ(catalogue.integer(0), products);
        EXPECT_EQ(catalogue.integer(1), products);
        Statement layouts(upgraded.database(), "SELECT COUNT(*) FROM organisations WHERE scale_layouts = '[]'");
        layouts.step();
        EXPECT_EQ(layouts.integer(0), 2);
    }
}
