/*
 * Adds up a list of deals and words the totals as footer parts, one line, or a net amount with its
 * currency. Sum comes first and the wording functions read its Totals. Commission is held as a
 * positive magnitude in the totals and turns negative only when shown or netted.
 */
#include "shared/trading/history/HistoryTotals.h"

#include "shared/core/Decimal.h"
#include "shared/trading/positions/FooterText.h"
#include "shared/trading/numbers/MoneyText.h"
#include "shared/core/NumberFormat.h"

namespace ondel::trading {

// Zero is handled apart because negating 0.0 gives a negative zero, which could surface as a sign
// in formatted text.
double HistoryTotals::ClientCommission(double commission) {
    return commission == 0 ? 0.0 : -std::abs(commission);
}

// Commissions of -3 and 3 add up to 6, since either sign means a cost. Swap keeps its sign because
// it can be a gain or a charge. An empty list gives all zeros.
HistoryTotals::Totals HistoryTotals::Sum(const QList<Deal>& deals) {
    Totals t;
    t.Trades = static_cast<int>(deals.size());
    for (const Deal& d : deals) {
        t.Lots += d.Volume;
        t.Pnl += d.RealizedPnl;
        t.Commission += std::abs(d.Commission);
        t.Swap += d.Swap;
    }
    return t;
}

QString HistoryTotals::S(double value) {
    return NumberFormat::Unsigned(value, 2, true);
}

QList<FooterPart> HistoryTotals::Parts(const Totals& totals) {
    if (totals.Trades == 0)
        return {{QStringLiteral("NO CLOSED TRADES IN THIS RANGE"), {}, {}, {}}};
    const QString dot = QStringLiteral(" \u00B7 ");
    return {
        {{}, QString::number(totals.Trades) + QStringLiteral(" TRADE") + (totals.Trades == 1 ? QString() : QStringLiteral("S")), {}, {}},
        {{}, Decimal::Format(totals.Lots, 2) + QStringLiteral(" LOTS"), {}, dot},
        {QStringLiteral("P/L"), S(totals.Pnl), {}, dot},
        {QStringLiteral("COMMISSION"), S(-std::abs(totals.Commission)), {}, dot},
        {QStringLiteral("SWAP"), S(totals.Swap), {}, dot},
    };
}

QString HistoryTotals::Line(const Totals& totals) {
    return FooterText::Compose(Parts(totals));
}

// The net is profit plus swap minus the commission's magnitude: 100, -2 and 6 give 92.
QString HistoryTotals::NetValue(const Totals& totals, const QString& currency) {
    return S(totals.Net()) + u' ' + MoneyText::Unit(currency);
}

QString HistoryTotals::NetText(const Totals& totals, const QString& currency) {
    return QStringLiteral("NET ") + NetValue(totals, currency);
}

}  // namespace ondel::trading
