#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Identity and settings of the host. The billing service's address (API base URL) and the second
// allowed origin come from the terminal's settings file, which the installer writes into the
// per-user data directory; without one they are the build's values (CMake cache variables).
// TAVORIN_API_BASE_URL replaces the address only when that file allows it, as the demo and the
// test setups do: the environment alone never widens what the HTTP service may reach.
struct HostConfig {
    static constexpr const char *productName = "Tavorin";
    static constexpr const char *version = "1.1.4";
    static constexpr const char *description = "Tavorin Desktop Billing Terminal";
    static constexpr const char *organizationDomain = "tavorin.app";
    static constexpr const char *applicationId = "app.tavorin.terminal";
    /** The settings file, in the per-user data directory. */
    static constexpr const char *settingsFileName = "terminal-settings.json";

    QUrl apiBaseUrl;
    QUrl secondOrigin;

    /**
     * The settings from `settingsFile` (when it exists) over the build's values, with the
     * environment's address (`environmentBaseUrl`, empty when unset) where the file allows it.
     * The billing service must be reached over HTTPS, or plain HTTP on this computer only.
     * Answers nullopt with `error` set when the file cannot be read or an address is refused;
     * `note` is set when the environment's address was ignored, for the log.
     */
    static std::optional<HostConfig> load(const QString &settingsFile, const QString &environmentBaseUrl, QString *error,
                                          QString *note);
};
