#include "app/InterfaceSchemeHandler.h"
#include "app/MainWindow.h"
#include "app/QuitOnTermination.h"
#include "core/HostConfig.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    InterfaceSchemeHandler::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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

    const HostConfig config = HostConfig::fromBuildAndEnvironment();
    if (!config.apiBaseUrl.isValid() || config.apiBaseUrl.isRelative())
        qFatal("Tavorin failed to start: the API base URL is not a valid absolute URL");
    const QString dataDirectory = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dataDirectory.isEmpty())
        qFatal("Tavorin failed to start: no per-user data directory");

    // The window, and with it the bridge and its databases, is destroyed before main returns,
    // whether the cashier closed it or the system asked the host to end.
    QuitOnTermination quitOnTermination;
    MainWindow window(config, dataDirectory);
    window.show();
    const int code = app.exec();
    return code;
}
