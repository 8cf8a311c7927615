/*
 * Works out the figures and words of a symbol group from its legs, and translates between view
 * modes and their labels. A mode or label other than "flat", in whatever letter case, falls back
 * to the by-symbol view. Summarize and SideText add up the lots separately, rounding to 6 and 2
 * places.
 */
#include "shared/trading/positions/GroupedPositions.h"

#include "shared/core/Decimal.h"
#include "shared/core/TimeText.h"

#include <cmath>

namespace ondel::trading {

const QStringList& GroupedPositions::Labels() {
    static const QStringList labels = {"By symbol", "Flat"};
    return labels;
}

QString GroupedPositions::Normalize(const QString& mode) {
    return mode.compare(QLatin1String("flat"), Qt::CaseInsensitive) == 0 ? Flat : BySymbol;
}

QString GroupedPositions::LabelOf(const QString& mode) {
    return Normalize(mode) == Flat ? QStringLiteral("Flat") : QStringLiteral("By symbol");
}

QString GroupedPositions::FromLabel(const QString& label) {
    return label.compare(QLatin1String("Flat"), Qt::CaseInsensitive) == 0 ? Flat : BySymbol;
}

// The average entry is weighted by lots over both sides: a buy of 1 lot at 100 and a sell of 3 at
// 104 give net -2 and average 412 / 4 = 103. A leg without Pnl adds nothing to the profit.
GroupSummary GroupedPositions::Summarize(const QList<GroupLeg>& legs) {
    double net = 0, total = 0, weighted = 0, pnl = 0;
    for (const GroupLeg& leg : legs) {
        net += leg.IsBuy ? leg.Lots : -leg.Lots;
        total += leg.Lots;
        weighted += leg.Lots * leg.OpenPrice;
        pnl += leg.Pnl.value_or(0);
    }
    return {static_cast<int>(legs.size()), Decimal::RoundHalfEven(net, 6), total > 0 ? weighted / total : 0.0, pnl};
}

QString GroupedPositions::SideText(const QList<GroupLeg>& legs) {
    double buys = 0, sells = 0;
    for (const GroupLeg& leg : legs)
        (leg.IsBuy ? buys : sells) += leg.Lots;
    buys = Decimal::RoundHalfEven(buys, 2);
    sells = Decimal::RoundHalfEven(sells, 2);
    // The exact comparison relies on the rounding above, without which 0.1 + 0.2 would differ from
    // 0.3. An empty group also ends here.
    if (buys == sells)
        return Hedged;
    return buys > sells ? QStringLiteral("BUY") : QStringLiteral("SELL");
}

QString GroupedPositions::NetLotsText(double net) {
    // Anything under half a cent of a lot shows as zero without a sign. The negated form sends NaN
    // here too, as its comparisons are false.
    if (!(std::abs(net) >= 0.005))
        return QStringLiteral("0.00");
    return (net > 0 ? QStringLiteral("+") : QStringLiteral("-")) + Decimal::Format(std::abs(net), 2);
}

std::optional<QDateTime> GroupedPositions::OldestOpened(const QStringList& times) {
    std::optional<QDateTime> oldest;
    for (const QString& t : times) {
        const auto at = TimeText::ParseUtc(t);
        // Times that do not parse are skipped, so the result is empty only when none could be
        // read.
        if (at && (!oldest || *at < *oldest))
            oldest = at;
    }
    return oldest;
}

QString GroupedPositions::CountText(int n) {
    return n == 1 ? QStringLiteral("1 position") : QString::number(n) + QStringLiteral(" positions");
}

}  // namespace ondel::trading
