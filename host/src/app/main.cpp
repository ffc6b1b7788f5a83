#include "app/InterfaceSchemeHandler.h"
#include "app/MainWindow.h"
#include "app/QuitOnTermination.h"
#include "core/HostConfig.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QStyleHints>

#include <cstdio>

int main(int argc, char *argv[])
{
    InterfaceSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The window is drawn in software unless told otherwise (QT_QUICK_BACKEND): the billing
    // screens are forms, and many counter PCs have no usable GPU or run in a remote session. There
    // an OpenGL window falls back to a software rasteriser that redraws the whole window for every
    // change of the page: about three times the processor time of drawing it in software outright.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QApplication app(argc, argv);
    // An empty organisation keeps the per-user data directory named by the identifier alone.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QString::fromLatin1(HostConfig::applicationId));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(HostConfig::version));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(HostConfig::productName));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(HostConfig::applicationId));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/tavorin.png")));
    // An Indian counter: the web view starts in the en-IN locale (dates dd/mm/yyyy), whatever the
    // desktop's own language. It must be set before the web engine starts.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::India));
    // A steady caret: a blinking one redraws the window twice a second while the barcode field
    // waits for a scan, 7-10 % of a core on a PC without a GPU.
    QGuiApplication::styleHints()->setCursorFlashTime(0);

    const QString dataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dataDirectory.isEmpty())
        qFatal("Tavorin failed to start: no per-user data directory");
    QString error;
    QString note;
    const std::optional<HostConfig> settings = HostConfig::load(
        QDir(dataDirectory).filePath(QString::fromLatin1(HostConfig::settingsFileName)), qEnvironmentVariable("TAVORIN_API_BASE_URL"),
        &error, &note);
    if (!note.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(note));
    if (!settings)
        qFatal("Tavorin failed to start: %s", qPrintable(error));
    const HostConfig &config = *settings;

    // The window, and with it the bridge and its databases, is destroyed before main returns,
    // whether the cashier closed it or the system asked the host to end.
    QuitOnTermination quitOnTermination;
    MainWindow window(config, dataDirectory);
    window.show();
    const int code = app.exec();
    return code;
}
