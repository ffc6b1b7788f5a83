#pragma once

#include "core/DocumentResolver.h"

#include <QWebEngineUrlSchemeHandler>

// Serves the interface documents compiled into the program under the "app" scheme.
class InterfaceSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char *scheme = "app";
    static constexpr const char *host = "tavorin";

    explicit InterfaceSchemeHandler(QObject *parent = nullptr);

    /** Must run before the application object exists. */
    static void registerScheme();
    static QUrl startUrl();

    void requestStarted(QWebEngineUrlRequestJob *job) override;

private:
    DocumentResolver m_resolver;
};
