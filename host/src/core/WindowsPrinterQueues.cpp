/*
 * Lists the printers the Windows spooler knows and hands one of them a job as raw bytes. Sending
 * starts with a fresh listing, so a queue that is not installed is refused before the spooler is
 * asked to open it. A job then runs through open, start document, start page and write, and is
 * closed in the reverse order. Failures carry the system's own message.
 */
#include "core/WindowsPrinterQueues.h"

#include <QJsonArray>

#include <windows.h>
#include <winspool.h>

#include <vector>

namespace {

QString lastError()
{
    wchar_t *text = nullptr;
    // Read before FormatMessageW, which can set an error code of its own. The number is also the
    // fallback when the system has no text for it.
    const DWORD code = GetLastError();
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString message = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(code);
    LocalFree(text);
    return message;
}

} // namespace

std::unique_ptr<PrinterQueues> PrinterQueues::ofThisSystem()
{
    return std::make_unique<WindowsPrinterQueues>();
}

ServiceResult WindowsPrinterQueues::names(int) const
{
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    // Without a buffer this call only reports the size in `needed`. A size of 0 means no printers:
    // the second call is skipped and the answer is an empty list.
    EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (needed > 0 && !EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count))
        return ServiceResult::failure(QStringLiteral("The printer list could not be read: %1").arg(lastError()));
    QJsonArray names;
    // The name pointers lead into `buffer`, so it has to outlive the loop.
    const auto *printers = reinterpret_cast<const PRINTER_INFO_4W *>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        names.append(QString::fromWCharArray(printers[i].pPrinterName));
    return ServiceResult::success(names);
}

ServiceResult WindowsPrinterQueues::sendRaw(const QString &queue, const QByteArray &bytes, int timeoutMs) const
{
    const ServiceResult installed = names(timeoutMs);
    if (!installed.ok)
        return installed;
    if (!installed.value.toArray().contains(queue))
        return ServiceResult::failure(QStringLiteral("The printer \"%1\" is not installed on this computer.").arg(queue));

    std::wstring name = queue.toStdWString();
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return ServiceResult::failure(QStringLiteral("The printer \"%1\" could not be opened: %2").arg(queue, lastError()));

    wchar_t documentName[] = L"Tavorin receipt";
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W document{documentName, nullptr, dataType};
    QString failure;
    if (StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&document)) == 0) {
        failure = lastError();
    } else {
        DWORD written = 0;
        // The message is fetched before EndPagePrinter and EndDocPrinter run, since they could
        // replace the thread's last error.
        if (!StartPagePrinter(printer) || !WritePrinter(printer, const_cast<char *>(bytes.constData()), static_cast<DWORD>(bytes.size()), &written)
            || written != static_cast<DWORD>(bytes.size()))
            failure = lastError();
        EndPagePrinter(printer);
        EndDocPrinter(printer);
    }
    ClosePrinter(printer);
    if (!failure.isEmpty())
        return ServiceResult::failure(QStringLiteral("The printer \"%1\" did not take the receipt: %2").arg(queue, failure));
    return ServiceResult::success();
}
