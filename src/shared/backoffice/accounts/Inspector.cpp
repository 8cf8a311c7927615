/*
 * Builds the labelled figures for one account from its record and an optional margin row. The
 * row's equity, position count and floating P/L win when it is there; without it equity is balance
 * plus credit and the other two count as zero. Each money text goes through M and gets the account
 * currency appended, and a short tone code goes with it where the value calls for one.
 */
#include "shared/backoffice/accounts/Inspector.h"

#include "shared/core/Decimal.h"

#include <cmath>

namespace ondel::backoffice {

QString InspectorFigures::M(double amount) { return core::Decimal::Format(amount, u"#,##0.00", core::Decimal::Minus::True); }

QList<Figure> InspectorFigures::For(const ManageAccount& a, const std::optional<MarginRow>& row) {
    const int n = row ? row->PositionCount : 0;
    const double equity = row ? row->Equity : a.Balance + a.Credit;
    const QString suffix = u' ' + a.Currency;
    const QString mu = QStringLiteral("mu"), dn = QStringLiteral("dn");
    QList<Figure> figures{
        {QStringLiteral("Balance"), M(a.Balance) + suffix, a.Balance < 0 ? dn : QString(), {}},
        {QStringLiteral("Equity"), M(equity) + suffix, equity < 0 ? dn : QString(), {}},
        {QStringLiteral("Credit"), M(a.Credit) + suffix, a.Credit > 0 ? QStringLiteral("am") : mu, {}},
    };
    // A level equal to the margin call level already gets the "dn" tone.
    if (row && row->MarginLevel && n > 0)
        figures.append({QStringLiteral("Margin level (%)"), core::Decimal::Format(*row->MarginLevel, u"#,##0.0", core::Decimal::Minus::True),
                         *row->MarginLevel <= row->MarginCallLevel ? dn : QString(), {}});
    const double pnl = row ? row->FloatingPnl : 0;
    // The minus sign is set by hand before the absolute amount, so -12.5 reads as a minus and
    // 12.50. A result of exactly zero with open positions is toned "up"; without positions it is
    // muted.
    if (n > 0)
        figures.append({QStringLiteral("Floating P/L"), (pnl < 0 ? QStringLiteral("\u2212") : QString()) + M(std::fabs(pnl)) + suffix,
                        pnl >= 0 ? QStringLiteral("up") : dn, {}});
    else
        figures.append({QStringLiteral("Floating P/L"), QStringLiteral("0.00") + suffix, mu, {}});
    figures.append({QStringLiteral("Open positions"), QString::number(n), n > 0 ? QString() : mu, {}});
    return figures;
}

}  // namespace ondel::backoffice
