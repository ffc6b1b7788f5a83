#pragma once

#include <QString>

#include <functional>

// Maps a request path of the web view to a stored interface document. Every path that names
// no stored document gets the main document, so a reload on any route of the interface lands
// on the interface, which then routes by the path itself.
class DocumentResolver {
public:
    using Exists = std::function<bool(const QString &documentPath)>;

    static constexpr const char *mainDocument = "/index.html";

    explicit DocumentResolver(Exists exists);

    /** The stored document to serve for a request path (always an absolute document path). */
    QString resolve(const QString &requestPath) const;

private:
    Exists m_exists;
};
