#pragma once

#include <QString>

// The terminal's folder of printed bills (PDF copies). A copy never replaces a file already
// there: a name in use gets " (2)", " (3)" … before its extension, as a file manager does.
class PrintedFolder {
public:
    explicit PrintedFolder(QString path);

    const QString &path() const { return m_path; }

    /** Where a copy named `fileName` (a bare file name) goes without touching any file there. */
    QString freePathFor(const QString &fileName) const;

private:
    QString m_path;
};
