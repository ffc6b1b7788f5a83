/*
 * Keeps the times of failed sign-ins in two maps, by account and by address, under one mutex. Old
 * times are dropped when a key is next asked about, and either count reaching its limit blocks the
 * attempt.
 */
#include "auth/LoginRateLimiter.h"

LoginRateLimiter::LoginRateLimiter(const Clock& clock, int windowSeconds, int maxPerAccount, int maxPerAddress)
    : m_clock(clock)
    , m_window(windowSeconds)
    , m_maxPerAccount(static_cast<size_t>(maxPerAccount))
    , m_maxPerAddress(static_cast<size_t>(maxPerAddress))
{
}

// Call with m_mutex held. Failures are appended as they happen, so the oldest sit at the front and
// trimming can stop at the first one still inside the window.
size_t LoginRateLimiter::recentCount(std::map<std::string, std::deque<TimePoint>>& failures, const std::string& key)
{
    const auto found = failures.find(key);
    if (found == failures.end())
        return 0;
    const TimePoint oldestCounted = m_clock.now() - m_window;
    auto& times = found->second;
    while (!times.empty() && times.front() <= oldestCounted)
        times.pop_front();
    if (times.empty()) {
        failures.erase(found);
        return 0;
    }
    return times.size();
}

bool LoginRateLimiter::isBlocked(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return recentCount(m_byAccount, account) >= m_maxPerAccount
        || recentCount(m_byAddress, address) >= m_maxPerAddress;
}

void LoginRateLimiter::recordFailure(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const TimePoint now = m_clock.now();
    m_byAccount[account].push_back(now);
    m_byAddress[address].push_back(now);
}

void LoginRateLimiter::recordSuccess(const std::string& account)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // The address keeps its failures, so one good sign-in does not clear those made from there
    // against other accounts.
    m_byAccount.erase(account);
}
