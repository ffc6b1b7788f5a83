#pragma once
// Counts sign-in attempts per account and failures per client address within
// a sliding window. An account's attempt is counted before its password is
// checked, so guesses sent in parallel cannot all pass a check made before
// any of them failed. An address counts failures only once known: a shop's
// terminals share one address and sign in at once when the shop opens.
// The counts are rows of the service's database, so every service process on
// one database counts an account's attempts together and a restart forgives
// nothing; rows older than the window are removed now and then, so the table
// holds about one window of attempts.
#include "app/Clock.h"

#include <atomic>
#include <optional>
#include <string>

class Database;

class LoginRateLimiter {
public:
    struct Attempt {
        std::string account;
        std::string address;
    };

    LoginRateLimiter(Database& db, const Clock& clock, int windowSeconds, int maxPerAccount, int maxPerAddress);

    // Counts the attempt against the account, or gives nothing (and counts
    // nothing) when the account or the address has used up its attempts.
    std::optional<Attempt> begin(const std::string& account, const std::string& address);
    // A wrong password: the attempt stays counted, and counts against the address.
    void failed(const Attempt& attempt);
    // A right password: the account's failures are forgiven.
    void succeeded(const Attempt& attempt);

private:
    long long nowMs() const;
    void pruneNowAndThen(long long now);

    Database& m_db;
    const Clock& m_clock;
    long long m_windowMs;
    long long m_maxPerAccount;
    long long m_maxPerAddress;
    // When this process last removed rows older than the window.
    std::atomic<long long> m_prunedAt { 0 };
};
