/*
 * Turns typed stop-loss and take-profit entries into prices and into lines that show what a change
 * will do. PositionLine reads each entry with ParseNumber, converts it with PointsToPrice when its
 * kind is Points, and leaves out a side with nothing to change. SummaryLine describes the
 * positions themselves by count, side and lots.
 */
#include "shared/trading/positions/ModifyAll.h"

#include "shared/io/Json.h"
#include "shared/trading/positions/GroupedPositions.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"

#include <QStringList>

#include <cmath>

namespace ondel::trading {

namespace {

const QString AllDot = QStringLiteral(" \u00B7 ");

QString AllLots(double lots) {
    return NumberFormat::Unsigned(lots, 2, false);
}

QString AllSide(bool isBuy) {
    return isBuy ? QStringLiteral("Buy") : QStringLiteral("Sell");
}

}  // namespace

std::optional<double> ModifyAll::ParseNumber(const QString& text) {
    // A comma counts as the decimal mark here, not as grouping: "1,25" reads as 1.25.
    const QString t = text.trimmed().replace(u',', u'.');
    const auto v = io::ParseInvariantDouble(t);
    if (!v || !std::isfinite(*v) || *v <= 0)
        return std::nullopt;
    return v;
}

double ModifyAll::PointsToPrice(bool isBuy, bool isStopLoss, double openPrice, double points, int digits) {
    const double distance = PriceRounding::TickSize(digits) * points;
    // A buy's stop and a sell's target lie below the open price, the other two above it. With a
    // tick of 0.01, 50 points on a buy opened at 100 put the stop at 99.50 and the target at
    // 100.50.
    const double level = isBuy == isStopLoss ? openPrice - distance : openPrice + distance;
    return PriceRounding::RoundToTick(level, digits);
}

QString ModifyAll::SummaryLine(const QList<Leg>& legs) {
    QStringList parts{GroupedPositions::CountText(static_cast<int>(legs.size()))};
    // Short lists name each leg; longer ones give one total per side.
    if (legs.size() <= ListEachUpTo) {
        for (const auto& [lots, isBuy] : legs)
            parts.append(AllSide(isBuy) + u' ' + AllLots(lots));
    } else {
        double buy = 0, sell = 0;
        // Flags, not totals, decide whether a side is named, so a side whose lots add up to zero
        // still appears.
        bool anyBuy = false, anySell = false;
        for (const auto& [lots, isBuy] : legs) {
            (isBuy ? buy : sell) += lots;
            (isBuy ? anyBuy : anySell) = true;
        }
        if (anyBuy)
            parts.append(QStringLiteral("Buy ") + AllLots(buy));
        if (anySell)
            parts.append(QStringLiteral("Sell ") + AllLots(sell));
    }
    return parts.join(AllDot);
}

QString ModifyAll::PositionLine(const QString& label, bool isBuy, double lots, double openPrice, int digits,
                                const QString& slKind, const QString& slText, bool removeSl, const QString& tpKind,
                                const QString& tpText, bool removeTp) {
    auto part = [&](const QString& name, bool isStopLoss, const QString& kind, const QString& text, bool remove) -> QString {
        // Removal comes first, so text still present in the entry is ignored.
        if (remove)
            return name + QStringLiteral(" removed");
        const auto value = ParseNumber(text);
        // An empty or unreadable entry yields no part, the same as leaving that level alone.
        if (!value)
            return QString();
        const double price = kind == Points ? PointsToPrice(isBuy, isStopLoss, openPrice, *value, digits) : *value;
        return name + u' ' + PriceRounding::Format(price, digits);
    };
    QStringList parts;
    for (const QString& p : {part(QStringLiteral("SL"), true, slKind, slText, removeSl),
                             part(QStringLiteral("TP"), false, tpKind, tpText, removeTp)}) {
        if (!p.isEmpty())
            parts.append(p);
    }
    // With neither level changed the whole line is empty, without even the position's heading.
    if (parts.isEmpty())
        return QString();
    const QString head = (label.isEmpty() ? QString() : label + u' ') + AllSide(isBuy) + u' ' + AllLots(lots);
    parts.prepend(head);
    return parts.join(AllDot);
}

}  // namespace ondel::trading
