/*
 * Tests how the service records returns against a sale, through its HTTP endpoints and, where an
 * answer is not proof enough, by reading the database. The fixture uploads one sale before each
 * test, and its helpers then draw credit note numbers, build notes of one line and read back the
 * stock and what is still returnable. The tests follow a note from acceptance through repetition
 * and refusal to numbering, then let two service processes compete and open a database of an older
 * schema. Figures checked late in a test build on the notes posted earlier in it, so the order of
 * the requests matters.
 */
#include "TestService.h"

#include "ServiceProcess.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <set>
#include <thread>

// GoogleTest builds a new object of this class for every test, so the number range below starts
// out empty and no test uses numbers drawn by another.
class CreditNoteTest : public ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        m_token = tokenFor(Fixture::kCashier);
        // The number is drawn with the token, so the token has to come first.
        m_invoiceNumber = allocatedNumber(m_token);
        // Two shirts and a saree, uploaded as a terminal uploads a bill made offline.
        json sale = { { "invoiceNumber", m_invoiceNumber }, { "invoiceType", "B2C" },
            { "offlineCreatedAt", "2026-01-01T09:30:00.000Z" }, { "tableDiscountMode", "amount" } };
        setPlainLines(sale,
            { { { "productId", "1" }, { "variantId", "1" }, { "name", "Linen Shirt" }, { "qty", 2 }, { "rate", 899 } },
                { { "productId", "2" }, { "variantId", "4" }, { "name", "Silk Saree" }, { "qty", 1 }, { "rate", 4999 } } },
            6797);
        const Answer saved = post("/api/sync/sale", sale, workspace(m_token));
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
        // without its sale.
        ASSERT_EQ(saved.status, 200) << saved.body.dump();
    }

    // Takes 20 numbers at a time from the service and counts through them locally, asking again
    // only when m_next has passed m_end. A range from 3 to 22 gives the prefix with 3, then 4 and
    // so on up to 22, and the call after that fetches a new range. A number is used up by the call
    // itself, whether or not a note is posted with it.
    std::string creditNoteNumber()
    {
        if (m_next > m_end) {
            const Answer range = post("/api/desktop/allocate-credit-note-numbers", { { "count", 20 } },
                workspace(m_token));
            // The ASSERT macros need a function returning void, so a failure here is recorded and
            // the code goes on. The fallbacks 0 and -1 leave the range empty, so the next call
            // asks the service again.
            EXPECT_EQ(range.status, 200) << range.body.dump();
            m_prefix = range.body["data"].value("prefix", "");
            m_next = range.body["data"].value("rangeStart", 0LL);
            m_end = range.body["data"].value("rangeEnd", -1LL);
        }
        return m_prefix + std::to_string(m_next++);
    }

    // Builds a note with a single line and uses the line's amount as the grand total, so that the
    // two agree. Tests that need a second line, a wrong total or no number change the returned
    // object.
    json creditNote(const std::string& number, long long lineNo, double qty, double amount)
    {
        return { { "creditNoteNumber", number }, { "invoiceNumber", m_invoiceNumber }, { "refundMode", "cash" },
            { "items", { { { "lineNo", lineNo }, { "qty", qty }, { "amount", amount }, { "taxAmount", 0 } } } },
            { "grandTotal", amount } };
    }

    double stockOf(long long variantId)
    {
        // The guard is declared before the statement and so released after it, which keeps the
        // lock for as long as the statement lives.
        auto guard = service().database().lock();
        Statement query(service().database(), "SELECT stock FROM product_variants WHERE id = ?");
        query.bind(1, variantId).step();
        return query.real(0);
    }

    // Asks about the sale from SetUp. The answer holds its lines with their returned and
    // returnable quantities, and the notes already recorded against it.
    json returnable()
    {
        const Answer answer = get("/api/credit-notes/returnable?invoiceNumber=" + m_invoiceNumber, workspace(m_token));
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body["data"];
    }

    std::string m_token;
    std::string m_invoiceNumber;
    std::string m_prefix;
    // A start above the end means an empty range, so the first call to creditNoteNumber fetches
    // one.
    long long m_next = 0;
    long long m_end = -1;
};

TEST_F(CreditNoteTest, AReturnIsCreditedMovesStockBackAndLeavesTheRestReturnable)
{
    const json before = returnable();
    // Stops on a wrong count, because the checks below index both items, and reading a const json
    // array out of range is undefined.
    ASSERT_EQ(before["sale"]["items"].size(), 2u);
    EXPECT_EQ(before["sale"]["items"][0]["lineNo"], 1);
    // The sale is dated by the offlineCreatedAt it was uploaded with.
    EXPECT_EQ(before["sale"]["invoiceDate"], "2026-01-01T09:30:00.000Z");
    EXPECT_EQ(before["sale"]["items"][0]["returnableQty"], 2.0);
    EXPECT_EQ(before["sale"]["items"][1]["returnableQty"], 1.0);
    // Stock is compared with a reading taken just before the return, so the test needs no fixed
    // starting figure.
    const double shirts = stockOf(1);

    const std::string number = creditNoteNumber();
    EXPECT_EQ(number.rfind("CN-ALP-", 0), 0u) << number;
    const Answer recorded = post("/api/credit-notes", creditNote(number, 1, 1, 899), workspace(m_token));
    ASSERT_EQ(recorded.status, 200) << recorded.body.dump();
    EXPECT_EQ(recorded.body["data"]["creditNoteNumber"], number);
    EXPECT_EQ(recorded.body["data"]["invoiceNumber"], m_invoiceNumber);
    EXPECT_EQ(recorded.body["data"]["invoiceDate"], "2026-01-01T09:30:00.000Z");
    EXPECT_FALSE(recorded.body["data"]["duplicate"].get<bool>());
    EXPECT_EQ(stockOf(1), shirts + 1);

    const json after = returnable();
    // One of the two shirts is back, which leaves 2 - 1 = 1 returnable.
    EXPECT_EQ(after["sale"]["items"][0]["returnedQty"], 1.0);
    EXPECT_EQ(after["sale"]["items"][0]["returnableQty"], 1.0);
    ASSERT_EQ(after["creditNotes"].size(), 1u);
    EXPECT_EQ(after["creditNotes"][0]["creditNoteNumber"], number);

    const Answer listed = get("/api/credit-notes", workspace(m_token));
    ASSERT_EQ(listed.body["data"].size(), 1u);
    EXPECT_EQ(listed.body["data"][0]["grandTotal"], 899.0);
    EXPECT_EQ(get("/api/credit-notes/by-number?creditNoteNumber=" + number, workspace(m_token)).body["data"]["refundMode"],
        "cash");
    // Another module of the store keeps its own books.
    EXPECT_EQ(get("/api/credit-notes", workspace(m_token, Fixture::kAlphaStore, "POS_PHARMA")).body["data"].size(), 0u);
}

TEST_F(CreditNoteTest, TheSameNoteAgainIsADuplicateAndOtherContentUnderItsNumberAConflict)
{
    const std::string number = creditNoteNumber();
    const double shirts = stockOf(1);
    ASSERT_EQ(post("/api/credit-notes", creditNote(number, 1, 1, 899), workspace(m_token)).status, 200);
    // Sent again after a lost answer, with the details a queue adds.
    json again = creditNote(number, 1, 1, 899);
    again["offlineCreatedAt"] = "2026-01-01T10:00:00.000Z";
    again["deviceId"] = "device-1";
    const Answer repeated = post("/api/credit-notes", again, workspace(m_token));
    ASSERT_EQ(repeated.status, 200) << repeated.body.dump();
    EXPECT_TRUE(repeated.body["data"]["duplicate"].get<bool>());
    // Up by one and not by two: the repeat is answered with success but does not move the stock
    // again.
    EXPECT_EQ(stockOf(1), shirts + 1);

    // One saree at 4999 would fit the sale, so the number already in use is the only ground for
    // refusal.
    const Answer other = post("/api/credit-notes", creditNote(number, 2, 1, 4999), workspace(m_token));
    EXPECT_EQ(other.status, 409) << other.body.dump();
    EXPECT_EQ(other.body["code"], "CREDIT_NOTE_NUMBER_TAKEN");
    EXPECT_EQ(get("/api/credit-notes", workspace(m_token)).body["data"].size(), 1u);
}

TEST_F(CreditNoteTest, AReturnBeyondTheSaleOrUnderAnotherNumberIsRefusedAndChangesNothing)
{
    // This note leaves one shirt worth 899 and the saree worth 4999, 5898 in all. The cases below
    // are measured against that.
    ASSERT_EQ(post("/api/credit-notes", creditNote(creditNoteNumber(), 1, 1, 899), workspace(m_token)).status, 200);
    // Read after the accepted note, so a difference at the end can only come from the refused
    // ones.
    const double shirts = stockOf(1);
    // A range of another terminal of the store.
    const Answer otherRange = post("/api/desktop/allocate-credit-note-numbers", { { "count", 5 } },
        workspace(m_token, Fixture::kAlphaStore, "POS_GARMENT", "device-2"));
    const std::string otherDevices = otherRange.body["data"].value("prefix", "")
        + std::to_string(otherRange.body["data"].value("rangeStart", 0LL));

    // An empty message means that only the status and the code are compared.
    struct Case {
        const char* what;
        json note;
        std::string code;
        std::string message;
    };
    // No case reuses the number of the accepted note, since other content under a recorded number
    // is answered with 409 and not with the 422 expected here.
    json unknownSale = creditNote(creditNoteNumber(), 1, 1, 899);
    unknownSale["invoiceNumber"] = "ALP-999999";
    // Each line alone asks for one shirt and would fit, but together they ask for two where one is
    // left. The grand total is removed because 899 no longer matches the lines' 1798 and could
    // bring a refusal for another reason.
    json twoLines = creditNote(creditNoteNumber(), 1, 1, 899);
    twoLines["items"].push_back({ { "lineNo", 1 }, { "qty", 1 }, { "amount", 899 } });
    twoLines.erase("grandTotal");
    const std::vector<Case> cases = {
        { "more than is left", creditNote(creditNoteNumber(), 1, 2, 1798), "RETURN_EXCEEDS_SALE",
            "Only 1 of Linen Shirt can still be returned against invoice " + m_invoiceNumber + ", so the return was not recorded." },
        { "the rest twice in one note", twoLines, "RETURN_EXCEEDS_SALE", "" },
        { "more money than the sale has left", creditNote(creditNoteNumber(), 2, 1, 9000), "RETURN_EXCEEDS_SALE", "" },
        { "more money than the line came to", creditNote(creditNoteNumber(), 1, 1, 4000), "RETURN_EXCEEDS_SALE", "" },
        { "a line the sale lacks", creditNote(creditNoteNumber(), 3, 1, 10), "RETURN_LINE_NOT_ON_SALE", "" },
        { "no such sale", unknownSale, "RETURN_SALE_NOT_FOUND", "" },
        { "a number never handed out", creditNote("CN-ALP-900000", 1, 1, 899), "CREDIT_NOTE_NUMBER_NOT_ALLOCATED", "" },
        { "another terminal's number", creditNote(otherDevices, 1, 1, 899), "CREDIT_NOTE_NUMBER_OF_ANOTHER_DEVICE", "" },
        { "a total that is not its lines", [&] { json n = creditNote(creditNoteNumber(), 1, 1, 899); n["grandTotal"] = 500; return n; }(),
            "CREDIT_NOTE_FIGURES_DIFFER", "" },
    };
    for (const Case& c : cases) {
        const Answer answer = post("/api/credit-notes", c.note, workspace(m_token));
        // The loop goes on after a failed EXPECT, so the case's text is printed to tell which one
        // it was.
        EXPECT_EQ(answer.status, 422) << c.what << " -> " << answer.body.dump();
        EXPECT_EQ(answer.body.value("code", ""), c.code) << c.what;
        if (!c.message.empty())
            EXPECT_EQ(answer.body.value("message", ""), c.message) << c.what;
    }
    // Checked once after all the cases: a refused note that moved stock or was stored would show
    // here.
    EXPECT_EQ(stockOf(1), shirts);
    EXPECT_EQ(get("/api/credit-notes", workspace(m_token)).body["data"].size(), 1u);
    // What is left can still be returned.
    EXPECT_EQ(post("/api/credit-notes", creditNote(creditNoteNumber(), 1, 1, 899), workspace(m_token)).status, 200);
    EXPECT_EQ(returnable()["sale"]["items"][0]["returnableQty"], 0.0);
}

TEST_F(CreditNoteTest, CreditNoteNumbersAreASeriesOfTheirOwnBesideTheInvoices)
{
    // Online, a note without a number takes the store's next; a reservation takes one too.
    json online = creditNote("", 1, 1, 899);
    online.erase("creditNoteNumber");
    const Answer first = post("/api/credit-notes", online, workspace(m_token));
    ASSERT_EQ(first.status, 200) << first.body.dump();
    EXPECT_EQ(first.body["data"]["creditNoteNumber"], "CN-ALP-1");
    const Answer reserved = post("/api/desktop/reserve-credit-note-number", json::object(), workspace(m_token));
    EXPECT_EQ(reserved.body["data"]["creditNoteNumber"], "CN-ALP-2");
    // This fetches a range of 20, the numbers 3 to 22, and uses the first of them.
    EXPECT_EQ(creditNoteNumber(), "CN-ALP-3");

    // The credit note range leaves the device's invoice range in place.
    const Answer status = get("/api/sync/status", workspace(m_token));
    EXPECT_EQ(status.body["data"]["invoicePool"]["prefix"], "ALP-");
    // After drawing credit note numbers the device can still get an invoice number, under the
    // invoice prefix.
    EXPECT_EQ(allocatedNumber(m_token).rfind("ALP-", 0), 0u);

    // The prefix is the organisation's setting.
    const std::string admin = tokenFor(Fixture::kAdmin);
    EXPECT_EQ(call("PUT", "/api/settings/organization", R"({"creditNotePrefix":""})", workspace(admin)).status, 400);
    const Answer changed = call("PUT", "/api/settings/organization", R"({"creditNotePrefix":"CR/"})", workspace(admin));
    ASSERT_EQ(changed.status, 200) << changed.body.dump();
    EXPECT_EQ(changed.body["data"]["creditNotePrefix"], "CR/");
    // A new prefix does not restart the count. 1 and 2 were taken singly and 3 to 22 went out as a
    // range, so 23 comes next although most of the range is unused.
    EXPECT_EQ(post("/api/desktop/reserve-credit-note-number", json::object(), workspace(m_token)).body["data"]["creditNoteNumber"],
        "CR/ALP-23");
}

// Two service processes on one PostgreSQL database take returns of the same
// shirts at once: the two sold are credited once each, every further return
// is refused, and no credit note number is handed out twice.
TEST_F(CreditNoteTest, ReturnsTakenAtOnceThroughTwoServicesCreditNoMoreThanWasSold)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "an SQLite file serves one service";
    // Port 0 lets the system pick a free port, which the test reads from the first line the
    // process prints.
    ServiceProcess other({ "--port", "0", "--database", databaseLocation() });
    const int otherPort = portOf(other.firstLine());
    ASSERT_GT(otherPort, 0);
    // The other service keeps the real time, so its tokens are its own.
    const std::string otherToken = tokenFor(Fixture::kCashier, otherPort);
    const double shirts = stockOf(1);

    constexpr int kReturns = 8;
    std::vector<Answer> answers(kReturns);
    std::vector<std::thread> counters;
    json online = creditNote("", 1, 1, 899);
    online.erase("creditNoteNumber");
    // Even returns go to this service and odd ones to the other, four each. A thread writes only
    // its own slot of a vector sized beforehand, so no lock is needed, and i is captured by value
    // because the loop moves on.
    for (int i = 0; i < kReturns; ++i)
        counters.emplace_back([&, i] {
            const bool here = i % 2 == 0;
            answers[static_cast<size_t>(i)] = callAt(here ? port() : otherPort, "POST", "/api/credit-notes",
                online.dump(), workspace(here ? m_token : otherToken));
        });
    // The threads must end before the answers are read, and destroying a std::thread that is still
    // joinable would end the program.
    for (std::thread& counter : counters)
        counter.join();

    // The set and the count work together. Two accepted notes sharing a number would leave one
    // entry in the set. A third note accepted under a repeated number could still leave two
    // entries, but then the refusals would be 5 and not 6.
    std::set<std::string> numbers;
    int refused = 0;
    for (const Answer& answer : answers) {
        if (answer.status == 200)
            numbers.insert(answer.body["data"].value("creditNoteNumber", ""));
        else if (answer.status == 422 && answer.body.value("code", "") == "RETURN_EXCEEDS_SALE")
            ++refused;
        else
            ADD_FAILURE() << answer.status << " " << answer.body.dump();
    }
    EXPECT_EQ(numbers, (std::set<std::string> { "CN-ALP-1", "CN-ALP-2" }));
    EXPECT_EQ(refused, kReturns - 2);
    EXPECT_EQ(returnable()["sale"]["items"][0]["returnableQty"], 0.0);
    EXPECT_EQ(stockOf(1), shirts + 2);
    // The next number follows those handed out, whichever service handed them out.
    const Answer reserved = post("/api/desktop/reserve-credit-note-number", json::object(), workspace(m_token));
    // Number 3 also shows that the six refused returns left no gap in the series.
    EXPECT_EQ(reserved.body["data"].value("creditNoteNumber", ""), "CN-ALP-3");
    EXPECT_EQ(get("/api/credit-notes", workspace(m_token)).body["data"].size(), 2u);
}

// A database as the build before credit notes left it: its rows stay, its
// invoice ranges stay invoice ranges, and credit notes start at 1.
TEST_F(CreditNoteTest, ADatabaseOfThePreviousSchemaKeepsItsRowsAndRanges)
{
    const std::string path = demoDatabaseOfSchema(9);
    {
        // The block closes this connection before the service opens the same database.
        Database old(path);
        // The insert names no series. The upgrade has to supply it, and the check below expects
        // 'invoice'.
        Statement range(old,
            "INSERT INTO invoice_allocations (store_id, device_id, prefix, range_start, range_end, status, created_at)"
            " VALUES (1, 'till-1', 'MFH-', 2001, 2100, 'active', '2026-01-01T00:00:00.000Z')");
        range.run();
        Statement sale(old,
            "INSERT INTO sales (store_id, module_code, invoice_number, status, payload, source, created_at, updated_at)"
            " VALUES (1, 'POS_GARMENT', 'MFH-2001', 'final', '{}', 'online', '2026-01-01T00:00:00.000Z', '2026-01-01T00:00:00.000Z')");
        sale.run();
    }
    // The log and the logger are declared ahead of the service, so they are destroyed after it.
    std::ostringstream log;
    Logger logger(log);
    // Opening the old database with a service is what upgrades it; the queries below read columns
    // and a table that credit notes need.
    Service upgraded(m_settings, path, m_clock, logger);
    {
        auto guard = upgraded.database().lock();
        // The first count shows that the row was kept, the second that it is marked as an invoice
        // range, so both must be 1.
        Statement ranges(upgraded.database(),
            "SELECT COUNT(*), COUNT(*) FILTER (WHERE series = 'invoice') FROM invoice_allocations"
            " WHERE device_id = 'till-1'");
        ranges.step();
        EXPECT_EQ(ranges.integer(0), 1);
        EXPECT_EQ(ranges.integer(1), 1);
        Statement sales(upgraded.database(), "SELECT COUNT(*) FROM sales WHERE invoice_number = 'MFH-2001'");
        sales.step();
        EXPECT_EQ(sales.integer(0), 1);
        Statement stores(upgraded.database(),
            "SELECT COUNT(*), COUNT(*) FILTER (WHERE next_credit_note_sequence = 1) FROM stores");
        stores.step();
        // Without this check an empty stores table would pass the next one, as 0 equals 0.
        EXPECT_GT(stores.integer(0), 0);
        EXPECT_EQ(stores.integer(0), stores.integer(1));
        Statement notes(upgraded.database(), "SELECT COUNT(*) FROM credit_notes");
        notes.step();
        EXPECT_EQ(notes.integer(0), 0);
    }
}
