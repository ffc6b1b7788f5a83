/*
 * Settles the terminal's addresses in layers: built-in defaults, then the settings file, then the
 * environment if the file permits it. The checks come last, so they hold for a value from
 * whichever layer. The first refusal fills error and returns no configuration, while an ignored
 * environment value only fills note and loading goes on.
 */
#include "core/HostConfig.h"

#include "core/AllowList.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#ifndef TAVORIN_API_BASE_URL_DEFAULT
#define TAVORIN_API_BASE_URL_DEFAULT "http://127.0.0.1:8787/api"
#endif
#ifndef TAVORIN_SECOND_ORIGIN_DEFAULT
#define TAVORIN_SECOND_ORIGIN_DEFAULT "https://files.tavorin.app"
#endif

namespace {

/** A text setting of the file, or the fallback when the file does not name it. */
bool readText(const QJsonObject &settings, const char *key, QString *value, QString *error)
{
    const QJsonValue found = settings.value(QLatin1String(key));
    // A missing key leaves the value as the caller set it, which is how the default survives. A
    // JSON null is not missing and is refused below.
    if (found.isUndefined())
        return true;
    if (!found.isString()) {
        *error = QStringLiteral("\"%1\" must be text").arg(QLatin1String(key));
        return false;
    }
    *value = found.toString();
    return true;
}

} // namespace

std::optional<HostConfig> HostConfig::load(const QString &settingsFile, const QString &environmentBaseUrl, QString *error,
                                           QString *note)
{
    auto refused = [error](const QString &why) {
        *error = why;
        return std::nullopt;
    };
    QString apiBaseUrl = QStringLiteral(TAVORIN_API_BASE_URL_DEFAULT);
    QString secondOrigin = QStringLiteral(TAVORIN_SECOND_ORIGIN_DEFAULT);
    bool allowEnvironmentOverride = false;

    QFile file(settingsFile);
    // Without a file the defaults stand; a file that exists but is empty or malformed is refused.
    if (file.exists()) {
        const QString where = QStringLiteral("the terminal settings file %1").arg(settingsFile);
        if (!file.open(QIODevice::ReadOnly))
            return refused(QStringLiteral("%1 cannot be read: %2").arg(where, file.errorString()));
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            return refused(QStringLiteral("%1 is not a JSON object").arg(where));
        const QJsonObject settings = document.object();
        QString wrong;
        if (!readText(settings, "apiBaseUrl", &apiBaseUrl, &wrong) || !readText(settings, "secondOrigin", &secondOrigin, &wrong))
            return refused(QStringLiteral("%1: %2").arg(where, wrong));
        const QJsonValue allow = settings.value(QLatin1String("allowEnvironmentOverride"));
        // The text "true" is refused too, instead of silently counting as false.
        if (!allow.isUndefined() && !allow.isBool())
            return refused(QStringLiteral("%1: \"allowEnvironmentOverride\" must be true or false").arg(where));
        allowEnvironmentOverride = allow.toBool(false);
    }

    if (!environmentBaseUrl.isEmpty()) {
        if (allowEnvironmentOverride)
            apiBaseUrl = environmentBaseUrl;
        else
            *note = QStringLiteral("TAVORIN_API_BASE_URL is ignored: the terminal settings do not allow it to replace the "
                                  "billing service's address");
    }

    HostConfig config;
    // Strict mode makes a malformed address invalid instead of repairing it, and an invalid one
    // fails the checks below.
    config.apiBaseUrl = QUrl(apiBaseUrl, QUrl::StrictMode);
    config.secondOrigin = QUrl(secondOrigin, QUrl::StrictMode);
    if (!AllowList::isHttpsOrigin(config.apiBaseUrl) && !AllowList::isLoopbackHttp(config.apiBaseUrl))
        return refused(QStringLiteral("the billing service's address \"%1\" is refused: it must be HTTPS, or plain HTTP "
                                      "to this computer (localhost or 127.0.0.1)").arg(apiBaseUrl));
    // The second origin may be empty, and AllowList then stores no entry for it. Unlike the first
    // address, it may not be plain HTTP even on this computer.
    if (!secondOrigin.isEmpty() && !AllowList::isHttpsOrigin(config.secondOrigin))
        return refused(QStringLiteral("the second origin \"%1\" is refused: it must be HTTPS").arg(secondOrigin));
    return config;
}
