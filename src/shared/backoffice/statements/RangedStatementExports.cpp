/*
 * Writes a ranged statement as CSV text and as an xlsx workbook, from the same accounts, totals
 * and detail flag that the HTML form reads. The CSV is one string grown line by line through small
 * cell formatters; the workbook is a run of sheets and rows handed to an Xlsx builder and built
 * once at the end. Totals and balances are taken as the server gave them and only reformatted, so
 * nothing is summed here. Both forms take an account's summary figures from the SummaryBar model
 * and strip their display formatting before writing them as numbers.
 */
#include "shared/backoffice/statements/RangedStatement.h"

#include "shared/backoffice/statements/StatementCsv.h"
#include "shared/backoffice/statements/StatementMoney.h"
#include "shared/backoffice/statements/SummaryBar.h"
#include "shared/core/CsvField.h"
#include "shared/core/Decimal.h"
#include "shared/core/FormulaGuard.h"

namespace ondel::backoffice {

namespace {

// A text cell: guarded, quoted only when it must be.
QString RcText(const QString& text) { return core::CsvField::WhenNeeded(core::FormulaGuard::Cell(text)); }

// For amounts that arrive as text: they pass through StatementMoney instead of a double. RcN is
// the counterpart for fields that are doubles already, and writes two decimals, so 1234.5 becomes
// 1234.50.
QString RcP(const QString& amount) { return StatementMoney::Plain(StatementMoney::Of(amount)); }
QString RcN(double value) { return core::Decimal::Format(value, u"0.00", core::Decimal::Minus::Hyphen); }

void RcLine(QString& out, std::initializer_list<QString> fields) { core::CsvField::AppendLine(out, fields, QLatin1StringView("\r\n")); }

// A summary-bar value as a plain number text: grouping dropped, the ASCII minus.
QString RcBarValue(const QString& value) {
    // The bar's values are formatted for reading. A text such as "−1,250.00" must become
    // "-1250.00" before it can serve as a number; a percent sign is left in place, and ToXlsx
    // relies on that to tell rates from amounts.
    QString v = value;
    v.remove(u',');
    v.replace(QChar(0x2212), u'-');
    return v;
}

QString RcTicket(const ManageDeal& d) {
    // Drops one leading "#", so "#1042" is written as "1042"; a ticket text without the mark
    // passes unchanged.
    QString t = d.TicketText();
    if (t.startsWith(u'#'))
        t.remove(0, 1);
    return t;
}

}  // namespace

// Builds the text in a fixed order: header rows, then for a statement that is not Single() the
// account table and the currency totals, then one section per account. Sections have different
// column counts, so blank lines set them apart and a reader cannot treat the whole text as one
// table.
QString RangedStatement::ToCsv() const {
    QString out;
    qsizetype rows = 0;
    // A size estimate only: the 20 extra lines per account stand for its headings and summary. A
    // wrong guess costs a reallocation or some spare memory, never content.
    for (const StatementAccount& a : _accounts)
        rows += a.Trades.size() + a.Cash.size() + 20;
    out.reserve(2048 + rows * 130);
    for (const auto& [label, value] : HeaderRows())
        RcLine(out, {RcText(label), RcText(value)});
    out += QLatin1String("\r\n");
    const bool single = Single();
    if (!single) {
        RcLine(out, {QStringLiteral("Account"), QStringLiteral("Name"), QStringLiteral("Currency"), QStringLiteral("Opening"), QStringLiteral("Trades"),
                     QStringLiteral("Gross P/L"), QStringLiteral("Commission"), QStringLiteral("Swap"), QStringLiteral("Deposits"),
                     QStringLiteral("Withdrawals"), QStringLiteral("Net"), QStringLiteral("Closing"), QStringLiteral("Reconciled")});
        for (const StatementAccount& a : _accounts) {
            const api::PeriodSummary& s = a.Summary;
            RcLine(out, {RcText(s.AccountNumber), RcText(a.FullName), RcText(s.Currency), RcP(s.OpeningBalance), QString::number(s.Trades.Count),
                         RcP(s.Trades.GrossPnl), RcP(s.Trades.Commission), RcP(s.Trades.Swap), RcP(s.Funds.Deposits), RcP(s.Funds.Withdrawals),
                         RcP(s.Net), RcP(s.ClosingBalance), s.Reconciliation.Ok ? QStringLiteral("yes") : QStringLiteral("no")});
        }
        out += QLatin1String("\r\n");
        RcLine(out, {QStringLiteral("Total currency"), QStringLiteral("Accounts"), QStringLiteral("Opening"), QStringLiteral("Trades"),
                     QStringLiteral("Win rate %"), QStringLiteral("Gross P/L"), QStringLiteral("Commission"), QStringLiteral("Swap"),
                     QStringLiteral("Deposits"), QStringLiteral("Withdrawals"), QStringLiteral("Net"), QStringLiteral("Closing"),
                     QStringLiteral("Reconciled")});
        for (const api::SummaryTotal& t : _totals)
            RcLine(out, {RcText(t.Currency), QString::number(t.Accounts), RcP(t.OpeningBalance), QString::number(t.Trades.Count),
                         RcP(t.Trades.WinRate), RcP(t.Trades.GrossPnl), RcP(t.Trades.Commission), RcP(t.Trades.Swap), RcP(t.Funds.Deposits),
                         RcP(t.Funds.Withdrawals), RcP(t.Net), RcP(t.ClosingBalance), t.Reconciled ? QStringLiteral("yes") : QStringLiteral("no")});
        // Several accounts without detail end after the totals. A single account carries on
        // without detail, because its section below is then the only place its figures appear.
        if (!_detail)
            return out;
    }
    for (const StatementAccount& a : _accounts) {
        const api::PeriodSummary& s = a.Summary;
        out += QLatin1String("\r\n");
        RcLine(out, {QStringLiteral("Account"), RcText(s.AccountNumber), RcText(a.FullName), RcText(s.Currency)});
        RcLine(out, {QStringLiteral("Opening balance"), RcP(s.OpeningBalance)});
        // Only the trade table depends on the detail flag. The cash movements below it are written
        // for a single account even when detail is off.
        if (_detail) {
            RcLine(out, {QStringLiteral("Ticket"), QStringLiteral("Symbol"), QStringLiteral("Side"), QStringLiteral("Lots"), QStringLiteral("Open"),
                         QStringLiteral("Close"), QStringLiteral("Opened (UTC)"), QStringLiteral("Closed (UTC)"), QStringLiteral("Duration"),
                         QStringLiteral("Commission"), QStringLiteral("Swap"), QStringLiteral("P/L"), QStringLiteral("Status")});
            // Commission and swap are written as costs, so a Swap of -1.50 appears as 1.50. A
            // trade without a realized result gets an empty cell, which keeps "no result" apart
            // from a result of 0.00.
            for (const ManageDeal& d : a.Trades)
                RcLine(out, {RcText(RcTicket(d)), RcText(d.Symbol), RcText(Side(d.Side)), RcN(d.Volume), StatementCsv::F(d.OpenPrice),
                             StatementCsv::F(d.ClosePrice), RcText(d.OpenedAt), RcText(d.ClosedAt), RcText(Dur(d)), RcN(CommissionCost(d)),
                             RcN(SwapCost(d)), d.RealizedPnl ? RcN(*d.RealizedPnl) : QString(), Status(d)});
        }
        RcLine(out, {QStringLiteral("Date (UTC)"), QStringLiteral("Type"), QStringLiteral("Amount"), QStringLiteral("Reason")});
        for (const FundsHistoryRow& c : a.Cash)
            RcLine(out, {RcText(c.At), RcText(CashType(c)), RcN(c.Amount), RcText(c.Note)});
        // Flattens the grouped bar to one line per item, with the group code repeated in the first
        // field so that a line can be understood alone.
        const SummaryBar::Model bar = SummaryBar::Build(s, a.InitialBalance, QString());
        for (const SummaryBar::Group& g : bar.Groups)
            for (const SummaryBar::Item& item : g.Items)
                RcLine(out, {RcText(g.Code), RcText(item.Label), StatementCsv::F(RcBarValue(item.Value))});
        RcLine(out, {QStringLiteral("NET P/L"), RcP(s.Trades.NetPnl)});
        RcLine(out, {QStringLiteral("Closing balance"), RcP(s.ClosingBalance)});
        // Writes "ok", or the server's difference in the same field, for example "difference
        // 12.50". Nothing is recomputed here.
        RcLine(out, {QStringLiteral("Reconciliation"),
                     s.Reconciliation.Ok ? QStringLiteral("ok") : QStringLiteral("difference ") + RcP(s.Reconciliation.Difference)});
    }
    return out;
}

// Fills the Summary sheet, then Trades when detail is on, then Cash flow. Rows land in the sheet
// opened last, so a Sheet call must come before the rows meant for it. The width lists run
// parallel to the header titles: 13 for Summary, 14 for Trades and 5 for Cash flow. A new column
// needs a width, a title and a cell at the same position.
AccountStatement::Workbook RangedStatement::ToXlsx() const {
    Xlsx x;
    x.Sheet(QStringLiteral("Summary"), {14, 22, 8, 12, 8, 12, 12, 12, 12, 12, 12, 12, 10});
    x.Row({x.S(_b.Broker + QStringLiteral(" · Statement · ") + _subject, Xlsx::Bold)});
    x.Row({x.S(Range() + QStringLiteral(" (UTC) · generated ") + Generated())});
    x.Row();
    const auto header = [&](std::initializer_list<const char*> titles) {
        QStringList cells;
        for (const char* t : titles)
            cells << x.S(QString::fromUtf8(t), Xlsx::Bold);
        x.Row(cells);
    };
    header({"Account", "Name", "Ccy", "Opening", "Trades", "Gross P/L", "Commission", "Swap", "Deposits", "Withdrawals", "Net", "Closing",
            "Reconciled"});
    // Unlike the CSV, the workbook keeps this table for a single account too; only the totals
    // below depend on Single().
    for (const StatementAccount& a : _accounts) {
        const api::PeriodSummary& s = a.Summary;
        x.Row({x.S(s.AccountNumber), x.S(a.FullName), x.S(s.Currency), x.M(s.OpeningBalance), x.N(s.Trades.Count), x.M(s.Trades.GrossPnl),
               x.M(s.Trades.Commission), x.M(s.Trades.Swap), x.M(s.Funds.Deposits), x.M(s.Funds.Withdrawals), x.M(s.Net), x.M(s.ClosingBalance),
               x.S(s.Reconciliation.Ok ? QStringLiteral("yes") : QStringLiteral("diff ") + s.Reconciliation.Difference)});
    }
    if (!Single()) {
        x.Row();
        header({"Total ccy", "Accounts", "", "Opening", "Trades", "Gross P/L", "Commission", "Swap", "Deposits", "Withdrawals", "Net", "Closing",
                "Reconciled"});
        // The empty third cell stands where the account table has its currency. Cells get their
        // column from their position in the row, so leaving it out would shift Opening and all
        // later figures one column to the left.
        for (const api::SummaryTotal& t : _totals)
            x.Row({x.S(t.Currency, Xlsx::Bold), x.N(t.Accounts), x.S(QString()), x.M(t.OpeningBalance), x.N(t.Trades.Count),
                   x.M(t.Trades.GrossPnl), x.M(t.Trades.Commission), x.M(t.Trades.Swap), x.M(t.Funds.Deposits), x.M(t.Funds.Withdrawals),
                   x.M(t.Net), x.M(t.ClosingBalance), x.S(t.Reconciled ? QStringLiteral("yes") : QStringLiteral("no"))});
    }
    for (const StatementAccount& a : _accounts) {
        const api::PeriodSummary& s = a.Summary;
        x.Row();
        x.Row({x.S(s.AccountNumber + QStringLiteral(" · ") + a.FullName, Xlsx::Bold)});
        // These blocks are written for all accounts whether or not detail is on. The blank third
        // cell puts the values in the fourth column, under Opening.
        const SummaryBar::Model bar = SummaryBar::Build(s, a.InitialBalance, QString());
        for (const SummaryBar::Group& g : bar.Groups)
            for (const SummaryBar::Item& item : g.Items) {
                // A value that is no amount (the win rate with its "%") stays text rather than a money cell of 0.
                const QString value = RcBarValue(item.Value);
                const auto number = Num(value);
                x.Row({x.S(g.Code), x.S(item.Label), x.S(QString()), number ? x.Money(*number) : x.S(value)});
            }
        x.Row({x.S(QStringLiteral("NET P/L"), Xlsx::Bold), x.S(QString()), x.S(QString()), x.M(s.Trades.NetPnl)});
    }
    if (_detail) {
        x.Sheet(QStringLiteral("Trades"), {12, 14, 12, 8, 8, 12, 12, 20, 20, 10, 12, 12, 12, 10});
        header({"Account", "Ticket", "Symbol", "Side", "Lots", "Open", "Close", "Opened (UTC)", "Closed (UTC)", "Duration", "Commission", "Swap",
                "P/L", "Status"});
        // A price that reads as a number becomes a numeric cell without the money style; one that
        // does not is kept as its text, so nothing is lost.
        const auto price = [&](const QString& text) {
            const auto v = Num(text);
            return v ? x.Num(*v) : x.S(text);
        };
        // A ticket is numeric only when it is above zero; otherwise its cell is left blank, and
        // still holds its place in the row.
        for (const StatementAccount& a : _accounts)
            for (const ManageDeal& d : a.Trades)
                x.Row({x.S(a.Summary.AccountNumber), d.Ticket > 0 ? x.N(d.Ticket) : x.S(QString()), x.S(d.Symbol), x.S(Side(d.Side)),
                       x.Num(d.Volume, Xlsx::Vol), price(d.OpenPrice), price(d.ClosePrice), x.S(d.OpenedAt), x.S(d.ClosedAt), x.S(Dur(d)),
                       x.Money(CommissionCost(d)), x.Money(SwapCost(d)), d.RealizedPnl ? x.Money(*d.RealizedPnl) : x.S(QString()),
                       x.S(Status(d))});
    }
    // Always added, even with no cash movements, in which case it holds just its header row.
    x.Sheet(QStringLiteral("Cash flow"), {12, 20, 18, 12, 48});
    header({"Account", "Date (UTC)", "Type", "Amount", "Reason"});
    for (const StatementAccount& a : _accounts)
        for (const FundsHistoryRow& c : a.Cash)
            x.Row({x.S(a.Summary.AccountNumber), x.S(c.At), x.S(CashType(c)), x.Money(c.Amount), x.S(c.Note)});
    return x.Build();
}

}  // namespace ondel::backoffice
