#pragma once
// Starts the real service in-process on a free port over a fresh database,
// with a small organisation of each kind, and talks to it over HTTP.
#include "app/Clock.h"
#include "app/Logger.h"
#include "app/Service.h"
#include "app/Settings.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

using nlohmann::json;

struct Answer {
    int status = 0;
    json body;
};

// What the fixture seeds. Ids are the row ids the writes produce.
namespace Fixture {
constexpr const char* kPassword = "correct horse";
constexpr const char* kAdmin = "admin@alpha.test";     // org Alpha, org_admin
constexpr const char* kCashier = "cashier@alpha.test"; // org Alpha, org_user
constexpr const char* kOther = "owner@beta.test";      // org Beta
constexpr const char* kAuditor = "auditor@alpha.test"; // org Alpha, auditor
constexpr const char* kAlphaStore = "1";               // POS_GARMENT, POS_PHARMA, prefix "ALP-"
constexpr const char* kAlphaBareStore = "2";           // no modules
constexpr const char* kBetaStore = "3";                // POS_GARMENT
constexpr int kAlphaGarmentVariants = 5;
constexpr int kAlphaCustomers = 3;
}

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static Settings testSettings();
    // Restarts the service over a fresh database with other settings.
    void start(const Settings& settings);
    void stop();

    Answer call(const std::string& method, const std::string& path, const std::string& body = {},
        const httplib::Headers& headers = {});
    // The same to the service at another port (a second service on the same database).
    static Answer callAt(int port, const std::string& method, const std::string& path, const std::string& body = {},
        const httplib::Headers& headers = {});
    Answer post(const std::string& path, const json& body, const httplib::Headers& headers = {});
    Answer get(const std::string& path, const httplib::Headers& headers = {});

    Answer login(const std::string& email, const std::string& deviceId = "device-1", bool force = false,
        const std::string& password = Fixture::kPassword);
    // Signs in (as a browser, so no desktop clash) and gives the access token;
    // at another port, a token of the service there.
    std::string tokenFor(const std::string& email, int port = 0);
    static httplib::Headers bearer(const std::string& token);
    static httplib::Headers workspace(const std::string& token, const std::string& storeId = Fixture::kAlphaStore,
        const std::string& moduleCode = "POS_GARMENT", const std::string& deviceId = "device-1");

    // The next number of a range the service allocated for the store to the
    // device the requests name by default, handed out as a terminal's invoice
    // pool does; a further range when it runs out.
    std::string allocatedNumber(const std::string& token, const std::string& storeId = Fixture::kAlphaStore);

    // The demo data as a build of this schema version left it, in a database
    // of its own on the suite's engine (removed with the fixture's); answers its location.
    std::string demoDatabaseOfSchema(int schemaVersion);

    // Gives a sale lines without GST or discounts, and the total they come to.
    static void setPlainLines(json& sale, const json& items, double grandTotal);

    Service& service() { return *m_service; }
    // Where the service keeps its data: for a second service on the same database.
    const std::string& databaseLocation() const { return m_database->location(); }
    int port() const { return m_port; }

    ManualClock m_clock { std::chrono::system_clock::from_time_t(1767225600) }; // 2026-01-01T00:00:00Z
    Settings m_settings;

private:
    void seedFixture();

    std::string m_directory;
    std::unique_ptr<TestDatabase> m_database;
    std::vector<std::unique_ptr<TestDatabase>> m_oldDatabases;
    std::ostringstream m_log;
    std::unique_ptr<Logger> m_logger;
    std::unique_ptr<Service> m_service;
    std::thread m_thread;
    int m_port = 0;

    struct NumberRange {
        std::string prefix;
        long long next = 0;
        long long end = -1;
    };
    std::map<std::string, NumberRange> m_ranges; // by store

};
