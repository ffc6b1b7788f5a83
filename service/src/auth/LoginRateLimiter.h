#pragma once
// Counts failed sign-ins per account and per client address within a
// sliding window. Kept in memory: a restart forgives, which is acceptable
// for a service that a terminal restarts with the demo.
#include "app/Clock.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>

class LoginRateLimiter {
public:
    LoginRateLimiter(const Clock& clock, int windowSeconds, int maxPerAccount, int maxPerAddress);

    bool isBlocked(const std::string& account, const std::string& address);
    void recordFailure(const std::string& account, const std::string& address);
    void recordSuccess(const std::string& account);

private:
    size_t recentCount(std::map<std::string, std::deque<TimePoint>>& failures, const std::string& key);

    const Clock& m_clock;
    std::chrono::seconds m_window;
    size_t m_maxPerAccount;
    size_t m_maxPerAddress;
    std::mutex m_mutex;
    std::map<std::string, std::deque<TimePoint>> m_byAccount;
    std::map<std::string, std::deque<TimePoint>> m_byAddress;
};
