/*
 * Picks the pending orders that fit a clicked price relative to bid and ask, and decides when the
 * action column may be wide.
 */
#include "shared/trading/ticket/ChartOrderMenu.h"

namespace ondel::trading {

QList<ChartOrderMenu::Option> ChartOrderMenu::Options(double price, double bid, double ask) {
    QList<Option> options;
    if (!(bid > 0) || !(price > 0))
        return options;
    // Without an ask, the bid stands for both sides. With bid 1.1000 and ask 1.1002, a click at
    // 1.1001 offers BUY LIMIT and SELL LIMIT.
    const double a = ask > 0 ? ask : bid;
    if (price < a)
        options.append({QStringLiteral("BUY"), QStringLiteral("LIMIT")});
    if (price < bid)
        options.append({QStringLiteral("SELL"), QStringLiteral("STOP")});
    if (price > bid)
        options.append({QStringLiteral("SELL"), QStringLiteral("LIMIT")});
    if (price > a)
        options.append({QStringLiteral("BUY"), QStringLiteral("STOP")});
    return options;
}

QString ChartOrderMenu::Where(double price, double bid, double ask) {
    const double a = ask > 0 ? ask : bid;
    if (price < bid)
        return QStringLiteral("below market");
    if (price > a)
        return QStringLiteral("above market");
    return QStringLiteral("inside the spread");
}

bool RowActions::WideFits(double availableWidth, double otherColumns, bool compactNow) {
    // With other columns of 400, wide holds down to 567.5, but compact turns wide only from 579.5.
    return availableWidth + 0.5 >= otherColumns + WideWidth + (compactNow ? Hysteresis : 0);
}

}  // namespace ondel::trading
