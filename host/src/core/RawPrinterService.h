#pragma once

#include "core/PrinterQueues.h"
#include "core/ServiceResult.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

// Sends receipt printer commands, untouched, to a printer the terminal may use: an installed
// queue as a raw job, or a network receipt printer (raw TCP, usually port 9100) that the
// terminal's own printer settings name. Any other address is "not allowed", so the interface
// cannot be turned into a way of sending bytes anywhere on the network. A printer that is off
// or unreachable answers an error within the time limit; the caller keeps the bill either way.
class RawPrinterService {
public:
    /** The terminal setting that lists its network printers: [{"host": text, "port": number}]. */
    static constexpr const char *networkPrintersKey = "tavorin_network_printers";
    static constexpr int answerWithinMs = 5000;
    /** Far beyond a long receipt printed as an image; refuses a runaway job before it is sent. */
    static constexpr qsizetype maximumJobBytes = 16 * 1024 * 1024;

    struct NetworkPrinter {
        QString host;
        quint16 port = 0;
    };

    explicit RawPrinterService(std::unique_ptr<PrinterQueues> queues, int timeoutMs = answerWithinMs);

    /**
     * Answers {"queues": [names], "network": [{"host", "port"}]}: the installed queues and the
     * network printers of `networkSetting` (the setting's stored text).
     */
    ServiceResult list(const QString &networkSetting) const;
    /**
     * Arguments: "bytes" (base64) and either "queue" (an installed queue's name) or "host" and
     * "port" of a network printer named in `networkSetting`. Blocks until the printer or the
     * queue has the job, at most the time limit; run it off the window's thread.
     */
    ServiceResult send(const QJsonObject &arguments, const QString &networkSetting) const;

    /** The network printers a setting's text names; entries that are not a host and a port are skipped. */
    static QList<NetworkPrinter> networkPrintersFrom(const QString &setting);

private:
    ServiceResult sendToNetwork(const NetworkPrinter &printer, const QByteArray &bytes) const;

    std::unique_ptr<PrinterQueues> m_queues;
    int m_timeoutMs;
};
