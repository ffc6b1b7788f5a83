#pragma once

#include <QWebEnginePage>

// The web page of the main window: it stays on the interface's own origin, opens no other
// windows, and forwards the interface's console warnings and errors to stderr.
class TerminalPage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit TerminalPage(QWebEngineProfile *profile, QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceId) override;
};
