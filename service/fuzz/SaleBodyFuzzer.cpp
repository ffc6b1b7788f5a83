// libFuzzer target: arbitrary bytes as the body of a sale request. The body
// goes through the same readers the routes use, and a sale that reads goes
// on into the store and back out as the reply a terminal would load. The
// same bytes are also read as a sign-in body, which over its limit must be
// refused with 413 unread. A client's mistake may only end as a 4xx
// ApiError: any other exception, a 5xx, a sanitizer report or a crash is a
// finding.
#include "app/Clock.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "http/ApiError.h"
#include "http/Reply.h"
#include "http/RequestBody.h"
#include "http/RequestGuard.h"
#include "routes/AuthRoutes.h"
#include "routes/SalePayload.h"
#include "seed/SeedWriter.h"
#include "store/InvoiceNumberStore.h"
#include "store/SaleStore.h"
#include "store/SavedBills.h"
#include "store/UpdateStamps.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using nlohmann::json;

namespace {

[[noreturn]] void finding(const std::string& what)
{
    std::fprintf(stderr, "finding: %s\n", what.c_str());
    std::abort();
}

// Runs one reader step; a 4xx with a message is the expected refusal.
template <typename Step>
bool refusedCleanly(Step step)
{
    try {
        step();
        return false;
    } catch (const ApiError& error) {
        if (error.status() < 400 || error.status() >= 500)
            finding("status " + std::to_string(error.status()) + ": " + error.what());
        if (std::string(error.what()).empty())
            finding("a refusal without a message");
        httplib::Response response;
        Reply::failure(response, error.status(), error.what(), error.code());
        return true;
    }
}

class SaleBooks {
public:
    SaleBooks()
        : m_db(":memory:")
        , m_stamps(m_clock)
        , m_sales(m_db, m_stamps)
        , m_bills(m_db)
    {
        Schema::migrate(m_db);
        {
            // The writer holds the database lock for its whole life.
            SeedWriter writer(m_db, isoTime(m_clock.now()));
            const long long org = writer.addOrganisation("Fuzz Retail");
            m_workspace = { org, writer.addStore(org, "Fuzz Store", "FZ-", 1, 1), "POS_GARMENT" };
            writer.addModule(m_workspace.storeId, "POS_GARMENT", 1);
            writer.commit();
        }
        // The seeds' numbers lie in this device's range; any other number is refused.
        InvoiceNumberStore(m_db).allocate(m_workspace.storeId, "fuzz-till", 1'000'000, isoTime(m_clock.now()));
    }

    const Workspace& workspace() const { return m_workspace; }

    // Records the sale as an upload would, reads it back as the terminal
    // loads a bill, and keeps the database small between runs.
    // Returns false when the store refused the sale.
    bool record(NewSale sale, bool draft)
    {
        sale.source = "offline_sync";
        const std::string now = isoTime(m_clock.now());
        const RecordedSale recorded = draft ? m_sales.saveDraft(sale, now) : m_sales.recordFinal(sale, now);
        if (refusedCleanly([&] { SalePayload::expectRecorded(recorded); }))
            return false;
        httplib::Response response;
        Reply::data(response, m_bills.find(m_workspace, recorded.saleId));
        if (++m_recorded % 2048 == 0) {
            auto guard = m_db.lock();
            m_db.execute("DELETE FROM sale_items; DELETE FROM sales;");
        }
        return true;
    }

private:
    SystemClock m_clock;
    Database m_db;
    UpdateStamps m_stamps;
    SaleStore m_sales;
    SavedBills m_bills;
    Workspace m_workspace;
    long long m_recorded = 0;
};

// Every reader on every field of the object, so the value kinds a field can
// hold are all tried against every reader.
void readEveryField(const json& object)
{
    int fields = 0;
    for (const auto& entry : object.items()) {
        if (++fields > 64)
            break;
        const std::string name = entry.key();
        refusedCleanly([&] { RequestBody::requireText(object, name.c_str()); });
        refusedCleanly([&] { RequestBody::optionalId(object, name.c_str()); });
        refusedCleanly([&] { RequestBody::textChange(object, name.c_str()); });
        refusedCleanly([&] { RequestBody::optionalFlag(object, name.c_str(), false); });
        refusedCleanly([&] { RequestBody::optionalTypedNumber(object, name.c_str()); });
        refusedCleanly([&] { RequestBody::requireWholeNumber(object, name.c_str(), 1, 10000); });
        refusedCleanly([&] { RequestBody::expectKindIfPresent(object, name.c_str(), json::value_t::object, "an object"); });
    }
}

// The sign-in readers: an oversized body is refused before it is parsed.
void readAsSignIn(const std::string& body)
{
    const bool oversized = body.size() > AuthRoutes::kMaxBodyBytes;
    try {
        const json object = RequestBody::parseObject(body, AuthRoutes::kMaxBodyBytes);
        if (oversized)
            finding("a sign-in body over the limit was read");
        refusedCleanly([&] { RequestBody::requireText(object, "email"); });
        refusedCleanly([&] { RequestBody::optionalText(object, "password"); });
        refusedCleanly([&] { RequestBody::optionalFlag(object, "forceLogin", false); });
    } catch (const ApiError& error) {
        if (oversized != (error.status() == 413))
            finding("sign-in body of " + std::to_string(body.size()) + " bytes refused with "
                + std::to_string(error.status()));
        refusedCleanly([&] { throw error; });
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SaleBooks books;
    const std::string body(reinterpret_cast<const char*>(data), size);
    try {
        readAsSignIn(body);
        json object;
        if (refusedCleanly([&] { object = RequestBody::parseObject(body); }))
            return 0;
        readEveryField(object);
        if (refusedCleanly([&] { deviceIdOf(httplib::Request(), object); }))
            return 0;
        if (refusedCleanly([&] { SalePayload::expectSameWorkspace(object, books.workspace()); }))
            return 0;
        NewSale online;
        refusedCleanly([&] {
            online = SalePayload::read(object, books.workspace(), SalePayload::Number::AssignedWhenMissing);
        });
        NewSale uploaded;
        if (refusedCleanly([&] { uploaded = SalePayload::read(object, books.workspace()); }))
            return 0;
        uploaded.deviceId = deviceIdOf(httplib::Request(), object);
        if (refusedCleanly([&] { SalePayload::expectFiguresFollow(object, uploaded); }))
            return 0;
        // Recorded, the same sale again is a duplicate and another sale under
        // its number a conflict.
        if (books.record(uploaded, false)) {
            books.record(uploaded, false);
            NewSale other = uploaded;
            other.payload["customerName"] = "another customer " + other.customerName;
            if (books.record(other, false))
                finding("another sale under a used number was recorded");
        }
        books.record(uploaded, true);
    } catch (const std::exception& error) {
        finding(std::string("unexpected exception: ") + error.what());
    }
    return 0;
}
