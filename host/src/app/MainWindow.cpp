#include "app/MainWindow.h"

#include "app/InterfaceSchemeHandler.h"
#include "app/TerminalPage.h"
#include "core/Bridge.h"
#include "core/HostConfig.h"

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPrintDialog>
#include <QPrinter>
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
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Tavorin failed to start: the web channel client script is missing");
    return QString::fromUtf8(file.readAll());
}

// Runs in the page before the interface: connects the channel and publishes the bridge
// object and the host's settings where the interface's platform layer looks for them.
QString bootstrapScript(const HostConfig &config)
{
    const QJsonObject settings{
        {QStringLiteral("apiBaseUrl"), config.apiBaseUrl.toString()},
        {QStringLiteral("version"), QString::fromLatin1(HostConfig::version)},
    };
    const QString settingsJson = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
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
    m_profile->installUrlSchemeHandler(InterfaceSchemeHandler::scheme, new InterfaceSchemeHandler(m_profile));

    QWebEngineScript bootstrap;
    bootstrap.setName(QStringLiteral("tavorin-bridge"));
    bootstrap.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bootstrap.setWorldId(QWebEngineScript::MainWorld);
    bootstrap.setRunsOnSubFrames(false);
    bootstrap.setSourceCode(bootstrapScript(config));
    m_profile->scripts()->insert(bootstrap);

    auto *page = new TerminalPage(m_profile, this);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);

    m_bridge = new Bridge(config, dataDirectory, this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge);
    page->setWebChannel(m_channel, QWebEngineScript::MainWorld);

    setPage(page);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    // The interface prints with window.print(): the system print dialog chooses the printer.
    connect(page, &QWebEnginePage::printRequested, this, &MainWindow::printPage);
    connect(this, &QWebEngineView::printFinished, this, [this](bool succeeded) {
        m_printing = false;
        if (!succeeded)
            std::fprintf(stderr, "printing failed\n");
    });
    load(InterfaceSchemeHandler::startUrl());
}

MainWindow::~MainWindow()
{
    // The page must go before the profile it was made with.
    delete page();
}

void MainWindow::printPage()
{
    // A second request while a document is still printing would reuse its printer.
    if (m_printing)
        return;
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_printing = true;
    print(m_printer.get());
}
