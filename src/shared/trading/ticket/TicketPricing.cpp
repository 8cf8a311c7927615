/*
 * Produces the ticket's price texts: the two button prices, a starting price for a pending order,
 * and the reason a side is blocked. An empty string means nothing to show or nothing to block.
 * PriceFollow::Next reuses SeedPrice to keep the price box moving with the market while following
 * is on.
 */
#include "shared/trading/ticket/TicketPricing.h"

#include "shared/core/PriceRounding.h"

#include <algorithm>
#include <cmath>

namespace ondel::trading {
namespace {

// Case matters here, unlike in ValidatePendingPrice: "limit" gets neither a seed nor a side check.
bool IsPendingType(const QString& type) {
    return type == u"LIMIT" || type == u"STOP";
}

}  // namespace

std::pair<QString, QString> TicketPricing::ButtonPrices(bool isMarket, std::optional<double> price, bool hasQuote, double bid, double buyPrice,
                                                        int digits) {
    if (isMarket) {
        if (!hasQuote)
            return {};
        return {PriceRounding::Format(bid, digits), PriceRounding::Format(buyPrice, digits)};
    }
    if (price && !(*price <= 0)) {
        const QString text = PriceRounding::Format(PriceRounding::RoundToTick(*price, digits), digits);
        return {text, text};
    }
    return {};
}

QString TicketPricing::SeedPrice(const QString& orderType, double bid, double buyPrice, int digits, std::optional<int> stopLevel) {
    if (!IsPendingType(orderType) || !(bid > 0) || !(buyPrice > 0))
        return QString();
    const int level = stopLevel.value_or(0);
    // At least one tick, so that a stop's seed clears the buy price even without a stop level.
    const double gap = PriceRounding::TickSize(digits) * std::max(level, 1);
    if (orderType == u"STOP")
        return PriceRounding::Format(buyPrice + gap, digits);
    const double mid = PriceRounding::RoundToTick((buyPrice + bid) * 0.5, digits);
    // With a tick of 0.0001, bid 1.1000 and buy price 1.1010, the middle is 1.1005. A stop level
    // of 3 allows up to 1.1007, so the middle is used; a level of 8 allows only 1.1002, so the
    // seed becomes 1.0992. Without a stop level the middle must still be below the buy price,
    // which rounding can prevent on a narrow spread.
    const bool useMid = level > 0 ? buyPrice - gap + PriceRounding::Tolerance(buyPrice, mid) >= mid : buyPrice > mid;
    return PriceRounding::Format(useMid ? mid : bid - gap, digits);
}

QString TicketPricing::SideBlock(bool isBuy, const QString& orderType, std::optional<double> price, bool hasQuote, double bid, double buyPrice,
                                 int digits, std::optional<int> stopLevel) {
    if (!IsPendingType(orderType) || !price || !(*price > 0) || !hasQuote)
        return QString();
    const double p = PriceRounding::RoundToTick(*price, digits);
    // Zero makes farEnough true for any price on the right side.
    const double d = stopLevel && *stopLevel > 0 ? *stopLevel * PriceRounding::TickSize(digits) : 0;
    const double tolerance = PriceRounding::Tolerance(p, std::max(bid, buyPrice));
    const auto farEnough = [d, tolerance](double distance) { return distance >= d - tolerance; };
    const bool limit = orderType == u"LIMIT";
    const QString kind = limit ? QStringLiteral("Limit") : QStringLiteral("Stop");
    if (isBuy) {
        const bool ok = limit ? buyPrice > p && farEnough(buyPrice - p) : p > buyPrice && farEnough(p - buyPrice);
        return ok ? QString() : QStringLiteral("Invalid price for Buy ") + kind;
    }
    const bool ok = limit ? p > bid && farEnough(p - bid) : bid > p && farEnough(bid - p);
    return ok ? QString() : QStringLiteral("Invalid price for Sell ") + kind;
}

std::optional<QString> PriceFollow::Next(const QString& orderType, double bid, double buyPrice, int digits, const QString& currentText,
                                         std::optional<int> stopLevel) const {
    if (!_following)
        return std::nullopt;
    const QString seed = TicketPricing::SeedPrice(orderType, bid, buyPrice, digits, stopLevel);
    // Without a usable quote the box keeps its text, and an unchanged seed causes no rewrite.
    if (seed.isEmpty() || seed == currentText)
        return std::nullopt;
    return seed;
}

}  // namespace ondel::trading
