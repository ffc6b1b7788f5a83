/*
 * Runs HTTP exchanges that the caller drives in steps: startRequest checks and starts the transfer
 * and returns an id, sendRequest waits for the response head, and repeated readBody calls fetch
 * the body in chunks under the same id. Network signals fill the exchange, callers leave a pending
 * reply in it, and answerHead and answerBody bring the two together whichever comes first.
 * Cancellations, timeouts and refused redirects go through fail. An exchange ends in retire, which
 * hides it at once and erases it later. This state has no locks and so belongs on the service's
 * own thread.
 */
#include "core/HttpService.h"

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

constexpr int defaultConnectTimeoutMs = 30000;
constexpr int maximumRedirects = 20;

bool hasNoBody(int status)
{
    return status == 101 || status == 103 || status == 204 || status == 205 || status == 304;
}

// 304 is an answer about a cached copy, and a 3xx without Location has nowhere to go, so both
// count as final responses.
bool isRedirectWithTarget(const QNetworkReply *reply, int status)
{
    return status >= 300 && status < 400 && status != 304 && reply->hasRawHeader("Location");
}

// Accepts the ASCII characters of an HTTP token; a space, colon or line break fails, so such a
// name can't alter the layout of the request.
bool isHttpToken(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && !QStringLiteral("!#$%&'*+-.^_`|~").contains(c))
            return false;
    }
    return true;
}

} // namespace

struct HttpService::Exchange {
    qint64 id = 0;
    QPointer<QNetworkReply> reply;
    // A child of the reply and deleted with it, so it may be used only while the reply exists.
    QTimer *connectTimer = nullptr;
    bool headReady = false;
    bool finished = false;
    bool cancelled = false;
    bool headAnswered = false;
    bool retired = false;
    QString error;
    int status = 0;
    QJsonObject head;
    QByteArray buffered;
    ServiceReply pendingHead;
    ServiceReply pendingBody;
};

HttpService::HttpService(AllowList allowList, QObject *parent)
    : QObject(parent)
    , m_allowList(std::move(allowList))
{
}

HttpService::~HttpService()
{
    // Aborting a running reply emits finished at once, so waiting callers still get an answer;
    // retire defers the erase, so the map doesn't change under this loop.
    for (auto &entry : m_exchanges) {
        if (entry.second->reply)
            entry.second->reply->abort();
    }
}

void HttpService::ensureNetwork()
{
    // Made on first use so that it belongs to the thread the service was moved to.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        // Under this policy a redirect waits for redirectAllowed, which lets the allow-list check
        // its target first.
        m_network->setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    }
}

void HttpService::startRequest(const QJsonObject &request, const ServiceReply &reply)
{
    const QString method = request.value(QStringLiteral("method")).toString();
    const QUrl url(request.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    if (!isHttpToken(method) || method != method.toUpper())
        return reply(ServiceResult::failure(QStringLiteral("invalid request method")));
    if (!m_allowList.allows(url))
        return reply(ServiceResult::failure(QStringLiteral("URL not allowed by the HTTP allow-list")));

    QNetworkRequest networkRequest(url);
    networkRequest.setMaximumRedirectsAllowed(maximumRedirects);
    for (const QJsonValue &pair : request.value(QStringLiteral("headers")).toArray()) {
        const QJsonArray header = pair.toArray();
        const QString name = header.at(0).toString();
        if (header.size() != 2 || !isHttpToken(name))
            return reply(ServiceResult::failure(QStringLiteral("invalid request header")));
        networkRequest.setRawHeader(name.toUtf8(), header.at(1).toString().toUtf8());
    }
    QByteArray body;
    const QJsonValue bodyValue = request.value(QStringLiteral("body"));
    if (bodyValue.isString())
        body = QByteArray::fromBase64(bodyValue.toString().toLatin1());
    int timeoutMs = request.value(QStringLiteral("connectTimeout")).toInt(defaultConnectTimeoutMs);
    if (timeoutMs <= 0)
        timeoutMs = defaultConnectTimeoutMs;

    ensureNetwork();
    auto exchange = std::make_unique<Exchange>();
    Exchange *ex = exchange.get();
    ex->id = m_nextId++;
    ex->reply = m_network->sendCustomRequest(networkRequest, method.toLatin1(), body);
    ex->reply->setReadBufferSize(bodyChunkSize * 4);
    // Runs until the final head arrives, redirects included, and not just until the connection
    // stands.
    ex->connectTimer = new QTimer(ex->reply);
    ex->connectTimer->setSingleShot(true);
    connect(ex->connectTimer, &QTimer::timeout, ex->reply, [this, ex] {
        if (!ex->headReady)
            fail(*ex, QStringLiteral("connection timed out"));
    });
    ex->connectTimer->start(timeoutMs);

    QNetworkReply *networkReply = ex->reply;
    connect(networkReply, &QNetworkReply::redirected, this, [this, ex, networkReply](const QUrl &target) {
        if (m_allowList.allows(target))
            emit networkReply->redirectAllowed();
        else
            fail(*ex, QStringLiteral("redirect to a URL not allowed by the HTTP allow-list"));
    });
    connect(networkReply, &QNetworkReply::metaDataChanged, this, [this, ex] { onHeadMaybeReady(*ex); });
    connect(networkReply, &QNetworkReply::readyRead, this, [this, ex] { onData(*ex); });
    connect(networkReply, &QNetworkReply::finished, this, [this, ex] { onFinished(*ex); });

    // The lambdas hold the exchange by address, which moving the unique_ptr into the map doesn't
    // change. It must be in the map before the id is handed out, so the caller can use the id at
    // once.
    const qint64 id = ex->id;
    m_exchanges.emplace(id, std::move(exchange));
    reply(ServiceResult::success(double(id)));
}

// Called on metadata, data and finish; the first call that finds a final status fixes the head,
// and later calls return at once.
void HttpService::onHeadMaybeReady(Exchange &ex)
{
    if (ex.headReady || !ex.reply)
        return;
    const QVariant statusAttribute = ex.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        return;
    const int status = statusAttribute.toInt();
    if (isRedirectWithTarget(ex.reply, status) && !ex.reply->isFinished())
        return; // the redirect is being followed; the head that counts comes later

    ex.headReady = true;
    ex.connectTimer->stop();
    ex.status = status;
    QJsonArray headers;
    for (const auto &pair : ex.reply->rawHeaderPairs())
        headers.append(QJsonArray{QString::fromUtf8(pair.first), QString::fromUtf8(pair.second)});
    ex.head = QJsonObject{
        {QStringLiteral("status"), status},
        {QStringLiteral("statusText"),
         QString::fromUtf8(ex.reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray())},
        {QStringLiteral("url"), ex.reply->url().toString()},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("bodyId"), hasNoBody(status) ? QJsonValue(QJsonValue::Null) : QJsonValue(double(ex.id))},
    };
    if (hasNoBody(status))
        ex.buffered.clear();
    answerHead(ex);
}

// Bytes that come before the head is settled stay in the reply and are taken by a later call or by
// onFinished.
void HttpService::onData(Exchange &ex)
{
    onHeadMaybeReady(ex);
    if (!ex.reply || !ex.headReady)
        return;
    if (hasNoBody(ex.status)) {
        ex.reply->readAll();
        return;
    }
    ex.buffered.append(ex.reply->readAll());
    answerBody(ex);
}

void HttpService::onFinished(Exchange &ex)
{
    if (ex.finished)
        return;
    // With an error already set, as after a refused redirect, the redirect's own status must not
    // become a successful head.
    if (!ex.headReady && ex.reply && ex.reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
        && ex.error.isEmpty()) {
        onHeadMaybeReady(ex);
    }
    // The last bytes are taken before finished is set, so a reader gets them ahead of the end
    // mark.
    if (ex.reply && ex.headReady && !hasNoBody(ex.status))
        ex.buffered.append(ex.reply->readAll());
    ex.finished = true;
    if (ex.connectTimer)
        ex.connectTimer->stop();
    // A reply with a status is a response, whatever the status; only a missing or broken
    // transfer is a transport failure. Qt numbers its network-layer errors (cancellation
    // included) below the content errors that merely restate an HTTP status.
    const bool transportFailed = ex.reply && ex.reply->error() != QNetworkReply::NoError
        && (!ex.headReady || ex.reply->error() < QNetworkReply::ContentAccessDenied);
    // An error set by fail is kept, since the reply would only report the abort. A 404 with a head
    // gives ContentNotFoundError, which isn't below the limit, so it stays a response.
    if (ex.error.isEmpty() && transportFailed)
        ex.error = ex.cancelled ? QStringLiteral("request cancelled") : ex.reply->errorString();
    // Without this text answerHead would put the waiting caller back and never answer it.
    if (!ex.headReady && ex.error.isEmpty())
        ex.error = QStringLiteral("no response");
    answerHead(ex);
    answerBody(ex);
    if (ex.reply)
        ex.reply->deleteLater();
}

// The first error wins. onFinished runs inside the abort, so the exchange may already be answered
// and retired when this returns.
void HttpService::fail(Exchange &ex, const QString &error)
{
    if (ex.error.isEmpty())
        ex.error = error;
    if (ex.reply && !ex.reply->isFinished())
        ex.reply->abort(); // emits finished, which answers whoever waits
}

void HttpService::answerHead(Exchange &ex)
{
    if (!ex.pendingHead)
        return;
    // Taken out before it's called, so a nested call finds nothing pending and can't answer twice.
    ServiceReply waiting = std::move(ex.pendingHead);
    ex.pendingHead = nullptr;
    // A settled head goes out even if the transfer broke afterwards; the error then reaches the
    // caller through readBody.
    if (ex.headReady) {
        ex.headAnswered = true;
        waiting(ServiceResult::success(ex.head));
        if (hasNoBody(ex.status))
            retire(ex);
    } else if (!ex.error.isEmpty()) {
        waiting(ServiceResult::failure(ex.error));
        retire(ex);
    } else {
        ex.pendingHead = std::move(waiting);
    }
}

// Serves one chunk per read, with buffered data before any error or end. The last decoded byte
// tells which: "ab" is sent as 61 62 00, in Base64 "YWIA", and the end as the single byte 01,
// "AQ==".
void HttpService::answerBody(Exchange &ex)
{
    if (!ex.pendingBody)
        return;
    ServiceReply waiting = std::move(ex.pendingBody);
    ex.pendingBody = nullptr;
    if (!ex.buffered.isEmpty()) {
        QByteArray chunk = ex.buffered.left(bodyChunkSize);
        ex.buffered.remove(0, chunk.size());
        chunk.append('\0');
        waiting(ServiceResult::success(QString::fromLatin1(chunk.toBase64())));
    } else if (ex.finished && !ex.error.isEmpty()) {
        retire(ex);
        waiting(ServiceResult::failure(ex.error));
    } else if (ex.finished) {
        retire(ex);
        waiting(ServiceResult::success(QString::fromLatin1(QByteArray(1, '\1').toBase64())));
    } else {
        ex.pendingBody = std::move(waiting);
    }
}

HttpService::Exchange *HttpService::find(qint64 id)
{
    const auto found = m_exchanges.find(id);
    return found == m_exchanges.end() || found->second->retired ? nullptr : found->second.get();
}

// The transfer is already running; this only registers who gets the head, and answers at once if
// head or error is there.
void HttpService::sendRequest(qint64 requestId, const ServiceReply &reply)
{
    Exchange *found = find(requestId);
    if (!found)
        return reply(ServiceResult::failure(QStringLiteral("unknown request")));
    Exchange &ex = *found;
    if (ex.headAnswered || ex.pendingHead)
        return reply(ServiceResult::failure(QStringLiteral("request already sent")));
    ex.pendingHead = reply;
    answerHead(ex);
}

void HttpService::readBody(qint64 bodyId, const ServiceReply &reply)
{
    Exchange *found = find(bodyId);
    if (!found || !found->headAnswered || hasNoBody(found->status))
        return reply(ServiceResult::failure(QStringLiteral("unknown body")));
    Exchange &ex = *found;
    if (ex.pendingBody)
        return reply(ServiceResult::failure(QStringLiteral("a read of this body is already waiting")));
    ex.pendingBody = reply;
    answerBody(ex);
}

// Succeeds even for an unknown id or an answered head, where it changes nothing. A waiting
// sendRequest gets the error through fail; with nobody waiting, the exchange is retired here.
void HttpService::cancelRequest(qint64 requestId, const ServiceReply &reply)
{
    Exchange *found = find(requestId);
    if (found && !found->headAnswered) {
        found->cancelled = true;
        fail(*found, QStringLiteral("request cancelled"));
        if (!found->pendingHead)
            retire(*found);
    }
    reply(ServiceResult::success());
}

void HttpService::cancelBody(qint64 bodyId, const ServiceReply &reply)
{
    Exchange *found = find(bodyId);
    // The mirror of cancelRequest: it acts only once the head was answered, and later reads then
    // fail as unknown body.
    if (found && found->headAnswered) {
        found->cancelled = true;
        found->buffered.clear();
        fail(*found, QStringLiteral("body cancelled"));
        if (!found->pendingBody)
            retire(*found);
    }
    reply(ServiceResult::success());
}

void HttpService::retire(Exchange &ex)
{
    // Removal waits for the event loop: the caller may still be inside this exchange's
    // handlers, and a retired exchange is already invisible to every lookup.
    if (ex.retired)
        return;
    ex.retired = true;
    if (ex.reply) {
        // Disconnected before the abort, whose finished signal would otherwise lead back into
        // onFinished.
        ex.reply->disconnect(this);
        ex.connectTimer->stop();
        if (!ex.reply->isFinished())
            ex.reply->abort();
        ex.reply->deleteLater();
    }
    const qint64 id = ex.id;
    QTimer::singleShot(0, this, [this, id] { m_exchanges.erase(id); });
}
