#pragma once
// Counts sign-in attempts per account and failures per client address within
// a sliding window. An account's attempt is counted before its password is
// checked, so guesses sent in parallel cannot all pass a check made before
// any of them failed. An address counts failures only once known: a shop's
// terminals share one address and sign in at once when the shop opens. Kept in memory, with a bounded number of accounts and addresses:
// a spray of new ones evicts those whose last attempt is the oldest. A
// restart forgives, which is acceptable for a service a shop restarts rarely.
#include "app/Clock.h"

#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class LoginRateLimiter {
public:
    // Far more accounts and addresses than sign in within one window.
    static constexpr size_t kMaxTrackedKeys = 10000;

    struct Attempt {
        std::string account;
        std::string address;
        TimePoint at;
    };

    LoginRateLimiter(const Clock& clock, int windowSeconds, int maxPerAccount, int maxPerAddress,
        size_t maxTrackedKeys = kMaxTrackedKeys);

    // Counts the attempt against the account, or gives nothing (and counts
    // nothing) when the account or the address has used up its attempts.
    std::optional<Attempt> begin(const std::string& account, const std::string& address);
    // A wrong password: the attempt stays counted, and counts against the address.
    void failed(const Attempt& attempt);
    // A right password: the account's failures are forgiven.
    void succeeded(const Attempt& attempt);
    // Accounts and addresses held, for the memory bound.
    size_t trackedKeys();

private:
    // Attempt times per key, oldest first, and the keys in the order of their
    // last attempt, least recent first.
    struct Entry {
        std::vector<TimePoint> times;
        std::list<std::string>::iterator position;
    };
    struct Counts {
        std::unordered_map<std::string, Entry> entries;
        std::list<std::string> order;
    };

    size_t recentCount(Counts& counts, const std::string& key, TimePoint now);
    void add(Counts& counts, const std::string& key, TimePoint at);
    void erase(Counts& counts, const std::string& key);

    const Clock& m_clock;
    std::chrono::seconds m_window;
    size_t m_maxPerAccount;
    size_t m_maxPerAddress;
    size_t m_maxTrackedKeys;
    std::mutex m_mutex;
    Counts m_byAccount;
    Counts m_byAddress;
};
