#pragma once

#include "core/AllowList.h"
#include "core/ServiceResult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// HTTP exchanges for the interface in four steps: start request, send request (the response
// head), read body (streamed chunks) and cancel. Only addresses of the allow-list are reached,
// checked before any connection and again on every redirect. Header values are never logged:
// the Authorization header carries a bearer token.
//
// An HttpService lives on one thread and must be called on it; replies are made on it too.
class HttpService : public QObject {
    Q_OBJECT
public:
    static constexpr int bodyChunkSize = 64 * 1024;

    explicit HttpService(AllowList allowList, QObject *parent = nullptr);
    ~HttpService() override;

    void startRequest(const QJsonObject &request, const ServiceReply &reply);
    void sendRequest(qint64 requestId, const ServiceReply &reply);
    void readBody(qint64 bodyId, const ServiceReply &reply);
    void cancelRequest(qint64 requestId, const ServiceReply &reply);
    void cancelBody(qint64 bodyId, const ServiceReply &reply);

private:
    struct Exchange;

    void ensureNetwork();
    void onHeadMaybeReady(Exchange &exchange);
    void onData(Exchange &exchange);
    void onFinished(Exchange &exchange);
    void fail(Exchange &exchange, const QString &error);
    void answerHead(Exchange &exchange);
    void answerBody(Exchange &exchange);
    void retire(Exchange &exchange);
    Exchange *find(qint64 id);

    AllowList m_allowList;
    QNetworkAccessManager *m_network = nullptr;
    qint64 m_nextId = 1;
    std::map<qint64, std::unique_ptr<Exchange>> m_exchanges;
};
