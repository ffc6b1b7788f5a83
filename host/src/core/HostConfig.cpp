/*
 * Builds the settings from compile-time URLs, then lets a non-empty environment variable replace
 * the base URL.
 */
#include "core/HostConfig.h"

#include <QtGlobal>

#ifndef TAVORIN_API_BASE_URL_DEFAULT
#define TAVORIN_API_BASE_URL_DEFAULT "http://127.0.0.1:8787/api"
#endif
#ifndef TAVORIN_SECOND_ORIGIN_DEFAULT
#define TAVORIN_SECOND_ORIGIN_DEFAULT "https://files.tavorin.app"
#endif

HostConfig HostConfig::fromBuildAndEnvironment()
{
    HostConfig config;
    config.apiBaseUrl = QUrl(QStringLiteral(TAVORIN_API_BASE_URL_DEFAULT));
    config.secondOrigin = QUrl(QStringLiteral(TAVORIN_SECOND_ORIGIN_DEFAULT));
    // Unset and empty are treated alike. The text isn't checked here; main stops on an invalid or
    // relative URL.
    const QByteArray override = qgetenv("TAVORIN_API_BASE_URL");
    if (!override.isEmpty())
        config.apiBaseUrl = QUrl(QString::fromUtf8(override));
    return config;
}
