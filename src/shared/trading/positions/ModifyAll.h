#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::trading {

// The preview of a modify-all change: typed numbers, points turned into prices, and the preview lines.
class ModifyAll {
public:
    static inline const QString Price = QStringLiteral("price");
    static inline const QString Points = QStringLiteral("points");
    static constexpr int ListEachUpTo = 4;

    // A (lots, is-buy) pair of one position.
    using Leg = std::pair<double, bool>;

    // A finite number above 0; "," counts as the decimal point.
    static std::optional<double> ParseNumber(const QString& text);
    static double PointsToPrice(bool isBuy, bool isStopLoss, double openPrice, double points, int digits);
    static QString SummaryLine(const QList<Leg>& legs);
    static QString PositionLine(const QString& label, bool isBuy, double lots, double openPrice, int digits,
                                const QString& slKind, const QString& slText, bool removeSl, const QString& tpKind,
                                const QString& tpText, bool removeTp);
};

}  // namespace ondel::trading
