#pragma once
// The real service over a freshly written scale seed (100,000 products,
// 20,000 customers), listening on a free port, and a client signed in to its
// one workspace. Shared by the service benchmarks. The service runs on an
// SQLite file, or on the empty PostgreSQL database TAVORIN_BENCH_DATABASE names.
#include "app/Clock.h"
#include "app/Logger.h"
#include "app/Service.h"
#include "app/Settings.h"

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

// TAVORIN_BENCH_DATABASE, or an SQLite file in the directory.
std::string benchDatabase(const std::filesystem::path& directory);

class ScaleBench {
public:
    // `name` names the temporary directory the database is written under.
    explicit ScaleBench(const std::string& name);
    ~ScaleBench();
    ScaleBench(const ScaleBench&) = delete;
    ScaleBench& operator=(const ScaleBench&) = delete;

    httplib::Client& client() { return *m_client; }
    // Bearer token and workspace headers of the signed-in terminal.
    const httplib::Headers& headers() const { return m_headers; }
    const Settings& settings() const { return m_settings; }
    // The service's database, to read what the seed wrote.
    Database& database() { return m_service->database(); }
    double seedSeconds() const { return m_seedSeconds; }

private:
    void shutDown();

    Settings m_settings;
    std::filesystem::path m_directory;
    SystemClock m_clock;
    Logger m_logger;
    std::unique_ptr<Service> m_service;
    std::thread m_server;
    std::unique_ptr<httplib::Client> m_client;
    httplib::Headers m_headers;
    double m_seedSeconds = 0;
};
