/*
 * Keeps the page on one origin by refusing navigation elsewhere and new windows, and turns console
 * messages above info level into stderr output.
 */
#include "app/TerminalPage.h"

#include "app/InterfaceSchemeHandler.h"

#include <cstdio>

TerminalPage::TerminalPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
}

bool TerminalPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    return url.scheme() == QLatin1String(InterfaceSchemeHandler::scheme)
        && url.host() == QLatin1String(InterfaceSchemeHandler::host);
}

QWebEnginePage *TerminalPage::createWindow(WebWindowType)
{
    // Without a page to load into, Qt drops the request for a new window.
    return nullptr;
}

void TerminalPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message,
                                            int lineNumber, const QString &sourceId)
{
    if (level == InfoMessageLevel)
        return;
    const char *label = level == ErrorMessageLevel ? "error" : "warning";
    std::fprintf(stderr, "interface %s: %s (%s:%d)\n", label, qUtf8Printable(message), qUtf8Printable(sourceId),
                 lineNumber);
    // Flushed so the line is out even if the process dies next.
    std::fflush(stderr);
}
