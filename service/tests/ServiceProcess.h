#pragma once
// The tavorin-service program run as a child process: its standard output
// read line by line, its standard error discarded, killed if still running
// at the end.
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// The port of the "listening on" line; -1 when the line is another.
inline int portOf(const std::string& line)
{
    const std::string prefix = "listening on http://127.0.0.1:";
    if (line.rfind(prefix, 0) != 0)
        return -1;
    return std::stoi(line.substr(prefix.size()));
}
