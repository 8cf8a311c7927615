/*
 * Pins the CSV side of symbol import and export. Read splits text into rows and remembers the line
 * each begins on, CheckFile uses that shape to refuse a file before it is sent, and Export writes
 * text that Read restores. The line numbers tie the server's answer to the file: MatchedTo joins
 * the two on them. SymbolImport puts the steps in order, from loading through preview to one real
 * import.
 */
#include "shared/backoffice/symbols/SymbolCsv.h"
#include "shared/backoffice/symbols/SymbolImport.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::BrokerSymbol;
using backoffice::ImportPreview;
using backoffice::SymbolCsv;
using Row = SymbolCsv::Row;

TEST(SymbolCsvRead, KeepsCellsAndTheLineEachRowBeginsOn) {
    struct Case {
        const char* name;
        QString text;
        QList<Row> rows;
    };
    const QList<Case> cases{
        {"CR LF, an empty line dropped, no LF at the end", QStringLiteral("symbolName,digits\r\nA,5\r\n\r\nB,3"),
         {{{"symbolName", "digits"}, 1}, {{"A", "5"}, 2}, {{"B", "3"}, 4}}},
        {"a byte-order mark is not part of the first cell", QStringLiteral("\uFEFFsymbolName\nA\n"), {{{"symbolName"}, 1}, {{"A"}, 2}}},
        {"a quoted comma stays in its cell", QStringLiteral("\"a,b\",c\n"), {{{"a,b", "c"}, 1}}},
        {"a quote may open mid-cell; a doubled quote is one", QStringLiteral("a\"b\"\"c\"d\n"), {{{"ab\"cd"}, 1}}},
        {"a quoted LF counts toward the next row's line", QStringLiteral("h\n\"x\ny\",z\nw\n"), {{{"h"}, 1}, {{"x\ny", "z"}, 2}, {{"w"}, 4}}},
        {"blanks are kept; a row of commas only is kept", QStringLiteral("  a ,\n,\n"), {{{"  a ", ""}, 1}, {{"", ""}, 2}}},
        {"an empty quoted cell is a row", QStringLiteral("\"\"\n"), {{{""}, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SymbolCsv::Read(c.text), c.rows) << c.name;
}

TEST(SymbolCsvCheckFile, RefusesWhatWouldLoseRowsBeforeSending) {
    // The header does not count toward the limit, so this text has 2001 lines and is still
    // accepted.
    QString header = QStringLiteral("symbolName,digits\n");
    QString rows2000 = header, rows2001;
    for (int i = 0; i < 2000; ++i)
        rows2000 += QStringLiteral("S%1,5\n").arg(i);
    rows2001 = rows2000 + QStringLiteral("LAST,5\n");
    struct Case {
        const char* name;
        QString text;
        QString error;
        int rows;
    };
    const QList<Case> cases{
        {"empty", QStringLiteral("\r\n\n"), "The file is empty", 0},
        {"no symbolName", QStringLiteral("SymbolName\nA\n"), "The first line needs a symbolName column", 0},
        {"header trimmed", QStringLiteral("digits,  symbolName \nA,B\n"), "", 1},
        {"header only", header, "The file has a header but no rows", 0},
        // Without the check the rest of the file would be one cell of line 3's row.
        {"never-closed quote", header + QStringLiteral("A,5\n\"B,5\nC,5\nD,5\n"), "A quoted value opened on line 3 is never closed", 2},
        {"a closed multi-line quote is fine", header + QStringLiteral("\"A\nB\",5\nC,5\n"), "", 2},
        {"2000 rows", rows2000, "", 2000},
        {"2001 rows", rows2001, "At most 2,000 rows in one import", 2001},
    };
    for (const Case& c : cases) {
        const auto check = SymbolCsv::CheckFile(c.text);
        EXPECT_EQ(check.Error, c.error) << c.name;
        // Rows is checked for refused files too: it stays 0 when the header is at fault and gives
        // the full count when the limit is passed.
        EXPECT_EQ(check.Rows, c.rows) << c.name;
    }
}

// Gives every exported column not set here its default, which shows up as an empty cell.
BrokerSymbol CsvSymbol(const QString& name) {
    BrokerSymbol s;
    s.SymbolName = name;
    s.Category = QStringLiteral("Forex");
    s.Enabled = true;
    s.SpreadMarkup = QStringLiteral("0.5");
    return s;
}

TEST(SymbolCsvExport, WritesSymbolFirstThenTheGivenCatalogueColumns) {
    BrokerSymbol s = CsvSymbol(QStringLiteral("EURUSD"));
    // LP1 occurs three times here but is written once in the priceSource cell.
    s.LpRouting = {{"r1", "LP1", true, 1, "p1"}, {"r2", "LP1", true, 2, "p1"}};
    s.LpConnections = {{"c1", "LP1", "TRADE", true}, {"c2", "LP2", "", true}};
    // No age for a symbol leaves its last cell empty instead of writing 0.
    const auto age = [](const QString& name) -> std::optional<double> { return name == u"EURUSD" ? std::optional(1234.5) : std::nullopt; };
    // The unknown key "nope" is skipped, and "symbol" adds nothing because that column is already
    // first. A key given twice, like "markup", is written twice.
    const QString csv = SymbolCsv::Export({s, CsvSymbol(QStringLiteral("GBPUSD"))},
                                          {"markup", "nope", "symbol", "markup", "on", "stop", "lp", "lasttick"}, age);
    EXPECT_EQ(csv, QStringLiteral("symbolName,spreadMarkup,spreadMarkup,enabled,stopLevel,priceSource,lastTickAgeMs\n"
                                  "EURUSD,0.5,0.5,true,,LP1; LP2,1234\n"
                                  "GBPUSD,0.5,0.5,true,,,\n"));
    // Halves of the last-tick age go to the even neighbour.
    const std::pair<double, const char*> ages[] = {{1234.5, "1234"}, {1235.5, "1236"}, {999.4, "999"}};
    for (const auto& [ms, text] : ages)
        EXPECT_EQ(SymbolCsv::Raw(QStringLiteral("lasttick"), s, ms), QString::fromLatin1(text)) << ms;
    // Without a column key there is nothing to write, even when an age is given.
    EXPECT_EQ(SymbolCsv::Raw(std::nullopt, s, 5.0), QString());
}

TEST(SymbolCsvExport, ReadsBackToTheSameCellsAndLines) {
    QList<BrokerSymbol> symbols;
    // Each name is paired with the description at the same index. Between them they hold commas,
    // quotes, a line break, leading blanks and letters outside ASCII, which must all survive the
    // round trip.
    const QStringList names{QStringLiteral("EUR,USD"), QStringLiteral("Say \"hi\""), QStringLiteral("  LEAD"), QStringLiteral("ÖLÜ-ß"),
                            QStringLiteral("=SUM(A1)")};
    const QStringList descriptions{QStringLiteral("two\r\nlines"), QStringLiteral("\"quoted\", and more"), QStringLiteral("  "),
                                   QStringLiteral("Zürich ½"), QStringLiteral("+1")};
    for (int i = 0; i < names.size(); ++i) {
        BrokerSymbol s = CsvSymbol(names[i]);
        s.Description = descriptions[i];
        symbols.append(s);
    }
    const QString csv = SymbolCsv::Export(symbols, {"desc", "cat"});
    const QList<Row> rows = SymbolCsv::Read(csv);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].Cells, (QStringList{"symbolName", "description", "category"}));
    int line = 2;
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(rows[i + 1].Cells, (QStringList{names[i], descriptions[i], "Forex"})) << i;   // no apostrophe guard
        EXPECT_EQ(rows[i + 1].Line, line) << i;
        line += 1 + int(descriptions[i].count(u'\n'));
    }
    EXPECT_EQ(SymbolCsv::CheckFile(csv).Rows, 5);
}

TEST(ImportPreviewMatch, EveryDataLineHasARowInFileOrder) {
    const QString csv = QStringLiteral("symbolName,digits\nA,5\n\n\"B\nB\",5\nC,5\n");
    // The answer skips line 3's symbol (on lines 4-5) and names a line the file does not have.
    const auto answer = ImportPreview::FromJson(io::ParseJson(R"({"rows":[
        {"line":6,"symbol":"C","action":"create","ok":true},
        {"line":2,"symbol":"A","action":"update","ok":true},
        {"line":9,"symbol":"Z","action":"create","ok":true}]})"));
    const ImportPreview p = answer.MatchedTo(csv);
    ASSERT_EQ(p.Rows.size(), 4);
    EXPECT_EQ(p.Rows[0].Symbol, QStringLiteral("A"));
    // This row is made from the file itself, with the symbol read from the CSV, and it counts as
    // an error.
    EXPECT_EQ(p.Rows[1].Line, 4);
    EXPECT_EQ(p.Rows[1].Symbol, QStringLiteral("B\nB"));
    EXPECT_EQ(p.Rows[1].Verdict(), QStringLiteral("Not imported"));
    EXPECT_EQ(p.Rows[1].Reason(), QStringLiteral("no answer for this line"));
    EXPECT_EQ(p.Rows[2].Symbol, QStringLiteral("C"));
    EXPECT_EQ(p.Rows[3].Symbol, QStringLiteral("Z"));
    // C and the unmatched Z are both counted as additions.
    EXPECT_EQ(p.Summary(), QStringLiteral("2 to add · 1 to update · 0 unchanged · 1 with errors"));
}

TEST(SymbolImportSteps, TheRealImportGetsThePreviewedTextOnce) {
    backoffice::SymbolImport im;
    // The open quote makes the load fail, and a failed load leaves no text for a trial run.
    EXPECT_FALSE(im.Load(QStringLiteral("symbolName\n\"A\n")).Error.isEmpty());
    EXPECT_FALSE(im.DryRunText());
    const QString text = QStringLiteral("symbolName\nA\n");
    EXPECT_TRUE(im.Load(text).Error.isEmpty());
    EXPECT_FALSE(im.TakeForApply()) << "nothing goes out for real before a preview";
    im.Previewed(ImportPreview::FromJson(io::ParseJson(R"({"rows":[{"line":2,"symbol":"A","action":"create","ok":true}]})")));
    // Taking the text also uses it up, so a second call gets nothing until a new file is loaded
    // and previewed.
    EXPECT_EQ(im.TakeForApply(), text);
    EXPECT_FALSE(im.TakeForApply()) << "a second apply would import twice";
    im.Applied(ImportPreview::FromJson(io::ParseJson(R"({"rows":[]})")));
    EXPECT_EQ(im.Result()->Errors(), 1);
    // Another file starts over: its own preview first.
    im.Load(QStringLiteral("symbolName\nB\n"));
    EXPECT_FALSE(im.TakeForApply());
}

}  // namespace
}  // namespace ondel::test
