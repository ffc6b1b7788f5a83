#pragma once
// The service's only source of time, so tests can pin and advance it
// (token expiry, login windows, delta stamps) without sleeping.
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
};

class SystemClock : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

class ManualClock : public Clock {
public:
    explicit ManualClock(TimePoint start) : m_now(start) {}
    TimePoint now() const override;
    void advance(std::chrono::milliseconds by);

private:
    mutable std::mutex m_mutex;
    TimePoint m_now;
};

// "2024-05-01T10:20:30.123Z": 24 characters, text order is time order.
std::string isoTime(TimePoint at);
// Accepts the form above, with or without milliseconds.
std::optional<TimePoint> parseIsoTime(const std::string& text);
