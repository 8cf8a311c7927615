/*
 * Builds account statements from history rows and checks the figures, the HTML, the workbook XML,
 * the file writing and the CSV quoting. StatementExport takes a header, rows and optionally deals,
 * orders the rows, computes the totals, and renders the same data through ToHtml and ToXlsx;
 * StatementFile then puts the bytes on disk. The last test follows control characters and
 * half-cent amounts through both formats, reading the results back with Qt and, where installed,
 * LibreOffice.
 */
#include "shared/trading/statement/HistoryCsv.h"
#include "shared/trading/statement/StatementExport.h"
#include "shared/trading/statement/StatementFile.h"
#include "support/SpreadsheetReader.h"
#include "support/WorkbookParts.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel;
using trading::StatementExport;

namespace {

// Profit is passed in and not derived from the prices, so a row can hold figures that do not match
// each other. The side is fixed to buy and the volume to 1; tests that need something else change
// the returned row.
api::HistoryRow StatementRow(QString id, qint64 ticket, QString symbol, int digits, double open, double close, double pnl,
                    QString closedAt, QString status = QStringLiteral("closed")) {
    api::HistoryRow r;
    r.Id = id;
    r.Ticket = ticket;
    r.Symbol = symbol;
    r.Digits = digits;
    r.IsBuy = true;
    r.Volume = 1;
    r.OpenPrice = open;
    r.ClosePrice = close;
    r.RealizedPnl = pnl;
    r.ClosedAt = closedAt;
    r.Status = status;
    return r;
}

// The period label holds a middle dot on purpose: it comes back from ToHtml as &#183;, while the
// dot in the fixed title text stays as it is.
StatementExport::Header Head() {
    return {QStringLiteral("Broker"), QStringLiteral("5001"), QStringLiteral("Ann"), QStringLiteral("USD"), 100,
            QStringLiteral("90D · all"), 1000, QStringLiteral("2026-12-17 03:00")};
}

TEST(StatementText, MoneyTimeAndEscapes) {
    // Negative amounts carry the typographic minus U+2212, not a hyphen, and thousands are split
    // by commas.
    EXPECT_EQ(StatementExport::N(-1234.5), QStringLiteral("\u22121,234.50"));
    // The sign is decided after rounding, so an amount that rounds to nothing shows no minus.
    EXPECT_EQ(StatementExport::N(-0.004), "0.00");
    // An offset is converted to UTC, 10:00 at +02:00 becoming 08:00. A time without an offset
    // keeps its clock reading, and text that is no time passes through unchanged.
    EXPECT_EQ(StatementExport::T("2024-03-01T10:00:00+02:00"), "2024.03.01 08:00:00");
    EXPECT_EQ(StatementExport::T("2024-03-01T10:00:00"), "2024.03.01 10:00:00");
    EXPECT_EQ(StatementExport::T("soon"), "soon");
    // Characters beyond ASCII become decimal references. The emoji is two UTF-16 units in a
    // QString and must come out as the single code point 128512; escaping unit by unit would give
    // two invalid references.
    EXPECT_EQ(StatementExport::Escape(QStringLiteral("a<b>&\"'· é 😀")), "a&lt;b&gt;&amp;&quot;&#39;&#183; &#233; &#128512;");
}

TEST(StatementModel, OrdersByTextTotalsAndVoids) {
    const QList<api::HistoryRow> rows{
        StatementRow("c", 3, "EURUSD", 5, 1.1, 1.2, 0, "2024-03-01T10:00:00Z"),
        StatementRow("a", 1, "EURUSD", 5, 1.1, 1.2, 10, "2024-03-01T10:00:00.5Z"),
        StatementRow("v", 2, "EURUSD", 5, 1.1, 1.2, 99, "2024-01-01T00:00:00Z", "VOIDED"),
    };
    const StatementExport s(Head(), rows);
    // Ordered by the characters: "...00.5Z" sorts before "...00Z".
    EXPECT_EQ(s.Rows()[0].Id, "v");
    // Row "a" closed half a second after "c" but comes first, because '.' sorts before 'Z'.
    EXPECT_EQ(s.Rows()[1].Id, "a");
    // The voided row is still listed in the HTML, yet neither its count nor its 99.00 reaches the
    // totals.
    EXPECT_EQ(s.TradeCount(), 2);
    EXPECT_EQ(s.Wins(), 1);  // a P/L of 0 is no win
    EXPECT_DOUBLE_EQ(s.Profit(), 10);
    const QString html = s.ToHtml();
    EXPECT_TRUE(html.contains("<h2>Closed trades · 90D &#183; all</h2>"));
    EXPECT_TRUE(html.contains("<tr class=\"tot\"><td colspan=\"8\">Total · 2 trades · 1 profitable</td>"));
    EXPECT_TRUE(html.contains("<h3>Voided</h3>"));
    EXPECT_TRUE(html.contains("<td class=\"n\">99.00</td><td>Voided</td>"));

    // When deals are given, the money totals come from them and the trade count still comes from
    // the rows. Profit is 5 + 1 = 6 instead of the rows' 10. The commissions 3 and -1 both count
    // as costs whatever their sign, giving -3 - 1 = -4.
    const StatementExport withDeals(Head(), rows, {{1, 5, -2, 3}, {1, 1, 0, -1}});
    EXPECT_DOUBLE_EQ(withDeals.Profit(), 6);
    EXPECT_DOUBLE_EQ(withDeals.Commission(), -4);
    EXPECT_DOUBLE_EQ(withDeals.Swap(), -2);
    EXPECT_EQ(withDeals.TradeCount(), 2);
}

// The total row counts the trades shown, voided ones left out, and names one trade in the singular.
TEST(StatementModel, TheTotalRowNamesItsTradeCount) {
    const auto won = StatementRow("a", 1, "EURUSD", 5, 1.1, 1.2, 10, "2024-03-01T10:00:00Z");
    const auto lost = StatementRow("b", 2, "EURUSD", 5, 1.2, 1.1, -10, "2024-03-01T11:00:00Z");
    const auto voided = StatementRow("v", 3, "EURUSD", 5, 1.1, 1.2, 99, "2024-03-01T12:00:00Z", "VOIDED");
    // The empty list is included because the total row must appear even without trades, with "0
    // trades" in the plural.
    const struct {
        QList<api::HistoryRow> rows;
        const char* total;
    } cases[] = {
        {{}, "Total · 0 trades · 0 profitable"},
        {{won}, "Total · 1 trade · 1 profitable"},
        {{lost, voided}, "Total · 1 trade · 0 profitable"},
        {{won, lost}, "Total · 2 trades · 1 profitable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const StatementExport s(Head(), c.rows);
        EXPECT_EQ(s.TotalText(), QString::fromUtf8(c.total));
        // The total text goes into the cell as it is, its middle dots not turned into references,
        // so the comparison uses the raw string.
        const QString cell = QStringLiteral("<td colspan=\"8\">") + QString::fromUtf8(c.total) + QStringLiteral("</td>");
        EXPECT_TRUE(s.ToHtml().contains(cell));
    }
}

TEST(StatementModel, PartialClosesBecomeParentAndChildRows) {
    auto row = StatementRow("g", 7, "XAUUSD", 2, 2000, 0, 0, "2024-03-01T10:00:00Z");
    // With its own close price and profit removed, the row can only get its result from the
    // closes.
    row.ClosePrice.reset();
    row.RealizedPnl.reset();
    // Each child reads "0.50 of 1.50": the whole is the sum of the three closes, not the 0.5 held
    // here.
    row.Volume = 0.5;
    for (int i = 0; i < 3; ++i)
        row.Closes.append({QStringLiteral("2024-03-01T0%1:00:00Z").arg(i + 7), 0.5, 2001.0 + i, 5.0 * (i + 1), 0, i == 2});
    const StatementExport s(Head(), {row});
    const QString html = s.ToHtml();
    EXPECT_TRUE(html.contains("<tr class=\"parent\">"));
    EXPECT_TRUE(html.contains("<td>3 closes</td>"));
    EXPECT_EQ(html.count("<tr class=\"child\">"), 3);
    EXPECT_TRUE(html.contains("<td class=\"n\">0.50 of 1.50</td>"));
    // The closes bring 5, 10 and 15.
    EXPECT_DOUBLE_EQ(s.Profit(), 30);
}

TEST(StatementSheet, PriceStylesTicketsAndRows) {
    // A ticket of 0 is no number to show, so the first column falls back to the row's id, written
    // as text.
    auto zeroTicket = StatementRow("id-0", 0, "JPY225", 0, 38000, 38100, 1, "2024-03-03");
    // The closing dates rise so that sorting keeps this order, which ties the first entry to sheet
    // row 10 and the last to row 14. The digits 5, 3, 0, 5, 5 make the formats appear in a known
    // sequence, with repeats.
    const QList<api::HistoryRow> rows{
        StatementRow("a", 123456, "EURUSD", 5, 1.234567, 1.2, 1, "2024-03-01"),
        StatementRow("b", 2, "USDJPY", 3, 150.1, 150.2, 1, "2024-03-02"),
        zeroTicket,
        StatementRow("d", 4, "GBPUSD", 5, 1.3, 1.31, 1, "2024-03-04"),
        StatementRow("e", 5, "A&B<", 5, 1.3, 1.31, 1, "2024-03-05"),
    };
    const QByteArray xlsx = StatementExport(Head(), rows).ToXlsx();
    const QString sheet = test::ZipPart(xlsx, "xl/worksheets/sheet1.xml");
    const QString styles = test::ZipPart(xlsx, "xl/styles.xml");
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_TRUE(sheet.contains("<c r=\"A10\"><v>123456</v></c>"));
    // The value itself is rounded to the symbol's digits, 1.234567 becoming 1.23457, besides
    // getting a number format.
    EXPECT_TRUE(sheet.contains("<c r=\"F10\" s=\"3\"><v>1.23457</v></c>"));
    EXPECT_TRUE(sheet.contains("<c r=\"F11\" s=\"4\">"));
    EXPECT_TRUE(sheet.contains("<c r=\"A12\" t=\"inlineStr\"><is><t xml:space=\"preserve\">id-0</t></is></c>"));
    // A second symbol with 5 digits reuses style 3 instead of adding another.
    EXPECT_TRUE(sheet.contains("<c r=\"F13\" s=\"3\">"));
    EXPECT_TRUE(sheet.contains("A&amp;B&lt;"));
    // Total row, one empty row, then the footer without a summary.
    EXPECT_TRUE(sheet.contains("<row r=\"16\"></row><row r=\"17\"><c r=\"A17\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Closed P/L"));
    // The three distinct price formats take the ids 166 to 168 in the order in which the rows
    // first need them, on top of two that are there without prices.
    EXPECT_TRUE(styles.contains("<numFmts count=\"5\">"));
    EXPECT_TRUE(styles.contains("<numFmt numFmtId=\"166\" formatCode=\"0.00000\"/><numFmt numFmtId=\"167\" formatCode=\"0.000\"/>"
                                "<numFmt numFmtId=\"168\" formatCode=\"0\"/>"));
    EXPECT_TRUE(styles.contains("<cellXfs count=\"6\">"));
}

TEST(StatementFileWrite, ReplacesOnlyWhenWholeAndReportsFailure) {
    QTemporaryDir dir;
    const QString path = dir.filePath("s.html");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    // Closing flushes "previous" to disk, so that Write meets a finished file at this path.
    old.close();
    const auto ok = trading::StatementFile::Write(path, "new");
    // On success the message names the file without its folder; the failure for an absent folder,
    // further down, gives the full path.
    EXPECT_EQ(ok, (trading::StatementFile::Outcome{true, "statement saved · s.html"}));
    // A folder that cannot be written: a failure line, and nothing left behind.
    const QString locked = dir.filePath("locked");
    QDir().mkdir(locked);
    // Without write permission the folder can be entered and listed, but no file can be created in
    // it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    const auto failed = trading::StatementFile::Write(locked + "/s.html", "x");
    // Some accounts, such as root, may write regardless of permission bits. The write can then
    // succeed, so the failure is only expected where the folder really refuses.
    if (!QFileInfo(locked).isWritable()) {
        EXPECT_FALSE(failed.Ok);
        EXPECT_TRUE(failed.Text.startsWith("FAILED · "));
        // Hidden files are listed too, so a leftover temporary file with a leading dot would be
        // noticed.
        EXPECT_TRUE(QDir(locked).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    // A folder that is not there: the failure names the path tried.
    const QString missing = dir.filePath("missing/s.html");
    const auto absent = trading::StatementFile::Write(missing, "x");
    EXPECT_FALSE(absent.Ok);
    EXPECT_EQ(absent.Text, "FAILED · No such file or directory · " + missing);
    // The extension is matched without regard to case, and an unknown one falls back to HTML.
    EXPECT_EQ(trading::StatementFile::KindOf("a.CSV"), trading::StatementFile::Kind::Csv);
    EXPECT_EQ(trading::StatementFile::KindOf("a.Xlsx"), trading::StatementFile::Kind::Xlsx);
    EXPECT_EQ(trading::StatementFile::KindOf("a.txt"), trading::StatementFile::Kind::Html);
    // Only the date goes into the name, not the 01:00 time.
    EXPECT_EQ(trading::StatementFile::SuggestedName("5001", "90D", QDateTime(QDate(2026, 2, 3), QTime(1, 0), Qt::UTC)),
              "statement-5001-90D-20260203.html");
}

// Spreadsheets may take a cell starting with one of these characters as a formula, so =1+1 could
// show up as 2. An apostrophe inside the quotes keeps it text. Inner quotes are doubled, and an
// empty text still yields a pair of quotes.
TEST(HistoryCsvCells, QuotesTextAndDisarmsFormulaStarts) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"EURUSD", "\"EURUSD\""},   {"=1+1", "\"'=1+1\""},    {"+x", "\"'+x\""}, {"-x", "\"'-x\""},
                 {"@x", "\"'@x\""},          {"\tx", "\"'\tx\""},       {"\rx", "\"'\rx\""}, {"a\"b,c", "\"a\"\"b,c\""},
                 {"", "\"\""}};
    for (const auto& c : cases)
        EXPECT_EQ(trading::HistoryCsv::Text(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

}  // namespace

// One control character in a symbol once made a spreadsheet drop every later row and the totals; three rows of
// 0.005 show 0.01 each, so the totals read 0.03, as the column adds up.
TEST(StatementText, ControlCharactersLoseNoRowAndTotalsAddTheShownColumn) {
    QList<api::HistoryRow> rows;
    // U+0001, U+001B and U+000B are control characters and U+FFFF is a noncharacter; XML 1.0
    // allows none of them, even as references.
    const char16_t* symbols[] = {u"EUR\u0001USD", u"GBP\uFFFFUSD", u"XAU\u001BUSD\u000B"};
    for (int i = 0; i < 3; ++i) {
        api::HistoryRow r;
        r.Id = QStringLiteral("p-%1").arg(i);
        r.Ticket = 7000 + i;
        r.Symbol = QString::fromUtf16(symbols[i]);
        r.IsBuy = true;
        r.Volume = 0.01;
        r.OpenPrice = 1.1;
        r.Digits = 5;
        r.OpenedAt = QStringLiteral("2026-12-17T09:0%1:00Z").arg(i);
        r.ClosedAt = QStringLiteral("2026-12-17T10:0%1:00Z").arg(i);
        // The profit sits in the close and not in the row. Adding the raw amounts would give
        // 0.015, which cannot match three shown cells of 0.01.
        r.Closes = {api::HistoryClose{r.ClosedAt, 0.01, 1.10005, 0.005, 0, true}};
        r.Swap = 0.005;
        rows.append(r);
    }
    api::AccountInfo account;
    account.Currency = QStringLiteral("USD");
    account.Leverage = 100;
    // The broker and the holder's name carry control characters as well, since header cells are
    // written to the same sheet as the rows.
    const StatementExport statement(StatementExport::HeaderFor(account, QStringLiteral("Dev\u0002 Broker"), QStringLiteral("5001"),
                                                               QStringLiteral("Ada\u0007"), QStringLiteral("today"),
                                                               QStringLiteral("2026-12-17 11:00")),
                                    rows);
    EXPECT_EQ(StatementExport::N(statement.Profit()), "0.03");
    EXPECT_EQ(StatementExport::N(statement.Swap()), "0.03");
    // Net adds the two totals already rounded to cents, 0.03 + 0.03; the raw sums would give 0.03
    // altogether.
    EXPECT_EQ(StatementExport::N(statement.Net()), "0.06");

    // HTML, read back by Qt's rich-text reader: every row, no control character, the totals as the column adds.
    const QString html = statement.ToHtml();
    EXPECT_FALSE(html.contains(QChar(0x01)) || html.contains(QChar(0x1B)) || html.contains(QChar(0x0B)));
    QTextDocument doc;
    doc.setHtml(html);
    const QString text = doc.toPlainText();
    // In HTML the noncharacter turns into the replacement sign U+FFFD, while the control
    // characters vanish.
    EXPECT_TRUE(text.contains(QStringLiteral("EURUSD")) && text.contains(QStringLiteral("GBP\uFFFDUSD")) &&
                text.contains(QStringLiteral("XAUUSD")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Total · 3 trades · 3 profitable"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Closed P/L\n0.03 USD"))) << text.toStdString();

    // Skipping leaves the test at this point, so the checks that need no LibreOffice come first.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: run scripts/setup.sh to check the spreadsheet";
    QTemporaryDir dir;
    const QString path = dir.filePath("control.xlsx");
    ASSERT_TRUE(trading::StatementFile::Write(path, statement.ToXlsx()).Ok);
    const QString csv = test::ThroughLibreOffice(path, dir.path());
    const auto sheet = test::ReadCsv(csv);
    SCOPED_TRACE(csv.toStdString());
    // Rows count from 1 as in the sheet, columns from 0. A cell outside the data reads as empty,
    // so a lost row shows as a failed comparison and not as a crash; the row must be at least 1.
    auto cell = [&](int row, int col) { return row <= sheet.size() && col < sheet[row - 1].size() ? sheet[row - 1][col] : QString(); };
    EXPECT_EQ(cell(1, 0), "Dev Broker · Account statement");
    EXPECT_EQ(cell(3, 1), "Ada");
    EXPECT_EQ(cell(10, 4), "EURUSD");
    EXPECT_EQ(cell(11, 4), QStringLiteral("GBPUSD"));  // the workbook drops what XML forbids
    EXPECT_EQ(cell(12, 4), "XAUUSD");
    double column = 0;
    for (int r = 10; r <= 12; ++r) {
        EXPECT_EQ(cell(r, 10), "0.01") << r;
        column += cell(r, 10).toDouble();
    }
    EXPECT_EQ(cell(13, 0), "Total · 3 trades · 3 profitable");
    EXPECT_EQ(cell(13, 9), "0.03");
    EXPECT_EQ(cell(13, 10), "0.03");
    // Both sides are compared in whole cents, because adding 0.01 three times in binary need not
    // equal 0.03.
    EXPECT_EQ(std::round(cell(13, 10).toDouble() * 100), std::round(column * 100));
    EXPECT_EQ(cell(15, 0), "Closed P/L");
    EXPECT_EQ(cell(15, 1), "0.03");
    // Finding the footer at its expected row shows that nothing after the trades was lost either.
    EXPECT_EQ(cell(19, 0), "Balance");
}

