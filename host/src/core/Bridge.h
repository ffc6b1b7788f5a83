#pragma once

#include "core/ServiceResult.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class CredentialService;
class DurableStore;
class HttpService;
class QThread;
class QThreadPool;
class RawPrinterService;
class SqlService;
struct HostConfig;

// The one entry point the interface calls: invoke(callId, service, operation, arguments).
// Only the operations of the grant table below are dispatched; anything else answers an
// error containing "not allowed". Every answer arrives later through `answered`, on the
// thread the bridge lives on; service work runs on worker threads and never blocks it.
class Bridge : public QObject {
    Q_OBJECT
public:
    Bridge(const HostConfig &config, const QString &dataDirectory, QObject *parent = nullptr);
    ~Bridge() override;

    using Operation = std::function<void(const QJsonObject &arguments, const ServiceReply &reply)>;

    /**
     * Adds an operation that only the window can carry out (printing the page). Called while
     * the window is built, before the interface can call anything.
     */
    void grantWindowOperation(const QString &service, const QString &operation, Operation run);

    /** Arguments and the answer's payload travel as JSON text. */
    Q_INVOKABLE void invoke(int callId, const QString &service, const QString &operation, const QString &arguments);
    /**
     * The same with the arguments as an object: the channel carries it in its own message, which
     * it reads once, where text would be escaped into the message and read a second time here.
     * Writing a downloaded page is most of its cost otherwise.
     */
    Q_INVOKABLE void invokeWith(int callId, const QString &service, const QString &operation, const QJsonObject &arguments);

signals:
    /** On success `payload` is the result as JSON text, on failure the error text. */
    void answered(int callId, bool ok, const QString &payload);

private:
    void dispatch(int callId, const QString &service, const QString &operation, const QJsonObject &arguments);

    void grant(const QString &service, const QString &operation, Operation run);
    void onSqlThread(std::function<ServiceResult()> work, const ServiceReply &reply);
    void onHttpThread(std::function<void(const ServiceReply &)> work, const ServiceReply &reply);
    ServiceReply answerOnBridgeThread(int callId);
    /** Reads the terminal's network printer setting, then runs `work` on the raw printer thread. */
    void onRawPrinterThread(std::function<ServiceResult(const QString &networkSetting)> work, const ServiceReply &reply);

    std::map<QString, Operation> m_grants;
    std::unique_ptr<SqlService> m_sql;
    std::unique_ptr<DurableStore> m_durable;
    std::unique_ptr<RawPrinterService> m_rawPrinter;
    QThreadPool *m_sqlThread = nullptr;
    QThread *m_httpThread = nullptr;
    QThreadPool *m_rawPrinterThread = nullptr;
    HttpService *m_http = nullptr;
    CredentialService *m_credentials = nullptr;
};
