#pragma once

#include "core/PrintRequest.h"
#include "core/PrintedFolder.h"
#include "core/ServiceResult.h"

#include <QObject>

#include <memory>

class QPrinter;
class QWebEngineView;

// Prints the page shown in the window. The printer's page is set to the paper the interface
// laid the document out on, full page and without margins, so the print comes out at its true
// size instead of being scaled to the printer's default paper. One print at a time: the
// printer object lives until the web view has finished with it. The same page can instead be
// written as a PDF (vector, its text kept) into the terminal's folder of printed bills.
class PagePrinter : public QObject {
    Q_OBJECT
public:
    /** PDF copies of printed pages go into `pdfDirectory`, and nowhere else. */
    PagePrinter(QWebEngineView *view, const QString &pdfDirectory);
    ~PagePrinter() override;

    /** Answers the installed printers and the system's default printer. */
    void listPrinters(const ServiceReply &reply) const;
    /** Answers whether it printed, and on which printer, once the printer has the document. */
    void print(const PrintRequest &request, const ServiceReply &reply);
    /** window.print(): the system print dialog chooses printer and paper. */
    void printWithDialog();

private:
    void startPrinting(std::unique_ptr<QPrinter> printer, const ServiceReply &reply);
    void writePdf(const PrintRequest &request, const ServiceReply &reply);

    QWebEngineView *m_view = nullptr;
    PrintedFolder m_printedFolder;
    std::unique_ptr<QPrinter> m_printer;
    ServiceReply m_pending;
    bool m_printing = false;
};
