#pragma once
// Tunables of the service. Production values are the defaults; the
// environment overrides them so that demos and tests can shorten token
// lifetimes or lower the password hashing cost.
#include <cstddef>
#include <string>

struct Settings {
    std::string demoPassword = "tavorin-demo";
    int accessTokenSeconds = 15 * 60;
    int refreshTokenSeconds = 30 * 24 * 3600;
    // A session ends this long after its sign-in, however often its tokens were renewed.
    int sessionSeconds = 30 * 24 * 3600;
    int loginWindowSeconds = 15 * 60;
    int loginMaxFailuresPerAccount = 5;
    int loginMaxFailuresPerAddress = 20;
    int bootstrapPageSize = 500;
    // Connections each service process keeps to a PostgreSQL database (SQLite has one).
    int databasePoolSize = 8;
    // argon2id cost; the defaults are libsodium's interactive limits.
    unsigned long long passwordOpsLimit;
    std::size_t passwordMemLimit;

    Settings();
    // Throws std::invalid_argument naming the variable when a value is unusable.
    static Settings fromEnvironment();
    // The cheapest argon2id parameters libsodium accepts: for test suites only.
    void useMinimalPasswordCost();
};
