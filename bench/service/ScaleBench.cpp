/*
 * Brings up a complete service inside the benchmark process and takes it down again. The
 * constructor seeds the database before the server thread starts, then signs in over HTTP and
 * builds from the reply the headers that later requests carry. Teardown goes through one routine,
 * reached from the destructor and from a failed sign-in.
 */
#include "ScaleBench.h"

#include "seed/ScaleSeed.h"
#include "seed/Seeds.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

using Seconds = std::chrono::duration<double>;

std::string benchDatabase(const std::filesystem::path& directory)
{
    // A variable that is set but empty counts as unset, so the SQLite file is used.
    const char* database = std::getenv("TAVORIN_BENCH_DATABASE");
    return database && *database ? database : (directory / "bench.db").string();
}

ScaleBench::ScaleBench(const std::string& name)
    : m_settings(Settings::fromEnvironment())
    , m_directory(std::filesystem::temp_directory_path() / name)
    , m_logger(std::cerr, Logger::Level::Warning)
{
    std::filesystem::remove_all(m_directory);
    std::filesystem::create_directories(m_directory);
    m_service = std::make_unique<Service>(m_settings, benchDatabase(m_directory), m_clock, m_logger);

    const auto seedStarted = std::chrono::steady_clock::now();
    Seeds::apply(ScaleSeed::kName, m_service->database(), m_service->passwordHasher(), m_settings, m_clock);
    m_seedSeconds = Seconds(std::chrono::steady_clock::now() - seedStarted).count();

    const int port = m_service->bind("127.0.0.1", 0);
    m_server = std::thread([this] { m_service->run(); });
    while (!m_service->isRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    m_client = std::make_unique<httplib::Client>("127.0.0.1", port);
    m_client->set_keep_alive(true);
    const auto signedIn = m_client->Post("/api/auth/login",
        nlohmann::json { { "email", ScaleSeed::kEmail }, { "password", m_settings.demoPassword } }.dump(),
        "application/json");
    if (!signedIn || signedIn->status != 200) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread terminates the program, so the server is stopped and joined before the
        // throw.
        shutDown();
        throw std::runtime_error("sign-in failed");
    }
    const std::string token = nlohmann::json::parse(signedIn->body)["accessToken"];
    m_headers = { { "Authorization", "Bearer " + token }, { "x-active-store-id", "1" },
        { "x-active-module-code", ScaleSeed::kModuleCode }, { "x-desktop-device-id", "bench-till" },
        // What the terminal's HTTP client (Qt's network access) offers on every request.
        { "Accept-Encoding", "zstd, br, gzip, deflate" } };
}

ScaleBench::~ScaleBench()
{
    shutDown();
}

void ScaleBench::shutDown()
{
    if (!m_service)
        return;
    // The order matters: the thread runs inside the service, so it is joined before the service is
    // destroyed, and the directory goes last because the SQLite file in it belongs to the service.
    m_service->stop();
    if (m_server.joinable())
        m_server.join();
    m_service.reset();
    std::filesystem::remove_all(m_directory);
}
