/*
 * Checks statements over a date range, for one account or a set of accounts, in HTML, CSV and
 * workbook form. The Rs helpers build summaries, trades and cash rows, and RsAccount joins them
 * into the account that nearly every test uses. That account goes into a RangedStatement with the
 * period, a fixed creation time, optional totals per currency and a flag for full detail. Account
 * count, totals and flag decide the layout, so the tests vary those three and compare the text
 * that results.
 */
#include "shared/backoffice/statements/RangedStatement.h"
#include "shared/trading/statement/WorkbookPackage.h"
#include "support/SpreadsheetReader.h"
#include "support/WorkbookParts.h"

#include <QTextDocument>

#include <QTimeZone>

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Amounts are decimal strings. The ok flag also picks the difference, so a summary that does not
// reconcile carries -0.5.
api::PeriodSummary RsSummary(QString number, QString ccy, bool ok = true) {
    api::PeriodSummary s;
    s.AccountNumber = std::move(number);
    s.Currency = std::move(ccy);
    s.OpeningBalance = QStringLiteral("1000");
    s.ClosingBalance = QStringLiteral("1234.5");
    // Rounds to zero at two decimals, so it must appear as plain 0.00, without a minus sign or a
    // loss colour.
    s.Net = QStringLiteral("-0.004");
    s.Trades.Count = 2;
    s.Trades.WinRate = QStringLiteral("55");
    // Half a cent, expected to round up to 0.01 in both HTML and CSV.
    s.Trades.GrossPnl = QStringLiteral("0.005");
    s.Trades.NetPnl = QStringLiteral("-12");
    s.Funds.Deposits = QStringLiteral("250");
    s.Funds.Withdrawals = QStringLiteral("-15.5");
    s.Reconciliation.Ok = ok;
    s.Reconciliation.Difference = ok ? QStringLiteral("0.00") : QStringLiteral("-0.5");
    return s;
}

// Status and the deleted flag are set separately because a deleted trade also has the status
// VOIDED. The open and close times lie 26.5 hours apart.
ManageDeal RsTrade(qint64 ticket, QString status, bool deleted, std::optional<double> pnl) {
    ManageDeal d;
    d.Ticket = ticket;
    d.Symbol = QStringLiteral("EURUSD");
    d.Side = QStringLiteral("BUY");
    d.Status = std::move(status);
    d.Deleted = deleted;
    d.Volume = 0.5;
    d.OpenPrice = QStringLiteral("1.10000");
    // Not a number on purpose: the workbook has to write it as text, while the open price becomes
    // a numeric cell.
    d.ClosePrice = QStringLiteral("n/a");
    d.OpenedAt = QStringLiteral("2026-03-01T10:00:00Z");
    d.ClosedAt = QStringLiteral("2026-03-02T12:30:00Z");
    d.Commission = 1.25;
    d.Swap = -0.4;
    d.RealizedPnl = pnl;
    return d;
}

// The type does not fix the sign of the amount, so a negative deposit can be built.
FundsHistoryRow RsCash(QString type, double amount, QString note, QString at, QString status = QStringLiteral("COMPLETED")) {
    FundsHistoryRow r;
    r.Type = std::move(type);
    r.Amount = amount;
    r.Note = std::move(note);
    r.At = std::move(at);
    r.Status = std::move(status);
    return r;
}

StatementAccount RsAccount(QString number, QString ccy, QString name, bool ok = true) {
    StatementAccount a;
    a.Summary = RsSummary(std::move(number), std::move(ccy), ok);
    a.FullName = std::move(name);
    // One trade for each state: closed, deleted and voided. The deleted one has ticket 0, shown as
    // an empty cell, and the voided one has no result.
    a.Trades = {RsTrade(7, "CLOSED", false, 5), RsTrade(0, "VOIDED", true, -3), RsTrade(9, "VOIDED", false, std::nullopt)};
    // The milliseconds must be gone in the output, which shows 00:00:00.
    a.Cash = {RsCash("ADJUSTMENT", 1000, "Initial balance on account creation", "2026-03-01T00:00:00.123Z"),
              RsCash("DEPOSIT", -1234.5, "=HYPERLINK(\"x\"), wire", "2026-03-02T08:09:10Z")};
    a.InitialBalance = 1000;
    a.TradesTruncated = true;
    return a;
}

const QDateTime RsFrom(QDate(2026, 3, 1), QTime(0, 0), QTimeZone::utc());
// The last millisecond of the day, so that 31 March lies wholly inside the period and is the date
// printed.
const QDateTime RsTo(QDate(2026, 3, 31), QTime(23, 59, 59, 999), QTimeZone::utc());
const QDateTime RsNow(QDate(2026, 4, 1), QTime(8, 0), QTimeZone::utc());

// Fields left unset are expected to print as 0.00, which makes the few set values easy to find in
// the totals line.
api::SummaryTotal RsTotal(QString ccy) {
    api::SummaryTotal t;
    t.Currency = std::move(ccy);
    t.Accounts = 2;
    t.Trades.WinRate = QStringLiteral("55.5");
    t.Reconciled = false;
    return t;
}

// Single() shapes the layout: the statement counts as single with one account and no more than one
// currency total.
TEST(RangedStatement, SingleHeaderAndWording) {
    const AccountStatement::Branding b{"Dev", "", ""};
    const RangedStatement one("10042", RsFrom, RsTo, RsNow, {RsAccount("10042", "EUR", "Ann")}, std::nullopt, false, b);
    EXPECT_TRUE(one.Single());
    EXPECT_EQ(one.HeaderRows(), (QList<std::pair<QString, QString>>{
                                    {"Broker", "Dev"}, {"Account", "10042"}, {"Period", "2026-03-01 \u2192 2026-03-31 (UTC)"}, {"Generated", "2026-04-01 08:00:00 UTC"}}));
    EXPECT_FALSE(RangedStatement("set", RsFrom, RsTo, RsNow, {RsAccount("1", "EUR", "A"), RsAccount("2", "EUR", "B")}, {{RsTotal("EUR")}}, false, b).Single());
    // One account is not enough here, because the totals cover two currencies.
    EXPECT_FALSE(RangedStatement("1", RsFrom, RsTo, RsNow, {RsAccount("1", "EUR", "A")}, {{RsTotal("EUR"), RsTotal("USD")}}, false, b).Single());
    // With no accounts at all the header names a "Statement" instead of an "Account".
    EXPECT_EQ(RangedStatement("set", RsFrom, RsTo, RsNow, {}, std::nullopt, false, b).HeaderRows()[1].first, "Statement");

    EXPECT_EQ(RangedStatement::M("1234.5"), "1,234.50");
    // A small negative amount must not turn into a negative zero, and the next case shows that
    // text which is no number also gives 0.00.
    EXPECT_EQ(RangedStatement::M("-0.004"), "0.00");
    EXPECT_EQ(RangedStatement::M("x"), "0.00");
    EXPECT_EQ(RangedStatement::M(-12.0), "\u221212.00");
    // The deleted flag is judged before the status, otherwise this trade would read "voided".
    EXPECT_EQ(RangedStatement::Status(RsTrade(1, "VOIDED", true, 0)), "deleted");
    EXPECT_EQ(RangedStatement::Status(RsTrade(1, "VOIDED", false, 0)), "voided");
    EXPECT_EQ(RangedStatement::Status(RsTrade(1, "CLOSED", false, 0)), "closed");
    ManageDeal open = RsTrade(1, "CLOSED", false, 0);
    // 1 March 10:00 to 2 March 12:30 is 1 day, 2 hours and 30 minutes; with days present the
    // minutes are dropped.
    EXPECT_EQ(RangedStatement::Dur(open), "1d 2h");
    open.ClosedAt.clear();
    EXPECT_EQ(RangedStatement::Dur(open), "");
    EXPECT_EQ(RangedStatement::CommissionCost(RsTrade(1, "", false, 0)), 1.25);
    // Costs are shown as positive figures, so a swap of -0.4 becomes a cost of 0.4.
    EXPECT_EQ(RangedStatement::SwapCost(RsTrade(1, "", false, 0)), 0.4);
    EXPECT_EQ(RangedStatement::CashType(RsCash("ADJUSTMENT", 1, "Starting balance for a new LIVE account", "")), "Initial balance");
    // The same note as above, but still pending: only a completed adjustment is named as the
    // initial balance.
    EXPECT_EQ(RangedStatement::CashType(RsCash("ADJUSTMENT", 1, "Starting balance for a new LIVE account", "", "PENDING")), "Adjustment");
    EXPECT_EQ(RangedStatement::CashType(RsCash("CREDIT_OUT", 1, "", "")), "Credit removed");
    // A type without wording of its own is shown as it was stored.
    EXPECT_EQ(RangedStatement::CashType(RsCash("FEE", 1, "", "")), "FEE");
    EXPECT_EQ(RangedStatement::Reconciled(RsSummary("1", "EUR")), "Reconciled: opening + every line = closing balance.");
    api::PeriodSummary off = RsSummary("1", "EUR", false);
    EXPECT_EQ(RangedStatement::Reconciled(off), "Does not reconcile: difference \u22120.50 EUR.");
    off.Reconciliation.Difference = QStringLiteral("0.5");
    EXPECT_EQ(RangedStatement::Reconciled(off), "Does not reconcile: difference 0.50 EUR.");
}

TEST(RangedStatement, HtmlOfASingleAccountAndOfASet) {
    const AccountStatement::Branding b{"Dev <Markets>", "data:image/png;base64,AAAA", "#abcdef"};
    // The detail flag is off, yet a single account still gets its cash flow; only the trade list
    // is left out.
    const QString single = RangedStatement("10042", RsFrom, RsTo, RsNow, {RsAccount("10042", "EUR", "Ann")}, {{RsTotal("EUR")}}, false, b).ToHtml();
    EXPECT_FALSE(single.contains("<h2>"));
    EXPECT_FALSE(single.contains("<h3>Trades</h3>"));
    EXPECT_TRUE(single.contains("</table><p class=\"bal\">Opening balance <b>1,000.00 EUR</b></p><h3>Cash flow</h3>"));
    EXPECT_TRUE(single.contains("<td>2026-03-01 00:00:00</td><td>Initial balance</td>"));
    EXPECT_TRUE(single.contains("<td>2026-03-02 08:09:10</td><td>Deposit</td><td class=\"n neg\">\u22121,234.50</td>"));
    EXPECT_TRUE(single.contains("<p class=\"note\">Initial balance: the account-creation funding"));
    EXPECT_TRUE(single.contains("<td class=\"n pos\">0.01</td>"));  // gross P/L 0.005
    EXPECT_TRUE(single.contains("<p class=\"ok\">Reconciled: opening + every line = closing balance.</p>"));

    // The same accounts data with the flag on: each account now gets its own part, and the second
    // one fails to reconcile.
    const QString set = RangedStatement("Desk A", RsFrom, RsTo, RsNow, {RsAccount("1", "EUR", "A & B"), RsAccount("2", "EUR", "C", false)},
                                        {{RsTotal("EUR")}}, true, b)
                            .ToHtml();
    QTextDocument doc;
    doc.setHtml(set);
    const QString text = doc.toPlainText();
    // 55.50% comes from the currency total (55.5), not from the accounts, whose own rate is 55.
    // The −0.50 comes from the second account.
    for (const char* expected : {"Dev <Markets> · Statement", "Desk A · 2026-03-01 \u2192 2026-03-31", "Accounts", "Totals per currency", "55.50%",
                                 "check accounts", "diff \u22120.50", "1 · A & B", "deleted", "voided", "1d 2h",
                                 "Voided trades are listed but not counted in the trading result; their reversal is the voided line.",
                                 "Only the latest trades the server returns for this period are listed; the summary covers all of them.",
                                 "Does not reconcile: difference \u22120.50 EUR.", "=HYPERLINK(\"x\"), wire"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(set.contains("<p class=\"bad\">Does not reconcile"));
    EXPECT_TRUE(set.contains("<tr class=\"void\"><td></td>"));  // deleted, ticket 0
    EXPECT_TRUE(set.contains("<td class=\"n\">0.00</td><td class=\"n\">1,234.50</td>"));  // net −0.004 untoned

    // Without detail a set shows tables only. There are three accounts but two headings, so
    // headings do not grow with the accounts.
    const QString bare = RangedStatement("Desk A", RsFrom, RsTo, RsNow, {RsAccount("1", "EUR", "A"), RsAccount("2", "EUR", "B"), RsAccount("3", "USD", "C")},
                                         {{RsTotal("EUR"), RsTotal("USD")}}, false, b)
                             .ToHtml();
    EXPECT_EQ(bare.count("<h2>"), 2);
    EXPECT_FALSE(bare.contains("Opening balance"));
}

TEST(RangedStatement, CsvQuotesWhenNeededAndGuardsText) {
    const RangedStatement single("10042", RsFrom, RsTo, RsNow, {RsAccount("10042", "EUR", "Smith, Ann")}, std::nullopt, false, {"Dev", "", ""});
    const QString csv = single.ToCsv();
    const auto rows = test::ReadCsv(csv);
    // CSV amounts have no thousands separator, 1000.00 against 1,000.00 in the HTML, so a program
    // can read them as numbers.
    EXPECT_TRUE(csv.contains("\r\nAccount,10042,\"Smith, Ann\",EUR\r\nOpening balance,1000.00\r\nDate (UTC),Type,Amount,Reason\r\n"))
        << csv.toStdString();
    EXPECT_TRUE(csv.contains("2026-03-02T08:09:10Z,Deposit,-1234.50,\"'=HYPERLINK(\"\"x\"\"), wire\"\r\n"));
    EXPECT_FALSE(csv.contains("Ticket,Symbol"));
    EXPECT_TRUE(csv.contains("\r\nACTIVITY,win rate,55.00%\r\n") && csv.contains("\r\nCASH FLOW,withdrawals,-15.50\r\n"));
    // Negative amounts use the plain hyphen here, unlike the U+2212 sign in the HTML.
    EXPECT_TRUE(csv.endsWith("NET P/L,-12.00\r\nClosing balance,1234.50\r\nReconciliation,ok\r\n"));
    // Goes over each parsed cell, so unguarded text in any column would be caught, not just in the
    // note.
    for (const QStringList& row : rows)
        for (const QString& cell : row)
            EXPECT_FALSE(cell.startsWith(u'=')) << cell.toStdString();

    const QString set = RangedStatement("Desk", RsFrom, RsTo, RsNow, {RsAccount("1", "EUR", "A"), RsAccount("2", "EUR", "B", false)},
                                        {{RsTotal("EUR")}}, false, {"Dev", "", ""})
                            .ToCsv();
    EXPECT_TRUE(set.endsWith("EUR,2,0.00,0,55.50,0.00,0.00,0.00,0.00,0.00,0.00,0.00,no\r\n")) << set.toStdString();
    // The gross result 0.005 is written as 0.01 and the net of -0.004 as 0.00. The final "no" is
    // the account's failed reconciliation.
    EXPECT_TRUE(set.contains("\r\n2,B,EUR,1000.00,2,0.01,0.00,0.00,250.00,-15.50,0.00,1234.50,no\r\n"));

    const QString detail = RangedStatement("Desk", RsFrom, RsTo, RsNow, {RsAccount("1", "EUR", "A"), RsAccount("2", "EUR", "B")}, {{RsTotal("EUR")}}, true,
                                           {"Dev", "", ""})
                               .ToCsv();
    EXPECT_TRUE(detail.contains("\r\n7,EURUSD,buy,0.50,1.10000,n/a,2026-03-01T10:00:00Z,2026-03-02T12:30:00Z,1d 2h,1.25,0.40,5.00,closed\r\n"));
    // The deleted trade starts with a bare comma, since ticket 0 is left empty, and it keeps its
    // own result of -3.00.
    EXPECT_TRUE(detail.contains("\r\n,EURUSD,buy,0.50,1.10000,n/a,2026-03-01T10:00:00Z,2026-03-02T12:30:00Z,1d 2h,1.25,0.40,-3.00,deleted\r\n"));
}

TEST(RangedStatement, WorkbookColumnsSheetsAndSummaryValues) {
    // Column names have no zero digit, so after Z (25) comes AA (26). Two letters end at 26 + 26 ×
    // 26 - 1 = 701, and 702 starts with three.
    EXPECT_EQ(trading::WorkbookPackage::Col(0), "A");
    EXPECT_EQ(trading::WorkbookPackage::Col(25), "Z");
    EXPECT_EQ(trading::WorkbookPackage::Col(26), "AA");
    EXPECT_EQ(trading::WorkbookPackage::Col(27), "AB");
    EXPECT_EQ(trading::WorkbookPackage::Col(701), "ZZ");
    EXPECT_EQ(trading::WorkbookPackage::Col(702), "AAA");

    // Uses the workbook builder directly: a sheet is opened first, then rows are added to it, and
    // Build packs the result.
    RangedStatement::Xlsx x;
    x.Sheet("Wide", {5});
    // 27 cells are the fewest that pass column Z, so c25 lands in Z1 and the next in AA1. Each
    // text also carries a control character that has to be removed.
    QStringList cells;
    for (int i = 0; i < 27; ++i)
        cells << x.S(QString::fromUtf16(u"c\u0001") + QString::number(i));
    x.Row(cells);
    const auto wide = x.Build();
    ASSERT_TRUE(wide.Ok());
    const QString sheet = test::ZipPart(wide.Bytes, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains("<c r=\"Z1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">c25</t></is></c><c r=\"AA1\"")) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains(QChar(1)));
    // These are the styles with no price formats added: two number formats and four cell styles.
    EXPECT_TRUE(test::ZipPart(wide.Bytes, "xl/styles.xml").contains("<numFmts count=\"2\">"));
    EXPECT_TRUE(test::ZipPart(wide.Bytes, "xl/styles.xml").contains("<cellXfs count=\"4\">"));

    const auto one = RangedStatement("10042", RsFrom, RsTo, RsNow, {RsAccount("10042", "EUR", "Ann")}, std::nullopt, false, {"Dev", "", ""}).ToXlsx();
    ASSERT_TRUE(one.Ok());
    const QString book = test::ZipPart(one.Bytes, "xl/workbook.xml");
    // Without detail there is no sheet for trades, so the cash flow is the second sheet.
    EXPECT_TRUE(book.contains("<sheet name=\"Summary\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Cash flow\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"));
    const QString summary = test::ZipPart(one.Bytes, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(summary.contains("<t xml:space=\"preserve\">55.00%</t>")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("<c r=\"D4\" s=\"3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">Opening</t>"));
    // Money is stored as a number with a style, so it can be summed, while the win rate above is
    // ready-made text.
    EXPECT_TRUE(summary.contains("<c r=\"D5\" s=\"2\"><v>1000</v></c>"));
    EXPECT_TRUE(test::ZipPart(one.Bytes, "xl/worksheets/sheet2.xml").contains("<c r=\"D3\" s=\"2\"><v>-1234.5</v></c>"));

    // With detail on, the trades take the second sheet, which held the cash flow in the book
    // above.
    const auto detail = RangedStatement("Desk", RsFrom, RsTo, RsNow, {RsAccount("1", "EUR", "A"), RsAccount("2", "EUR", "B")}, {{RsTotal("EUR")}}, true,
                                        {"Dev", "", ""})
                            .ToXlsx();
    const QString trades = test::ZipPart(detail.Bytes, "xl/worksheets/sheet2.xml");
    // The price text "1.10000" is turned into the number 1.1, but "n/a" cannot be parsed and falls
    // back to a text cell.
    EXPECT_TRUE(trades.contains("<c r=\"B2\"><v>7</v></c>") && trades.contains("<c r=\"F2\"><v>1.1</v></c>") &&
                trades.contains("<c r=\"G2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">n/a</t>"))
        << trades.toStdString();
}

}  // namespace
}  // namespace ondel::backoffice
