#pragma once
// Turns an Authorization header into the account it belongs to.
#include "app/Clock.h"
#include "store/AccountStore.h"

#include <optional>
#include <string>

class Authenticator {
public:
    Authenticator(AccountStore& accounts, const Clock& clock, int sessionSeconds)
        : m_accounts(accounts)
        , m_clock(clock)
        , m_sessionLength(sessionSeconds)
    {
    }

    // Nothing for a missing, malformed, unknown or expired bearer token.
    std::optional<Caller> callerFor(const std::string& authorizationHeader) const;

private:
    AccountStore& m_accounts;
    const Clock& m_clock;
    std::chrono::seconds m_sessionLength;
};
