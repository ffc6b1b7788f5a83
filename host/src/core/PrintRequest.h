#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What the interface asks of the printer: the page the document is laid out on (the paper
// itself, so that nothing is scaled), the printer, the number of copies, and whether the
// system print dialog is shown first. Read from the interface's arguments and checked here,
// before anything reaches a printer.
struct PrintRequest {
    static constexpr double minimumPageMm = 20.0;
    static constexpr double maximumWidthMm = 1000.0;
    // A long receipt on a roll: several metres of paper is already far beyond any bill.
    static constexpr double maximumHeightMm = 10000.0;
    static constexpr int maximumCopies = 20;
    static constexpr int maximumFileNameLength = 120;
    static constexpr double maximumMarginMm = 50.0;

    double pageWidthMm = 0;
    double pageHeightMm = 0;
    /** Empty: the system's default printer, or the one chosen in the dialog. */
    QString printerName;
    int copies = 1;
    bool showDialog = false;
    /**
     * Set: the page is written as a PDF file of this name into the terminal's folder of
     * printed bills instead of going to a printer. A bare file name ending in ".pdf": the
     * name comes from the page, so it can never name a folder or leave that one.
     */
    QString pdfFileName;
    /**
     * The page margin of a PDF. The printer takes its margins from the page's own print
     * styles; a PDF is laid out with the margins given here instead.
     */
    double pdfMarginMm = 0;

    /** The request, or nullopt with `error` set when the arguments do not describe one. */
    static std::optional<PrintRequest> fromArguments(const QJsonObject &arguments, QString *error);
};
