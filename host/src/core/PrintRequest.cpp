#include "core/PrintRequest.h"

#include <cmath>

std::optional<PrintRequest> PrintRequest::fromArguments(const QJsonObject &arguments, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    PrintRequest request;
    request.pageWidthMm = arguments.value(QLatin1String("pageWidthMm")).toDouble(-1);
    request.pageHeightMm = arguments.value(QLatin1String("pageHeightMm")).toDouble(-1);
    if (!std::isfinite(request.pageWidthMm) || request.pageWidthMm < minimumPageMm || request.pageWidthMm > maximumWidthMm
        || !std::isfinite(request.pageHeightMm) || request.pageHeightMm < minimumPageMm
        || request.pageHeightMm > maximumHeightMm)
        return fail(QStringLiteral("the page size is not one a printer takes"));
    const QJsonValue copies = arguments.value(QLatin1String("copies"));
    if (!copies.isUndefined()) {
        const double count = copies.toDouble(-1);
        if (count != std::floor(count) || count < 1 || count > maximumCopies)
            return fail(QStringLiteral("the number of copies must be 1 to %1").arg(maximumCopies));
        request.copies = static_cast<int>(count);
    }
    const QJsonValue printer = arguments.value(QLatin1String("printerName"));
    if (!printer.isUndefined() && !printer.isNull() && !printer.isString())
        return fail(QStringLiteral("the printer name must be text"));
    request.printerName = printer.toString();
    request.showDialog = arguments.value(QLatin1String("showDialog")).toBool(false);
    return request;
}
