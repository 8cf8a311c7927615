#pragma once
#include <optional>

namespace ondel::trading {

// Profit, margin and point value in the account currency; no rate gives no result.
class FxMoney {
public:
    static int Lev(int leverage) { return leverage > 0 ? leverage : 1; }
    // bid and ask are the closing prices: a buy closes at the bid, a sell at the ask.
    static std::optional<double> Pnl(bool isBuy, double openPrice, double bid, double ask, double contractSize, double volume, std::optional<double> rate);
    // Margin of an open position, valued at its closing side.
    static std::optional<double> Margin(bool isBuy, double volume, double contractSize, double bid, double ask, int leverage, std::optional<double> rate);
    // Margin of an order about to open, valued at its opening side.
    static std::optional<double> NewOrderMargin(bool isBuy, double volume, double contractSize, double bid, double ask, int leverage, std::optional<double> rate);
    static std::optional<double> MarginAt(double volume, double contractSize, double price, int leverage, std::optional<double> rate);
    // The money value of one tick.
    static std::optional<double> PointValue(double volume, double contractSize, int digits, std::optional<double> rate);
};

}  // namespace ondel::trading
