/*
 * Signs accounts in by e-mail and password and renews their tokens. A sign-in passes the limiter,
 * the password check and the store in turn, and stops at the first that refuses, each with its own
 * outcome kind. The caller gets the tokens themselves, while the store gets their hashes and
 * expiry times. Sign-in and renewal both take their session cutoff from liveSince, so they judge a
 * session's age alike.
 */
#include "auth/LoginService.h"

#include "app/Settings.h"
#include "auth/LoginRateLimiter.h"
#include "auth/PasswordHasher.h"
#include "auth/TokenCodec.h"

LoginService::LoginService(AccountStore& accounts, const PasswordHasher& hasher, LoginRateLimiter& limiter,
    const Clock& clock, const Settings& settings)
    : m_accounts(accounts)
    , m_hasher(hasher)
    , m_limiter(limiter)
    , m_clock(clock)
    , m_settings(settings)
{
}

std::pair<IssuedTokens, IssuedTokenHashes> LoginService::newTokens() const
{
    const TimePoint now = m_clock.now();
    IssuedTokens tokens { TokenCodec::newToken(), TokenCodec::newToken() };
    IssuedTokenHashes hashes {
        TokenCodec::hashOf(tokens.accessToken),
        isoTime(now + std::chrono::seconds(m_settings.accessTokenSeconds)),
        TokenCodec::hashOf(tokens.refreshToken),
        isoTime(now + std::chrono::seconds(m_settings.refreshTokenSeconds)),
    };
    return { tokens, hashes };
}

std::string LoginService::liveSince() const
{
    return isoTime(m_clock.now() - std::chrono::seconds(m_settings.sessionSeconds));
}

LoginOutcome LoginService::login(const LoginAttempt& attempt)
{
    LoginOutcome outcome;
    // Counted as a failure until the password proves right.
    const auto counted = m_limiter.begin(attempt.email, attempt.address);
    if (!counted) {
        outcome.kind = LoginOutcome::Kind::TooManyAttempts;
        return outcome;
    }
    const auto user = m_accounts.findUserByEmail(attempt.email);
    // The comma runs the decoy check for its cost and then yields false, so an unknown e-mail
    // takes the same path below as a wrong password, and user is dereferenced only when found.
    const bool passwordMatches = user ? m_hasher.verify(user->passwordHash, attempt.password)
                                      : (m_hasher.verifyAgainstNothing(attempt.password), false);
    if (!passwordMatches) {
        m_limiter.failed(*counted);
        outcome.kind = LoginOutcome::Kind::WrongCredentials;
        return outcome;
    }
    // Comes before openSession, so a right password clears the failures even when the sign-in then
    // ends as SignedInElsewhere.
    m_limiter.succeeded(*counted);

    auto [tokens, hashes] = newTokens();
    NewSession session { user->id, attempt.deviceId, attempt.deviceType, attempt.forceLogin,
        isoTime(m_clock.now()), liveSince(), hashes };
    if (m_accounts.openSession(session) == AccountStore::OpenResult::ClashWithOtherDevice) {
        outcome.kind = LoginOutcome::Kind::SignedInElsewhere;
        return outcome;
    }
    outcome.kind = LoginOutcome::Kind::SignedIn;
    outcome.tokens = tokens;
    outcome.user = *user;
    return outcome;
}

std::optional<IssuedTokens> LoginService::refresh(const std::string& refreshToken)
{
    auto [tokens, hashes] = newTokens();
    if (!m_accounts.rotateRefreshToken(TokenCodec::hashOf(refreshToken), isoTime(m_clock.now()), liveSince(), hashes))
        return std::nullopt;
    return tokens;
}
