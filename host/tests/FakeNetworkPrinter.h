#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

// A network receipt printer: takes one connection and records every byte until it closes.
class FakeNetworkPrinter {
public:
    FakeNetworkPrinter()
    {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { received += socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, [this, socket] {
                received += socket->readAll();
                closed = true;
            });
        });
    }
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QByteArray received;
    bool closed = false;
};

// A small raw job for a network printer: the bytes are printer commands, sent as base64.
inline const QByteArray rawReceipt("\x1b@Tavorin\n\x1dV\x41\x03", 14);

inline QJsonObject networkJob(const QString &host, int port)
{
    return {{QStringLiteral("host"), host}, {QStringLiteral("port"), port}, {QStringLiteral("bytes"), QString::fromLatin1(rawReceipt.toBase64())}};
}
