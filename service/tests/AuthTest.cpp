/*
 * Drives sign-in, token renewal and session rules through the HTTP interface of a running service,
 * with a clock the tests can move, so that expiry and lockout need no waiting. Tests get tokens
 * from login() or a direct post, spend them on a protected path and read the status: 200 for a
 * live session, 401 for a dead one, 409 for a second desktop, 429 for too many failures. Settings
 * that differ from the fixture's are passed to start() before the first request. Two tests also
 * run a separate service process, which keeps its default limits.
 */
#include "TestService.h"

#include "ServiceProcess.h"
#include "auth/TokenCodec.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <algorithm>
#include <thread>

using AuthTest = ServiceTest;

TEST_F(AuthTest, LoginAnswersTokensAndTheUserRecord)
{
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
    EXPECT_FALSE(user.contains("password_hash"));

    const Answer stores = get("/api/workspaces/mine", bearer(answer.body["accessToken"]));
    EXPECT_EQ(stores.status, 200);
}

TEST_F(AuthTest, WrongCredentialsAnswer401WithAMessage)
{
    // Four failures from one address, two of them at the admin account, so the test settings have
    // to allow that many or a 429 would take the place of a 401. The password with a space added
    // is wrong: unlike the address, it is not trimmed. A password of blanks is a wrong one too,
    // not a malformed request.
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
    // These failures use up the account's limit, which has to be lower than the address's for the
    // cashier's sign-in below to pass.
    for (int i = 0; i < m_settings.loginMaxFailuresPerAccount; ++i)
        EXPECT_EQ(login(Fixture::kAdmin, "device-1", false, "guess").status, 401);

    // The right password this time: once the limit is reached, it is refused as well.
    const Answer blocked = login(Fixture::kAdmin);
    EXPECT_EQ(blocked.status, 429);
    EXPECT_FALSE(blocked.body["message"].get<std::string>().empty());
    // Another account from the same address is not blocked by this account's failures.
    EXPECT_EQ(login(Fixture::kCashier).status, 200);

    m_clock.advance(std::chrono::seconds(m_settings.loginWindowSeconds + 1));
    EXPECT_EQ(login(Fixture::kAdmin).status, 200);
}

TEST_F(AuthTest, RepeatedFailuresFromOneAddressAnswer429ForEveryAccount)
{
    // A new account name for every attempt keeps each account at one failure, so the address's
    // count alone can cause the 429 that the cashier then meets with the right password.
    for (int i = 0; i < m_settings.loginMaxFailuresPerAddress; ++i)
        EXPECT_EQ(login("stranger" + std::to_string(i) + "@alpha.test").status, 401);
    EXPECT_EQ(login(Fixture::kCashier).status, 429);
}

TEST_F(AuthTest, ASecondDesktopTerminalClashesUntilForcedAndTheForcedLoginEndsTheFirstSession)
{
    const Answer first = login(Fixture::kAdmin, "till-1");
    ASSERT_EQ(first.status, 200);

    const Answer clash = login(Fixture::kAdmin, "till-2");
    EXPECT_EQ(clash.status, 409);
    EXPECT_EQ(clash.body["code"], "ALREADY_LOGGED_IN_OTHER_DEVICE");
    EXPECT_FALSE(clash.body["message"].get<std::string>().empty());
    // The refused attempt left the first session alone.
    EXPECT_EQ(get("/api/workspaces/mine", bearer(first.body["accessToken"])).status, 200);

    // The third argument forces the sign-in. It ends the till-1 session as a whole: its access
    // token stops at once, without waiting to expire, and its refresh token cannot bring it back.
    const Answer forced = login(Fixture::kAdmin, "till-2", true);
    ASSERT_EQ(forced.status, 200);
    EXPECT_EQ(get("/api/workspaces/mine", bearer(forced.body["accessToken"])).status, 200);
    EXPECT_EQ(get("/api/workspaces/mine", bearer(first.body["accessToken"])).status, 401);
    EXPECT_EQ(post("/api/auth/refresh", { { "refreshToken", first.body["refreshToken"] } }).status, 401);
}

TEST_F(AuthTest, SignInsThatAreNotASecondDesktopDoNotClash)
{
    // A till-1 desktop session stays open through the next two sign-ins. The browser's sends no
    // deviceId, which is what keeps it from clashing.
    ASSERT_EQ(login(Fixture::kAdmin, "till-1").status, 200);
    // The same terminal signing in again replaces its own session.
    EXPECT_EQ(login(Fixture::kAdmin, "till-1").status, 200);
    // A browser session stays beside the desktop one.
    EXPECT_EQ(post("/api/auth/login", { { "email", Fixture::kAdmin }, { "password", Fixture::kPassword } }).status, 200);
    // A desktop session that has fully expired no longer blocks another terminal.
    m_clock.advance(std::chrono::seconds(m_settings.refreshTokenSeconds + 1));
    EXPECT_EQ(login(Fixture::kAdmin, "till-2").status, 200);
}

TEST_F(AuthTest, RefreshRotatesTokensAndARotatedTokenSentAgainEndsTheWholeSession)
{
    const Answer signedIn = login(Fixture::kAdmin);
    const std::string firstRefresh = signedIn.body["refreshToken"];

    const Answer renewed = post("/api/auth/refresh", { { "refreshToken", firstRefresh } });
    ASSERT_EQ(renewed.status, 200) << renewed.body.dump();
    const std::string secondRefresh = renewed.body["refreshToken"];
    EXPECT_NE(secondRefresh, firstRefresh);
    EXPECT_EQ(get("/api/workspaces/mine", bearer(renewed.body["accessToken"])).status, 200);
    const Answer again = post("/api/auth/refresh", { { "refreshToken", secondRefresh } });
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(post("/api/auth/refresh", { { "refreshToken", "made-up" } }).status, 401);

    // The first token again: a copy is in other hands. Everything issued
    // from it stops working, and the account has to sign in again.
    const Answer replayed = post("/api/auth/refresh", { { "refreshToken", firstRefresh } });
    EXPECT_EQ(replayed.status, 401);
    EXPECT_FALSE(replayed.body["message"].get<std::string>().empty());
    // The third token was never used before, so its 401 comes from the session having ended, not
    // from a token spent twice.
    EXPECT_EQ(post("/api/auth/refresh", { { "refreshToken", again.body["refreshToken"] } }).status, 401);
    EXPECT_EQ(get("/api/workspaces/mine", bearer(again.body["accessToken"])).status, 401);
    EXPECT_EQ(get("/api/workspaces/mine", bearer(signedIn.body["accessToken"])).status, 401);

    const Answer signedInAgain = login(Fixture::kAdmin);
    ASSERT_EQ(signedInAgain.status, 200) << signedInAgain.body.dump();
    EXPECT_EQ(post("/api/auth/refresh", { { "refreshToken", signedInAgain.body["refreshToken"] } }).status, 200);
}

TEST_F(AuthTest, ASessionEndsThirtyDaysAfterSignInHoweverOftenItWasRenewed)
{
    // With these lifetimes a renewal every six days stays inside the seven days of a refresh
    // token, so the chain could go on for ever if renewing also extended the session.
    Settings settings = testSettings();
    settings.accessTokenSeconds = 2 * 24 * 3600;
    settings.refreshTokenSeconds = 7 * 24 * 3600;
    start(settings);
    const auto days = [](int count) { return std::chrono::hours(24 * count); };

    Answer tokens = login(Fixture::kCashier);
    ASSERT_EQ(tokens.status, 200);
    // Renewed on days 6, 12, 18, 24 and 29.
    for (int step : { 6, 6, 6, 6, 5 }) {
        m_clock.advance(days(step));
        tokens = post("/api/auth/refresh", { { "refreshToken", tokens.body["refreshToken"] } });
        ASSERT_EQ(tokens.status, 200) << tokens.body.dump();
    }
    // Day 29: both tokens are fresh, yet the session is a day from its end.
    EXPECT_EQ(get("/api/workspaces/mine", bearer(tokens.body["accessToken"])).status, 200);
    // Renewed on day 29, the access token would last to day 31 and the refresh token to day 36.
    // The clock now stands one second past day 30, so a 401 for either can come from the session's
    // own end alone.
    m_clock.advance(days(1) + std::chrono::seconds(1));
    EXPECT_EQ(get("/api/workspaces/mine", bearer(tokens.body["accessToken"])).status, 401);
    EXPECT_EQ(post("/api/auth/refresh", { { "refreshToken", tokens.body["refreshToken"] } }).status, 401);
    // Nor does the ended session keep another terminal from signing in.
    EXPECT_EQ(login(Fixture::kCashier, "till-2").status, 200);
}

TEST_F(AuthTest, TokensStoredBeforeThisReleaseKeepWorking)
{
    // A session as the service has always stored it: signed in ten days ago,
    // with only the hashes of its tokens.
    m_clock.advance(std::chrono::hours(24 * 10));
    {
        // The inner block gives the database lock back before the requests below, which the
        // service answers from the same database.
        Database& db = service().database();
        auto guard = db.lock();
        db.execute("INSERT INTO login_sessions (id, user_id, device_id, device_type, created_at)"
                   " VALUES (900, 2, 'till-old', 'DESKTOP_TERMINAL', '2026-01-01T00:00:01.000Z')");
        // The dates are tied to the clock set above, ten days after sign-in: the access token has
        // about ten minutes left and the refresh token about twenty days. Hashing the plain tokens
        // here lets the test present stored-access and stored-refresh as a client would.
        db.execute("INSERT INTO auth_tokens (token_hash, session_id, kind, expires_at) VALUES ('"
            + TokenCodec::hashOf("stored-access") + "', 900, 'access', '2026-01-11T00:10:00.000Z'), ('"
            + TokenCodec::hashOf("stored-refresh") + "', 900, 'refresh', '2026-01-31T00:00:00.000Z')");
    }
    EXPECT_EQ(get("/api/workspaces/mine", bearer("stored-access")).status, 200);
    const Answer renewed = post("/api/auth/refresh", { { "refreshToken", "stored-refresh" } });
    ASSERT_EQ(renewed.status, 200) << renewed.body.dump();
    EXPECT_EQ(get("/api/workspaces/mine", bearer(renewed.body["accessToken"])).status, 200);
}

TEST_F(AuthTest, ParallelGuessesAtOneAccountHaveAtMostTheLimitChecked)
{
    Settings settings = testSettings();
    settings.loginMaxFailuresPerAccount = 5;
    // Set far above the 64 guesses, so that a refusal can come from the account's limit of 5
    // alone.
    settings.loginMaxFailuresPerAddress = 1000;
    // A check that takes a while, as a real one does, so the guesses overlap.
    settings.passwordOpsLimit = 2;
    settings.passwordMemLimit = 8 * 1024 * 1024;
    start(settings);

    constexpr int kGuesses = 64;
    std::vector<int> statuses(kGuesses);
    std::vector<std::thread> guessers;
    for (int i = 0; i < kGuesses; ++i) {
        guessers.emplace_back([this, i, &statuses] {
            httplib::Client client("127.0.0.1", port());
            const json body = { { "email", Fixture::kAdmin }, { "password", "guess-" + std::to_string(i) } };
            const auto result = client.Post("/api/auth/login", body.dump(), "application/json");
            // Every thread writes its own slot, so no lock is needed; the vector has its full size
            // before the threads start and is read after they are joined. A request without an
            // answer leaves 0, which neither count below takes in.
            statuses[static_cast<size_t>(i)] = result ? result->status : 0;
        });
    }
    for (std::thread& guesser : guessers)
        guesser.join();
    // A 401 is a checked password; a 429 was refused before the check.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 401), 5);
    // 5 checked and 59 refused add up to the 64 guesses. If a guess were counted only after its
    // check, overlapping guesses could pass the limit together and more than 5 would answer 401.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), kGuesses - 5);
    EXPECT_EQ(login(Fixture::kAdmin).status, 429);
}

// A shop's terminals share one address and all sign in when the shop opens.
TEST_F(AuthTest, ManySignInsAtOnceFromOneAddressAreNotRefused)
{
    const std::vector<std::string> accounts = { Fixture::kAdmin, Fixture::kCashier, Fixture::kOther, Fixture::kAuditor };
    const int signIns = 2 * static_cast<int>(accounts.size());
    // The test proves something only above the address limit: if sign-ins under way were held
    // against the address like failures, the 8 made here would go past it and some would answer
    // 429.
    ASSERT_GT(signIns, m_settings.loginMaxFailuresPerAddress);
    std::vector<int> statuses(static_cast<size_t>(signIns));
    std::vector<std::thread> terminals;
    for (int i = 0; i < signIns; ++i) {
        terminals.emplace_back([this, i, &accounts, &statuses] {
            httplib::Client client("127.0.0.1", port());
            const json body = { { "email", accounts[static_cast<size_t>(i) % accounts.size()] },
                { "password", Fixture::kPassword } };
            const auto result = client.Post("/api/auth/login", body.dump(), "application/json");
            statuses[static_cast<size_t>(i)] = result ? result->status : 0;
        });
    }
    for (std::thread& terminal : terminals)
        terminal.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), signIns);
}

TEST_F(AuthTest, TokensStopWorkingWhenTheyExpire)
{
    const Answer signedIn = login(Fixture::kAdmin);
    // Just past the access token's life but inside the refresh token's, which is why the renewal
    // below still succeeds.
    m_clock.advance(std::chrono::seconds(m_settings.accessTokenSeconds + 1));
    EXPECT_EQ(get("/api/workspaces/mine", bearer(signedIn.body["accessToken"])).status, 401);

    const Answer renewed = post("/api/auth/refresh", { { "refreshToken", signedIn.body["refreshToken"] } });
    ASSERT_EQ(renewed.status, 200);
    EXPECT_EQ(get("/api/workspaces/mine", bearer(renewed.body["accessToken"])).status, 200);

    m_clock.advance(std::chrono::seconds(m_settings.refreshTokenSeconds + 1));
    EXPECT_EQ(post("/api/auth/refresh", { { "refreshToken", renewed.body["refreshToken"] } }).status, 401);
}

TEST_F(AuthTest, EveryProtectedPathAnswers401WithoutAValidToken)
{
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
    const std::vector<httplib::Headers> credentials = {
        {},
        { { "Authorization", "Bearer not-a-token" } },
        { { "Authorization", "Basic " + refreshToken } },
        // A refresh token is not an access token.
        { { "Authorization", "Bearer " + refreshToken } },
    };
    for (const auto& [method, path] : paths) {
        for (const auto& headers : credentials) {
            // All 32 pairs send an empty object and no workspace. Number allocation refuses such a
            // body with 400 once signed in, so a 401 shows that the token is checked before the
            // body. The default of true below makes an answer without a success field fail.
            const Answer answer = call(method, path, "{}", headers);
            EXPECT_EQ(answer.status, 401) << method << " " << path;
            EXPECT_FALSE(answer.body.value("success", true)) << method << " " << path;
        }
    }
}

TEST_F(AuthTest, AttemptsOlderThanTheWindowAreRemoved)
{
    const auto attemptsKept = [this] {
        auto lease = service().database().lock();
        Statement count(service().database(), "SELECT COUNT(*) FROM login_attempts");
        count.step();
        return count.integer(0);
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(login("stranger" + std::to_string(i) + "@alpha.test").status, 401);
    // An attempt at each account and a failure from the address.
    EXPECT_EQ(attemptsKept(), 6);

    m_clock.advance(std::chrono::seconds(m_settings.loginWindowSeconds + 1));
    // The sign-in itself clears the old rows, as no other request runs between the two counts, and
    // it leaves none of its own.
    EXPECT_EQ(login(Fixture::kAdmin).status, 200);
    EXPECT_EQ(attemptsKept(), 0);
}

// Two service processes on one database count an account's failed sign-ins
// together: guesses spread over both meet one limit.
TEST_F(AuthTest, FailedSignInsThroughTwoServicesCountTogether)
{
    if (!TestDatabase::onPostgres())
        GTEST_SKIP() << "an SQLite file serves one service";
    // Both at the limit the other service runs with, its default.
    const int limit = Settings().loginMaxFailuresPerAccount;
    Settings settings = testSettings();
    settings.loginMaxFailuresPerAccount = limit;
    start(settings);
    ServiceProcess other({ "--port", "0", "--database", databaseLocation() });
    const int otherPort = portOf(other.firstLine());
    ASSERT_GT(otherPort, 0);
    // The other service keeps the real time; this one's window is put at it.
    m_clock.advance(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now() - m_clock.now()));
    const auto guessAt = [](int port) {
        return callAt(port, "POST", "/api/auth/login", json { { "email", Fixture::kAdmin }, { "password", "guess" } }.dump());
    };
    // Turns alternate between the services, so either one has seen about half of the failures.
    // Counting alone, neither would be at the limit when the right password is tried below.
    for (int i = 0; i < limit; ++i)
        EXPECT_EQ(guessAt(i % 2 == 0 ? port() : otherPort).status, 401) << i;

    const std::string rightPassword = json { { "email", Fixture::kAdmin }, { "password", Fixture::kPassword } }.dump();
    EXPECT_EQ(callAt(otherPort, "POST", "/api/auth/login", rightPassword).status, 429);
    EXPECT_EQ(callAt(port(), "POST", "/api/auth/login", rightPassword).status, 429);
}

TEST_F(AuthTest, ADatabaseOfThePreviousSchemaOpensWithItsAccountsAndCountsFailedSignIns)
{
    const std::string path = demoDatabaseOfSchema(11);
    ServiceProcess upgraded({ "--port", "0", TestDatabase::onPostgres() ? "--database" : "--db", path });
    const int upgradedPort = portOf(upgraded.firstLine());
    ASSERT_GT(upgradedPort, 0);
    const auto signIn = [&](const std::string& password) {
        return callAt(upgradedPort, "POST", "/api/auth/login",
            json { { "email", "owner@demo.tavorin.test" }, { "password", password } }.dump())
            .status;
    };
    // The right password first: the accounts came through the upgrade, and the success takes
    // nothing from the failures allowed next.
    EXPECT_EQ(signIn(m_settings.demoPassword), 200);
    // The program runs with the default limit.
    for (int i = 0; i < Settings().loginMaxFailuresPerAccount; ++i)
        EXPECT_EQ(signIn("guess"), 401) << i;
    // Refused although it was accepted above, so the failures were recorded in the upgraded
    // database.
    EXPECT_EQ(signIn(m_settings.demoPassword), 429);
}
