/*
 * Signs users in and renews their tokens. Both routes are public, because a caller has no usable
 * access token yet. The handlers turn the JSON body into plain values, leave the decision to
 * LoginService, and translate its answer into a token reply or an ApiError with a status the
 * terminal can act on.
 */
#include "routes/AuthRoutes.h"

#include "app/Settings.h"
#include "app/Text.h"
#include "auth/LoginService.h"
#include "http/ApiError.h"
#include "http/ApiServer.h"
#include "http/Reply.h"
#include "http/RequestBody.h"

using nlohmann::json;

namespace {

// Copies chosen fields one by one, so a field added to UserRow does not reach clients until it is
// named here. Both ids go out as text.
json userRecord(const UserRow& user)
{
    return json {
        { "id", std::to_string(user.id) },
        { "organisationId", std::to_string(user.orgId) },
        { "user_type", user.userType },
        { "name", user.name },
        { "full_name", user.fullName },
        { "email", user.email },
    };
}

// The terminal reads the tokens at the top level of the reply; `data`
// carries the same for clients that read the envelope.
void sendTokens(httplib::Response& response, const IssuedTokens& tokens, const json& user, const std::string& message)
{
    json payload = { { "accessToken", tokens.accessToken }, { "refreshToken", tokens.refreshToken } };
    // A refresh passes a null user, and its reply then has no "user" key at all.
    if (!user.is_null())
        payload["user"] = user;
    // The copy is taken before the envelope keys are added, so "data" holds just the tokens and
    // the user.
    json body = payload;
    body["success"] = true;
    body["message"] = message;
    body["data"] = payload;
    Reply::json(response, 200, body);
}

}

void AuthRoutes::install(ApiServer& server)
{
    server.post("/api/auth/login", Access::Public, [this](const httplib::Request& req, httplib::Response& res) { login(req, res); });
    server.post("/api/auth/refresh", Access::Public, [this](const httplib::Request& req, httplib::Response& res) { refresh(req, res); });
}

void AuthRoutes::login(const httplib::Request& request, httplib::Response& response)
{
    const json body = RequestBody::parseObject(request, kMaxBodyBytes);
    LoginAttempt attempt;
    attempt.email = Text::lowerCased(Text::trimmed(RequestBody::requireText(body, "email")));
    // Taken exactly as typed: blanks are part of a password.
    attempt.password = RequestBody::optionalText(body, "password").value_or("");
    // A missing password and an empty one are refused alike; one made of blanks goes on to the
    // login service.
    if (attempt.password.empty())
        throw ApiError::badRequest("password is required");
    attempt.deviceId = RequestBody::optionalText(body, "deviceId").value_or("");
    attempt.deviceType = RequestBody::optionalText(body, "deviceType").value_or("");
    attempt.forceLogin = RequestBody::optionalFlag(body, "forceLogin", false);
    attempt.address = request.remote_addr;

    const LoginOutcome outcome = m_logins.login(attempt);
    // There is no default case: a new outcome needs its own case here, or the request would end
    // without a reply being written.
    switch (outcome.kind) {
    case LoginOutcome::Kind::SignedIn:
        sendTokens(response, outcome.tokens, userRecord(outcome.user), "Login successful");
        return;
    case LoginOutcome::Kind::WrongCredentials:
        throw ApiError(401, "Invalid email or password");
    case LoginOutcome::Kind::TooManyAttempts:
        // This is the full length of the login window, not what remains of it.
        response.set_header("Retry-After", std::to_string(m_settings.loginWindowSeconds));
        throw ApiError(429, "Too many login attempts. Please wait a few minutes and try again.");
    case LoginOutcome::Kind::SignedInElsewhere:
        throw ApiError(409, "This account is already signed in on another desktop terminal.",
            "ALREADY_LOGGED_IN_OTHER_DEVICE");
    }
}

void AuthRoutes::refresh(const httplib::Request& request, httplib::Response& response)
{
    const json body = RequestBody::parseObject(request, kMaxBodyBytes);
    const auto tokens = m_logins.refresh(RequestBody::requireText(body, "refreshToken"));
    // An empty result means the token was refused; the client has to go back to a full login.
    if (!tokens)
        throw ApiError(401, "Refresh token is invalid or expired. Please sign in again.");
    // The null json tells sendTokens() to leave the user out.
    sendTokens(response, *tokens, json(), "Token refreshed");
}
