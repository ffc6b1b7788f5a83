/*
 * Runs a real service for each test, on its own database and a free local port, and talks to it
 * over HTTP. Starting builds logger, database and service, seeds the fixture, then serves from a
 * second thread; stopping undoes this in reverse order. Requests funnel into one call that turns
 * the reply into a status and parsed JSON, and the other helpers add logins, workspace headers and
 * invoice numbers on top. The clock belongs to the test, which moves it by hand.
 */
#include "TestService.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "seed/DemoSeed.h"
#include "seed/SeedWriter.h"

#include <cstdlib>
#include <iostream>
#include <filesystem>

Settings ServiceTest::testSettings()
{
    Settings settings;
    settings.useMinimalPasswordCost();
    // Keeps password hashing cheap, since nearly every test logs in.
    settings.bootstrapPageSize = 2;
    settings.accessTokenSeconds = 60;
    settings.refreshTokenSeconds = 3600;
    // The address limit is twice the account limit, so a test can reach the one without the other.
    settings.loginMaxFailuresPerAccount = 3;
    settings.loginMaxFailuresPerAddress = 6;
    settings.loginWindowSeconds = 300;
    return settings;
}

void ServiceTest::SetUp()
{
    start(testSettings());
}

void ServiceTest::TearDown()
{
    // What the service logged (its errors' reasons) explains a failure.
    if (HasFailure())
        std::cerr << m_log.str();
    stop();
}

// Also lets a test restart with other settings: the running service is stopped first, and the new
// one begins with an empty database.
void ServiceTest::start(const Settings& settings)
{
    stop();
    // Numbers left from an earlier database were never allocated in the new one.
    m_ranges.clear();
    char pattern[] = "/tmp/tavorin-service-test-XXXXXX";
    m_directory = mkdtemp(pattern);
    m_settings = settings;
    m_logger = std::make_unique<Logger>(m_log, Logger::Level::Warning);
    m_database = std::make_unique<TestDatabase>(m_directory);
    m_service = std::make_unique<Service>(m_settings, m_database->location(), m_clock, *m_logger);
    // Seeding happens before the server thread exists, so nothing else is using the database yet.
    seedFixture();
    // Requests come a little after the data was written, as they do in life.
    m_clock.advance(std::chrono::seconds(1));
    // Port 0 lets the system choose a free port, and binding before the thread starts means m_port
    // is known before the first request.
    m_port = m_service->bind("127.0.0.1", 0);
    ASSERT_GT(m_port, 0);
    m_thread = std::thread([this] { m_service->run(); });
    // Waits until the server accepts connections, so the first request cannot arrive too early.
    while (!m_service->isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Does nothing when no service exists, so it can be called before the first start and again after
// a stop.
void ServiceTest::stop()
{
    if (!m_service)
        return;
    // The thread sits inside run, so the service must be told to stop before the join can return,
    // and be joined before it is destroyed.
    m_service->stop();
    if (m_thread.joinable())
        m_thread.join();
    // The service goes before its database, so its connections are closed when the schema is
    // dropped or the directory removed.
    m_service.reset();
    m_oldDatabases.clear();
    m_database.reset();
    std::filesystem::remove_all(m_directory);
}

// Tests refer to these rows by literal id, so the order matters: shirts S, M and L are variants 1
// to 3, the sarees 4 and 5, the tablet 6 and Beta's kurta 7. New products belong at the end.
void ServiceTest::seedFixture()
{
    SeedWriter writer(m_service->database(), isoTime(m_clock.now()));
    // One hash serves all users, as they share a password and hashing is the slow step.
    const std::string hash = m_service->passwordHasher().hash(Fixture::kPassword);
    const long long alpha = writer.addOrganisation("Alpha Retail");
    const long long alphaStore = writer.addStore(alpha, "Alpha Main Road", "ALP-", 1, 1);
    writer.addModule(alphaStore, "POS_GARMENT", 1);
    writer.addModule(alphaStore, "POS_PHARMA", 2);
    writer.addStore(alpha, "Alpha Godown", "AGD-", 1, 2);
    writer.addUser(alpha, Fixture::kAdmin, hash, "org_admin", "Asha", "Asha Rao");
    writer.addUser(alpha, Fixture::kCashier, hash, "org_user", "Chetan", "Chetan Das");
    const long long beta = writer.addOrganisation("Beta Traders");
    const long long betaStore = writer.addStore(beta, "Beta Bazaar", "BET-", 1, 1);
    writer.addModule(betaStore, "POS_GARMENT", 1);
    writer.addUser(beta, Fixture::kOther, hash, "org_admin", "Bina", "Bina Shah");
    writer.addUser(alpha, Fixture::kAuditor, hash, "auditor", "Anil", "Anil Mehta");

    SeedProduct shirt { alphaStore, "POS_GARMENT", "Linen Shirt", "Desi Threads", "Shirt", "PCS", "6205", 5,
        { { "designNo", "SH-1" } }, {} };
    for (const char* size : { "S", "M", "L" })
        shirt.variants.push_back({ std::string("ALP-SHIRT-") + size, size, "White", 999, 899, 10 });
    writer.addProduct(shirt);
    SeedProduct saree { alphaStore, "POS_GARMENT", "Silk Saree", "Mysore Silk House", "Saree", "PCS", "5007", 12,
        json::object(), {} };
    saree.variants.push_back({ "ALP-SAREE-R", "Free Size", "Red", 5200, 4999, 3 });
    saree.variants.push_back({ "ALP-SAREE-G", "Free Size", "Green", 5200, 4999, 1 });
    writer.addProduct(saree);
    writer.addProduct({ alphaStore, "POS_PHARMA", "Paracetamol 500mg Tablet", "Arogya Remedies", "Analgesic", "STRIP",
        "3004", 12, { { "batchNo", "B24A001" }, { "expiryDate", "2027-03" } }, { { "ALP-PCM", "Strip of 15", "", 35, 30, 100 } } });
    writer.addProduct({ betaStore, "POS_GARMENT", "Beta Kurta", "Beta", "Kurta", "PCS", "6211", 5, json::object(),
        { { "BET-KURTA", "M", "Blue", 700, 650, 5 } } });
    writer.addCustomer(alpha, { "Ravi Kumar", "9876543210", "", "", "retail", "", "Pune", "Maharashtra" });
    writer.addCustomer(alpha, { "Kumar Traders", "9123456780", "", "27ABCFK1234A1Z5", "business", "", "Pune", "Maharashtra" });
    writer.addCustomer(alpha, { "Sita Devi", "9988776655", "", "", "retail", "", "", "" });
    writer.addCustomer(beta, { "Beta Customer", "9000000001", "", "", "retail", "", "", "" });
    writer.commit();
}

Answer ServiceTest::call(const std::string& method, const std::string& path, const std::string& body,
    const httplib::Headers& headers)
{
    return callAt(m_port, method, path, body, headers);
}

// Makes a new client for every call, so several threads can send at once. A method other than GET,
// DELETE or PUT is sent as POST.
Answer ServiceTest::callAt(int port, const std::string& method, const std::string& path, const std::string& body,
    const httplib::Headers& headers)
{
    httplib::Client client("127.0.0.1", port);
    httplib::Result result = method == "GET" ? client.Get(path, headers)
        : method == "DELETE"                 ? client.Delete(path, headers)
        : method == "PUT"                    ? client.Put(path, headers, body, "application/json")
                                             : client.Post(path, headers, body, "application/json");
    // Status 0 means that no reply came at all, which no HTTP status can be mistaken for.
    if (!result)
        return Answer { 0, json() };
    // Parsing without exceptions turns a body that is not JSON into a discarded value, so the
    // status can still be checked.
    return Answer { result->status, json::parse(result->body, nullptr, false) };
}

Answer ServiceTest::post(const std::string& path, const json& body, const httplib::Headers& headers)
{
    return call("POST", path, body.dump(), headers);
}

Answer ServiceTest::get(const std::string& path, const httplib::Headers& headers)
{
    return call("GET", path, {}, headers);
}

Answer ServiceTest::login(const std::string& email, const std::string& deviceId, bool force, const std::string& password)
{
    return post("/api/auth/login",
        { { "email", email }, { "password", password }, { "deviceId", deviceId },
            { "deviceType", "DESKTOP_TERMINAL" }, { "forceLogin", force } });
}

// Port 0 stands for the fixture's own service; another port reaches a service the test started
// itself.
std::string ServiceTest::tokenFor(const std::string& email, int port)
{
    const Answer answer = callAt(port ? port : m_port, "POST", "/api/auth/login",
        json { { "email", email }, { "password", Fixture::kPassword } }.dump());
    EXPECT_EQ(answer.status, 200) << answer.body.dump();
    return answer.body.value("accessToken", "");
}

httplib::Headers ServiceTest::bearer(const std::string& token)
{
    return { { "Authorization", "Bearer " + token } };
}

// Builds a demo database as an older schema held it and returns its location. The connection
// closes on return, and the database itself lives until the fixture stops.
std::string ServiceTest::demoDatabaseOfSchema(int schemaVersion)
{
    const std::string directory = m_directory + "/old-demo-" + std::to_string(m_oldDatabases.size() + 1);
    std::filesystem::create_directory(directory);
    m_oldDatabases.push_back(std::make_unique<TestDatabase>(directory));
    const std::string& location = m_oldDatabases.back()->location();
    Database old(location);
    Schema::migrate(old, schemaVersion);
    SeedWriter writer(old, isoTime(m_clock.now()));
    DemoSeed::write(writer, service().passwordHasher(), m_settings.demoPassword);
    // Records the seed as applied, as in a database where it had run normally.
    writer.markApplied(DemoSeed::kName);
    writer.commit();
    return location;
}

// Hands out numbers one by one from a range of 50 kept per store, asking the service again once it
// is used up. Not for use from several threads.
std::string ServiceTest::allocatedNumber(const std::string& token, const std::string& storeId)
{
    NumberRange& range = m_ranges[storeId];
    if (range.next > range.end) {
        const Answer answer = post("/api/desktop/allocate-numbers", { { "deviceId", "device-1" }, { "count", 50 } },
            workspace(token, storeId));
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        const json& data = answer.body["data"];
        // If the fields are missing, 0 and -1 form an empty range, so the next call asks again.
        range = { data.value("prefix", ""), data.value("rangeStart", 0LL), data.value("rangeEnd", -1LL) };
    }
    return range.prefix + std::to_string(range.next++);
}

// Replaces the lines and clears discount and tax, so the total is simply the sum of the lines. The
// tender is left as it was.
void ServiceTest::setPlainLines(json& sale, const json& items, double grandTotal)
{
    sale["items"] = items;
    sale["globalDiscountAmt"] = 0;
    sale["globalDiscountValue"] = 0;
    sale["taxAmount"] = 0;
    sale["grandTotal"] = grandTotal;
}

httplib::Headers ServiceTest::workspace(const std::string& token, const std::string& storeId,
    const std::string& moduleCode, const std::string& deviceId)
{
    return { { "Authorization", "Bearer " + token }, { "x-active-store-id", storeId },
        { "x-active-module-code", moduleCode }, { "x-desktop-device-id", deviceId } };
}
