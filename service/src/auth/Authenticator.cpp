/*
 * Takes the bearer token out of the header, matching the scheme without regard to case, and looks
 * its hash up among the accounts.
 */
#include "auth/Authenticator.h"

#include "auth/TokenCodec.h"

#include <strings.h>

std::optional<Caller> Authenticator::callerFor(const std::string& authorizationHeader) const
{
    static const std::string scheme = "Bearer ";
    if (authorizationHeader.size() <= scheme.size()
        || strncasecmp(authorizationHeader.c_str(), scheme.c_str(), scheme.size()) != 0)
        return std::nullopt;
    const std::string token = authorizationHeader.substr(scheme.size());
    if (token.find_first_of(" \t") != std::string::npos)
        return std::nullopt;
    const TimePoint now = m_clock.now();
    // The second time is the earliest sign-in still honoured, whatever the token's own expiry.
    return m_accounts.findCallerByAccessToken(TokenCodec::hashOf(token), isoTime(now), isoTime(now - m_sessionLength));
}
