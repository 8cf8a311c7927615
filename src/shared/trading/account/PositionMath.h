#pragma once
#include <QString>
#include <optional>

namespace ondel::trading {

// Small per-position figures: trigger of a pending order, profit in points and pips, exposure.
class PositionMath {
public:
    // The price at which a pending "LIMIT" or "STOP" order (any case) triggers now; none when it does not.
    static std::optional<double> TriggerPrice(bool isBuy, const QString& orderType, double price, double bid, double ask);
    // Profit distance in ticks, one decimal, halves to even.
    static double PnlPoints(bool isBuy, double openPrice, double currentPrice, int digits);
    // Profit distance in pips of 10 ticks, not rounded.
    static double PnlPips(bool isBuy, double openPrice, double currentPrice, int digits);
    static double Exposure(double volume, double contractSize, double price);
};

}  // namespace ondel::trading
