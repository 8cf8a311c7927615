#pragma once
#include <QString>
#include <optional>

namespace ondel::trading {

// Checks of an order's volume and pending price before it is sent.
class OrderValidation {
public:
    // Against the lot limits; the grid of the lot step starts at the minimum lot.
    static std::optional<QString> ValidateVolume(double volume, double minLot, double maxLot, double lotStep);
    // A pending "limit" or "stop" (any case) against the ask (buy) or bid (sell) and the stop level.
    static std::optional<QString> ValidatePendingPrice(bool isBuy, const QString& orderType, double price, double bid, double ask, int digits,
                                                       std::optional<int> stopLevel);
    static double MovedPoints(double a, double b, int digits);
    // "1:2.5"; empty unless both are above 0.
    static QString RiskRewardText(double risk, double reward);
    // A lot figure with every decimal it has, so that 0.001 is never shown as 0.
    static QString LotLimitText(double lots);
};

// The check of an edited pending order: its price when it changed, then its stop-loss and take-profit against it.
class PendingOrderEdit {
public:
    static std::optional<QString> Validate(bool isBuy, const QString& orderType, double price, double bid, double ask, std::optional<double> sl,
                                           std::optional<double> tp, int digits, std::optional<int> stopLevel, bool priceChanged);
};

}  // namespace ondel::trading
