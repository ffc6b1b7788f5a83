/*
 * Answers web engine requests for the program's own URL scheme from files held as Qt resources.
 * The scheme is registered first, and the window then loads the start address. Each request passes
 * a host and method check, has its path turned into a document path by the resolver, and is
 * answered with that resource and a content type chosen by its ending.
 */
#include "app/InterfaceSchemeHandler.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace {

// The build compiles the interface output into the program under this resource prefix.
const QString resourceRoot = QStringLiteral(":/interface");

QByteArray contentType(const QString &path)
{
    if (path.endsWith(QLatin1String(".html")))
        return "text/html";
    if (path.endsWith(QLatin1String(".js")) || path.endsWith(QLatin1String(".mjs")))
        return "text/javascript";
    if (path.endsWith(QLatin1String(".css")))
        return "text/css";
    if (path.endsWith(QLatin1String(".png")))
        return "image/png";
    if (path.endsWith(QLatin1String(".svg")))
        return "image/svg+xml";
    if (path.endsWith(QLatin1String(".json")))
        return "application/json";
    if (path.endsWith(QLatin1String(".woff2")))
        return "font/woff2";
    if (path.endsWith(QLatin1String(".wasm")))
        return "application/wasm";
    // The endings are compared with case, so ".PNG" gets this general type as well.
    return "application/octet-stream";
}

} // namespace

InterfaceSchemeHandler::InterfaceSchemeHandler(QObject *parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_resolver([](const QString &documentPath) {
        // Directories exist in the resource tree too; isFile keeps a path such as "/" from
        // counting as a document.
        const QFileInfo info(resourceRoot + documentPath);
        return info.exists() && info.isFile();
    })
{
}

void InterfaceSchemeHandler::registerScheme()
{
    QWebEngineUrlScheme appScheme(scheme);
    // Host syntax means the URLs carry a host but no port.
    appScheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    appScheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                       | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(appScheme);
}

QUrl InterfaceSchemeHandler::startUrl()
{
    return QUrl(QStringLiteral("%1://%2/index.html").arg(QLatin1String(scheme), QLatin1String(host)));
}

void InterfaceSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    if (url.host() != QLatin1String(host) || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const QString document = m_resolver.resolve(url.path());
    // The reply reads from the file after this function has returned, so the file belongs to the
    // job and is deleted with it.
    auto *file = new QFile(resourceRoot + document, job);
    if (!file->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    job->reply(contentType(document), file);
}
