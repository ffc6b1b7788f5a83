#pragma once

#include <QString>
#include <QUrl>

// Build settings and identity of the host. The API base URL and the second allowed origin
// come from the build (CMake cache variables); TAVORIN_API_BASE_URL overrides the base URL
// for development and tests, and must still pass the allow-list like any other URL.
struct HostConfig {
    static constexpr const char *productName = "Tavorin";
    static constexpr const char *version = "1.1.4";
    static constexpr const char *description = "Tavorin Desktop Billing Terminal";
    static constexpr const char *organizationDomain = "tavorin.app";
    static constexpr const char *applicationId = "app.tavorin.terminal";

    QUrl apiBaseUrl;
    QUrl secondOrigin;

    /** Settings from the build, with the environment override applied. */
    static HostConfig fromBuildAndEnvironment();
};
