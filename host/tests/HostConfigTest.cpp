/*
 * Checks how the settings file and the environment together decide the API address, and which URLs
 * the allow-list built from the result lets through. One test body runs over a table of cases: it
 * writes the case's file, loads the settings, and compares either the refusal or the address, the
 * note and one URL. A new rule therefore needs just a new row in the table.
 */
#include "core/AllowList.h"
#include "core/HostConfig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// A well-formed HTTPS address, which a file that permits overrides would accept. Where it is
// ignored, the missing permission is the reason and not its form.
const char *const attacker = "https://billing.attacker.test/api";

// One row of the table. The difference between nullptr and "" matters in `file` and `apiBaseUrl`:
// nullptr stands for no file or a refusal, while "" is a value of its own.
struct Case {
    const char *name;
    /** The settings file's text; nullptr: there is no file. */
    const char *file;
    /** TAVORIN_API_BASE_URL; empty: unset. */
    const char *environment;
    /** The address the terminal uses; nullptr: the settings are refused; "": the build's. */
    const char *apiBaseUrl;
    /** A URL the HTTP service is then asked for, and whether the allow-list lets it through. */
    const char *reached;
    // Not looked at when `apiBaseUrl` is nullptr, as the test ends with the refusal.
    bool allowed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class HostSettingsCases : public ::testing::TestWithParam<Case> {
protected:
    QTemporaryDir root;
};

TEST_P(HostSettingsCases, TheFileSetsTheAddressAndTheAllowListAndTheEnvironmentOnlyWhereItAllows)
{
    const Case c = GetParam();
    const QString settingsFile = QDir(root.path()).filePath(QString::fromLatin1(HostConfig::settingsFileName));
    // Without a file the path is still passed to load(), which then has to cope with a file that
    // does not exist.
    if (c.file) {
        QFile file(settingsFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.file);
    }
    QString error;
    QString note;
    const auto config = HostConfig::load(settingsFile, QString::fromUtf8(c.environment), &error, &note);
    // A refusal means no settings at all, with the reason in `error`; falling back to the build's
    // address would fail here.
    if (!c.apiBaseUrl) {
        EXPECT_FALSE(config) << "refused";
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    ASSERT_TRUE(config) << error.toStdString();
    QString unused;
    // For "" the expected address comes from a load without file or environment, so the test need
    // not repeat the build's address.
    const QString expected = *c.apiBaseUrl ? QString::fromUtf8(c.apiBaseUrl)
                                           : HostConfig::load(QString(), QString(), &unused, &unused)->apiBaseUrl.toString();
    EXPECT_EQ(config->apiBaseUrl.toString(), expected);
    // A note is due exactly when the environment gave an address and another one is used. With an
    // accepted override the two are equal and the note must be empty; with the variable unset
    // `*c.environment` is the terminating zero and nothing was ignored.
    const bool ignored = *c.environment && config->apiBaseUrl.toString() != QString::fromUtf8(c.environment);
    EXPECT_EQ(!note.isEmpty(), ignored) << note.toStdString();
    const AllowList allowList(config->apiBaseUrl, config->secondOrigin);
    EXPECT_EQ(allowList.allows(QUrl(QString::fromUtf8(c.reached))), c.allowed) << c.reached;
}

INSTANTIATE_TEST_SUITE_P(Settings, HostSettingsCases, ::testing::Values(
    Case{"no file: the build's address, the environment ignored", nullptr, attacker, "",
         "https://billing.attacker.test/api/auth/login", false},
    Case{"file without a word on overrides", R"({"apiBaseUrl": "https://billing.example.in/api"})", attacker,
         "https://billing.example.in/api", "https://billing.attacker.test/api/auth/login", false},
    Case{"file refusing overrides keeps its own address reachable",
         R"({"apiBaseUrl": "https://billing.example.in/api", "allowEnvironmentOverride": false})", attacker,
         "https://billing.example.in/api", "https://billing.example.in/api/auth/login", true},
    Case{"file allowing overrides takes a loopback address",
         R"({"apiBaseUrl": "https://billing.example.in/api", "allowEnvironmentOverride": true})", "http://127.0.0.1:9911/api",
         "http://127.0.0.1:9911/api", "http://127.0.0.1:9911/api/auth/login", true},
    Case{"file allowing overrides takes an HTTPS address and allows it",
         R"({"apiBaseUrl": "https://billing.example.in/api", "allowEnvironmentOverride": true})", "https://staging.example.in/api",
         "https://staging.example.in/api", "https://staging.example.in/api/auth/login", true},
    Case{"file allowing overrides still refuses plain HTTP off this computer",
         R"({"allowEnvironmentOverride": true})", "http://billing.example.in/api", nullptr, "", false},
    Case{"plain HTTP to another computer in the file", R"({"apiBaseUrl": "http://192.168.1.5:8787/api"})", "", nullptr, "", false},
    Case{"plain HTTP to localhost in the file", R"({"apiBaseUrl": "http://localhost:8787/api"})", "",
         "http://localhost:8787/api", "http://localhost:8787/api/sync/status", true},
    Case{"another scheme", R"({"apiBaseUrl": "ftp://billing.example.in/api"})", "", nullptr, "", false},
    Case{"the second origin from the file",
         R"({"apiBaseUrl": "https://billing.example.in/api", "secondOrigin": "https://files.example.in"})", "",
         "https://billing.example.in/api", "https://files.example.in/logo.png", true},
    Case{"no second origin", R"({"apiBaseUrl": "https://billing.example.in/api", "secondOrigin": ""})", "",
         "https://billing.example.in/api", "https://files.tavorin.app/logo.png", false},
    Case{"a plain HTTP second origin", R"({"secondOrigin": "http://files.example.in"})", "", nullptr, "", false},
    Case{"a file that is not JSON", "apiBaseUrl=https://billing.example.in/api", "", nullptr, "", false},
    Case{"an address that is not text", R"({"apiBaseUrl": 5})", "", nullptr, "", false},
    Case{"a permission that is not true or false", R"({"allowEnvironmentOverride": "yes"})", attacker, nullptr, "", false}));

} // namespace
