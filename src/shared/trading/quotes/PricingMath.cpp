/*
 * Converts between points, pips and typed text, and works out spreads in points. Typed input goes
 * through ParseFloat, which gives nothing for infinities and not-a-number, so the arithmetic after
 * it sees finite values.
 */
#include "shared/trading/quotes/PricingMath.h"

#include "shared/io/Json.h"
#include "shared/core/Decimal.h"

#include <algorithm>
#include <cmath>

namespace ondel::trading {

int PricingMath::PointsPerPip(int digits) {
    return digits > 0 ? 10 : 1;
}

double PricingMath::PointSize(int digits) {
    return std::pow(10.0, -std::max(digits, 0));
}

std::optional<double> PricingMath::ParseFloat(const QString& text) {
    if (text.isNull())
        return std::nullopt;
    const auto value = io::ParseInvariantDouble(text);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

std::optional<double> PricingMath::PipsToPoints(const QString& text, int digits) {
    const auto value = ParseFloat(text);
    if (!value)
        return std::nullopt;
    // With 5 digits, "2.5" pips become 25 points; with 0 digits they stay 2.5.
    return Decimal::RoundHalfEven(*value * PointsPerPip(digits), 6);
}

PricingMath::Text PricingMath::PointsToPips(const QString& text, int digits) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const auto value = ParseFloat(trimmed);
    if (!value)
        return {QString(), QStringLiteral("not a number: ") + trimmed};
    return {Decimal::Format(*value / PointsPerPip(digits), u"0.######"), QString()};
}

double PricingMath::RawSpreadPoints(double bid, double ask, int digits) {
    // A bid of 1.10000 and an ask of 1.10012 at 5 digits give 12; rounding to one decimal drops
    // the binary noise of the division.
    return Decimal::RoundHalfEven((ask - bid) / PointSize(digits), 1);
}

std::optional<double> PricingMath::ClientSpreadPoints(std::optional<double> raw, std::optional<double> markup, std::optional<double> target) {
    // A target only widens: with a target of 15, a raw 12 gives 15 and a raw 20 stays 20.
    if (target)
        return raw ? std::max(*raw, *target) : *target;
    if (!markup)
        return raw;
    if (!raw)
        return std::nullopt;
    // A negative markup stops at zero: 3 and -5 give 0.
    return std::max(*raw + *markup, 0.0);
}

QString PricingMath::Pts(std::optional<double> points) {
    return points ? Decimal::Format(*points, u"0.#") : QString();
}

}  // namespace ondel::trading
