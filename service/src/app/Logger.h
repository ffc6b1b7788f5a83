#pragma once
// The service's one logger: a line per event on stderr. Callers pass
// messages, never request records, so headers and bodies (tokens,
// passwords) cannot reach the log.
#include <mutex>
#include <ostream>
#include <string>

class Logger {
public:
    enum class Level { Info, Warning, Error };

    explicit Logger(std::ostream& out, Level threshold = Level::Info);

    void info(const std::string& message);
    void warning(const std::string& message);
    void error(const std::string& message);

private:
    void write(Level level, const std::string& message);

    std::ostream& m_out;
    Level m_threshold;
    std::mutex m_mutex;
};
