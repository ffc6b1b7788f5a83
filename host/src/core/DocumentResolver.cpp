/*
 * Tries a request path as an exact document, then as a page name, then as a directory, and serves
 * the first one the supplied lookup confirms.
 */
#include "core/DocumentResolver.h"

DocumentResolver::DocumentResolver(Exists exists)
    : m_exists(std::move(exists))
{
}

QString DocumentResolver::resolve(const QString &requestPath) const
{
    const QString main = QString::fromLatin1(mainDocument);
    if (requestPath.isEmpty() || requestPath == QLatin1String("/"))
        return main;
    // Stored documents have plain names; anything that tries to climb or looks odd is a route.
    if (!requestPath.startsWith(QLatin1Char('/')) || requestPath.contains(QLatin1String(".."))
        || requestPath.contains(QLatin1Char('\\')))
        return main;

    QString path = requestPath;
    // The size check keeps a lone "/" from becoming empty.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // "/sales/" is tried as "/sales", "/sales.html" and "/sales/index.html", in that order.
    for (const QString &candidate : {path, path + QLatin1String(".html"), path + QLatin1String("/index.html")}) {
        if (m_exists(candidate))
            return candidate;
    }
    return main;
}
