#include "shared/charting/drawings/PositionMoney.h"

#include "shared/core/Decimal.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

double PositionMoney::PointSize(int digits) { return std::pow(10.0, -std::max(digits, 0)); }

std::optional<double> PositionMoney::Amount(double points, std::optional<double> lots,
                                            std::optional<double> pointValuePerLot) {
    if (!lots || *lots <= 0 || !pointValuePerLot)
        return std::nullopt;
    return *lots * points * *pointValuePerLot;
}

QString PositionMoney::AmountText(double points, std::optional<double> lots, std::optional<double> pointValuePerLot) {
    const auto amount = Amount(points, lots, pointValuePerLot);
    if (!amount)
        return {};
    return QStringLiteral(" \u00b7 Amount ") + core::Decimal::Format(*amount, u"0.00");
}

std::optional<double> PositionMoney::OpenPnl(bool isLong, double entry, std::optional<double> last, int digits,
                                             std::optional<double> lots, std::optional<double> pointValuePerLot) {
    if (!last || *last <= 0)
        return std::nullopt;
    return Amount((isLong ? *last - entry : entry - *last) / PointSize(digits), lots, pointValuePerLot);
}

double PositionMoney::Percent(double points, double entry, int digits) {
    if (entry == 0)
        return 0;
    return std::abs(points * PointSize(digits)) / std::abs(entry) * 100;
}

}  // namespace ondel::charting
