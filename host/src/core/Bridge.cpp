/*
 * Looks up each call of the interface in a map of granted operations, runs it where its service
 * lives and sends the answer back as a queued signal. SQL and storage jobs share one worker, raw
 * printing has another, HTTP runs in the event loop of its own thread, and credential calls start
 * on the calling thread. The reply object carries the call id, because answers can arrive in
 * another order than the calls. The services must outlive their workers' jobs, which the
 * destructor ensures by waiting.
 */
#include "core/Bridge.h"

#include "core/AllowList.h"
#include "core/CredentialService.h"
#include "core/DurableStore.h"
#include "core/HostConfig.h"
#include "core/HttpService.h"
#include "core/RawPrinterService.h"
#include "core/SqlService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

namespace {

QString key(const QString &service, const QString &operation)
{
    return service + QLatin1Char('.') + operation;
}

QString toJsonText(const QJsonValue &value)
{
    // QJsonDocument holds only arrays and objects; wrap scalars and unwrap the text.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the brackets of the one-element array: 12 is wrapped as the four bytes [12], and
    // mid(1, 2) leaves 12.
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// A missing or non-numeric id becomes -1. Ids pass through a double, so whole numbers are exact
// only up to 2^53.
qint64 idArgument(const QJsonObject &arguments, const char *name)
{
    return static_cast<qint64>(arguments.value(QLatin1String(name)).toDouble(-1));
}

} // namespace

Bridge::Bridge(const HostConfig &config, const QString &dataDirectory, QObject *parent)
    : QObject(parent)
    , m_sql(std::make_unique<SqlService>(dataDirectory))
    , m_durable(std::make_unique<DurableStore>(dataDirectory))
    , m_rawPrinter(std::make_unique<RawPrinterService>(PrinterQueues::ofThisSystem()))
{
    // One SQL worker: statements of the interface never block the window and writes are
    // serialised in the order they arrive.
    m_sqlThread = new QThreadPool(this);
    m_sqlThread->setMaxThreadCount(1);
    // The worker never expires, so SQL and storage jobs all run on the same thread. By default the
    // pool would end an idle thread after a while and run the next job on a new one.
    m_sqlThread->setExpiryTimeout(-1);

    // One raw printer worker: a printer that is off holds it for the time limit, never the
    // window, and two receipts never interleave on one printer.
    m_rawPrinterThread = new QThreadPool(this);
    m_rawPrinterThread->setMaxThreadCount(1);

    m_httpThread = new QThread(this);
    m_httpThread->setObjectName(QStringLiteral("http-service"));
    // Created without a parent, because Qt does not move an object that has a parent to another
    // thread.
    m_http = new HttpService(AllowList(config.apiBaseUrl, config.secondOrigin));
    m_http->moveToThread(m_httpThread);
    // Deferred deletions are still handled after the thread's event loop has ended, so the service
    // is destroyed on its own thread.
    connect(m_httpThread, &QThread::finished, m_http, &QObject::deleteLater);
    m_httpThread->start();

    m_credentials = new CredentialService(QString::fromLatin1(HostConfig::productName), this);

    SqlService *sql = m_sql.get();
    // An argument that is missing or not text becomes an empty string; the services get no
    // separate sign of it.
    auto text = [](const QJsonObject &a, const char *name) { return a.value(QLatin1String(name)).toString(); };
    // The outer lambda runs on the calling thread and only queues. The inner one holds copies of
    // the arguments and runs on the worker, and onSqlThread passes its return value to the reply.
    // The other SQL and storage grants work the same way.
    grant("sql", "open", [=](const QJsonObject &a, const ServiceReply &r) {
        onSqlThread([=] { return sql->open(text(a, "database")); }, r);
    });
    grant("sql", "execute", [=](const QJsonObject &a, const ServiceReply &r) {
        onSqlThread([=] { return sql->execute(text(a, "database"), text(a, "statement"), a.value(QLatin1String("values")).toArray()); }, r);
    });
    grant("sql", "executeBatch", [=](const QJsonObject &a, const ServiceReply &r) {
        onSqlThread([=] { return sql->executeBatch(text(a, "database"), text(a, "statement"), a.value(QLatin1String("rows")).toArray()); }, r);
    });
    grant("sql", "select", [=](const QJsonObject &a, const ServiceReply &r) {
        onSqlThread([=] { return sql->select(text(a, "database"), text(a, "statement"), a.value(QLatin1String("values")).toArray()); }, r);
    });
    grant("sql", "close", [=](const QJsonObject &a, const ServiceReply &r) {
        onSqlThread([=] { return sql->close(text(a, "database")); }, r);
    });

    HttpService *http = m_http;
    grant("http", "startRequest", [=](const QJsonObject &a, const ServiceReply &r) {
        onHttpThread([=](const ServiceReply &done) { http->startRequest(a.value(QLatin1String("request")).toObject(), done); }, r);
    });
    grant("http", "sendRequest", [=](const QJsonObject &a, const ServiceReply &r) {
        onHttpThread([=](const ServiceReply &done) { http->sendRequest(idArgument(a, "requestId"), done); }, r);
    });
    grant("http", "readBody", [=](const QJsonObject &a, const ServiceReply &r) {
        onHttpThread([=](const ServiceReply &done) { http->readBody(idArgument(a, "bodyId"), done); }, r);
    });
    grant("http", "cancelRequest", [=](const QJsonObject &a, const ServiceReply &r) {
        onHttpThread([=](const ServiceReply &done) { http->cancelRequest(idArgument(a, "requestId"), done); }, r);
    });
    grant("http", "cancelBody", [=](const QJsonObject &a, const ServiceReply &r) {
        onHttpThread([=](const ServiceReply &done) { http->cancelBody(idArgument(a, "bodyId"), done); }, r);
    });

    CredentialService *credentials = m_credentials;
    // On an unknown name this has already answered when it returns false, so the callers below
    // must stop without replying again.
    auto knownName = [=](const QJsonObject &a, const ServiceReply &r) {
        if (CredentialService::isKnownName(text(a, "name")))
            return true;
        r(ServiceResult::failure(QStringLiteral("credential name not allowed")));
        return false;
    };
    // There is no change of thread here: the credential service is a child of the bridge, and its
    // asynchronous jobs need the event loop of the thread it lives on.
    grant("credentials", "read", [=](const QJsonObject &a, const ServiceReply &r) {
        if (knownName(a, r))
            credentials->read(text(a, "name"), r);
    });
    grant("credentials", "write", [=](const QJsonObject &a, const ServiceReply &r) {
        if (knownName(a, r))
            credentials->write(text(a, "name"), text(a, "secret"), r);
    });
    grant("credentials", "delete", [=](const QJsonObject &a, const ServiceReply &r) {
        if (knownName(a, r))
            credentials->remove(text(a, "name"), r);
    });

    RawPrinterService *rawPrinter = m_rawPrinter.get();
    grant("rawPrinter", "list", [=](const QJsonObject &, const ServiceReply &r) {
        onRawPrinterThread([=](const QString &network) { return rawPrinter->list(network); }, r);
    });
    grant("rawPrinter", "send", [=](const QJsonObject &a, const ServiceReply &r) {
        onRawPrinterThread([=](const QString &network) { return rawPrinter->send(a, network); }, r);
    });

    DurableStore *durable = m_durable.get();
    // The interface reads the durable copy first thing at start: its file is opened (on a first
    // start created, with a synchronous write) while the web engine is still starting.
    m_sqlThread->start([durable] { durable->ensureOpen(); });
    // The worker takes jobs in order, so the ensureOpen queued above has run before the first of
    // these storage jobs.
    grant("storage", "readAll", [=](const QJsonObject &, const ServiceReply &r) {
        onSqlThread([=] { return durable->readAll(); }, r);
    });
    grant("storage", "write", [=](const QJsonObject &a, const ServiceReply &r) {
        onSqlThread([=] { return durable->write(text(a, "key"), text(a, "value")); }, r);
    });
    grant("storage", "remove", [=](const QJsonObject &a, const ServiceReply &r) {
        onSqlThread([=] { return durable->remove(text(a, "key")); }, r);
    });
}

Bridge::~Bridge()
{
    // The SQL worker must be drained first, because its jobs can still queue work for the printer
    // worker. In the reverse order a print job could start after the printer wait and use services
    // that are being destroyed. The members are released only after this body ends.
    m_sqlThread->waitForDone();
    m_rawPrinterThread->waitForDone();
    m_httpThread->quit();
    m_httpThread->wait();
}

void Bridge::grant(const QString &service, const QString &operation, Operation run)
{
    // emplace keeps an existing entry, so a second grant under the same name has no effect.
    m_grants.emplace(key(service, operation), std::move(run));
}

void Bridge::grantWindowOperation(const QString &service, const QString &operation, Operation run)
{
    grant(service, operation, std::move(run));
}

void Bridge::invoke(int callId, const QString &service, const QString &operation, const QString &arguments)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(arguments.toUtf8(), &parseError);
    // Empty text is accepted and gives an empty object, for operations without arguments. Any
    // other text must parse to an object; an array is refused.
    if (!arguments.isEmpty() && (parseError.error != QJsonParseError::NoError || !document.isObject())) {
        // The grant is checked before the arguments are blamed, so an unknown operation answers
        // "not allowed" however its arguments look.
        if (!m_grants.count(key(service, operation)))
            return answerOnBridgeThread(callId)(
                ServiceResult::failure(QStringLiteral("operation not allowed: %1.%2").arg(service, operation)));
        return answerOnBridgeThread(callId)(ServiceResult::failure(QStringLiteral("arguments must be a JSON object")));
    }
    dispatch(callId, service, operation, document.object());
}

void Bridge::invokeWith(int callId, const QString &service, const QString &operation, const QJsonObject &arguments)
{
    dispatch(callId, service, operation, arguments);
}

void Bridge::dispatch(int callId, const QString &service, const QString &operation, const QJsonObject &arguments)
{
    // A refusal takes the same queued path as a result, so the interface handles both alike.
    const ServiceReply reply = answerOnBridgeThread(callId);
    const auto found = m_grants.find(key(service, operation));
    if (found == m_grants.end())
        return reply(ServiceResult::failure(QStringLiteral("operation not allowed: %1.%2").arg(service, operation)));
    found->second(arguments, reply);
}

// The returned reply may be called on a worker. The result is turned into JSON text on that
// calling thread, so a large one does not hold up the window.
ServiceReply Bridge::answerOnBridgeThread(int callId)
{
    QPointer<Bridge> self(this);
    return [self, callId](const ServiceResult &result) {
        if (!self)
            return;
        const bool ok = result.ok;
        const QString payload = ok ? toJsonText(result.value) : result.error;
        // Queued even if the reply is called on the bridge's own thread, so answered is not
        // emitted while invoke is still running. The bridge is checked again when the event is
        // delivered.
        QMetaObject::invokeMethod(self, [self, callId, ok, payload] {
            if (self)
                emit self->answered(callId, ok, payload);
        }, Qt::QueuedConnection);
    };
}

void Bridge::onSqlThread(std::function<ServiceResult()> work, const ServiceReply &reply)
{
    m_sqlThread->start([work = std::move(work), reply] { reply(work()); });
}

void Bridge::onHttpThread(std::function<void(const ServiceReply &)> work, const ServiceReply &reply)
{
    // m_http as the context makes the work run on its thread. The work gets the reply instead of
    // returning a result, so the service can answer later.
    QMetaObject::invokeMethod(m_http, [work = std::move(work), reply] { work(reply); }, Qt::QueuedConnection);
}

// Takes two steps: the SQL worker reads the setting, then queues the work on the printer worker.
// Print jobs thus keep the order of the calls, and a changed setting applies from the next call
// on. If the read fails, the work still runs, with an empty setting.
void Bridge::onRawPrinterThread(std::function<ServiceResult(const QString &)> work, const ServiceReply &reply)
{
    // The setting is read where the durable store is written, after every write asked before.
    DurableStore *durable = m_durable.get();
    QThreadPool *printerThread = m_rawPrinterThread;
    m_sqlThread->start([=, work = std::move(work)] {
        const ServiceResult stored = durable->readAll();
        const QString network = stored.ok ? stored.value[QLatin1String(RawPrinterService::networkPrintersKey)].toString() : QString();
        printerThread->start([=] { reply(work(network)); });
    });
}
