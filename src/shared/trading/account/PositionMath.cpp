/*
 * Stateless arithmetic on prices, where unusable input yields no trigger or a plain 0 instead of
 * an error.
 */
#include "shared/trading/account/PositionMath.h"

#include "shared/core/Decimal.h"
#include "shared/core/PriceRounding.h"

namespace ondel::trading {

std::optional<double> PositionMath::TriggerPrice(bool isBuy, const QString& orderType, double price, double bid, double ask) {
    // The negated comparisons also turn away NaN, which a plain test for zero or less would let
    // through.
    if (!(price > 0) || !(bid > 0) || !(ask > 0))
        return std::nullopt;
    const bool limit = orderType.compare(u"LIMIT", Qt::CaseInsensitive) == 0;
    const bool stop = orderType.compare(u"STOP", Qt::CaseInsensitive) == 0;
    // Buys are tested against the ask and sells against the bid, and that market price is
    // returned, not the order's own: a buy limit at 1.1000 with the ask at 1.0995 gives 1.0995.
    if (limit) {
        if (isBuy && price >= ask)
            return ask;
        if (!isBuy && bid >= price)
            return bid;
    } else if (stop) {
        if (isBuy && ask >= price)
            return ask;
        if (!isBuy && price >= bid)
            return bid;
    }
    return std::nullopt;
}

double PositionMath::PnlPoints(bool isBuy, double openPrice, double currentPrice, int digits) {
    if (!(openPrice > 0) || !(currentPrice > 0))
        return 0;
    const double distance = isBuy ? currentPrice - openPrice : openPrice - currentPrice;
    // With a tick of 0.01, a buy from 100.00 to 100.25 gives 25 points here and 2.5 in PnlPips.
    return Decimal::RoundHalfEven(distance / PriceRounding::TickSize(digits), 1);
}

double PositionMath::PnlPips(bool isBuy, double openPrice, double currentPrice, int digits) {
    if (!(openPrice > 0) || !(currentPrice > 0))
        return 0;
    const double distance = isBuy ? currentPrice - openPrice : openPrice - currentPrice;
    return distance / (PriceRounding::TickSize(digits) * 10);
}

double PositionMath::Exposure(double volume, double contractSize, double price) {
    if (!(volume > 0) || !(contractSize > 0) || !(price > 0))
        return 0;
    return volume * contractSize * price;
}

}  // namespace ondel::trading
