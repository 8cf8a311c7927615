// The three statement files built from a real history of the dev server and read back by real readers.
#include "EndpointSupport.h"
#include "support/SpreadsheetReader.h"

#include "shared/trading/history/HistorySummary.h"
#include "shared/trading/statement/HistoryCsv.h"
#include "shared/trading/statement/StatementExport.h"
#include "shared/trading/statement/StatementFile.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include <cmath>

using namespace ondel;
using namespace ondel::test;
using trading::StatementExport;
using trading::StatementFile;

namespace {

// Undoes the display format before parsing: the typographic minus becomes a hyphen and the
// thousands commas go, so "−1,234.50" gives -1234.5. Text that is no number gives 0, not an error.
double Money(const QString& text) {
    QString t = text;
    t.replace(QChar(0x2212), u'-').remove(u',');
    return t.toDouble();
}

double Cents(double v) { return std::round(v * 100); }

// One history for the whole suite: the dev server keeps its trades across resets.
class StatementFiles : public BrokerSuite {
protected:
    // Trades, then fetches, then builds the statement as its last step. A failed ASSERT returns
    // early and leaves statement empty, which SetUp checks.
    static void SetUpTestSuite() {
        BrokerSuite::SetUpTestSuite();
        // The static pointer now owns the client; TearDownTestSuite deletes it.
        trader = broker->SignedIn().release();
        ASSERT_TRUE(trader);
        // The window opens a minute before the first action and closes a minute after the last, so
        // rows stamped near either end still fall inside.
        from = QDateTime::currentDateTimeUtc().addSecs(-60);
        // The note starts with "=" and holds markup, so the HTML test can tell whether server text
        // is escaped.
        ASSERT_EQ(broker->Control("/dev/balance", R"({"account":"5001","amount":"250.5","type":"DEPOSIT","note":"=cmd|' /C calc'!A0 & <b>wire</b>"})"), 200);

        // Closed in three parts, 0.10, 0.05 and the remaining 0.15, which gives one row with three
        // closes. The tests recognise this trade by that count.
        const QString grouped = Open("EURUSD", "BUY", "0.30", "s-1");
        ASSERT_TRUE(Await(trader->ClosePositionAsync(grouped, "0", QStringLiteral("0.10"), std::nullopt)).Ok());
        ASSERT_TRUE(Await(trader->ClosePositionAsync(grouped, "0", QStringLiteral("0.05"), std::nullopt)).Ok());
        broker->Control("/dev/market/steps", R"({"steps":40})");
        ASSERT_TRUE(Await(trader->ClosePositionAsync(grouped, "0", std::nullopt, std::nullopt)).Ok());
        const QString single = Open("USDJPY", "SELL", "0.20", "s-2");
        broker->Control("/dev/market/steps", R"({"steps":40})");
        ASSERT_TRUE(Await(trader->ClosePositionAsync(single, "0", std::nullopt, std::nullopt)).Ok());
        // Closed first and voided afterwards: the row stays in the history but must be left out of
        // the statement's totals.
        const QString voided = Open("GBPUSD", "BUY", "0.10", "s-3");
        broker->Control("/dev/market/steps", R"({"steps":40})");
        ASSERT_TRUE(Await(trader->ClosePositionAsync(voided, "0", std::nullopt, std::nullopt)).Ok());
        ASSERT_EQ(broker->Control("/dev/void", QStringLiteral(R"({"account":"5001","positionId":"%1"})").arg(voided)), 200);
        to = QDateTime::currentDateTimeUtc().addSecs(60);

        const auto history = Await(trader->FetchHistoryAsync(std::nullopt, std::nullopt, std::nullopt));
        ASSERT_TRUE(history.Ok()) << history.Error().toStdString();
        rows = history.Value();
        const auto cash = Await(trader->FetchTransactionsAsync());
        ASSERT_TRUE(cash.Ok());
        const auto summary = Await(trader->FetchTradeSummaryAsync(from, to));
        ASSERT_TRUE(summary.Ok()) << summary.Error().toStdString();
        const auto account = Await(trader->FetchAccountAsync());
        ASSERT_TRUE(account.Ok());
        balance = account.Value().Balance;
        // Summary, opening funds and cash flow all cover the same from and to. With different
        // windows the opening balance and the lines would not add up to the closing balance.
        StatementExport::Period period{summary.Value(), trading::InitialFunding::In(cash.Value(), from, to),
                                       trading::InitialFunding::CashFlow(cash.Value(), from, to)};
        // The names hold quotes, angle brackets, an ampersand and an apostrophe, characters that
        // HTML or CSV can mangle.
        statement.emplace(StatementExport::HeaderFor(account.Value(), "Dev \"Broker\" <Markets> & Co", "5001",
                                                     "O'Neil", "Today · UTC", "2026-12-17 03:00"),
                          rows, period);
    }
    // The client goes before the broker it talks to, and the statics are emptied so nothing
    // outlives the suite.
    static void TearDownTestSuite() {
        delete trader;
        trader = nullptr;
        statement.reset();
        BrokerSuite::TearDownTestSuite();
    }
    // Stops each test when any step of the suite's setup failed, so the tests can dereference
    // statement freely.
    void SetUp() override { ASSERT_TRUE(statement); }

    static QString Open(const char* symbol, const char* side, const char* volume, const char* key) {
        return Await(trader->PlaceMarketOrderAsync(symbol, side, volume, "0", QString(), QString(), key))
            .Value()["position"]["id"]
            .String();
    }

    // The figures every file must agree on, worked out here from the server's rows.
    struct Expected {
        int trades = 0;
        double profit = 0, commission = 0, swap = 0;
    };
    // Voided rows are left out. Profit is the sum of a row's closes, commission counts as a cost
    // whatever its sign (3.5 and -3.5 both give -3.5), and swap keeps its sign.
    static Expected FromServerRows() {
        Expected e;
        for (const auto& r : rows) {
            if (r.IsVoided())
                continue;
            ++e.trades;
            double pnl = 0;
            for (const auto& c : r.Closes)
                pnl += c.Pnl;
            e.profit += pnl;
            e.commission -= std::abs(r.Commission);
            e.swap += r.Swap;
        }
        return e;
    }

    // Static because GoogleTest creates a new fixture object for each test, while this history is
    // made once. Tests must not change it.
    static inline api::ApiClient* trader = nullptr;
    static inline QDateTime from, to;
    static inline QList<api::HistoryRow> rows;
    static inline double balance = 0;
    static inline std::optional<StatementExport> statement;
    // Not static: each test writes into its own folder, which is removed with the fixture.
    QTemporaryDir dir;
};

TEST_F(StatementFiles, HistoryHoldsAPartlyClosedAVoidedAndAPlainTrade) {
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(statement->TradeCount(), 2);
    ASSERT_EQ(statement->VoidedRows().size(), 1);
    int grouped = 0;
    // The comparison adds 1 or 0, so the result is the number of trades with three closes.
    for (const auto& r : statement->Trades())
        grouped += r.Closes.size() == 3;
    EXPECT_EQ(grouped, 1);
    const auto e = FromServerRows();
    EXPECT_EQ(Cents(statement->Profit()), Cents(e.profit));
    // Opening balance, every line of the period and the closing balance add up, and the closing balance is the account's.
    const auto figures = trading::HistorySummary::Of(statement->Summary()->Summary, statement->Summary()->InitialBalance);
    EXPECT_TRUE(figures.Reconciled);
    EXPECT_EQ(Cents(figures.Closing), Cents(balance));
}

TEST_F(StatementFiles, HtmlParsedBackCarriesTheTotalsAndEscapesServerTexts) {
    const QString path = dir.filePath("statement.html");
    const auto written = StatementFile::Write(path, StatementFile::Content(StatementFile::KindOf(path), *statement, {}));
    ASSERT_TRUE(written.Ok) << written.Text.toStdString();
    EXPECT_EQ(written.Text, "statement saved · statement.html");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The HTML has no byte order mark, whereas the CSV test demands one.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString html = QString::fromUtf8(bytes);
    // The source is searched first for raw markup; the parsed text further down must then show the
    // original characters again.
    EXPECT_FALSE(html.contains("<Markets>"));
    EXPECT_FALSE(html.contains("<b>wire</b>"));
    EXPECT_TRUE(html.contains("Dev &quot;Broker&quot; &lt;Markets&gt; &amp; Co"));

    // A real HTML reader: Qt's rich-text parser gives back the document's text, cell by cell.
    QTextDocument doc;
    doc.setHtml(html);
    const QString text = doc.toPlainText();
    EXPECT_TRUE(text.contains("Dev \"Broker\" <Markets> & Co · Account statement"));
    EXPECT_TRUE(text.contains("O'Neil"));
    const auto e = FromServerRows();
    // Each table cell becomes a line of its own in the plain text, so the three lines after the
    // total's caption are commission, swap and profit.
    const QStringList lines = text.split(u'\n');
    const qsizetype at = lines.indexOf(QStringLiteral("Total · 2 trades · %1 profitable").arg(statement->Wins()));
    ASSERT_GE(at, 0) << text.toStdString();
    EXPECT_EQ(Cents(Money(lines[at + 1])), Cents(e.commission));
    EXPECT_EQ(Cents(Money(lines[at + 2])), Cents(e.swap));
    EXPECT_EQ(Cents(Money(lines[at + 3])), Cents(e.profit));
    EXPECT_TRUE(text.contains("Reconciled: opening + every line = closing balance."));
    qsizetype closing = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("Closing balance ")))
            closing = i;
    ASSERT_GE(closing, 0);
    // "Closing balance " is 16 characters long, so mid(16) starts at the figure and section keeps
    // what stands before the next space.
    EXPECT_EQ(Cents(Money(lines[closing].mid(16).section(u' ', 0, 0))), Cents(balance));
}

TEST_F(StatementFiles, CsvReadBackQuotesTextAndDisarmsFormulas) {
    // The upper-case extension checks that the file kind is found regardless of case.
    const QString path = dir.filePath("statement.CSV");
    const trading::HistoryCsv::Context context{"Dev, \"Broker\"", "5001", "90D", QDateTime::currentDateTimeUtc(),
                                               "=SUM(A1) summary"};
    QList<api::HistoryRow> shown = rows;
    // Changes a copy, as rows is shared with the other tests. The symbol combines a leading "@", a
    // comma and quotes.
    shown[0].Symbol = QStringLiteral("@EVIL,\"X\"");
    const auto written = StatementFile::Write(
        path, StatementFile::Content(StatementFile::KindOf(path), *statement,
                                     [&] { return trading::HistoryCsv::Build(context, shown); }));
    ASSERT_TRUE(written.Ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // The three mark bytes are cut off, or they would become part of the first cell and its "#"
    // check would fail.
    const auto table = ReadCsv(QString::fromUtf8(bytes.mid(3)));
    // Three lines besides the trades: the context line, the captions and the closing summary.
    // Three rows make six lines.
    ASSERT_EQ(table.size(), rows.size() + 3);
    EXPECT_EQ(table[0].size(), 1);
    EXPECT_TRUE(table[0][0].startsWith("# Dev, \"Broker\" · account 5001 · range 90D"));
    EXPECT_EQ(table[1].join(','), "ticket,symbol,side,lots,open,close,swap,commission,pnl,closed_utc,reason");
    // The apostrophe in front keeps a spreadsheet from reading the cell as a formula; comma and
    // quotes come back unchanged.
    EXPECT_EQ(table[2][1], "'@EVIL,\"X\"");
    EXPECT_EQ(table.last(), QStringList{"# =SUM(A1) summary"});
    double pnl = 0;
    // Skips the first two lines and the last one. Column 8 is "pnl" in the caption order checked
    // above.
    for (qsizetype i = 2; i < table.size() - 1; ++i) {
        ASSERT_EQ(table[i].size(), 11);
        pnl += table[i][8].toDouble();
    }
    // Voided trades count here, unlike in FromServerRows, because the CSV was built from all rows.
    double expected = 0;
    for (const auto& r : rows)
        for (const auto& c : r.Closes)
            expected += c.Pnl;
    EXPECT_EQ(Cents(pnl), Cents(expected));
}

TEST_F(StatementFiles, XlsxOpenedByLibreOfficeMatchesTheModel) {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: run scripts/setup.sh to check the spreadsheet";
    const QString path = dir.filePath("statement.xlsx");
    ASSERT_TRUE(StatementFile::Write(path, statement->ToXlsx()).Ok);
    // Converting the workbook with LibreOffice shows what a real spreadsheet program reads from
    // it.
    const QString csv = ThroughLibreOffice(path, dir.path());
    const auto sheet = ReadCsv(csv);
    SCOPED_TRACE(csv.toStdString());
    ASSERT_GT(sheet.size(), 12);
    // Rows count from 1 as in a spreadsheet and columns from 0, so cell(9, 11) is L9. A place past
    // the end gives an empty text, which fails the comparison instead of reading out of bounds.
    auto cell = [&](int row, int col) { return row <= sheet.size() && col < sheet[row - 1].size() ? sheet[row - 1][col] : QString(); };
    EXPECT_EQ(cell(1, 0), "Dev \"Broker\" <Markets> & Co · Account statement");
    EXPECT_EQ(cell(3, 1), "O'Neil");
    EXPECT_EQ(cell(9, 11), "Reason");
    // Trade rows follow the captions: the group's three child rows included, then the total row.
    const int total = 10 + 2 + 3;
    // Captions stand in row 9, two trades and three child rows fill 10 to 14, and the total is row
    // 15.
    EXPECT_EQ(cell(total, 0), QStringLiteral("Total · 2 trades · %1 profitable").arg(statement->Wins()));
    const auto e = FromServerRows();
    EXPECT_EQ(Cents(cell(total, 8).toDouble()), Cents(e.commission));
    EXPECT_EQ(Cents(cell(total, 9).toDouble()), Cents(e.swap));
    EXPECT_EQ(Cents(cell(total, 10).toDouble()), Cents(e.profit));
    double children = 0;
    // Child rows are told from trades by the arrow in their first cell.
    for (int r = 10; r < total; ++r)
        if (cell(r, 0).trimmed() == QStringLiteral("\u21B3"))
            children += cell(r, 10).toDouble();
    const auto trades = statement->Trades();
    // The order of the two trades is not assumed; the group is the one with three closes.
    const auto& group = trades[0].Closes.size() == 3 ? trades[0] : trades[1];
    EXPECT_EQ(Cents(children), Cents(StatementExport::RowPnl(group)));
    // The voided heading is row 17 and the voided trade row 18, with its mark in the Reason
    // column.
    EXPECT_EQ(cell(total + 2, 0), "Voided (not counted in the totals)");
    EXPECT_EQ(cell(total + 3, 11), "Voided");
    qsizetype closing = -1;
    for (qsizetype i = 0; i < sheet.size(); ++i)
        if (!sheet[i].isEmpty() && sheet[i][0] == QStringLiteral("Closing balance"))
            closing = i;
    ASSERT_GE(closing, 0);
    // Here closing is an index into sheet and counts from 0, unlike the rows given to cell.
    EXPECT_EQ(Cents(sheet[closing][1].toDouble()), Cents(balance));
    EXPECT_EQ(sheet[closing + 1][0], "Reconciled: opening + every line = closing balance.");
}


}  // namespace
