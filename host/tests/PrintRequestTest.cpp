/*
 * Checks how a print job's JSON arguments are turned into a PrintRequest or refused with an error,
 * and how PrintedFolder picks a path for a PDF. Nothing is printed: the request tests work on
 * values alone, and the folder test creates empty files in a temporary folder.
 */
#include "core/PrintRequest.h"
#include "core/PrintedFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Text that does not parse reaches fromArguments() as an empty object, so a typing slip in a case
// looks like a missing page width. `error` may be null, also when the request is refused.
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

    // Leaves out the printer and the copies to show the defaults: no printer name and one copy.
    const auto plain = read(R"({"pageWidthMm": 210, "pageHeightMm": 297, "showDialog": true})");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->copies, 1);
    EXPECT_TRUE(plain->printerName.isEmpty());
    EXPECT_TRUE(plain->showDialog);
}

TEST(PrintRequestTest, RefusesPagesAndCopiesNoPrinterTakes)
{
    // Each case breaks one rule and is otherwise valid. Numbers are not converted or rounded: "80"
    // as text and 1.5 copies are refused. Heights of 5 and 20000 fall outside the accepted range,
    // while 100 lies within it.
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

TEST(PrintRequestTest, WritesAPdfOnlyUnderAPlainFileName)
{
    const auto pdf = read(R"({"pageWidthMm": 58, "pageHeightMm": 120, "pdfFileName": "MFH-1002 58mm.pdf"})");
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->pdfFileName, QStringLiteral("MFH-1002 58mm.pdf"));
    // The margin is optional and starts at 0. Further down 10 is accepted, while -1 and 40 are
    // refused.
    EXPECT_EQ(pdf->pdfMarginMm, 0);
    EXPECT_TRUE(read(R"({"pageWidthMm": 58, "pageHeightMm": 120})")->pdfFileName.isEmpty());
    EXPECT_EQ(read(R"({"pageWidthMm": 210, "pageHeightMm": 297, "pdfFileName": "a4.pdf", "pdfMarginMm": 10})")->pdfMarginMm, 10);

    // The name must not lead out of the folder, so separators, a drive, a leading dot and two dots
    // in a row are refused. The name ending in a line break would pass a pattern that ends in $.
    // An empty name is an error, whereas a missing one just means no PDF. The last four cases have
    // a good name but add a printer, a dialog or a margin out of range.
    for (const char *json : {
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "../bill.pdf"})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "/tmp/bill.pdf"})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "C:\\bill.pdf"})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "sub/bill.pdf"})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": ".hidden.pdf"})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "bill..pdf"})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "bill.txt"})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "bill.pdf\n"})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": ""})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": 7})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "bill.pdf", "printerName": "Counter"})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "bill.pdf", "showDialog": true})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "bill.pdf", "pdfMarginMm": -1})",
             R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": "bill.pdf", "pdfMarginMm": 40})",
         }) {
        QString error;
        EXPECT_FALSE(read(json, &error)) << json;
        EXPECT_FALSE(error.isEmpty()) << json;
    }
    // 200 letters and ".pdf" make a name of 204 characters, with nothing else wrong with it.
    const std::string tooLong = R"({"pageWidthMm": 80, "pageHeightMm": 100, "pdfFileName": ")" + std::string(200, 'a') + R"(.pdf"})";
    EXPECT_FALSE(read(tooLong.c_str()));
}

TEST(PrintedFolderTest, ACopyNeverReplacesAFileAlreadyInTheFolder)
{
    QTemporaryDir root;
    const PrintedFolder folder(root.path());
    const QString name = QStringLiteral("Store-3 INV-000123 thermal_compact 80mm.pdf");
    // A free name comes back unchanged. The call only proposes a path; the files are created by
    // the test itself.
    const QString first = folder.freePathFor(name);
    EXPECT_EQ(first, QDir(root.path()).filePath(name));
    // Opening for writing creates each file empty, and being there is enough to make a name taken.
    for (const QString &taken : {first, QDir(root.path()).filePath(QStringLiteral("Store-3 INV-000123 thermal_compact 80mm (2).pdf"))}) {
        QFile file(taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // With the plain name and (2) both taken the search goes on to (3), and the number goes before
    // the extension so that the file remains a .pdf.
    EXPECT_EQ(folder.freePathFor(name), QDir(root.path()).filePath(QStringLiteral("Store-3 INV-000123 thermal_compact 80mm (3).pdf")));
    // Files of another invoice do not count: 000124 is free and gets no number.
    EXPECT_EQ(folder.freePathFor(QStringLiteral("Store-3 INV-000124 thermal_compact 80mm.pdf")),
              QDir(root.path()).filePath(QStringLiteral("Store-3 INV-000124 thermal_compact 80mm.pdf")));
}
