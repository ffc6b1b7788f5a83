#pragma once

#include "core/PrinterQueues.h"

// CUPS queues through its command-line clients, which find the scheduler the way every other
// program of the user does (CUPS_SERVER, ~/.cups/client.conf). Arguments are passed as a list,
// never through a shell, and a queue is only printed to when the scheduler lists it.
class CupsPrinterQueues : public PrinterQueues {
public:
    ServiceResult names(int timeoutMs) const override;
    ServiceResult sendRaw(const QString &queue, const QByteArray &bytes, int timeoutMs) const override;
};
