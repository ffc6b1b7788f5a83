/*
 * Checks which URLs an AllowList built from two https origins lets through, using a table of URLs
 * with expected answers, and then how it treats configured origins that are not https.
 */
#include "core/AllowList.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct Case {
    const char *url;
    bool allowed;
};

// Names each case by its URL in test listings.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << '"' << c.url << '"';
}

class AllowListCases : public ::testing::TestWithParam<Case> {};

// One origin has a path and the other has none; the logo.png case shows that a path outside /api
// is accepted.
const AllowList allowList(QUrl(QStringLiteral("https://billing.example.in/api")),
                          QUrl(QStringLiteral("https://files.example.in")));

TEST_P(AllowListCases, MatchesScheme_Host_AndPortOfTheParsedUrl)
{
    const Case c = GetParam();
    EXPECT_EQ(allowList.allows(QUrl(QString::fromUtf8(c.url))), c.allowed) << c.url;
}

INSTANTIATE_TEST_SUITE_P(Urls, AllowListCases, ::testing::Values(
    Case{"http://localhost:1/x", true},
    Case{"http://127.0.0.1:65535/", true},
    Case{"http://localhost/", true},
    Case{"HTTP://LOCALHOST:8080/", true},
    Case{"https://billing.example.in/api/auth/login", true},
    Case{"https://billing.example.in:443/api", true},
    Case{"https://BILLING.example.in/", true},
    Case{"https://files.example.in/logo.png", true},
    Case{"https://billing.example.in:8443/api", false},
    Case{"http://billing.example.in/api", false},
    Case{"https://localhost/", false},
    Case{"https://127.0.0.1/", false},
    Case{"http://localhost@example.com/", false},
    Case{"http://127.0.0.1.example.com/", false},
    Case{"ftp://localhost/", false},
    Case{"http://[::1]/", false},
    Case{"http://0.0.0.0:8787/", false},
    Case{"https://billing.example.in.evil.test/", false},
    Case{"file:///etc/passwd", false},
    Case{"/api/relative", false},
    Case{"", false}));

TEST(AllowList, IgnoresConfiguredOriginsThatAreNotHttps)
{
    const AllowList plain(QUrl(QStringLiteral("http://127.0.0.1:8787/api")), QUrl(QStringLiteral("ftp://files")));
    // Allowed by the loopback rule, not by the configured origin; the two refusals below show that
    // neither origin was taken over.
    EXPECT_TRUE(plain.allows(QUrl(QStringLiteral("http://127.0.0.1:8787/api/auth/login"))));
    EXPECT_FALSE(plain.allows(QUrl(QStringLiteral("https://127.0.0.1:8787/api"))));
    EXPECT_FALSE(plain.allows(QUrl(QStringLiteral("ftp://files/x"))));
}

} // namespace
