#pragma once

#include <QUrl>

#include <vector>

// The addresses the HTTP service may reach: HTTPS to the billing service's origin and to the
// second hosted origin, plain HTTP to localhost and 127.0.0.1 on any port. Nothing else.
class AllowList {
public:
    AllowList(const QUrl &apiBaseUrl, const QUrl &secondOrigin);

    /** Checked on the parsed URL (scheme, host, port), never on its text. */
    bool allows(const QUrl &url) const;

    /** An absolute HTTPS URL with a host. */
    static bool isHttpsOrigin(const QUrl &url);
    /** Plain HTTP to this computer: localhost or 127.0.0.1, any port. */
    static bool isLoopbackHttp(const QUrl &url);

private:
    struct Origin {
        QString host;
        int port;
    };
    std::vector<Origin> m_httpsOrigins;
};
