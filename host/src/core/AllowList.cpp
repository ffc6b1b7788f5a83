/*
 * Decides by exact origin: the constructor reduces the configured URLs to host and port, and
 * allows compares parsed URLs with them, treating plain HTTP by its own local-only rule.
 */
#include "core/AllowList.h"

namespace {

constexpr int httpsDefaultPort = 443;

bool isHttpsOrigin(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

AllowList::AllowList(const QUrl &apiBaseUrl, const QUrl &secondOrigin)
{
    for (const QUrl &origin : {apiBaseUrl, secondOrigin}) {
        // An origin that isn't HTTPS adds no entry, so an http base URL passes only if its host is
        // local.
        if (isHttpsOrigin(origin))
            m_httpsOrigins.push_back({origin.host(), origin.port(httpsDefaultPort)});
    }
}

bool AllowList::allows(const QUrl &url) const
{
    // QUrl lower-cases scheme and host and takes the host from the authority, so
    // "http://localhost@example.com/" has host example.com and is refused below.
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme();
    const QString host = url.host();
    if (scheme == QLatin1String("http"))
        return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
    if (scheme == QLatin1String("https")) {
        // A URL without a port counts as 443, so it matches an origin written with :443.
        const int port = url.port(httpsDefaultPort);
        for (const Origin &origin : m_httpsOrigins) {
            if (origin.host == host && origin.port == port)
                return true;
        }
    }
    return false;
}
