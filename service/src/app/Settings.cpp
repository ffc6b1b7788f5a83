/*
 * Fills the service's tunables from the environment on top of built-in defaults. Construction sets
 * the password cost, the header sets the rest, and fromEnvironment replaces only what a variable
 * names.
 */
#include "app/Settings.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <sodium.h>

namespace {

// An unset or empty variable gives the fallback; zero, a negative number, trailing text or a
// number too large for int throws. For "15m", stoi stops after 2 of 3 characters, so the value is
// refused rather than read as 15.
int positiveFromEnvironment(const char* name, int fallback)
{
    const char* raw = std::getenv(name);
    if (!raw || !*raw)
        return fallback;
    size_t used = 0;
    int value = 0;
    try {
        value = std::stoi(raw, &used);
    } catch (const std::exception&) {
        // The text is not empty here, so a count of 0 can never match its length and the check
        // below throws.
        used = 0;
    }
    if (used != std::string(raw).size() || value <= 0)
        throw std::invalid_argument(std::string(name) + " must be a positive whole number");
    return value;
}

}

Settings::Settings()
    : passwordOpsLimit(crypto_pwhash_OPSLIMIT_INTERACTIVE)
    , passwordMemLimit(crypto_pwhash_MEMLIMIT_INTERACTIVE)
{
}

void Settings::useMinimalPasswordCost()
{
    passwordOpsLimit = crypto_pwhash_OPSLIMIT_MIN;
    passwordMemLimit = crypto_pwhash_MEMLIMIT_MIN;
}

Settings Settings::fromEnvironment()
{
    Settings settings;
    if (const char* password = std::getenv("TAVORIN_DEMO_PASSWORD"); password && *password)
        settings.demoPassword = password;
    // Each fallback is the field's current value, which keeps the defaults in one place, the
    // struct itself.
    settings.accessTokenSeconds = positiveFromEnvironment("TAVORIN_ACCESS_TOKEN_SECONDS", settings.accessTokenSeconds);
    settings.refreshTokenSeconds = positiveFromEnvironment("TAVORIN_REFRESH_TOKEN_SECONDS", settings.refreshTokenSeconds);
    settings.sessionSeconds = positiveFromEnvironment("TAVORIN_SESSION_SECONDS", settings.sessionSeconds);
    settings.loginWindowSeconds = positiveFromEnvironment("TAVORIN_LOGIN_WINDOW_SECONDS", settings.loginWindowSeconds);
    settings.loginMaxFailuresPerAccount
        = positiveFromEnvironment("TAVORIN_LOGIN_MAX_FAILURES", settings.loginMaxFailuresPerAccount);
    settings.loginMaxFailuresPerAddress
        = positiveFromEnvironment("TAVORIN_LOGIN_MAX_FAILURES_PER_ADDRESS", settings.loginMaxFailuresPerAddress);
    settings.bootstrapPageSize = positiveFromEnvironment("TAVORIN_BOOTSTRAP_PAGE_SIZE", settings.bootstrapPageSize);
    settings.databasePoolSize = positiveFromEnvironment("TAVORIN_DATABASE_POOL_SIZE", settings.databasePoolSize);
    // "interactive" needs no action because the constructor has already set that cost; an unknown
    // word stops the start instead of silently choosing one.
    if (const char* cost = std::getenv("TAVORIN_PASSWORD_HASH_COST"); cost && *cost) {
        const std::string value = cost;
        if (value == "min")
            settings.useMinimalPasswordCost();
        else if (value != "interactive")
            throw std::invalid_argument("TAVORIN_PASSWORD_HASH_COST must be \"interactive\" or \"min\"");
    }
    return settings;
}
