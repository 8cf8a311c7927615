/*
 * Builds the footer summary for open positions: Cells makes the labelled values, and Text joins
 * such cells into one line with a dot between them.
 */
#include "shared/trading/positions/PositionsFooter.h"

#include "shared/core/Decimal.h"
#include "shared/core/NumberFormat.h"

namespace ondel::trading {

namespace {

const QString PositionsDot = QStringLiteral(" \u00B7 ");

}  // namespace

QList<FooterCell> PositionsFooter::Cells(int count, double buyLots, double sellLots, double swap, double commission) {
    if (count == 0)
        return {};
    QString lots;
    // 0.005 is half of the last decimal shown, so a side that would print as 0.00 is left out:
    // 0.30 buy and 0.004 sell give "0.30 BUY". When both sides are that small, the buy form is
    // used.
    if (sellLots < 0.005)
        lots = Decimal::Format(buyLots, 2) + QStringLiteral(" BUY");
    else if (buyLots < 0.005)
        lots = Decimal::Format(sellLots, 2) + QStringLiteral(" SELL");
    else
        lots = Decimal::Format(buyLots, 2) + QStringLiteral(" BUY") + PositionsDot + Decimal::Format(sellLots, 2) + QStringLiteral(" SELL");
    return {
        {QStringLiteral("POSITIONS"), QString::number(count), {}, false},
        {QStringLiteral("LOTS"), lots, {}, true},
        {QStringLiteral("SWAP"), NumberFormat::Unsigned(swap, 2, true), {}, true},
        {QStringLiteral("COMMISSION"), NumberFormat::Unsigned(commission, 2, true), {}, true},
    };
}

QString PositionsFooter::Text(const QList<FooterCell>& cells) {
    QStringList parts;
    for (const FooterCell& c : cells)
        parts.append(c.Label + u' ' + c.Value);
    return parts.join(PositionsDot);
}
}  // namespace ondel::trading
