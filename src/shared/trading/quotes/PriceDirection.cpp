/*
 * Chooses the arrow for a price change and reads shown prices back into numbers, with not-a-number
 * standing for an unknown price.
 */
#include "shared/trading/quotes/PriceDirection.h"

#include "shared/trading/quotes/PricingMath.h"

#include <cmath>
#include <limits>

namespace ondel::trading {

QString PriceDirection::Arrow(double previous, double current, bool suppressed, const QString& keep) {
    if (suppressed || std::isnan(current))
        return QString();
    // Without a move, or without a previous price to compare, the arrow already showing stays.
    if (std::isnan(previous) || current == previous)
        return keep;
    return current > previous ? Up : Down;
}

double PriceDirection::Parse(const QString& text) {
    QString cleaned = text;
    cleaned.remove(u',');
    const auto value = PricingMath::ParseFloat(cleaned);
    return value ? *value : std::numeric_limits<double>::quiet_NaN();
}

}  // namespace ondel::trading
