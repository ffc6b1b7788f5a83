/*
 * Assembles the terminal's window around a web page that can call into the host. A profile carries
 * the storage paths, the scheme handler and a bootstrap script; the page is made from that profile
 * and given a web channel that exposes the bridge. The interface's calls arrive at the bridge,
 * which hands printer operations to the page printer. All of this is in place before the start
 * page is loaded.
 */
#include "app/MainWindow.h"

#include "app/InterfaceSchemeHandler.h"
#include "app/PagePrinter.h"
#include "app/TerminalPage.h"
#include "core/Bridge.h"
#include "core/HostConfig.h"
#include "core/PrintRequest.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

QString webChannelClient()
{
    // The channel's client script ships inside Qt's web engine resources.
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // qFatal ends the program: without this script the page could not reach the bridge at all.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Tavorin failed to start: the web channel client script is missing");
    return QString::fromUtf8(file.readAll());
}

// Runs in the page before the interface: connects the channel and publishes the bridge
// object and the host's settings where the interface's platform layer looks for them.
QString bootstrapScript(const HostConfig &config)
{
    // Compact JSON is also a valid JavaScript expression, so it can be pasted straight into the
    // assignment below, with quoting and escaping already done.
    const QJsonObject settings{
        {QStringLiteral("apiBaseUrl"), config.apiBaseUrl.toString()},
        {QStringLiteral("version"), QString::fromLatin1(HostConfig::version)},
    };
    const QString settingsJson = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
    // arg() applies to the literal alone, not to the client script in front of it, so a percent
    // sign in that script is left as it is. The channel connects asynchronously, which is why the
    // page gets a promise for the bridge.
    return webChannelClient() + QStringLiteral(R"(
;(function () {
  window.__tavorinHost = %1;
  window.__tavorinBridge = new Promise(function (resolve) {
    new QWebChannel(qt.webChannelTransport, function (channel) { resolve(channel.objects.bridge); });
  });
})();
)").arg(settingsJson);
}

} // namespace

MainWindow::MainWindow(const HostConfig &config, const QString &dataDirectory, QWidget *parent)
    : QWebEngineView(parent)
{
    setWindowTitle(QString::fromLatin1(HostConfig::productName));
    resize(startWidth, startHeight);
    setMinimumSize(minimumWidth, minimumHeight);

    m_profile = new QWebEngineProfile(QStringLiteral("tavorin"), this);
    m_profile->setPersistentStoragePath(QDir(dataDirectory).filePath(QStringLiteral("webview")));
    m_profile->setCachePath(QDir(dataDirectory).filePath(QStringLiteral("webview-cache")));
    m_profile->setHttpAcceptLanguage(QStringLiteral("en-IN,en"));
    // The handler is a child of the profile, so it lives as long as the profile that uses it.
    m_profile->installUrlSchemeHandler(InterfaceSchemeHandler::scheme, new InterfaceSchemeHandler(m_profile));

    QWebEngineScript bootstrap;
    bootstrap.setName(QStringLiteral("tavorin-bridge"));
    // Document creation comes before the page's own scripts, so both window properties exist when
    // the interface first looks for them.
    bootstrap.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Must be the same world as the one given to setWebChannel below. The transport object exists
    // only there, and the interface's scripts can see the properties only in the main world.
    bootstrap.setWorldId(QWebEngineScript::MainWorld);
    bootstrap.setRunsOnSubFrames(false);
    bootstrap.setSourceCode(bootstrapScript(config));
    m_profile->scripts()->insert(bootstrap);

    auto *page = new TerminalPage(m_profile, this);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);

    m_bridge = new Bridge(config, dataDirectory, this);
    m_pagePrinter = new PagePrinter(this, QDir(dataDirectory).filePath(QStringLiteral("printed")));
    // A local copy of the pointer lets the callbacks capture the printer alone rather than the
    // window.
    PagePrinter *printer = m_pagePrinter;
    m_bridge->grantWindowOperation(QStringLiteral("printer"), QStringLiteral("list"),
                                   [printer](const QJsonObject &, const ServiceReply &reply) { printer->listPrinters(reply); });
    m_bridge->grantWindowOperation(QStringLiteral("printer"), QStringLiteral("print"), [printer](const QJsonObject &arguments, const ServiceReply &reply) {
        QString error;
        const auto request = PrintRequest::fromArguments(arguments, &error);
        // Arguments that do not form a valid request are answered with the reason, and the printer
        // is not touched.
        if (!request)
            return reply(ServiceResult::failure(error));
        printer->print(*request, reply);
    });
    m_channel = new QWebChannel(this);
    // The name has to match channel.objects.bridge in the bootstrap script.
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge);
    page->setWebChannel(m_channel, QWebEngineScript::MainWorld);

    setPage(page);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    // window.print() still answers with the system print dialog; the interface prints through
    // the bridge, on a page the size of its paper.
    connect(page, &QWebEnginePage::printRequested, m_pagePrinter, &PagePrinter::printWithDialog);
    // Comes last, because the first document already needs the script, the channel and the scheme
    // handler.
    load(InterfaceSchemeHandler::startUrl());
}

// Profile and page are both children of the window, and QObject deletes children in the order they
// were added, which would take the profile first.
MainWindow::~MainWindow()
{
    // The page must go before the profile it was made with.
    delete page();
}
