/*
 * Turns price differences and position sizes into amounts in the account currency, using a
 * conversion rate the caller supplies. Margin and NewOrderMargin share one formula and differ in
 * the side that prices the volume, while MarginAt takes the price directly. Each division goes
 * through Lev, so a leverage of zero or less counts as 1.
 */
#include "shared/trading/quotes/FxMoney.h"

#include "shared/core/PriceRounding.h"

namespace ondel::trading {

std::optional<double> FxMoney::Pnl(bool isBuy, double openPrice, double bid, double ask, double contractSize, double volume, std::optional<double> rate) {
    if (!rate)
        return std::nullopt;
    // A buy of 0.5 lots of 100000 opened at 1.1000 with the bid at 1.1020 and a rate of 1 gives
    // 0.0020 * 100000 * 0.5 = 100.
    return *rate * (((isBuy ? bid - openPrice : openPrice - ask) * contractSize) * volume);
}

std::optional<double> FxMoney::Margin(bool isBuy, double volume, double contractSize, double bid, double ask, int leverage, std::optional<double> rate) {
    if (!rate)
        return std::nullopt;
    const double price = isBuy ? bid : ask;
    return *rate * ((price * (volume * contractSize)) / Lev(leverage));
}

std::optional<double> FxMoney::NewOrderMargin(bool isBuy, double volume, double contractSize, double bid, double ask, int leverage, std::optional<double> rate) {
    if (!rate)
        return std::nullopt;
    const double price = isBuy ? ask : bid;
    return *rate * ((price * (volume * contractSize)) / Lev(leverage));
}

std::optional<double> FxMoney::MarginAt(double volume, double contractSize, double price, int leverage, std::optional<double> rate) {
    if (!rate)
        return std::nullopt;
    return *rate * (((volume * contractSize) * price) / Lev(leverage));
}

std::optional<double> FxMoney::PointValue(double volume, double contractSize, int digits, std::optional<double> rate) {
    if (!rate)
        return std::nullopt;
    return PriceRounding::TickSize(digits) * (volume * contractSize) * *rate;
}

}  // namespace ondel::trading
