/*
 * Supplies the wording, number formatting and workbook writer for a statement over a period. Times
 * are turned to UTC on construction, and the texts for the range and the creation time rely on
 * that. In the writer, a cell is first made with a placeholder for its column, and Row fills in
 * the column by position, so callers need not track columns. A cell takes the row number at the
 * moment it is made, so it has to go into the very next Row call.
 */
#include "shared/backoffice/statements/RangedStatement.h"

#include "shared/backoffice/dealing/ExposureScreen.h"
#include "shared/backoffice/statements/InitialBalance.h"
#include "shared/backoffice/statements/StatementMoney.h"
#include "shared/core/NumberFormat.h"

#include <cmath>

namespace ondel::backoffice {

using Pkg = trading::WorkbookPackage;

// A missing totals list is stored as an empty one, so the two cannot be told apart later. Because
// of the change to UTC, a period starting at 23:30 at UTC-5 prints the following day in Range.
RangedStatement::RangedStatement(QString subject, const QDateTime& from, const QDateTime& to, const QDateTime& now,
                                 QList<StatementAccount> accounts, std::optional<QList<api::SummaryTotal>> totals, bool detail,
                                 AccountStatement::Branding branding)
    : _subject(std::move(subject)), _from(from.toUTC()), _to(to.toUTC()), _now(now.toUTC()), _accounts(std::move(accounts)),
      _totals(totals.value_or(QList<api::SummaryTotal>())), _detail(detail), _b(std::move(branding)) {}

QString RangedStatement::Range() const {
    return _from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" \u2192 ") + _to.toString(QStringLiteral("yyyy-MM-dd"));
}

QString RangedStatement::Generated() const { return _now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC"); }

QList<std::pair<QString, QString>> RangedStatement::HeaderRows() const {
    return {{QStringLiteral("Broker"), _b.Broker},
            {Single() ? QStringLiteral("Account") : QStringLiteral("Statement"), _subject},
            {QStringLiteral("Period"), Range() + QStringLiteral(" (UTC)")},
            {QStringLiteral("Generated"), Generated()}};
}

QString RangedStatement::M(const QString& amount) { return StatementMoney::M(StatementMoney::Of(amount)); }
QString RangedStatement::M(double value) { return core::NumberFormat::Unsigned(value, 2, true); }

QString RangedStatement::Dur(const ManageDeal& trade) {
    if (trade.OpenedAt.isEmpty() || trade.ClosedAt.isEmpty())
        return QString();
    const auto d = TradeDuration::Of(trade.OpenedAt, trade.ClosedAt, QDateTime());
    return d ? TradeDuration::Text(*d) : QString();
}

QString RangedStatement::Status(const ManageDeal& trade) {
    // Deleted is tested first, so a deal that is both deleted and voided reads "deleted".
    if (trade.Deleted)
        return QStringLiteral("deleted");
    return trade.Status == u"VOIDED" ? QStringLiteral("voided") : QStringLiteral("closed");
}

// The sign is dropped, so -7 and 7 both give a cost of 7.
double RangedStatement::CommissionCost(const ManageDeal& trade) { return std::abs(trade.Commission); }

QString RangedStatement::CashType(const FundsHistoryRow& row) {
    // Tested before the general label, because a starting balance is itself an adjustment by type.
    return InitialBalance::Is(row) ? QStringLiteral("Initial balance") : FundsHistory::TypeLabel(row.Type);
}

QString RangedStatement::Reconciled(const api::PeriodSummary& summary) {
    if (summary.Reconciliation.Ok)
        return QStringLiteral("Reconciled: opening + every line = closing balance.");
    return QStringLiteral("Does not reconcile: difference ") + M(summary.Reconciliation.Difference) + u' ' + summary.Currency + u'.';
}

void RangedStatement::Xlsx::Sheet(const QString& name, const QList<int>& widths) {
    CloseSheet();
    _name = name;
    // Widths are appended to _cols, which therefore has to be empty here; CloseSheet clears it.
    // Column numbers start at 1.
    for (int i = 0; i < widths.size(); ++i)
        _cols += Pkg::Width(i + 1, i + 1, widths[i]);
    _r = 1;
}

QString RangedStatement::Xlsx::S(const QString& text, int style) const {
    QString cell;
    Pkg::Str(cell, QString(Marker) + QString::number(_r), QString(text).remove(Marker), style);
    return cell;
}

QString RangedStatement::Xlsx::Num(double value, int style) const {
    QString cell;
    Pkg::Num(cell, QString(Marker) + QString::number(_r), value, style, u"0.##########");
    return cell;
}

QString RangedStatement::Xlsx::M(const QString& amount) const { return Money(api::PeriodSummary::D(amount)); }

void RangedStatement::Xlsx::Row(const QStringList& cells) {
    _c = 0;
    QString row;
    for (const QString& cell : cells) {
        // The reference is the first marker of the cell: text cells hold none of their own.
        const qsizetype at = cell.indexOf(Marker);
        // In row 3 the second cell starts out with the marker plus 3, and the marker is replaced
        // by the column name for index 1. A cell without a marker is added as it is and uses up no
        // column.
        row += at < 0 ? cell : cell.left(at) + Col() + cell.mid(at + 1);
    }
    Pkg::Row(_rows, _r, row);
    ++_r;
}

QString RangedStatement::Xlsx::Col() { return Pkg::Col(_c++); }

void RangedStatement::Xlsx::CloseSheet() {
    if (!_name.isEmpty())
        _sheets.append({_name, _cols, _rows});
    _name.clear();
    _cols.clear();
    _rows.clear();
}

AccountStatement::Workbook RangedStatement::Xlsx::Build() {
    CloseSheet();
    // No digit counts are passed, so cells here have only the fixed styles to choose from, not
    // price styles by digit count.
    const auto r = Pkg::Build(_sheets, Pkg::Styles({}, true));
    return {r.Bytes, r.Error};
}

}  // namespace ondel::backoffice
