#pragma once

#include "core/PrinterQueues.h"

// The Windows spooler's printers, sent to with the RAW data type so the driver passes the
// receipt printer's commands through untouched. Compiled on Windows only.
class WindowsPrinterQueues : public PrinterQueues {
public:
    ServiceResult names(int timeoutMs) const override;
    ServiceResult sendRaw(const QString &queue, const QByteArray &bytes, int timeoutMs) const override;
};
