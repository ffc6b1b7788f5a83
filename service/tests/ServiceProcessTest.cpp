// The tavorin-service program itself: arguments, the address line that
// scripts read, seeding an existing database, and stopping on a signal.
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class ServiceProcess {
public:
    explicit ServiceProcess(std::vector<std::string> arguments)
    {
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("pipe failed");
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            setenv("TAVORIN_DEMO_PASSWORD", "process-test", 1);
            setenv("TAVORIN_PASSWORD_HASH_COST", "min", 1);
            std::vector<char*> argv;
            arguments.insert(arguments.begin(), TAVORIN_SERVICE_BINARY);
            for (auto& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        m_stdout = fdopen(out[0], "r");
    }

    ~ServiceProcess()
    {
        if (m_pid > 0 && !m_exited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_stdout)
            fclose(m_stdout);
    }

    std::string firstLine()
    {
        char line[256] = {};
        return fgets(line, sizeof line, m_stdout) ? std::string(line) : std::string();
    }

    int stopWith(int signal)
    {
        kill(m_pid, signal);
        return waitForExit();
    }

    int waitForExit()
    {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t m_pid = -1;
    FILE* m_stdout = nullptr;
    bool m_exited = false;
};

int portOf(const std::string& line)
{
    const std::string prefix = "listening on http://127.0.0.1:";
    if (line.rfind(prefix, 0) != 0)
        return -1;
    return std::stoi(line.substr(prefix.size()));
}

int demoUserCount(int port)
{
    httplib::Client client("127.0.0.1", port);
    int count = 0;
    for (const char* email : { "owner@demo.tavorin.test", "cashier@demo.tavorin.test", "auditor@demo.tavorin.test",
             "solo@demo.tavorin.test" }) {
        const auto reply = client.Post("/api/auth/login",
            nlohmann::json { { "email", email }, { "password", "process-test" } }.dump(), "application/json");
        count += reply && reply->status == 200;
    }
    return count;
}

}

TEST(ServiceProcessTest, PrintsItsAddressServesTheDemoAndStopsOnASignal)
{
    const auto directory = std::filesystem::temp_directory_path() / ("tavorin-process-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const TestDatabase db(directory.string());

    for (int signal : { SIGTERM, SIGINT }) {
        // The second start finds the seed in the database and leaves it as it is.
        ServiceProcess service({ "--port", "0", db.flag(), db.location(), "--seed", "demo" });
        const std::string line = service.firstLine();
        const int port = portOf(line);
        ASSERT_GT(port, 0) << line;
        EXPECT_EQ(line.back(), '\n');
        EXPECT_EQ(demoUserCount(port), 4);
        EXPECT_EQ(service.stopWith(signal), 0);
    }
    std::filesystem::remove_all(directory);
}

TEST(ServiceProcessTest, RefusesBadArguments)
{
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>> {
             { "--db", "/tmp/x.db" },
             { "--port", "http", "--db", "/tmp/x.db" },
             { "--port", "0" },
             { "--port", "0", "--db", "/tmp/x.db", "--seed", "everything" },
             { "--port", "0", "--db", "/tmp/x.db", "--verbose", "yes" },
             { "--port", "0", "--database", "/tmp/x.db" },
             { "--port", "0", "--db", "/tmp/x.db", "--database", "postgresql://tavorin@127.0.0.1/x" },
         }) {
        ServiceProcess service(arguments);
        EXPECT_EQ(service.firstLine(), "");
        EXPECT_EQ(service.waitForExit(), 2) << arguments[0] << " " << arguments[1];
    }
}

TEST(ServiceProcessTest, StopsAtStartWhenItsDatabaseCannotBeReachedOrTheAddressHoldsAPassword)
{
    for (const char* address : { "postgresql://tavorin@127.0.0.1:1/tavorin", "postgresql://tavorin:secret@127.0.0.1:1/tavorin" }) {
        ServiceProcess service({ "--port", "0", "--database", address });
        EXPECT_EQ(service.firstLine(), "");
        EXPECT_EQ(service.waitForExit(), 1) << address;
    }
}
