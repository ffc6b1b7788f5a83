/*
 * Checks sign-in, sessions and tokens through the HTTP service. Tests sign in, take the access or
 * refresh token from the answer and try it on a protected path or on the refresh path, where 200
 * or 401 shows whether it still counts. Expiry and lockout windows are passed by moving the test
 * clock, so no test waits. Limits and lifetimes come from the settings, which keeps the tests
 * valid when those values change.
 */
#include "TestService.h"

using AuthTest = ServiceTest;

TEST_F(AuthTest, LoginAnswersTokensAndTheUserRecord)
{
    // Padding and capitals in the email must not matter; the answer names the account by its
    // lower-case address.
    const Answer answer = login("  Admin@Alpha.TEST ");
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    EXPECT_TRUE(answer.body["success"].get<bool>());
    EXPECT_FALSE(answer.body["accessToken"].get<std::string>().empty());
    EXPECT_FALSE(answer.body["refreshToken"].get<std::string>().empty());
    EXPECT_NE(answer.body["accessToken"], answer.body["refreshToken"]);
    const json& user = answer.body["user"];
    EXPECT_EQ(user["user_type"], "org_admin");
    EXPECT_EQ(user["name"], "Asha");
    EXPECT_EQ(user["full_name"], "Asha Rao");
    EXPECT_EQ(user["email"], "admin@alpha.test");
    // The stored password hash must not leave the service with the user record.
    EXPECT_FALSE(user.contains("password_hash"));

    const Answer stores = get("/api/workspaces/mine", bearer(answer.body["accessToken"]));
    EXPECT_EQ(stores.status, 200);
}

TEST_F(AuthTest, WrongCredentialsAnswer401WithAMessage)
{
    // The third pair shows that a password, unlike an email, is not trimmed: one added space makes
    // it wrong. A wrong password and an unknown account both answer 401.
    for (const auto& [email, password] : std::vector<std::pair<std::string, std::string>> {
             { Fixture::kAdmin, "wrong password" },
             { "nobody@alpha.test", Fixture::kPassword },
             { Fixture::kAdmin, std::string(Fixture::kPassword) + " " },
             { Fixture::kCashier, "   " },
         }) {
        const Answer answer = login(email, "device-1", false, password);
        EXPECT_EQ(answer.status, 401) << email << " / " << password;
        EXPECT_FALSE(answer.body["success"].get<bool>());
        EXPECT_FALSE(answer.body["message"].get<std::string>().empty());
        EXPECT_FALSE(answer.body.contains("accessToken"));
    }
}

TEST_F(AuthTest, RepeatedFailuresForOneAccountAnswer429UntilTheWindowPasses)
{
    // Every failure up to the limit still answers 401; only the attempt after it is blocked.
    for (int i = 0; i < m_settings.loginMaxFailuresPerAccount; ++i)
        EXPECT_EQ(login(Fixture::kAdmin, "device-1", false, "guess").status, 401);

    // This attempt uses the correct password, so 429 shows that the block comes before a
    // successful sign-in.
    const Answer blocked = login(Fixture::kAdmin);
    EXPECT_EQ(blocked.status, 429);
    EXPECT_FALSE(blocked.body["message"].get<std::string>().empty());
    // Another account from the same address is not blocked by this account's failures.
    EXPECT_EQ(login(Fixture::kCashier).status, 200);

    // One second past the window, so the result does not depend on how the exact boundary is
    // treated.
    m_clock.advance(std::chrono::seconds(m_settings.loginWindowSeconds + 1));
    EXPECT_EQ(login(Fixture::kAdmin).status, 200);
}

TEST_F(AuthTest, RepeatedFailuresFromOneAddressAnswer429ForEveryAccount)
{
    // Each attempt names a different account, so none reaches its own limit and only the count for
    // the address grows. The cashier is then blocked without having failed once.
    for (int i = 0; i < m_settings.loginMaxFailuresPerAddress; ++i)
        EXPECT_EQ(login("stranger" + std::to_string(i) + "@alpha.test").status, 401);
    EXPECT_EQ(login(Fixture::kCashier).status, 429);
}

TEST_F(AuthTest, ASecondDesktopTerminalClashesUntilForcedAndTheForcedLoginEndsTheFirstSession)
{
    const Answer first = login(Fixture::kAdmin, "till-1");
    ASSERT_EQ(first.status, 200);

    // Same account, another device and no force: the service refuses with a code the terminal can
    // act on.
    const Answer clash = login(Fixture::kAdmin, "till-2");
    EXPECT_EQ(clash.status, 409);
    EXPECT_EQ(clash.body["code"], "ALREADY_LOGGED_IN_OTHER_DEVICE");
    EXPECT_FALSE(clash.body["message"].get<std::string>().empty());
    // The refused attempt left the first session alone.
    EXPECT_EQ(get("/api/workspaces/mine", bearer(first.body["accessToken"])).status, 200);

    // The third argument forces the login. Both tokens of the first session must stop working, or
    // the old terminal could renew itself with its refresh token.
    const Answer forced = login(Fixture::kAdmin, "till-2", true);
    ASSERT_EQ(forced.status, 200);
    EXPECT_EQ(get("/api/workspaces/mine", bearer(forced.body["accessToken"])).status, 200);
    EXPECT_EQ(get("/api/workspaces/mine", bearer(first.body["accessToken"])).status, 401);
    EXPECT_EQ(post("/api/auth/refresh", { { "refreshToken", first.body["refreshToken"] } }).status, 401);
}

TEST_F(AuthTest, SignInsThatAreNotASecondDesktopDoNotClash)
{
    // Starts the desktop session that the following sign-ins are measured against.
    ASSERT_EQ(login(Fixture::kAdmin, "till-1").status, 200);
    // The same terminal signing in again replaces its own session.
    EXPECT_EQ(login(Fixture::kAdmin, "till-1").status, 200);
    // A browser session stays beside the desktop one.
    EXPECT_EQ(post("/api/auth/login", { { "email", Fixture::kAdmin }, { "password", Fixture::kPassword } }).status, 200);
    // A desktop session that has fully expired no longer blocks another terminal.
    m_clock.advance(std::chrono::seconds(m_settings.refreshTokenSeconds + 1));
    // The clock has passed the refresh token's lifetime, so the earlier sessions can no longer be
    // renewed and till-2 needs no force.
    EXPECT_EQ(login(Fixture::kAdmin, "till-2").status, 200);
}

TEST_F(AuthTest, RefreshRotatesTokensAndRefusesARotatedToken)
{
    const Answer signedIn = login(Fixture::kAdmin);
    const std::string firstRefresh = signedIn.body["refreshToken"];

    const Answer renewed = post("/api/auth/refresh", { { "refreshToken", firstRefresh } });
    ASSERT_EQ(renewed.status, 200) << renewed.body.dump();
    const std::string access = renewed.body["accessToken"];
    const std::string secondRefresh = renewed.body["refreshToken"];
    EXPECT_NE(secondRefresh, firstRefresh);
    EXPECT_EQ(get("/api/workspaces/mine", bearer(access)).status, 200);

    // A refresh token works once: after the exchange, the first one is refused although its
    // lifetime has not passed.
    const Answer reused = post("/api/auth/refresh", { { "refreshToken", firstRefresh } });
    EXPECT_EQ(reused.status, 401);
    EXPECT_FALSE(reused.body["message"].get<std::string>().empty());
    // Trying the old token again does not end the session, since the newer token still works
    // afterwards.
    EXPECT_EQ(post("/api/auth/refresh", { { "refreshToken", secondRefresh } }).status, 200);
    EXPECT_EQ(post("/api/auth/refresh", { { "refreshToken", "made-up" } }).status, 401);
}

TEST_F(AuthTest, TokensStopWorkingWhenTheyExpire)
{
    const Answer signedIn = login(Fixture::kAdmin);
    // Passes the access token's lifetime only, so the refresh below must still succeed.
    m_clock.advance(std::chrono::seconds(m_settings.accessTokenSeconds + 1));
    EXPECT_EQ(get("/api/workspaces/mine", bearer(signedIn.body["accessToken"])).status, 401);

    const Answer renewed = post("/api/auth/refresh", { { "refreshToken", signedIn.body["refreshToken"] } });
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(get("/api/workspaces/mine", bearer(renewed.body["accessToken"])).status, 200);

    // Counted from the renewal, because the clock has not moved since the second refresh token was
    // issued.
    m_clock.advance(std::chrono::seconds(m_settings.refreshTokenSeconds + 1));
    EXPECT_EQ(post("/api/auth/refresh", { { "refreshToken", renewed.body["refreshToken"] } }).status, 401);
}

TEST_F(AuthTest, EveryProtectedPathAnswers401WithoutAValidToken)
{
    // A genuine, live token, so its refusal below comes from its kind or from the scheme it is
    // sent with, not from expiry.
    const std::string refreshToken = login(Fixture::kAdmin).body["refreshToken"];
    const std::vector<std::pair<std::string, std::string>> paths = {
        { "GET", "/api/workspaces/mine" },
        { "POST", "/api/desktop/register-device" },
        { "POST", "/api/desktop/allocate-numbers" },
        { "POST", "/api/desktop/reserve-invoice-number" },
        { "GET", "/api/sync/bootstrap" },
        { "GET", "/api/sync/delta?since=2026-01-01T00:00:00.000Z" },
        { "GET", "/api/sync/status" },
        { "POST", "/api/sync/sale" },
    };
    // No header, an unknown token, the wrong scheme, and the right scheme with the wrong kind of
    // token.
    const std::vector<httplib::Headers> credentials = {
        {},
        { { "Authorization", "Bearer not-a-token" } },
        { { "Authorization", "Basic " + refreshToken } },
        // A refresh token is not an access token.
        { { "Authorization", "Bearer " + refreshToken } },
    };
    // Eight paths with four sets of credentials make 32 calls. The body is an empty object, yet
    // the answer must be 401, so credentials are judged before the content.
    for (const auto& [method, path] : paths) {
        for (const auto& headers : credentials) {
            const Answer answer = call(method, path, "{}", headers);
            EXPECT_EQ(answer.status, 401) << method << " " << path;
            // The default is true, so an answer without a success field fails the check as well.
            EXPECT_FALSE(answer.body.value("success", true)) << method << " " << path;
        }
    }
}
