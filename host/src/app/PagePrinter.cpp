#include "app/PagePrinter.h"

#include <cstdio>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace {

QPageLayout paperLayout(const PrintRequest &request, double marginMm = 0)
{
    const QPageSize paper(QSizeF(request.pageWidthMm, request.pageHeightMm), QPageSize::Millimeter, QString(),
                          QPageSize::ExactMatch);
    return QPageLayout(paper, QPageLayout::Portrait, QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);
}

} // namespace

PagePrinter::PagePrinter(QWebEngineView *view, const QString &pdfDirectory)
    : QObject(view)
    , m_view(view)
    , m_printedFolder(pdfDirectory)
{
    connect(m_view, &QWebEngineView::printFinished, this, [this](bool succeeded) {
        m_printing = false;
        const QString printerName = m_printer ? m_printer->printerName() : QString();
        if (!succeeded)
            std::fprintf(stderr, "printing failed\n");
        if (m_pending) {
            const ServiceReply reply = std::move(m_pending);
            m_pending = nullptr;
            reply(succeeded ? ServiceResult::success(QJsonObject{{QStringLiteral("printed"), true},
                                                                 {QStringLiteral("printerName"), printerName}})
                            : ServiceResult::failure(QStringLiteral("The printer did not take the document.")));
        }
    });
}

PagePrinter::~PagePrinter() = default;

void PagePrinter::listPrinters(const ServiceReply &reply) const
{
    QJsonArray names;
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        names.append(name);
    reply(ServiceResult::success(QJsonObject{{QStringLiteral("printers"), names},
                                             {QStringLiteral("defaultPrinter"), QPrinterInfo::defaultPrinterName()}}));
}

void PagePrinter::print(const PrintRequest &request, const ServiceReply &reply)
{
    if (m_printing)
        return reply(ServiceResult::failure(QStringLiteral("A document is still printing.")));
    if (!request.pdfFileName.isEmpty())
        return writePdf(request, reply);
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!request.printerName.isEmpty()) {
        // Only a printer installed on this machine: the name never reaches the print system otherwise.
        if (!QPrinterInfo::availablePrinterNames().contains(request.printerName))
            return reply(ServiceResult::failure(QStringLiteral("The printer \"%1\" is not installed.").arg(request.printerName)));
        printer->setPrinterName(request.printerName);
    }
    printer->setFullPage(true);
    printer->setPageLayout(paperLayout(request));
    printer->setCopyCount(request.copies);
    if (!request.showDialog) {
        startPrinting(std::move(printer), reply);
        return;
    }
    // The dialog runs a loop of its own: it opens once the call that asked for it has returned,
    // so the click that led to it is not held up while it is open.
    m_printing = true;
    m_printer = std::move(printer);
    QMetaObject::invokeMethod(this, [this, request, reply] {
        QPrintDialog dialog(m_printer.get(), m_view);
        dialog.setWindowTitle(QStringLiteral("Print"));
        if (dialog.exec() != QDialog::Accepted) {
            m_printing = false;
            return reply(ServiceResult::success(QJsonObject{{QStringLiteral("printed"), false}}));
        }
        // The dialog may have put the printer's own paper in; the page must stay the paper chosen.
        m_printer->setFullPage(true);
        m_printer->setPageLayout(paperLayout(request));
        m_pending = reply;
        m_view->print(m_printer.get());
    }, Qt::QueuedConnection);
}

void PagePrinter::printWithDialog()
{
    // A second request while a document is still printing would reuse its printer.
    if (m_printing)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), m_view);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    startPrinting(std::move(printer), nullptr);
}

void PagePrinter::startPrinting(std::unique_ptr<QPrinter> printer, const ServiceReply &reply)
{
    m_printer = std::move(printer);
    m_pending = reply;
    m_printing = true;
    m_view->print(m_printer.get());
}

void PagePrinter::writePdf(const PrintRequest &request, const ServiceReply &reply)
{
    if (!QDir().mkpath(m_printedFolder.path()))
        return reply(ServiceResult::failure(QStringLiteral("The folder for PDF copies could not be made.")));
    // The name was checked to be a bare file name; the file lands in the folder and nowhere else,
    // beside the copies already there.
    const QString filePath = m_printedFolder.freePathFor(request.pdfFileName);
    m_printing = true;
    QWebEnginePage *page = m_view->page();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(page, &QWebEnginePage::pdfPrintingFinished, this,
                          [this, filePath, reply, connection](const QString &written, bool succeeded) {
        if (written != filePath)
            return;
        disconnect(*connection);
        m_printing = false;
        if (!succeeded)
            return reply(ServiceResult::failure(QStringLiteral("The PDF could not be written.")));
        reply(ServiceResult::success(QJsonObject{{QStringLiteral("printed"), true}, {QStringLiteral("file"), filePath}}));
    });
    // A PDF takes its margins from the layout, not from the page's print styles.
    page->printToPdf(filePath, paperLayout(request, request.pdfMarginMm));
}
