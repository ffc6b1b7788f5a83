#include "core/PrintRequest.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

std::optional<PrintRequest> read(const char *json, QString *error = nullptr)
{
    return PrintRequest::fromArguments(QJsonDocument::fromJson(json).object(), error);
}

} // namespace

TEST(PrintRequestTest, ReadsTheRollPageThePrinterAndTheCopies)
{
    const auto request = read(R"({"pageWidthMm": 80, "pageHeightMm": 143, "printerName": "Counter", "copies": 2})");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->pageWidthMm, 80);
    EXPECT_EQ(request->pageHeightMm, 143);
    EXPECT_EQ(request->printerName, QStringLiteral("Counter"));
    EXPECT_EQ(request->copies, 2);
    EXPECT_FALSE(request->showDialog);

    const auto plain = read(R"({"pageWidthMm": 210, "pageHeightMm": 297, "showDialog": true})");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->copies, 1);
    EXPECT_TRUE(plain->printerName.isEmpty());
    EXPECT_TRUE(plain->showDialog);
}

TEST(PrintRequestTest, RefusesPagesAndCopiesNoPrinterTakes)
{
    for (const char *json : {
             R"({"pageHeightMm": 100})",
             R"({"pageWidthMm": 0, "pageHeightMm": 100})",
             R"({"pageWidthMm": 80, "pageHeightMm": 5})",
             R"({"pageWidthMm": 80, "pageHeightMm": 20000})",
             R"({"pageWidthMm": "80", "pageHeightMm": 100})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "copies": 0})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "copies": 1.5})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "copies": 500})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "printerName": 7})",
         }) {
        QString error;
        EXPECT_FALSE(read(json, &error)) << json;
        EXPECT_FALSE(error.isEmpty()) << json;
    }
}
