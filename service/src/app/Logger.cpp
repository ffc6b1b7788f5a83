/*
 * Writes each message at or above the threshold as one tagged line and flushes it at once.
 */
#include "app/Logger.h"

Logger::Logger(std::ostream& out, Level threshold)
    : m_out(out)
    , m_threshold(threshold)
{
}

void Logger::info(const std::string& message) { write(Level::Info, message); }
void Logger::warning(const std::string& message) { write(Level::Warning, message); }
void Logger::error(const std::string& message) { write(Level::Error, message); }

void Logger::write(Level level, const std::string& message)
{
    // Relies on Level being declared in rising order of severity.
    if (level < m_threshold)
        return;
    const char* tag = level == Level::Info ? "info" : level == Level::Warning ? "warning" : "error";
    // Keeps lines from different threads from mixing.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_out << "tavorin-service " << tag << ": " << message << '\n';
    m_out.flush();
}
