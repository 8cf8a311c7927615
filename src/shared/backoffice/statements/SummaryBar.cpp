/*
 * Turns a period summary into display texts in two steps. Build reads the amounts as exact
 * decimals, works out the differences and formats them into three groups plus the net result,
 * balances and warning; Cells then lays that model out under its own titles and adds a fourth
 * group for net and balance. Cells does no arithmetic, so the figures are settled in Build. Lines
 * for rarer money movements appear only when their amount is at least half a cent.
 */
#include "shared/backoffice/statements/SummaryBar.h"

#include "shared/backoffice/statements/StatementMoney.h"
#include "shared/core/TimeText.h"

#include <QLocale>

namespace ondel::backoffice {

using core::ExactDecimal;
using Money = StatementMoney;

namespace {

const ExactDecimal HalfCent = *ExactDecimal::Parse(u"0.005");

// Half a cent is the smallest amount that can show as a cent: 0.005 counts, while 0.0049 would
// only print as 0.00.
bool BarNonZero(const ExactDecimal& v) { return v.Abs() >= HalfCent; }

SummaryBar::Item BarItem(const QString& label, const ExactDecimal& value, bool toned = false) {
    return {label, Money::M(value), toned ? Money::Tone(value) : QString()};
}

}  // namespace

QString SummaryBar::M(double value) { return Money::M(value); }
QString SummaryBar::M(const QString& amount) { return Money::M(Money::Of(amount)); }
QString SummaryBar::Tone(double value) { return value > 0.004 ? QStringLiteral("up") : value < -0.004 ? QStringLiteral("dn") : QString(); }
// An amount that cannot be read counts as 0, so its optional line is left out.
bool SummaryBar::NonZero(const QString& amount) { return BarNonZero(Money::Of(amount)); }

SummaryBar::Model SummaryBar::Build(const api::PeriodSummary& summary, double initialBalance, const QString& openedLabel) {
    const api::SummaryTrades& t = summary.Trades;
    const api::SummaryFunds& f = summary.Funds;
    const ExactDecimal initial = Money::Of(initialBalance);
    const bool split = BarNonZero(initial);

    // The win rate is printed without scaling, so it must arrive as a percentage: 62.5 shows as
    // "62.50%".
    Group activity{Activity,
                   {{QStringLiteral("closed trades"), QString::number(t.Count), QString()},
                    {QStringLiteral("volume (lots)"), Money::Of(t.VolumeLots).Format(u"#,##0.00"), QString()},
                    {QStringLiteral("win rate"), Money::Of(t.WinRate).Format(u"0.00") + u'%', QString()}}};

    Group trading{Trading,
                  {BarItem(QStringLiteral("gross P/L"), Money::Of(t.GrossPnl), true),
                   BarItem(QStringLiteral("commission"), Money::Of(t.Commission)), BarItem(QStringLiteral("swap"), Money::Of(t.Swap))}};
    // Decided by the count and not the amount, so voided trades that net to 0.00 are still shown.
    if (summary.Voided.Count > 0)
        trading.Items.append(BarItem(QStringLiteral("voided (") + QString::number(summary.Voided.Count) + u')',
                                     Money::Of(summary.Voided.Net), true));

    Group cash{CashFlow, {}};
    const ExactDecimal deposits = Money::Of(f.Deposits);
    // Deposits are toned only when positive; a negative sum stays plain instead of "dn".
    cash.Items.append({QStringLiteral("deposits"), Money::M(deposits), Money::Tone(deposits) == u"up" ? QStringLiteral("up") : QString()});
    cash.Items.append(BarItem(QStringLiteral("withdrawals"), Money::Of(f.Withdrawals)));
    cash.Items.append(BarItem(QStringLiteral("credit"), Money::Of(f.CreditIn) - Money::Of(f.CreditOut)));
    if (NonZero(f.CreditUsed))
        cash.Items.append(BarItem(QStringLiteral("credit used"), Money::Of(f.CreditUsed)));
    if (split)
        cash.Items.append(BarItem(QStringLiteral("initial balance"), initial));
    // The opening day takes the place of the opening balance line, so the two never appear
    // together.
    if (!openedLabel.isEmpty())
        cash.Items.append({QStringLiteral("opened"), openedLabel, QString()});
    else if (NonZero(summary.OpeningBalance))
        cash.Items.append(BarItem(QStringLiteral("opening"), Money::Of(summary.OpeningBalance)));
    // The initial balance is taken out here because it has its own line above. With adjustments of
    // 1,000 and an initial balance of 800, the bar shows 800.00 and 200.00, and the group still
    // adds up.
    cash.Items.append(BarItem(QStringLiteral("adjustments"), Money::Of(f.Adjustments) - initial, true));
    // Each side is tested, not the difference: 50 in and 50 out still gives a line, showing 0.00.
    if (NonZero(f.TransfersIn) || NonZero(f.TransfersOut))
        cash.Items.append(BarItem(QStringLiteral("transfers"), Money::Of(f.TransfersIn) - Money::Of(f.TransfersOut)));
    if (NonZero(f.Nbp))
        cash.Items.append(BarItem(QStringLiteral("write-off"), Money::Of(f.Nbp)));
    if (NonZero(f.IbCommission))
        cash.Items.append(BarItem(QStringLiteral("IB commission"), Money::Of(f.IbCommission)));
    if (NonZero(f.DeletedTrades))
        cash.Items.append(BarItem(QStringLiteral("deleted trades"), Money::Of(f.DeletedTrades)));

    Model m;
    // The order matters, since Cells pairs groups with titles by position.
    m.Groups = {activity, trading, cash};
    const ExactDecimal net = Money::Of(t.NetPnl);
    m.NetPnl = Money::M(net);
    m.NetTone = Money::Tone(net);
    m.Opening = M(summary.OpeningBalance);
    m.Closing = M(summary.ClosingBalance);
    m.Currency = summary.Currency;
    m.InitialSplit = split;
    // Left unset when the period reconciles, which Cells turns into an empty tip.
    if (!summary.Reconciliation.Ok)
        m.Warning = QStringLiteral("The period does not reconcile: difference ") + M(summary.Reconciliation.Difference) + u' ' +
                    summary.Currency;
    return m;
}

QList<SummaryBar::CellGroup> SummaryBar::Cells(const Model& model) {
    QList<CellGroup> out;
    const QString titles[] = {TradesTitle, ResultTitle, FundsTitle};
    // Bounded by the titles and by the model, so a default model with no groups gives just the net
    // group.
    for (int i = 0; i < 3 && i < model.Groups.size(); ++i) {
        CellGroup g{titles[i], {}};
        for (const Item& item : model.Groups[i].Items)
            g.Cells.append({item.Label, item.Value, item.Tone, false, QString()});
        out.append(g);
    }
    const QString suffix = model.Currency.isEmpty() ? QString() : QStringLiteral(" (") + model.Currency + u')';
    // The warning is carried as the tip of the net cell, and the balance cell's tip shows how the
    // balance moved from opening to closing.
    out.append({NetTitle,
                {{NetPnlLabel + suffix, model.NetPnl, model.NetTone, true, model.Warning.value_or(QString())},
                 {BalanceLabel + suffix, model.Closing, QString(), false,
                  QStringLiteral("Opening ") + model.Opening + QStringLiteral(" \u2192 closing ") + model.Closing}}});
    return out;
}

QString SummaryBar::OpenedLabel(const QString& opened, const QString& from, const QString& to) {
    const auto at = core::TimeText::ParseUtc(opened);
    const auto start = core::TimeText::ParseUtc(from);
    const auto end = core::TimeText::ParseUtc(to);
    // Both ends belong to the period. An unreadable opening or start gives no label, while an
    // unreadable end leaves the period open.
    if (!at || !start || *at < *start || (end && *at > *end))
        return QString();
    // The C locale keeps month names in English whatever the user's settings.
    return QLocale::c().toString(at->toUTC(), QStringLiteral("d MMM"));
}

}  // namespace ondel::backoffice
