/*
 * Picks a path in one folder for a new file, numbering the name from 2 upwards until no existing
 * file has it.
 */
#include "core/PrintedFolder.h"

#include <QDir>
#include <QFileInfo>

PrintedFolder::PrintedFolder(QString path)
    : m_path(std::move(path))
{
}

QString PrintedFolder::freePathFor(const QString &fileName) const
{
    const QDir folder(m_path);
    const QString first = folder.filePath(fileName);
    if (!QFileInfo::exists(first))
        return first;
    const QFileInfo name(fileName);
    // Only the last suffix is split off: "bill.12.pdf" becomes "bill.12 (2).pdf".
    const QString base = name.completeBaseName();
    const QString extension = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
    for (int copy = 2;; ++copy) {
        const QString candidate = folder.filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(copy).arg(extension));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}
