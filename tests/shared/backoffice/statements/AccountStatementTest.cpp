/*
 * Checks the figures and the output formats of an account statement against rows built by hand.
 * The St helpers make one account, position, deal or ledger row, and StFull wraps a mixed set of
 * them into Loaded sections of an AccountStatement; other tests pass Failed sections instead. The
 * same sections feed the getters, ToHtml, ToXlsx and StatementCsv::Build, with StNow as the fixed
 * clock. Expected totals come straight from the helpers' defaults, so changing a default such as
 * the 0.01 commission moves figures in several tests.
 */
#include "shared/backoffice/statements/AccountStatement.h"
#include "shared/backoffice/statements/StatementCsv.h"
#include "shared/backoffice/statements/StatementMoney.h"
#include "support/SpreadsheetReader.h"
#include "support/WorkbookParts.h"

#include <QRegularExpression>
#include <QTextDocument>

#include <QTimeZone>

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

using Sec = StatementCsv;

// The name starts with an equals sign and holds an apostrophe, ampersand, angle brackets, comma
// and quotes, so one value exercises the CSV text guard, CSV quoting and HTML escaping together.
ManageAccount StAccount() {
    ManageAccount a;
    a.Id = QStringLiteral("acc-1");
    a.AccountNumber = QStringLiteral("10042");
    a.FullName = QStringLiteral("=O'Neil & <Sons>, \"Ltd\"");
    a.Email = QStringLiteral("on@example.test");
    a.AccountMode = QStringLiteral("LIVE");
    // Left null on purpose: Ccy() and the Currency header are expected to answer USD.
    a.Currency = QString();
    a.Leverage = 100;
    a.Balance = 1234.5;
    a.Credit = 0;
    return a;
}

// The position is tied to its account by id ("acc-1"), whereas a deal is tied by account number
// ("10042"). A nullopt floating result means no figure is known, which differs from zero.
ManagePosition StPosition(QString account, qint64 ticket, int digits, double open, QString at, std::optional<double> floating) {
    ManagePosition p;
    p.Id = QStringLiteral("pos-%1").arg(ticket);
    p.AccountId = std::move(account);
    p.Ticket = ticket;
    p.SymbolName = digits == 5 ? QStringLiteral("EURUSD") : QStringLiteral("XAUUSD");
    p.Digits = digits;
    p.Side = QStringLiteral("BUY");
    p.Volume = 0.1;
    p.OpenPrice = open;
    p.FloatingPnl = floating;
    p.Commission = 0.35;
    p.Swap = -0.1;
    p.OpenedAt = std::move(at);
    return p;
}

// Only the number, ticket, result, close time and status vary; cost, volume and prices are fixed.
// A ticket of 0 is allowed and makes the outputs fall back on the id or an empty cell.
ManageDeal StDeal(QString number, qint64 ticket, std::optional<double> pnl, QString closedAt, QString status = QStringLiteral("CLOSED")) {
    ManageDeal d;
    d.Id = QStringLiteral("deal-%1").arg(ticket);
    d.AccountNumber = std::move(number);
    d.Ticket = ticket;
    d.Symbol = QStringLiteral("EURUSD");
    d.Digits = 5;
    d.Side = QStringLiteral("SELL");
    d.Status = std::move(status);
    d.Volume = 0.01;
    d.OpenPrice = QStringLiteral("1.10000");
    d.ClosePrice = QStringLiteral("1.09950");
    // Stored as a positive cost. The statement shows it as a charge, so three counted deals give
    // −0.03.
    d.Commission = 0.01;
    d.Swap = 0;
    d.RealizedPnl = pnl;
    d.OpenedAt = QStringLiteral("2026-03-01T10:00:00Z");
    d.ClosedAt = std::move(closedAt);
    return d;
}

// The amount is text, so a row can carry something that is no number, such as "n/a".
AccountTimelineRow StLedger(QString kind, QString time, QString amount, QString note) {
    AccountTimelineRow r;
    r.Kind = std::move(kind);
    r.Time = std::move(time);
    r.TxType = QStringLiteral("DEPOSIT");
    r.Amount = std::move(amount);
    r.Status = QStringLiteral("COMPLETED");
    r.Note = std::move(note);
    return r;
}

// The five seconds prove that the time is zero-padded: 12:00:05.
const QDateTime StNow(QDate(2026, 3, 10), QTime(12, 0, 5), QTimeZone::utc());

// Two positions of 5 digits and one of 2, one of another account; deals with a voided one, one without P/L and
// one of another account; a ledger with another kind of row.
AccountStatement StFull(AccountStatement::Branding b = {}) {
    // Given out of time order so that sorting by opening time is visible. For acc-1 the floating
    // total is -2.5 + 10.25 = 7.75: the nullopt adds nothing, and the 100 of acc-2 must not
    // appear.
    const QList<ManagePosition> positions = {StPosition("acc-1", 3, 2, 2350.5, "2026-03-03T00:00:00Z", -2.5),
                                             StPosition("acc-2", 9, 5, 1.1, "2026-03-01T00:00:00Z", 100),
                                             StPosition("acc-1", 1, 5, 1.23456, "2026-03-01T00:00:00Z", 10.25),
                                             StPosition("acc-1", 2, 5, 1.2, "2026-03-02T00:00:00Z", std::nullopt)};
    // Of the four deals of 10042, three are counted: the voided 50 stays listed but out of the
    // totals. The results are 5, none and 0, so the sum is 5 with one win, because zero is not a
    // win.
    const QList<ManageDeal> deals = {StDeal("10042", 11, 5, "2026-03-05T00:00:00Z"), StDeal("10042", 12, 50, "2026-03-04T00:00:00Z", "VOIDED"),
                                     StDeal("10042", 0, std::nullopt, "2026-03-06T00:00:00Z"), StDeal("99999", 14, 7, "2026-03-01T00:00:00Z"),
                                     StDeal("10042", 15, 0, "2026-03-07T00:00:00Z")};
    // The +02:00 time is 22:00 UTC on the day before, so it sorts first. The Trade row has to be
    // dropped.
    const QList<AccountTimelineRow> ledger = {StLedger("Ledger", "2026-03-02T00:00:00Z", "-12.5", "Stop loss hit (automatic) at 1.2"),
                                              StLedger("Trade", "2026-03-01T00:00:00Z", "5", ""),
                                              StLedger("Ledger", "2026-03-01T00:00:00+02:00", "n/a", "<b>wire</b>")};
    // The second argument of the deals section marks the list as cut short, which brings the "Only
    // the latest closed deals" note into the HTML.
    return AccountStatement(StAccount(), Sec::Section<ManagePosition>::Loaded(positions), Sec::Section<ManageDeal>::Loaded(deals, true),
                            Sec::Section<AccountTimelineRow>::Loaded(ledger), StNow, b);
}

// Rows and totals follow different rules here: deal-12 is voided and still appears in Closed(),
// yet it adds nothing to the count, result or commission.
TEST(AccountStatement, KeepsTheAccountsRowsInTimeOrderAndCountsNeitherVoidedNorMissingResults) {
    const AccountStatement s = StFull();
    QStringList open, closed, ledger;
    for (const auto& p : s.Open())
        open << p.Id;
    for (const auto& d : s.Closed())
        closed << d.Id;
    for (const auto& r : s.Ledger())
        ledger << r.Time;
    EXPECT_EQ(open, (QStringList{"pos-1", "pos-2", "pos-3"}));
    EXPECT_EQ(closed, (QStringList{"deal-12", "deal-11", "deal-0", "deal-15"}));
    EXPECT_EQ(ledger, (QStringList{"2026-03-01T00:00:00+02:00", "2026-03-02T00:00:00Z"}));
    // The deal without a result is included in this count and in the commission, though it adds
    // nothing to the profit.
    EXPECT_EQ(s.Counted(), 3);
    EXPECT_EQ(s.Wins(), 1);
    EXPECT_EQ(StatementMoney::M(s.ClosedPnl()), "5.00");
    EXPECT_EQ(StatementMoney::M(s.ClosedCommission()), "\u22120.03");
    // 5.00 result, minus 0.03 commission, plus zero swap.
    EXPECT_EQ(StatementMoney::M(s.Net()), "4.97");
    EXPECT_EQ(StatementMoney::M(s.Floating()), "7.75");
    EXPECT_EQ(s.Ccy(), "USD");
    EXPECT_EQ(s.MissingSections(), 0);
    // Compared as an ordered list, so both the wording and the sequence of the header rows are
    // fixed by this check.
    EXPECT_EQ(s.HeaderRows(), (QList<std::pair<QString, QString>>{{"Account", "10042"},
                                                                   {"Name", StAccount().FullName},
                                                                   {"E-mail", "on@example.test"},
                                                                   {"Server", "LIVE"},
                                                                   {"Currency", "USD"},
                                                                   {"Leverage", "1:100"},
                                                                   {"Period", "All activity"},
                                                                   {"Generated", "2026.03.10 12:00:05 UTC"}}));
}

// Binary addition of a thousand 0.01 and one 0.005 gives 10.004999…, shown 10.00; the cells show 10.01.
TEST(AccountStatement, TotalsAreExactToTheCent) {
    QList<ManageDeal> deals;
    for (int i = 0; i < 1000; ++i)
        deals.append(StDeal("10042", 100 + i, 0.01, "2026-03-05T00:00:00Z"));
    deals.append(StDeal("10042", 5000, 0.005, "2026-03-06T00:00:00Z"));
    // The ledger fails while the deals load, so the totals must still be right and exactly one
    // section is reported missing.
    const AccountStatement s(StAccount(), Sec::Section<ManagePosition>::Loaded({}), Sec::Section<ManageDeal>::Loaded(deals),
                             Sec::Section<AccountTimelineRow>::Failed("timeout"), StNow, {});
    EXPECT_EQ(StatementMoney::M(s.ClosedPnl()), "10.01");
    EXPECT_TRUE(s.ToHtml().contains("<td class=\"n pos\">10.01</td><td></td></tr>"));
    EXPECT_EQ(s.MissingSections(), 1);
}

TEST(AccountStatement, TextFunctions) {
    // An offset is converted to UTC, 12:00+02:00 becoming 10:00. In the next case a time without a
    // zone is taken as UTC already.
    EXPECT_EQ(AccountStatement::T("2026-03-01T12:00:00+02:00"), "2026.03.01 10:00:00");
    EXPECT_EQ(AccountStatement::T("2026-03-01 12:00:00"), "2026.03.01 12:00:00");
    // This is one millisecond before the epoch. The fraction has to be cut towards the past;
    // cutting towards zero would give 1970.01.01 00:00:00.
    EXPECT_EQ(AccountStatement::T("1969-12-31T23:59:59.999Z"), "1969.12.31 23:59:59");
    EXPECT_EQ(AccountStatement::T("2024-02-29T00:00:00-00:30"), "2024.02.29 00:30:00");
    // Text that is not a time is passed through unchanged, so the reader still sees what was
    // stored.
    EXPECT_EQ(AccountStatement::T("yesterday"), "yesterday");
    EXPECT_EQ(AccountStatement::T(QString()), "");
    EXPECT_EQ(AccountStatement::Side("BUY"), "buy");
    EXPECT_EQ(AccountStatement::Side("Sell"), "sell");
    EXPECT_EQ(AccountStatement::Side("HEDGE"), "hedge");
    // Zero and negative tickets are not real numbers to show, so the row's id stands in.
    EXPECT_EQ(AccountStatement::Ticket(0, "id-1"), "id-1");
    EXPECT_EQ(AccountStatement::Ticket(-3, "id-1"), "id-1");
    EXPECT_EQ(AccountStatement::Ticket(42, "id-1"), "42");
    // The sign of the input does not matter: 3 and -3 both come out as a charge of -3.
    EXPECT_EQ(AccountStatement::Commission(3), -3);
    EXPECT_EQ(AccountStatement::Commission(-3), -3);
    // Surrounding blanks and exponents are accepted, but a thousands separator makes the text no
    // number at all, giving nullopt and not 1.
    EXPECT_EQ(AccountStatement::Amount(" -1.5e2 "), -150);
    EXPECT_EQ(AccountStatement::Amount("1,000.00"), std::nullopt);
    EXPECT_EQ(AccountStatement::Amount(""), std::nullopt);
    // The "(automatic)" marker is taken out of the system's take-profit wording only; the next
    // case shows that free text ending in the same word is kept.
    EXPECT_EQ(AccountStatement::Note(StLedger("Ledger", "", "", "Take profit hit (automatic) at 1.3")), "Take profit hit at 1.3");
    EXPECT_EQ(AccountStatement::Note(StLedger("Ledger", "", "", "Manual (automatic)")), "Manual (automatic)");

    // Six hex digits pass with their case kept and eight lose the last two; anything else becomes
    // #333333. The last entry has the length of a valid colour, but its ";" and "}" would end the
    // CSS rule the colour is written into.
    const struct {
        const char* In;
        const char* Out;
    } colours[] = {{"#1A2b3C", "#1A2b3C"}, {"#1A2B3C80", "#1A2B3C"}, {"red", "#333333"}, {"", "#333333"}, {"123456", "#333333"},
                   {"#12345G", "#333333"}, {"#1234567", "#333333"}, {"#12;x}a", "#333333"}};
    for (const auto& c : colours)
        EXPECT_EQ(AccountStatement::Accent(c.In), c.Out) << c.In;
    const QString png = QStringLiteral("data:image/png;base64,iVBORw0KGgo+/=");
    EXPECT_EQ(AccountStatement::Logo(png, "A&B"), "<img src=\"" + png + "\" alt=\"A&amp;B\">");
    EXPECT_EQ(AccountStatement::Logo("javascript:alert(1)", "x"), "");
    // The quotes inside the source are escaped, so the text stays within the src attribute and
    // cannot start an attribute of its own.
    EXPECT_EQ(AccountStatement::Logo("data:image/png\" onerror=\"x", "x"), "<img src=\"data:image/png&quot; onerror=&quot;x\" alt=\"x\">");
}

TEST(AccountStatement, HtmlReadsBackWithEverySectionAndNoMarkupFromData) {
    const AccountStatement s = StFull({"Dev & <Co>", "data:image/png;base64,AAAA", "#00aa00ff"});
    const QString html = s.ToHtml();
    EXPECT_TRUE(html.contains("border-bottom:2px solid #00aa00;"));
    EXPECT_EQ(html.count("<img "), 1);
    EXPECT_FALSE(html.contains("<b>wire"));
    // Parsing the page back to plain text tests escaping from the reader's side: unescaped data
    // such as "<Sons>" would be taken for a tag and vanish from the text.
    QTextDocument doc;
    doc.setHtml(html);
    const QString text = doc.toPlainText();
    // The list covers both price precisions (2350.50 with 2 digits, 1.23456 with 5). The line
    // break before "4.97 USD" arises because the label and the value are read back as separate
    // blocks.
    for (const char* expected : {"Dev & <Co> · Account statement", "10042 · =O'Neil & <Sons>, \"Ltd\"", "Total · 3 positions",
                                 "Total · 3 deals · 1 profitable", "Voided deals are listed but not counted in the totals.",
                                 "Only the latest closed deals the server returns are listed.", "Stop loss hit at 1.2", "<b>wire</b>", "n/a",
                                 "2350.50", "1.23456", "\u221212.50", "Net (closed deals)\n4.97 USD", "voided"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // One section failed and two loaded empty: only the failed one counts as missing, and its
    // error text is escaped like any other data.
    const AccountStatement failed(StAccount(), Sec::Section<ManagePosition>::Failed("HTTP 500 <oops>"), Sec::Section<ManageDeal>::Loaded({}, true),
                                  Sec::Section<AccountTimelineRow>::Loaded({}), StNow, {"B", QString(), "blue"});
    const QString page = failed.ToHtml();
    EXPECT_EQ(failed.MissingSections(), 1);
    EXPECT_TRUE(page.contains("<p class=\"err\">Open positions could not be loaded: HTTP 500 &lt;oops&gt;</p>"));
    EXPECT_TRUE(page.contains("<p class=\"empty\">No closed deals.</p>"));
    // The deals section is flagged as cut short here too, but the note is left out when no deal is
    // listed.
    EXPECT_FALSE(page.contains("Only the latest"));
    EXPECT_TRUE(page.contains("<p class=\"empty\">No ledger entries.</p>"));
    EXPECT_TRUE(page.contains("#333333"));
    EXPECT_FALSE(page.contains("<img"));
}

TEST(AccountStatement, WorkbookNumbersPriceFormatsByFirstUseAndDropsWhatXmlForbids) {
    ManageAccount odd = StAccount();
    // U+0001, U+FFFF and a lone surrogate are not allowed in XML 1.0 and would make the part
    // unreadable, while the tab is allowed and must survive.
    odd.FullName = QStringLiteral("Ann") + QChar(1) + QStringLiteral(" ") + QChar(0xFFFF) + QChar(0xD800) + QStringLiteral("B\tC");
    // The digits come as 5, 2, 5, 0, which gives three distinct price formats in order of first
    // use.
    const AccountStatement s(odd, Sec::Section<ManagePosition>::Loaded({StPosition("acc-1", 1, 5, 1.2, "a", 1), StPosition("acc-1", 2, 2, 2.5, "b", 1),
                                                                       StPosition("acc-1", 3, 5, 1.3, "c", 1), StPosition("acc-1", 4, 0, 7, "d", 1)}),
                             Sec::Section<ManageDeal>::Loaded({}), Sec::Section<AccountTimelineRow>::Failed("down"), StNow, {"B", "", ""});
    const auto book = s.ToXlsx();
    ASSERT_TRUE(book.Ok()) << book.Error.toStdString();
    const QString styles = test::ZipPart(book.Bytes, "xl/styles.xml");
    // Ids 164 and 165 are the fixed formats; price formats follow from 166. The 2-digit price gets
    // its own entry 167 although its code equals that of 164.
    EXPECT_TRUE(styles.contains("<numFmts count=\"5\"><numFmt numFmtId=\"164\" formatCode=\"0.00\"/><numFmt numFmtId=\"165\" "
                                "formatCode=\"#,##0.00\"/><numFmt numFmtId=\"166\" formatCode=\"0.00000\"/><numFmt numFmtId=\"167\" "
                                "formatCode=\"0.00\"/><numFmt numFmtId=\"168\" formatCode=\"0\"/></numFmts>"))
        << styles.toStdString();
    // Four fixed cell styles plus one for each of the three price formats.
    EXPECT_TRUE(styles.contains("<cellXfs count=\"7\">"));
    EXPECT_TRUE(styles.contains("<fonts count=\"2\">"));
    const QString rels = test::ZipPart(book.Bytes, "xl/_rels/workbook.xml.rels");
    // The four sheets take rId1 to rId4, so the styles part has to come after them as rId5.
    EXPECT_TRUE(rels.contains("Id=\"rId4\"") && rels.contains("Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""));
    const QString workbook = test::ZipPart(book.Bytes, "xl/workbook.xml");
    EXPECT_TRUE(workbook.contains("<sheet name=\"Summary\" sheetId=\"4\" r:id=\"rId4\"/>"));
    const QString positions = test::ZipPart(book.Bytes, "xl/worksheets/sheet1.xml");
    // The s value is a zero-based index into the cell styles: both 5-digit prices share 4, the
    // 2-digit one has 5 and the whole-number one 6.
    EXPECT_TRUE(positions.contains("<c r=\"F5\" s=\"4\"><v>1.2</v></c>") && positions.contains("<c r=\"F6\" s=\"5\"><v>2.5</v></c>") &&
                positions.contains("<c r=\"F7\" s=\"4\"><v>1.3</v></c>") && positions.contains("<c r=\"F8\" s=\"6\"><v>7</v></c>"))
        << positions.toStdString();
    EXPECT_TRUE(positions.contains("<t xml:space=\"preserve\">B · Account statement · Open positions</t>"));
    EXPECT_TRUE(positions.contains(QString::fromUtf16(u"10042 · Ann B\tC · USD")));
    for (const QString& part : {positions, test::ZipPart(book.Bytes, "xl/worksheets/sheet4.xml")})
        EXPECT_FALSE(part.contains(QChar(1)) || part.contains(QChar(0xFFFF)) || part.contains(QChar(0xD800)));
    // A section with no rows or with an error keeps its sheet and states the reason there, so
    // sheet numbers do not shift.
    EXPECT_TRUE(test::ZipPart(book.Bytes, "xl/worksheets/sheet2.xml").contains(">No closed deals.<"));
    EXPECT_TRUE(test::ZipPart(book.Bytes, "xl/worksheets/sheet3.xml").contains(">The ledger could not be loaded: down<"));
}

// Some checks use parsed rows and others the raw text, since parsing hides which cells were
// quoted.
TEST(StatementCsv, KeepsItsColumnsQuotesWhereNeededAndGuardsText) {
    ManagePosition p = StPosition("acc-1", 0, 5, 1.1, "2026-03-01T00:00:00Z", std::nullopt);
    p.SymbolName = QStringLiteral("EUR,USD");
    ManageDeal d = StDeal("10042", 7, -1.5, "2026-03-02T00:00:00Z", "VOIDED");
    d.OpenPrice = QStringLiteral("65,432.10");
    // Text starting with a minus sign gets a leading apostrophe, while real negative numbers such
    // as -0.10 and -50.00 must stay bare.
    d.Side = QStringLiteral("-sell");
    // The second position belongs to acc-9 and must not produce a row.
    const auto csv = Sec::Build(StAccount(), Sec::Section<ManagePosition>::Loaded({p, StPosition("acc-9", 1, 5, 1, "", 1)}),
                                Sec::Section<ManageDeal>::Loaded({d}, true),
                                Sec::Section<AccountTimelineRow>::Loaded({StLedger("Ledger", "t", "-50.00", "Stop-out (automatic) @margin")}), StNow);
    EXPECT_EQ(csv.Missing, 0);
    const auto rows = test::ReadCsv(csv.Text);
    ASSERT_GE(rows.size(), 14) << csv.Text.toStdString();
    EXPECT_EQ(rows[0], (QStringList{"Statement", "10042", "'=O'Neil & <Sons>, \"Ltd\"", "on@example.test", "generated", "2026-03-10 12:00:05 UTC"}));
    EXPECT_EQ(rows[1], (QStringList{"Balance", "1234.50", "Credit", "0.00", "Leverage", "1:100", "Group", ""}));
    // The zero ticket and the missing floating result become empty cells, so the columns stay
    // aligned. The price is written as 1.1, not padded to its 5 digits, unlike volume and money.
    EXPECT_EQ(rows[5], (QStringList{"", "EUR,USD", "BUY", "0.10", "1.1", "", "", "", "-0.10", "0.35", "", "2026-03-01T00:00:00Z"}));
    // The blank line between two sections is read as a row with one empty cell, so it takes up an
    // index.
    EXPECT_EQ(rows[6], (QStringList{""}));
    EXPECT_EQ(rows[9], (QStringList{"#7", "EURUSD", "'-sell", "0.01", "65,432.10", "1.09950", "0.01", "0.00", "-1.50", "2026-03-01T10:00:00Z",
                                    "2026-03-02T00:00:00Z", "VOIDED"}));
    EXPECT_EQ(rows[10], (QStringList{"NOTE", "only the latest closed deals the server returns are listed"}));
    EXPECT_EQ(rows[14], (QStringList{"t", "DEPOSIT", "-50.00", "COMPLETED", "Stop-out @margin"}));
    EXPECT_TRUE(csv.Text.contains("\r\n,\"EUR,USD\",BUY,0.10,1.1,,,,-0.10,0.35,,2026-03-01T00:00:00Z\r\n"));
    EXPECT_TRUE(csv.Text.contains("\r\nLEDGER\r\ntime_utc,type,amount,status,note\r\nt,DEPOSIT,-50.00,COMPLETED,\"Stop-out @margin\"\r\n"));

    const auto missing = Sec::Build(StAccount(), Sec::Section<ManagePosition>::Failed("a"), Sec::Section<ManageDeal>::Failed("b"),
                                    Sec::Section<AccountTimelineRow>::Failed("c \"d\""), StNow);
    EXPECT_EQ(missing.Missing, 3);
    // A failed section keeps its title and column line and then has an ERROR row in place of data.
    // Quotes within the message are doubled.
    EXPECT_TRUE(missing.Text.endsWith("\r\nLEDGER\r\ntime_utc,type,amount,status,note\r\nERROR,\"ledger could not be loaded: c \"\"d\"\"\"\r\n"))
        << missing.Text.toStdString();
    EXPECT_TRUE(missing.Text.contains("CLOSED DEALS\r\nticket,symbol,side,lots,open,close,commission,swap,realized_pnl,opened_utc,closed_utc,"
                                      "status\r\nERROR,\"closed deals could not be loaded: b\"\r\n"));
}

}  // namespace
}  // namespace ondel::backoffice
