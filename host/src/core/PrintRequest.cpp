/*
 * Turns the JSON arguments of a print call into a checked PrintRequest. The fields are examined in
 * turn, and the first one that fails ends the work with nullopt and one error text. The PDF checks
 * come last because they rely on the printer, dialog and page width read before them.
 */
#include "core/PrintRequest.h"

#include <cmath>

#include <QRegularExpression>

std::optional<PrintRequest> PrintRequest::fromArguments(const QJsonObject &arguments, QString *error)
{
    // Callers may pass a null error pointer; the text is then dropped and only nullopt tells of
    // the failure.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    PrintRequest request;
    // A missing or non-numeric size becomes -1, which the minimum check below refuses, so both
    // sizes are mandatory.
    request.pageWidthMm = arguments.value(QLatin1String("pageWidthMm")).toDouble(-1);
    request.pageHeightMm = arguments.value(QLatin1String("pageHeightMm")).toDouble(-1);
    if (!std::isfinite(request.pageWidthMm) || request.pageWidthMm < minimumPageMm || request.pageWidthMm > maximumWidthMm
        || !std::isfinite(request.pageHeightMm) || request.pageHeightMm < minimumPageMm
        || request.pageHeightMm > maximumHeightMm)
        return fail(QStringLiteral("the page size is not one a printer takes"));
    const QJsonValue copies = arguments.value(QLatin1String("copies"));
    if (!copies.isUndefined()) {
        const double count = copies.toDouble(-1);
        // Only whole numbers pass: 2.5 differs from its floor of 2. An explicit null reads as -1
        // and is refused, while an absent field keeps the default of 1.
        if (count != std::floor(count) || count < 1 || count > maximumCopies)
            return fail(QStringLiteral("the number of copies must be 1 to %1").arg(maximumCopies));
        request.copies = static_cast<int>(count);
    }
    const QJsonValue printer = arguments.value(QLatin1String("printerName"));
    if (!printer.isUndefined() && !printer.isNull() && !printer.isString())
        return fail(QStringLiteral("the printer name must be text"));
    request.printerName = printer.toString();
    request.showDialog = arguments.value(QLatin1String("showDialog")).toBool(false);
    const QJsonValue pdf = arguments.value(QLatin1String("pdfFileName"));
    if (!pdf.isUndefined() && !pdf.isNull()) {
        // Letters, digits, spaces, dots, hyphens and underscores, not starting with a dot:
        // no separator, drive or parent folder can get in.
        static const QRegularExpression bareName(QStringLiteral(R"(\A[A-Za-z0-9_-][A-Za-z0-9 ._-]*\.pdf\z)"));
        // A value that is not text becomes an empty name, which the pattern refuses.
        const QString name = pdf.isString() ? pdf.toString() : QString();
        // The pattern alone would accept "a..pdf", so two dots in a row are refused separately.
        if (name.size() > maximumFileNameLength || !bareName.match(name).hasMatch() || name.contains(QLatin1String("..")))
            return fail(QStringLiteral("the PDF file name must be a plain file name ending in .pdf"));
        if (request.showDialog || !request.printerName.isEmpty())
            return fail(QStringLiteral("a PDF file is written without a printer or the print dialog"));
        request.pdfFileName = name;
        const double margin = arguments.value(QLatin1String("pdfMarginMm")).toDouble(0);
        // Some width must remain between the margins: on an 80 mm page 39 leaves 2 mm, while 40 is
        // refused.
        if (!std::isfinite(margin) || margin < 0 || margin > maximumMarginMm || 2 * margin >= request.pageWidthMm)
            return fail(QStringLiteral("the PDF margin does not fit the page"));
        request.pdfMarginMm = margin;
    }
    return request;
}
