/*
 * Decides from a parsed URL whether a request may go out. The constructor reduces the configured
 * HTTPS origins to host and port pairs; allows accepts plain HTTP to this computer first, then
 * compares HTTPS URLs with those pairs.
 */
#include "core/AllowList.h"

namespace {

constexpr int httpsDefaultPort = 443;

} // namespace

AllowList::AllowList(const QUrl &apiBaseUrl, const QUrl &secondOrigin)
{
    for (const QUrl &origin : {apiBaseUrl, secondOrigin}) {
        // An origin that is not HTTPS is left out without an error. A loopback address needs no
        // entry, since allows accepts it by itself.
        if (isHttpsOrigin(origin))
            m_httpsOrigins.push_back({origin.host(), origin.port(httpsDefaultPort)});
    }
}

bool AllowList::isHttpsOrigin(const QUrl &url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool AllowList::isLoopbackHttp(const QUrl &url)
{
    // QUrl lower-cases scheme and host and takes the host from the authority, so
    // "http://localhost@example.com/" has host example.com and is refused below.
    if (!url.isValid() || url.scheme() != QLatin1String("http"))
        return false;
    const QString host = url.host();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
}

bool AllowList::allows(const QUrl &url) const
{
    if (!url.isValid() || url.isRelative())
        return false;
    if (isLoopbackHttp(url))
        return true;
    if (url.scheme() == QLatin1String("https")) {
        const QString host = url.host();
        // A missing port counts as 443 here and in the stored pairs, so host and host:443 match
        // but host:8443 does not.
        const int port = url.port(httpsDefaultPort);
        for (const Origin &origin : m_httpsOrigins) {
            if (origin.host == host && origin.port == port)
                return true;
        }
    }
    return false;
}
