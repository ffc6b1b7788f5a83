#pragma once
// Sign-in and token renewal, free of HTTP: the routes map outcomes to replies.
#include "app/Clock.h"
#include "store/AccountStore.h"

#include <optional>
#include <string>

class LoginRateLimiter;
class PasswordHasher;
struct Settings;

struct LoginAttempt {
    std::string email; // trimmed and lower-cased by the caller
    std::string password;
    std::string deviceId;
    std::string deviceType;
    bool forceLogin = false;
    std::string address;
};

struct IssuedTokens {
    std::string accessToken;
    std::string refreshToken;
};

struct LoginOutcome {
    enum class Kind { SignedIn, WrongCredentials, TooManyAttempts, SignedInElsewhere };
    Kind kind = Kind::WrongCredentials;
    IssuedTokens tokens;
    UserRow user;
};

class LoginService {
public:
    LoginService(AccountStore& accounts, const PasswordHasher& hasher, LoginRateLimiter& limiter, const Clock& clock,
        const Settings& settings);

    LoginOutcome login(const LoginAttempt& attempt);
    // Nothing when the refresh token is unknown, spent, expired or its session
    // ended; a spent token sent again ends its session.
    std::optional<IssuedTokens> refresh(const std::string& refreshToken);

private:
    std::pair<IssuedTokens, IssuedTokenHashes> newTokens() const;
    // Sessions signed in at or before this time have ended.
    std::string liveSince() const;

    AccountStore& m_accounts;
    const PasswordHasher& m_hasher;
    LoginRateLimiter& m_limiter;
    const Clock& m_clock;
    const Settings& m_settings;
};
