/*
 * Delivers a block of printer bytes either to an installed queue or over TCP to a listed printer.
 * A job is decoded and checked for size first, then its arguments choose the route. The network
 * route parses the setting's text afresh on each call and connects only to an entry that matches
 * the requested host and port. Failures come back as a ServiceResult with a text for the
 * interface.
 */
#include "core/RawPrinterService.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

namespace {

QString described(const RawPrinterService::NetworkPrinter &printer)
{
    return QStringLiteral("%1:%2").arg(printer.host).arg(printer.port);
}

} // namespace

RawPrinterService::RawPrinterService(std::unique_ptr<PrinterQueues> queues, int timeoutMs)
    : m_queues(std::move(queues))
    , m_timeoutMs(timeoutMs)
{
}

// Text that is not a JSON array parses to an empty array, so a missing or damaged setting allows
// no network printer.
QList<RawPrinterService::NetworkPrinter> RawPrinterService::networkPrintersFrom(const QString &setting)
{
    QList<NetworkPrinter> printers;
    const QJsonArray entries = QJsonDocument::fromJson(setting.toUtf8()).array();
    for (const QJsonValue &entry : entries) {
        const QString host = entry[QLatin1String("host")].toString().trimmed();
        const double port = entry[QLatin1String("port")].toDouble(0);
        // The range is checked before the cast, so the conversion to int is defined. 9100 passes;
        // 9100.5, 70000 and a port that is not a number (read as 0) are skipped.
        if (host.isEmpty() || port < 1 || port > 65535 || port != static_cast<int>(port))
            continue;
        printers.append({host, static_cast<quint16>(port)});
    }
    return printers;
}

ServiceResult RawPrinterService::list(const QString &networkSetting) const
{
    const ServiceResult queues = m_queues->names(m_timeoutMs);
    QJsonArray network;
    for (const NetworkPrinter &printer : networkPrintersFrom(networkSetting))
        network.append(QJsonObject{{QStringLiteral("host"), printer.host}, {QStringLiteral("port"), printer.port}});
    // A machine without a print system still has its network printers.
    return ServiceResult::success(QJsonObject{
        {QStringLiteral("queues"), queues.ok ? queues.value.toArray() : QJsonArray()},
        {QStringLiteral("network"), network},
    });
}

ServiceResult RawPrinterService::send(const QJsonObject &arguments, const QString &networkSetting) const
{
    // Strict decoding fails on a stray character instead of skipping it, which would send the
    // printer altered commands.
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        arguments.value(QLatin1String("bytes")).toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return ServiceResult::failure(QStringLiteral("The receipt's bytes must be base64 text."));
    const QByteArray &bytes = *decoded;
    if (bytes.isEmpty())
        return ServiceResult::failure(QStringLiteral("There is nothing to print."));
    if (bytes.size() > maximumJobBytes)
        return ServiceResult::failure(QStringLiteral("The receipt is too large to print."));

    // The presence of "queue" decides the route, even if host and port are given too; an empty
    // name is an error and does not fall through to the network.
    if (arguments.contains(QLatin1String("queue"))) {
        const QString queue = arguments.value(QLatin1String("queue")).toString();
        if (queue.isEmpty())
            return ServiceResult::failure(QStringLiteral("No printer was named."));
        return m_queues->sendRaw(queue, bytes, m_timeoutMs);
    }

    // The port is compared as given: a number out of range must not wrap onto an allowed one.
    const QString host = arguments.value(QLatin1String("host")).toString().trimmed();
    // A missing port becomes -1, which equals no listed port. Kept as a double, 74636 stays 74636;
    // as a quint16 it would become 9100.
    const double port = arguments.value(QLatin1String("port")).toDouble(-1);
    for (const NetworkPrinter &allowed : networkPrintersFrom(networkSetting)) {
        if (allowed.port == port && allowed.host.compare(host, Qt::CaseInsensitive) == 0)
            return sendToNetwork(allowed, bytes);
    }
    return ServiceResult::failure(
        QStringLiteral("printer address not allowed: %1:%2 is not one of this terminal's printers").arg(host).arg(port));
}

ServiceResult RawPrinterService::sendToNetwork(const NetworkPrinter &printer, const QByteArray &bytes) const
{
    QElapsedTimer clock;
    clock.start();
    // Connecting, writing and closing share one time budget: with 5000 ms, a connection that took
    // 1200 ms leaves 3800. The floor of 1 matters because Qt reads -1 as waiting without limit.
    const auto left = [&] { return std::max(1, m_timeoutMs - static_cast<int>(clock.elapsed())); };
    const QString seconds = QString::number(m_timeoutMs / 1000.0);

    QTcpSocket socket;
    socket.connectToHost(printer.host, printer.port);
    if (!socket.waitForConnected(left())) {
        // A timeout gets the hint about power and cabling; a refused connection or an unknown host
        // ends unconnected with another error and is reported in the socket's own words.
        if (socket.error() == QAbstractSocket::SocketTimeoutError || socket.state() != QAbstractSocket::UnconnectedState)
            return ServiceResult::failure(QStringLiteral("The printer at %1 did not answer within %2 s. Is it switched on and connected?")
                                              .arg(described(printer), seconds));
        return ServiceResult::failure(QStringLiteral("The printer at %1 cannot be reached: %2").arg(described(printer), socket.errorString()));
    }
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        // The clock is checked as well because left() never falls below 1, so a printer taking a
        // few bytes at a time could otherwise stretch the loop past the limit.
        if (clock.elapsed() >= m_timeoutMs || !socket.waitForBytesWritten(left())) {
            // A printer out of paper or with its cover open stops reading: the job is not printed.
            return ServiceResult::failure(QStringLiteral("The printer at %1 stopped taking the receipt (out of paper or cover open?).")
                                              .arg(described(printer)));
        }
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(left());
    return ServiceResult::success();
}
