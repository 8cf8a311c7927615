#pragma once

#include <QString>

#include <optional>

namespace ondel::charting {

// Money figures of a position tool's labels. A point is one unit of the symbol's last digit.
class PositionMoney {
public:
    static std::optional<double> Amount(double points, std::optional<double> lots,
                                        std::optional<double> pointValuePerLot);
    // " · Amount 1234.50", or empty without an amount.
    static QString AmountText(double points, std::optional<double> lots, std::optional<double> pointValuePerLot);
    // Profit (positive) or loss of the planned position at the last price.
    static std::optional<double> OpenPnl(bool isLong, double entry, std::optional<double> last, int digits,
                                         std::optional<double> lots, std::optional<double> pointValuePerLot);
    // A move of `points` in percent of the entry price; 0 for an entry of 0.
    static double Percent(double points, double entry, int digits);
    static double PointSize(int digits);
};

}  // namespace ondel::charting
