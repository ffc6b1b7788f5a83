/*
 * Turns time points into fixed-width UTC text and back, and gives the hand-driven clock its locked
 * reads and steps. Both directions work in whole seconds plus milliseconds, so anything finer than
 * a millisecond is dropped.
 */
#include "app/Clock.h"

#include <cctype>
#include <cstdio>
#include <ctime>

TimePoint ManualClock::now() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_now;
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_now += by;
}

std::string isoTime(TimePoint at)
{
    using namespace std::chrono;
    const auto millisSinceEpoch = duration_cast<milliseconds>(at.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(millisSinceEpoch / 1000);
    const int millis = static_cast<int>(millisSinceEpoch % 1000);
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
        utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return text;
}

std::optional<TimePoint> parseIsoTime(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    int consumed = 0;
    // The field widths are only upper limits, so the count of 19 characters is what demands the
    // leading zeros: "2024-5-1T10:20:30" fills all six numbers but stops at 17 and is refused.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
            &second, &consumed) != 6 || consumed != 19)
        return std::nullopt;
    std::string rest = text.substr(19);
    if (!rest.empty() && rest[0] == '.') {
        size_t digits = 1;
        while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
            ++digits;
        if (digits == 1)
            return std::nullopt;
        std::string fraction = rest.substr(1, digits - 1);
        // Pads or cuts to three digits: ".5" becomes 500 and ".123456" becomes 123.
        fraction.resize(3, '0');
        millis = std::stoi(fraction);
        rest = rest.substr(digits);
    }
    if (rest != "Z" || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59
        || second > 60)
        return std::nullopt;
    std::tm utc {};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC, where mktime would apply the machine's time zone.
    const std::time_t seconds = timegm(&utc);
    return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(millis);
}
