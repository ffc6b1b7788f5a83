/*
 * Checks how DocumentResolver maps a request path to a stored document, with a fixed set of paths
 * behind its lookup callback.
 */
#include "core/DocumentResolver.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

const QSet<QString> stored{QStringLiteral("/index.html"), QStringLiteral("/assets/index-3f2a.js"),
                           QStringLiteral("/favicon.png"), QStringLiteral("/help.html"),
                           QStringLiteral("/guide/index.html")};

TEST(DocumentResolver, ServesStoredDocumentsAndTheMainDocumentForEveryOtherPath)
{
    const DocumentResolver resolver([](const QString &path) { return stored.contains(path); });
    // A stored path is served as it is. A path without an extension finds its .html file or the
    // index.html of its folder. Whatever else is asked for, including a missing asset or a path
    // with "..", gets /index.html instead of an error.
    const std::pair<const char *, const char *> cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/assets/index-3f2a.js", "/assets/index-3f2a.js"},
        {"/favicon.png", "/favicon.png"},
        {"/help", "/help.html"},
        {"/guide", "/guide/index.html"},
        {"/guide/", "/guide/index.html"},
        {"/billing", "/index.html"},
        {"/login", "/index.html"},
        {"/no/such/route", "/index.html"},
        {"/assets/missing.js", "/index.html"},
        {"/../index.html", "/index.html"},
        {"/assets/..\\secret", "/index.html"},
    };
    for (const auto &[request, expected] : cases)
        EXPECT_EQ(resolver.resolve(QString::fromLatin1(request)), QString::fromLatin1(expected)) << request;
}

} // namespace
