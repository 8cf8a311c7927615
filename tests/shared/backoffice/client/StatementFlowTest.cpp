// Statements built from what the dev broker answers, written in every format and read back by real readers.
#include "BackOfficeSupport.h"
#include "support/SpreadsheetReader.h"
#include "support/WorkbookParts.h"

#include "shared/backoffice/money/MoneyDecisions.h"
#include "shared/backoffice/statements/AccountStatement.h"
#include "shared/backoffice/statements/InitialBalance.h"
#include "shared/backoffice/statements/RangedStatement.h"
#include "shared/backoffice/statements/StatementMoney.h"
#include "shared/backoffice/statements/SummaryBar.h"
#include "shared/core/ExactDecimal.h"
#include "shared/trading/statement/StatementFile.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

namespace ondel::test {
namespace {

using backoffice::AccountStatement;
using backoffice::RangedStatement;
using backoffice::StatementCsv;
using core::ExactDecimal;

// Quotes, a comma, an ampersand and angle brackets exercise both CSV quoting and markup escaping.
// The trailing U+0001 cannot be carried by XML 1.0, so HTML and workbook checks expect the name
// without it, as in FlowShownName, while the CSV check expects this full string back.
const QString FlowName = QString::fromUtf16(u"Ada & <Sons>, \"Q\" O'Neil\u0001");
const QString FlowShownName = QStringLiteral("Ada & <Sons>, \"Q\" O'Neil");
// The quotes, ampersand and tag-like text in the brand name must come back literally in the
// heading read from the HTML.
const AccountStatement::Branding FlowBrand{QStringLiteral("Dev \"Broker\" & <Co>"), QStringLiteral("data:image/png;base64,iVBORw0KGgo="),
                                           QStringLiteral("#0a7a3dff")};

// Turns a printed amount back into an exact number: U+2212 becomes an ASCII minus and grouping
// commas go, so "−1,234.50" parses as -1234.50. Text that does not parse, an empty cell included,
// reads as zero.
ExactDecimal FlowCell(const QString& text) {
    QString t = text;
    t.replace(QChar(0x2212), u'-').remove(u',');
    return ExactDecimal::Parse(t).value_or(ExactDecimal());
}

// One history for the whole suite: positions of two digit counts, closed deals with a voided and a deleted one,
// a ledger with an initial balance, a deposit, a transfer and credit, and a second account in euros.
class StatementFlow : public StaffSuite {
protected:
    // Seeds the history once, and the tests depend on its counts and its order. The base set-up
    // runs first because the steps below already talk to the broker.
    static void SetUpTestSuite() {
        StaffSuite::SetUpTestSuite();
        // The period opens a minute before the first order and closes a minute after the last
        // change, so the whole seeded history falls inside it.
        from = QDateTime::currentDateTimeUtc().addSecs(-60);
        trader = new StaffBroker::Client(broker->Trader());
        admin = new StaffBroker::Client(broker->Staff(QStringLiteral("admin2")));
        // Returns the new position's id, which the close, void and delete steps need. Each call
        // passes a key of its own.
        auto open = [](const char* symbol, const char* side, const char* key) {
            return Await(trader->Api->PlaceMarketOrderAsync(symbol, side, "0.10", "0", QString(), QString(), key)).Value()["position"]["id"].String();
        };
        // Steps the market 20 times between open and close, so a deal is not closed straight on
        // the quote it was opened at.
        auto close = [](const QString& id) {
            broker->Control("/dev/market/steps", R"({"steps":20})");
            return Await(trader->Api->ClosePositionAsync(id, "0", std::nullopt, std::nullopt)).Ok();
        };
        // These two stay open. They are the two rows the account statement expects under open
        // positions, and the "2 positions" in its total line.
        ASSERT_FALSE(open("EURUSD", "BUY", "st-open-1").isEmpty());
        ASSERT_FALSE(open("USDJPY", "SELL", "st-open-2").isEmpty());
        // Four positions are closed from here on: one plain, one voided, one deleted and one more
        // plain. That is more than the two-row limit set in Fetched, which is what makes the deal
        // list come back truncated.
        ASSERT_TRUE(close(open("EURUSD", "SELL", "st-1")));
        const QString voided = open("GBPUSD", "BUY", "st-2");
        ASSERT_TRUE(close(voided));
        ASSERT_EQ(broker->Control("/dev/void", QStringLiteral(R"({"account":"5001","positionId":"%1"})").arg(voided)), 200);
        deleted = open("USDJPY", "BUY", "st-3");
        ASSERT_TRUE(close(deleted));
        ASSERT_TRUE(close(open("EURUSD", "BUY", "st-4")));
        // Deleting a deal takes two staff logins: admin2 files the request, and admin approves it
        // below by the returned RequestId.
        const auto request = Await(admin->Office->DeleteDealAsync(deleted, QStringLiteral("duplicate")));
        ASSERT_TRUE(request.Ok()) << request.Error().toStdString();
        StaffBroker::Client second = broker->Staff(QStringLiteral("admin"));
        ASSERT_TRUE(Await(second.Office->ReviewPositionActionAsync(request.Value().RequestId, true, QStringLiteral("ok"))).Ok());

        // The order matters: the cash flow check expects the last five types for 5001 in this
        // sequence. The first line is sent as an ADJUSTMENT, yet the statements must show it as
        // the initial balance. The deposit's note starts like a formula and contains tags and
        // quotes, so each format has to neutralise or escape it in its own way.
        const char* ledger[] = {R"({"account":"5001","amount":"1000","type":"ADJUSTMENT","note":"Initial balance on account creation"})",
                                R"({"account":"5001","amount":"250.5","type":"DEPOSIT","note":"=cmd|' /C calc'!A0 & <b>wire</b>, \"x\""})",
                                R"({"account":"5001","amount":"-40.25","type":"WITHDRAWAL","note":"to bank"})",
                                R"({"account":"5001","amount":"50","type":"TRANSFER_IN","note":"from 5002"})",
                                R"({"account":"5001","amount":"100","type":"CREDIT_IN","note":"bonus"})",
                                R"({"account":"5002","amount":"300","type":"DEPOSIT","note":"card"})"};
        for (const char* body : ledger)
            ASSERT_EQ(broker->Control("/dev/balance", QString::fromUtf8(body)), 200);
        // The awkward name is set through the staff API. Account() fetches the list anew on each
        // call, so statements built later pick it up.
        ASSERT_TRUE(Await(admin->Office->PatchAccountAsync(QStringLiteral("5001"), {{"fullName", FlowName}})).Ok());
        to = QDateTime::currentDateTimeUtc().addSecs(60);
    }
    // Both clients are deleted before the base class tears down, and the pointers are cleared so
    // that nothing stale stays in the static members.
    static void TearDownTestSuite() {
        delete trader;
        delete admin;
        trader = admin = nullptr;
        StaffSuite::TearDownTestSuite();
    }

    // Looks the account up in a fresh list from the server. An unknown number records a failure
    // and returns an empty account; ADD_FAILURE is used because the fatal assertions need a
    // function returning void.
    static backoffice::ManageAccount Account(const QString& number) {
        const auto accounts = Await(admin->Office->FetchManageAccountsAsync());
        for (const auto& a : accounts.Value())
            if (a.AccountNumber == number)
                return a;
        ADD_FAILURE() << "no account " << number.toStdString();
        return {};
    }

    // The account statement's three lists as fetched, the deals cut at two rows.
    static AccountStatement Fetched(bool ledgerFails) {
        // The limit is raised only around the deals request and set back to 0 before the other
        // lists are fetched, so the deals are the list that gets cut.
        broker->Control("/dev/row-limit", R"({"limit":2})");
        const auto deals = Await(admin->Office->FetchDealsWithCapAsync(QString(), QString(), QStringLiteral("5001"), QString()));
        broker->Control("/dev/row-limit", R"({"limit":0})");
        // Set after the deals have arrived and aimed at the activity path, so the ledger is the
        // one section that goes missing.
        if (ledgerFails)
            broker->Control("/dev/fault", R"({"path":"/api/manage/accounts/5001/activity","status":500,"error":"ledger offline"})");
        const auto positions = Await(admin->Office->FetchAccountManagePositionsAsync(QStringLiteral("5001")));
        const auto ledger = Await(admin->Office->FetchAccountActivityAsync(QStringLiteral("5001")));
        EXPECT_TRUE(deals.Truncated());
        // Section::Of receives the whole fetch result rather than its rows, which lets a failed or
        // cut list reach the statement with its error or truncation mark instead of looking merely
        // short.
        return AccountStatement(Account(QStringLiteral("5001")), StatementCsv::Section<backoffice::ManagePosition>::Of(positions),
                                StatementCsv::Section<backoffice::ManageDeal>::Of(deals),
                                StatementCsv::Section<backoffice::AccountTimelineRow>::Of(ledger), QDateTime::currentDateTimeUtc(), FlowBrand);
    }

    // Joins one account's server summary with its deals and funds rows, as a ranged statement
    // needs them. The caller must pass the number that belongs to the summary, since the two are
    // not compared here.
    static backoffice::StatementAccount Ranged(const api::PeriodSummary& summary, const QString& number) {
        backoffice::StatementAccount a;
        a.Summary = summary;
        a.FullName = Account(number).FullName;
        // The bounds are sent with milliseconds, so rounding to whole seconds does not shift the
        // edges of the period.
        const auto deals = Await(admin->Office->FetchDealsPageAsync(from.toString(Qt::ISODateWithMs), to.toString(Qt::ISODateWithMs), number, true));
        EXPECT_TRUE(deals.Ok()) << deals.Error().toStdString();
        a.Trades = deals.Value();
        a.TradesTruncated = deals.Truncated();
        const auto funds = Await(admin->Office->FetchFundsHistoryAsync(number));
        EXPECT_TRUE(funds.Ok()) << funds.Error().toStdString();
        // The funds request takes no dates, so Cash may hold rows from before the period. The
        // bounds are therefore handed to InitialBalance::In, which has to find the initial balance
        // within them.
        a.Cash = funds.Value().Rows;
        a.InitialBalance = backoffice::InitialBalance::In(a.Cash, from, to);
        return a;
    }

    // Writes the workbook to disk and has LibreOffice convert the named sheets to CSV, so the file
    // is judged by an independent reader. Without soffice on the path the map is empty, and
    // callers must test for that before indexing; their other checks still run.
    static QMap<QString, QList<QStringList>> Sheets(const QByteArray& xlsx, const QStringList& names) {
        QMap<QString, QList<QStringList>> out;
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            return out;
        // The directory and its files are removed when this goes out of scope, so the sheets are
        // parsed into the map before returning.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("statement.xlsx"));
        EXPECT_TRUE(trading::StatementFile::Write(path, xlsx).Ok);
        const auto csv = SheetsThroughLibreOffice(path, dir.path(), names);
        for (auto it = csv.cbegin(); it != csv.cend(); ++it)
            out.insert(it.key(), ReadCsv(it.value()));
        // A named sheet that was not produced shows up here as a count mismatch, for example 3
        // against 4.
        EXPECT_EQ(out.size(), names.size()) << "LibreOffice opened " << out.size() << " sheets";
        return out;
    }

    // Static because the history is built once and shared by all tests of the fixture. The same
    // from and to serve as the period in the ranged requests.
    static inline StaffBroker::Client* trader = nullptr;
    static inline StaffBroker::Client* admin = nullptr;
    static inline QString deleted;
    static inline QDateTime from, to;
};

// Builds one statement and reads it back as HTML, workbook and CSV. The totals are compared with
// the statement's own exact figures, not with fixed amounts, because the profits depend on the
// market steps.
TEST_F(StatementFlow, AccountStatementInEveryFormatCarriesTheExactTotals) {
    const AccountStatement s = Fetched(false);
    EXPECT_EQ(s.MissingSections(), 0);
    EXPECT_EQ(s.Open().size(), 2);
    // Four positions were closed, but the row limit lets two through.
    EXPECT_EQ(s.Closed().size(), 2);
    EXPECT_FALSE(s.Ledger().isEmpty());

    // Parsing the HTML and taking its plain text tests the escaping: an unescaped <b>wire</b>
    // would be taken as a tag and vanish from the text, and the note would no longer match.
    QTextDocument doc;
    doc.setHtml(s.ToHtml());
    const QString text = doc.toPlainText();
    for (const QString& expected : {FlowShownName, QStringLiteral("Dev \"Broker\" & <Co> · Account statement"),
                                    QStringLiteral("Only the latest closed deals the server returns are listed."),
                                    QStringLiteral("=cmd|' /C calc'!A0 & <b>wire</b>, \"x\""), QStringLiteral("Total · 2 positions")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();

    const auto book = s.ToXlsx();
    ASSERT_TRUE(book.Ok());
    // These counts are declared in the style sheet, so adding a number format or a cell style
    // means changing them here too.
    EXPECT_TRUE(ZipPart(book.Bytes, "xl/styles.xml").contains("<numFmts count=\"4\">"));
    EXPECT_TRUE(ZipPart(book.Bytes, "xl/styles.xml").contains("<cellXfs count=\"6\">"));
    // The workbook has four sheets, and the styles part is expected under the next relationship
    // id, rId5. Another sheet would shift this.
    EXPECT_TRUE(ZipPart(book.Bytes, "xl/_rels/workbook.xml.rels").contains("Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\""));
    const auto sheets = Sheets(book.Bytes, {"Open positions", "Closed deals", "Ledger", "Summary"});
    if (!sheets.isEmpty()) {
        const auto& deals = sheets["Closed deals"];
        // Rows count from 0: the account line is row 1, the two deals are rows 4 and 5, and the
        // total is row 6, hence at least seven rows.
        ASSERT_GE(deals.size(), 7);
        EXPECT_EQ(deals[1].value(0), QStringLiteral("5001 · ") + FlowShownName + QStringLiteral(" · USD · generated ") + s.Generated());
        // Adds up the printed profit cells of rows whose status is "closed", since voided and
        // deleted deals must stay out of the total.
        ExactDecimal column;
        for (int r = 4; r < 6; ++r)
            if (deals[r].value(11) == u"closed")
                column += FlowCell(deals[r].value(10));
        EXPECT_EQ(deals[6].value(0).left(8), "Total · ");
        EXPECT_EQ(FlowCell(deals[6].value(10)), column);
        // The printed total must also equal the exact sum rounded once to cents, with halves going
        // away from zero: 1.005 gives 1.01 and -1.005 gives -1.01.
        EXPECT_EQ(FlowCell(deals[6].value(10)), s.ClosedPnl().Round(2, ExactDecimal::Rounding::HalfAwayFromZero));
        EXPECT_EQ(sheets["Summary"].value(3).value(1), "5001");
        const auto& positions = sheets["Open positions"];
        // Same layout as the deals sheet: header in row 3, the two positions in rows 4 and 5, the
        // floating total in row 6.
        ASSERT_GE(positions.size(), 7);
        EXPECT_EQ(positions[3].value(0), "Ticket");
        EXPECT_EQ(FlowCell(positions[6].value(11)), s.Floating().Round(2, ExactDecimal::Rounding::HalfAwayFromZero));
    }

    // The CSV is built from the lists the statement already holds, so no second fetch can bring
    // different rows.
    const auto csv = StatementCsv::Build(Account(QStringLiteral("5001")), StatementCsv::Section<backoffice::ManagePosition>::Loaded(s.Open()),
                                         StatementCsv::Section<backoffice::ManageDeal>::Loaded(s.Closed(), true),
                                         StatementCsv::Section<backoffice::AccountTimelineRow>::Loaded(s.Ledger()), QDateTime::currentDateTimeUtc());
    const auto rows = ReadCsv(csv.Text);
    // Unlike the HTML and the workbook, the CSV keeps the name with its control character.
    EXPECT_EQ(rows[0].value(2), FlowName);
    bool guardedNote = false;
    for (const QStringList& row : rows)
        guardedNote = guardedNote || (row.size() == 5 && row[4] == QStringLiteral("'=cmd|' /C calc'!A0 & <b>wire</b>, \"x\""));
    EXPECT_TRUE(guardedNote) << csv.Text.toStdString();
    EXPECT_EQ(rows[4].size(), 12);
}

// A list that fails to load must leave its error where its rows would have been, so that a reader
// does not mistake it for an empty ledger.
TEST_F(StatementFlow, AFailedListIsPrintedInPlaceAndCounted) {
    const AccountStatement s = Fetched(true);
    EXPECT_EQ(s.MissingSections(), 1);
    EXPECT_TRUE(s.ToHtml().contains("<p class=\"err\">The ledger could not be loaded: "));
    const auto sheets = Sheets(s.ToXlsx().Bytes, {"Ledger"});
    if (!sheets.isEmpty()) {
        EXPECT_TRUE(sheets["Ledger"].value(3).value(0).startsWith("The ledger could not be loaded: "));
    }
}

// Two accounts in two currencies go through the combined statement with and without detail, then
// the euro account alone goes through the single form.
TEST_F(StatementFlow, RangedStatementsMatchTheServersTotalsAndReconciliation) {
    const auto set = Await(admin->Office->FetchAccountsSummaryAsync(QStringList{"5001", "5002"}, QString(), from, to));
    ASSERT_TRUE(set.Ok()) << set.Error().toStdString();
    ASSERT_EQ(set.Value().Accounts.size(), 2);
    // One total per currency: dollars for 5001 and euros for 5002.
    ASSERT_EQ(set.Value().Totals.size(), 2);
    QList<backoffice::StatementAccount> accounts;
    for (const auto& summary : set.Value().Accounts)
        accounts.append(Ranged(summary, summary.AccountNumber));
    // The first account must be 5001. Its figure is the 1000 booked as an adjustment in the
    // set-up.
    EXPECT_EQ(accounts[0].InitialBalance, 1000);

    for (const bool detail : {false, true}) {
        SCOPED_TRACE(detail ? "with detail" : "without detail");
        const RangedStatement statement(QStringLiteral("Desk, \"A\""), from, to, QDateTime::currentDateTimeUtc(), accounts, set.Value().Totals, detail,
                                        FlowBrand);
        EXPECT_FALSE(statement.Single());
        QTextDocument doc;
        doc.setHtml(statement.ToHtml());
        const QString text = doc.toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("Totals per currency")) && text.contains(FlowShownName)) << text.toStdString();
        // Comparing with the flag checks both directions: the reconciliation sentence has to
        // appear with detail and has to be absent without it.
        EXPECT_EQ(text.contains(RangedStatement::Reconciled(set.Value().Accounts[0])), detail);

        const auto csv = ReadCsv(statement.ToCsv());
        QStringList currencies;
        // Rows with 13 cells and a currency in the first are the totals lines; cell 11 holds the
        // closing balance and cell 12 the reconciled mark.
        for (const QStringList& row : csv)
            if (row.size() == 13 && (row[0] == u"USD" || row[0] == u"EUR")) {
                currencies << row[0];
                for (const auto& total : set.Value().Totals)
                    if (total.Currency == row[0]) {
                        EXPECT_EQ(FlowCell(row[11]), FlowCell(total.ClosingBalance));
                        EXPECT_EQ(row[12], total.Reconciled ? "yes" : "no");
                    }
            }
        // Fixes the order and shows that each currency was printed once. It also fails if the loop
        // matched no row, in which case the comparisons inside it would never have run.
        EXPECT_EQ(currencies, (QStringList{"EUR", "USD"}));

        // The Trades sheet is expected only in the detailed form.
        const QStringList names = detail ? QStringList{"Summary", "Trades", "Cash flow"} : QStringList{"Summary", "Cash flow"};
        const auto book = statement.ToXlsx();
        ASSERT_TRUE(book.Ok());
        const auto sheets = Sheets(book.Bytes, names);
        if (!sheets.isEmpty()) {
            EXPECT_EQ(sheets["Summary"].value(4).value(1), FlowShownName);
            QStringList types;
            for (const QStringList& row : sheets["Cash flow"])
                if (row.value(0) == u"5001")
                    types << row.value(2);
            // Only the last five are compared, because the account has funds rows older than the
            // seeded ones.
            EXPECT_EQ(types.mid(types.size() - 5), (QStringList{"Initial balance", "Deposit", "Withdrawal", "Transfer in", "Credit added"}));
            if (detail) {
                QStringList statuses;
                for (const QStringList& row : sheets["Trades"])
                    statuses << row.value(13);
                // The detailed sheet keeps deleted and voided deals visible by status, although
                // the account statement leaves them out of its profit total.
                EXPECT_TRUE(statuses.contains("deleted") && statuses.contains("voided") && statuses.contains("closed")) << statuses.join(',').toStdString() << "\n" << statement.ToCsv().toStdString();
            }
        }
    }

    const auto one = Await(admin->Office->FetchAccountSummaryAsync(QStringLiteral("5002"), from, to));
    ASSERT_TRUE(one.Ok());
    // A single account is passed without currency totals.
    const RangedStatement single(QStringLiteral("5002"), from, to, QDateTime::currentDateTimeUtc(), {Ranged(one.Value(), QStringLiteral("5002"))},
                                 std::nullopt, false, FlowBrand);
    EXPECT_TRUE(single.Single());
    const QString html = single.ToHtml();
    EXPECT_TRUE(html.contains(QStringLiteral("Opening balance <b>") + RangedStatement::M(one.Value().OpeningBalance) + QStringLiteral(" EUR</b>")));
    // The leading line break ties the match to the start of a CSV row. The expected word follows
    // the server's own verdict.
    EXPECT_TRUE(single.ToCsv().contains(QStringLiteral("\r\nReconciliation,") +
                                        (one.Value().Reconciliation.Ok ? QStringLiteral("ok") : QStringLiteral("difference"))));
    const auto sheets = Sheets(single.ToXlsx().Bytes, {"Summary", "Cash flow"});
    if (!sheets.isEmpty()) {
        // The second cell differs from run to run, so it is compared with itself; the other four
        // carry the check.
        EXPECT_EQ(sheets["Cash flow"].constLast(), (QStringList{"5002", sheets["Cash flow"].constLast().value(1), "Deposit", "300", "card"}));
    }
}

// The server checks its own book: opening + every line = closing. A balance movement no line shows breaks it, and
// every format says so.
TEST_F(StatementFlow, ABookThatDoesNotReconcileIsSaidSoByTheServerAndInEveryFormat) {
    // The untouched book is read first, to show that the difference found later comes from the
    // shift made below and not from the seeded history.
    const auto clean = Await(admin->Office->FetchAccountSummaryAsync(QStringLiteral("5001"), from, to));
    ASSERT_TRUE(clean.Ok());
    EXPECT_TRUE(clean.Value().Reconciliation.Ok) << clean.Value().Reconciliation.Difference.toStdString();
    EXPECT_EQ(clean.Value().Funds.TransfersIn, QStringLiteral("50.00"));   // apart from the adjustments
    EXPECT_EQ(RangedStatement::Reconciled(clean.Value()), QStringLiteral("Reconciled: opening + every line = closing balance."));

    // Puts the summary off by 0.50 without adding a line that explains it, so opening plus lines
    // misses the closing balance by exactly that amount.
    ASSERT_EQ(broker->Control("/dev/summary-off", R"({"account":"5001","amount":"0.50"})"), 200);
    const auto set = Await(admin->Office->FetchAccountsSummaryAsync(QStringList{"5001"}, QString(), from, to));
    ASSERT_TRUE(set.Ok());
    ASSERT_EQ(set.Value().Accounts.size(), 1);
    const api::PeriodSummary off = set.Value().Accounts[0];
    EXPECT_FALSE(off.Reconciliation.Ok);
    EXPECT_EQ(off.Reconciliation.Difference, QStringLiteral("0.50"));
    ASSERT_EQ(set.Value().Totals.size(), 1);
    // One account that is off is enough to mark its currency's total as not reconciled.
    EXPECT_FALSE(set.Value().Totals[0].Reconciled);
    const QString words = QStringLiteral("Does not reconcile: difference 0.50 USD.");
    EXPECT_EQ(RangedStatement::Reconciled(off), words);

    const RangedStatement single(QStringLiteral("5001"), from, to, QDateTime::currentDateTimeUtc(), {Ranged(off, QStringLiteral("5001"))},
                                 set.Value().Totals, true, FlowBrand);
    QTextDocument doc;
    doc.setHtml(single.ToHtml());
    EXPECT_TRUE(doc.toPlainText().contains(words)) << doc.toPlainText().toStdString();
    EXPECT_TRUE(single.ToCsv().contains(QStringLiteral("\r\nReconciliation,difference"))) << single.ToCsv().toStdString();
}

TEST_F(StatementFlow, PeriodsAndEquityLineComeFromTheServer) {
    const auto periods = Await(admin->Office->FetchAccountPeriodsAsync(QStringLiteral("5001")));
    ASSERT_TRUE(periods.Ok());
    // A lower bound, not an exact count: four positions were closed in the set-up, and one of them
    // was deleted afterwards.
    EXPECT_GE(periods.Value().Day.Closes, 3);
    EXPECT_TRUE(periods.Value().DayTip().startsWith(QString::number(periods.Value().Day.Closes) + QStringLiteral(" closes · gross ")));
    const auto line = Await(admin->Office->FetchAccountEquityLineAsync(QStringLiteral("5001"), 2));
    ASSERT_TRUE(line.Ok());
    EXPECT_EQ(line.Value().Days, 2);
    // Two days give three points, one more than the number of days.
    EXPECT_EQ(line.Value().Points.size(), 3);
}

// The summary bar's own cells, read back: the money cells by label, the opening and closing balance of the balance
// cell's tip ("Opening x → closing y") and the net P/L cell.
struct BarFigures {
    // Keyed by the cell's label. A label the bar does not show reads as zero through value().
    QHash<QString, ExactDecimal> Funds;
    ExactDecimal BalanceLines;   // every money cell that moves the balance
    ExactDecimal Opening, Closing, Net;
    QString Warning;

    // Builds the bar the way the program does and parses its printed cells, so rounding and signs
    // are tested as staff see them. Group 2 holds the money cells; group 3 holds net P/L and then
    // the balance.
    static BarFigures Of(const api::PeriodSummary& summary) {
        const auto cells = backoffice::SummaryBar::Cells(backoffice::SummaryBar::Build(summary, 0, QString()));
        BarFigures f;
        // The shape is checked before anything is indexed. If the layout has changed, the failure
        // is recorded and all figures stay zero.
        if (cells.size() != 4 || cells[3].Cells.size() != 2) {
            ADD_FAILURE() << "the bar has " << cells.size() << " groups";
            return f;
        }
        // Credit is not balance, and the opening is where the lines start from.
        static const QStringList notBalance{"credit", "credit used", "opening", "opened"};
        for (const auto& cell : cells[2].Cells) {
            f.Funds.insert(cell.Label, FlowCell(cell.Value));
            if (!notBalance.contains(cell.Label))
                f.BalanceLines += FlowCell(cell.Value);
        }
        const auto& net = cells[3].Cells[0];
        const auto& balance = cells[3].Cells[1];
        f.Net = FlowCell(net.Value);
        // The net cell's tip serves as the warning; the tests expect it empty when the period
        // reconciles.
        f.Warning = net.Tip;
        const QString tip = balance.Tip;
        // With "Opening 1,000.00 → closing 1,207.45" the arrow text starts at 16; skipping the 8
        // characters of "Opening " leaves 16 - 8 = 8 characters, "1,000.00".
        const qsizetype arrow = tip.indexOf(QStringLiteral(" \u2192 closing "));
        if (!tip.startsWith(QStringLiteral("Opening ")) || arrow < 0)
            ADD_FAILURE() << tip.toStdString();
        f.Opening = FlowCell(tip.mid(8, arrow - 8));
        // Closing comes from the cell itself rather than from the tip.
        f.Closing = FlowCell(balance.Value);
        return f;
    }
    // Spells out the equation for a failure message, so a mismatch shows which part is off.
    std::string Sum() const {
        return "opening " + Opening.ToText().toStdString() + " + lines " + BalanceLines.ToText().toStdString() + " + net P/L " +
               Net.ToText().toStdString() + " against closing " + Closing.ToText().toStdString();
    }
};

// The summary bar over a period of money movements only: its own cells add up from the opening to the closing
// balance, the money that left by transfer taken off what came in, and credit shown beside the balance, not in it.
class PeriodBarFlow : public StaffSuite {};

TEST_F(PeriodBarFlow, TheBarsLinesAddUpFromOpeningToClosing) {
    auto admin = broker->Staff(QStringLiteral("admin2"));
    const QDateTime from = QDateTime::currentDateTimeUtc().addSecs(-60);
    // Read before the movements are booked, so the check below measures their effect and needs no
    // fixed starting balance.
    const double balanceBefore = StaffBalance(*admin.Office, QStringLiteral("5001"));
    const char* ledger[] = {R"({"account":"5001","amount":"250.50","type":"DEPOSIT","note":"card"})",
                            R"({"account":"5001","amount":"-40.25","type":"WITHDRAWAL","note":"to bank"})",
                            R"({"account":"5001","amount":"-0.30","type":"TRANSFER_OUT","note":"to 5002"})",
                            R"({"account":"5001","amount":"100","type":"CREDIT_IN","note":"bonus"})",
                            R"({"account":"5001","amount":"-30","type":"CREDIT_OUT","note":"bonus taken back"})",
                            R"({"account":"5001","amount":"-2.50","type":"ADJUSTMENT","note":"monthly fee"})"};
    for (const char* body : ledger)
        ASSERT_EQ(broker->Control("/dev/balance", QString::fromUtf8(body)), 200) << body;
    // The credit lines moved the credit only.
    EXPECT_DOUBLE_EQ(StaffBalance(*admin.Office, QStringLiteral("5001")), balanceBefore + 207.45);
    const auto summary = Await(admin.Office->FetchAccountSummaryAsync(QStringLiteral("5001"), from, QDateTime::currentDateTimeUtc().addSecs(60)));
    ASSERT_TRUE(summary.Ok()) << summary.Error().toStdString();
    EXPECT_TRUE(summary.Value().Reconciliation.Ok) << summary.Value().Reconciliation.Difference.toStdString();

    const BarFigures bar = BarFigures::Of(summary.Value());
    EXPECT_EQ(bar.Funds.value(QStringLiteral("transfers")).ToText().toStdString(), "-0.30");
    // Credit is shown net: 100 - 30 = 70.00. Comparing the text also fixes the two decimals.
    EXPECT_EQ(bar.Funds.value(QStringLiteral("credit")).ToText().toStdString(), "70.00");
    EXPECT_EQ(bar.Funds.value(QStringLiteral("withdrawals")).ToText().toStdString(), "-40.25");
    EXPECT_EQ((bar.Opening + bar.BalanceLines + bar.Net).ToText().toStdString(), bar.Closing.ToText().toStdString()) << bar.Sum();
    // Guards against a period in which nothing moved, where the sum above would hold trivially.
    EXPECT_NE(bar.Opening, bar.Closing);
    EXPECT_TRUE(bar.Warning.isEmpty()) << bar.Warning.toStdString();
}

// Staff give 50 of credit and take 20 back through the money buttons' own calls, in a period with a deposit and a
// trade: the credit cell reads 30.00, the balance moves by the deposit and the trade only, and the period reconciles.
class PeriodCreditFlow : public StaffSuite {};

TEST_F(PeriodCreditFlow, StaffCreditFillsTheCreditCellAndStaysOutOfTheBalance) {
    using backoffice::MoneyDecisions;
    using backoffice::MoneyRun;
    auto admin = broker->Staff(QStringLiteral("admin2"));
    auto trader = broker->Trader();
    // The period starts after the account's opening deposit, so that it opens on a balance.
    const auto opening = Await(admin.Office->FetchFundsHistoryAsync(QStringLiteral("5001")));
    ASSERT_TRUE(opening.Ok() && !opening.Value().Rows.isEmpty());
    // The last row is the newest one, and the period starts 1 ms after it. That row then falls
    // before the period, and its balance becomes the opening.
    const QDateTime from = QDateTime::fromString(opening.Value().Rows.constLast().At, Qt::ISODateWithMs).addMSecs(1);
    ASSERT_TRUE(from.isValid());
    // The same object is passed to the deposit and to both credit adjustments.
    backoffice::MoneyOnce once;
    const backoffice::StaffFundsRequest deposit{QStringLiteral("DEPOSIT"), *ExactDecimal::Parse(QStringLiteral("125.00")),
                                                QStringLiteral("MANUAL"), QString(), QStringLiteral("wire"), QStringLiteral("pc-deposit-1"),
                                                QStringLiteral("USD")};
    EXPECT_EQ(Await(MoneyDecisions::RecordFundsAsync(*admin.Office, once, "5001", "5001", deposit)).Outcome, MoneyRun::Kind::Done);
    const auto opened = Await(trader.Api->PlaceMarketOrderAsync("EURUSD", "BUY", "0.10", "0", QString(), QString(), "pc-open-1"));
    ASSERT_TRUE(opened.Ok()) << opened.Error().toStdString();
    // Moves the price while the position is open; the test later requires a net result other than
    // zero.
    broker->Control("/dev/market/steps", R"({"steps":20})");
    ASSERT_TRUE(Await(trader.Api->ClosePositionAsync(opened.Value()["position"]["id"].String(), "0", std::nullopt, std::nullopt)).Ok());
    // Taken after the deposit and the trade but before the credit, so any change found afterwards
    // could only come from the credit.
    const double balance = StaffBalance(*admin.Office, QStringLiteral("5001"));
    // The sign gives the direction: "50" grants credit and "-20" takes it back.
    for (const auto& [amount, note] : {std::pair{"50", "bonus"}, std::pair{"-20", "bonus taken back"}})
        EXPECT_EQ(Await(MoneyDecisions::AdjustAsync(*admin.Office, once, "5001", MoneyDecisions::Credit, amount, "USD", note)),
                  (MoneyRun{MoneyRun::Kind::Done, "COMPLETED", {}, {}}))
            << amount;
    EXPECT_DOUBLE_EQ(StaffBalance(*admin.Office, QStringLiteral("5001")), balance);

    const auto summary = Await(admin.Office->FetchAccountSummaryAsync(QStringLiteral("5001"), from, QDateTime::currentDateTimeUtc().addSecs(60)));
    ASSERT_TRUE(summary.Ok()) << summary.Error().toStdString();
    // The server reports the two directions apart and both without a sign, whereas the bar nets
    // them: 50.00 - 20.00 = 30.00.
    EXPECT_EQ(summary.Value().Funds.CreditIn, QStringLiteral("50.00"));
    EXPECT_EQ(summary.Value().Funds.CreditOut, QStringLiteral("20.00"));
    const BarFigures bar = BarFigures::Of(summary.Value());
    EXPECT_EQ(bar.Funds.value(QStringLiteral("credit")).ToText().toStdString(), "30.00");
    EXPECT_EQ(bar.Funds.value(QStringLiteral("deposits")).ToText().toStdString(), "125.00");
    // The balance is a double, so it is printed with two decimals and parsed again before the
    // exact comparison.
    EXPECT_EQ(bar.Closing, *ExactDecimal::Parse(QString::number(balance, 'f', 2)));
    // The opening must be the balance after the last row before the period.
    EXPECT_EQ(bar.Opening, *ExactDecimal::Parse(QString::number(opening.Value().Rows.constLast().BalanceAfter, 'f', 2)));
    EXPECT_EQ((bar.Opening + bar.BalanceLines + bar.Net).ToText().toStdString(), bar.Closing.ToText().toStdString()) << bar.Sum();
    EXPECT_NE(bar.Net, ExactDecimal());
    EXPECT_TRUE(bar.Warning.isEmpty()) << bar.Warning.toStdString();

    // The funds history lists both credit lines, and its balance column stands still across them.
    const auto history = Await(admin.Office->FetchFundsHistoryAsync(QStringLiteral("5001")));
    ASSERT_TRUE(history.Ok()) << history.Error().toStdString();
    const auto& rows = history.Value().Rows;
    ASSERT_GE(rows.size(), 3);
    // The two credit lines were booked last, one after the other, so they are the final two rows.
    const auto last = rows.mid(rows.size() - 3);
    EXPECT_EQ(last[1].Type, QStringLiteral("CREDIT_IN"));
    EXPECT_EQ(last[2].Type, QStringLiteral("CREDIT_OUT"));
    for (const auto& row : {last[1], last[2]})
        EXPECT_DOUBLE_EQ(row.BalanceAfter, balance) << row.Type.toStdString();
}

}  // namespace
}  // namespace ondel::test
