#include "app/window/SaveDialog.h"

#include <gtest/gtest.h>

#include <QDir>

namespace ondel::app {
namespace {

SaveRequest StatementRequest() {
    return {QStringLiteral("Export statement"), QStringLiteral("statement.html"), QStringLiteral("html"),
            {{QStringLiteral("HTML statement (print / share)"), QStringLiteral("*.html")},
             {QStringLiteral("Excel workbook"), QStringLiteral("*.xlsx")},
             {QStringLiteral("CSV"), QStringLiteral("*.csv")}}};
}

TEST(SaveRequest, TheNamesEndingOrThePickedTypeDecidesTheForm) {
    const SaveRequest request = StatementRequest();
    const struct {
        const char* chosen;
        int type;
        const char* written;
    } cases[] = {
        {"/d/book", 1, "/d/book.xlsx"},                  // no ending: the picked type's
        {"/d/book", -1, "/d/book.html"},                 // no type known: the default one's
        {"/d/book.", 2, "/d/book.csv"},                  // no empty ending kept
        {"/d/sheet.xlsx", 0, "/d/sheet.xlsx"},           // the default type left as it was: the typed ending
        {"/d/sheet.CSV", 0, "/d/sheet.CSV"},
        {"/d/notes.statement", 0, "/d/notes.statement"},
        {"/d/statement.html", 2, "/d/statement.csv"},    // another type picked for the proposed name
        {"/d/sheet.xlsx", 2, "/d/sheet.csv"},
        {"/d/book.xlsx", 1, "/d/book.xlsx"},
        {"/d/report.v2", 1, "/d/report.v2.xlsx"},        // an ending the dialog does not offer stays, the type is added
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        EXPECT_EQ(request.WithEnding(QString::fromLatin1(c.chosen), c.type), QString::fromLatin1(c.written));
    }
}

TEST(SaveRequest, APickedTypeGivesTheNameItsEnding) {
    const SaveRequest request = StatementRequest();
    const struct {
        const char* name;
        int type;
        const char* shown;
    } cases[] = {
        {"statement.html", 2, "statement.csv"},      // an offered ending gives way
        {"statement.csv", 0, "statement.html"},      // back to the proposed type too
        {"sheet.XLSX", 2, "sheet.csv"},
        {"book", 1, "book.xlsx"},                    // no ending: the type's
        {"book.", 1, "book.xlsx"},
        {"report.v2", 1, "report.v2.xlsx"},          // another ending stays, as it is written
        {"report.v2", 0, "report.v2"},
        {"", 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = request.NameForType(QString::fromLatin1(c.name), c.type);
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        // What the box says is what is written.
        if (!shown.isEmpty()) {
            EXPECT_EQ(request.WithEnding(QStringLiteral("/d/") + shown, c.type), QStringLiteral("/d/") + shown);
        }
    }
}

TEST(SaveDialogAnswer, ReadsTheChosenFileAsTheDialogGivesIt) {
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/home/t/Documents"));
    const struct {
        QUrl chosen;
        const char* path;
    } cases[] = {
        {QUrl::fromLocalFile(QStringLiteral("/tmp/a.csv")), "/tmp/a.csv"},
        {QUrl(QStringLiteral("/tmp/typed name")), "/tmp/typed name"},                        // typed: no scheme
        {QUrl::fromLocalFile(QStringLiteral("statement.html")), "/home/t/Documents/statement.html"},   // proposed
        {QUrl(QStringLiteral("https://example.com/a.csv")), ""},
        {QUrl::fromLocalFile(QStringLiteral("/tmp/")), ""},
        {QUrl(), ""},
        // A full path typed as the name comes back after the folder.
        {QUrl(QStringLiteral("/home/t/Documents//tmp/exports/s.html")), "/tmp/exports/s.html"},
        {QUrl(QStringLiteral("/home/t/Documents/sub/s.html")), "/home/t/Documents/sub/s.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.toString().toStdString());
        EXPECT_EQ(SaveDialogAnswer::LocalPath(c.chosen, folder), QString::fromUtf8(c.path));
    }
    EXPECT_EQ(SaveDialogAnswer::LocalPath(QUrl(QStringLiteral("/home/t/Documents/~/exports/s.html")), folder),
              QDir::homePath() + "/exports/s.html");
}

}  // namespace
}  // namespace ondel::app
