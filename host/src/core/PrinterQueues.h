#pragma once

#include "core/ServiceResult.h"

#include <QByteArray>
#include <QString>

#include <memory>

// The printer queues installed on this machine, as a raw printer reaches them: bytes handed to
// the queue untouched, so the printer gets exactly the commands the interface built. One
// implementation per system: CUPS here, the Windows spooler's RAW data type there.
class PrinterQueues {
public:
    virtual ~PrinterQueues() = default;

    /** Answers the names of the installed queues as a JSON array of texts. */
    virtual ServiceResult names(int timeoutMs) const = 0;
    /** Hands `bytes` to `queue` as one raw job; answers once the system has taken it. */
    virtual ServiceResult sendRaw(const QString &queue, const QByteArray &bytes, int timeoutMs) const = 0;

    /** The queues of the system the program runs on. */
    static std::unique_ptr<PrinterQueues> ofThisSystem();
};
