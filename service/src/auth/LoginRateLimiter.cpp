#include "auth/LoginRateLimiter.h"

#include <algorithm>

LoginRateLimiter::LoginRateLimiter(
    const Clock& clock, int windowSeconds, int maxPerAccount, int maxPerAddress, size_t maxTrackedKeys)
    : m_clock(clock)
    , m_window(windowSeconds)
    , m_maxPerAccount(static_cast<size_t>(maxPerAccount))
    , m_maxPerAddress(static_cast<size_t>(maxPerAddress))
    , m_maxTrackedKeys(std::max<size_t>(maxTrackedKeys, 1))
{
}

size_t LoginRateLimiter::recentCount(Counts& counts, const std::string& key, TimePoint now)
{
    const auto found = counts.entries.find(key);
    if (found == counts.entries.end())
        return 0;
    auto& times = found->second.times;
    const TimePoint oldestCounted = now - m_window;
    times.erase(times.begin(), std::find_if(times.begin(), times.end(), [&](TimePoint at) { return at > oldestCounted; }));
    if (times.empty()) {
        erase(counts, key);
        return 0;
    }
    return times.size();
}

void LoginRateLimiter::add(Counts& counts, const std::string& key, TimePoint at)
{
    auto found = counts.entries.find(key);
    if (found == counts.entries.end()) {
        if (counts.entries.size() >= m_maxTrackedKeys) {
            const std::string leastRecent = counts.order.front();
            erase(counts, leastRecent);
        }
        counts.order.push_back(key);
        found = counts.entries.emplace(key, Entry { {}, std::prev(counts.order.end()) }).first;
    } else {
        counts.order.splice(counts.order.end(), counts.order, found->second.position);
    }
    found->second.times.push_back(at);
}

void LoginRateLimiter::erase(Counts& counts, const std::string& key)
{
    const auto found = counts.entries.find(key);
    if (found == counts.entries.end())
        return;
    counts.order.erase(found->second.position);
    counts.entries.erase(found);
}

std::optional<LoginRateLimiter::Attempt> LoginRateLimiter::begin(const std::string& account, const std::string& address)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    const TimePoint now = m_clock.now();
    if (recentCount(m_byAccount, account, now) >= m_maxPerAccount
        || recentCount(m_byAddress, address, now) >= m_maxPerAddress)
        return std::nullopt;
    add(m_byAccount, account, now);
    return Attempt { account, address, now };
}

void LoginRateLimiter::failed(const Attempt& attempt)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    add(m_byAddress, attempt.address, m_clock.now());
}

void LoginRateLimiter::succeeded(const Attempt& attempt)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    erase(m_byAccount, attempt.account);
}

size_t LoginRateLimiter::trackedKeys()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_byAccount.entries.size() + m_byAddress.entries.size();
}
