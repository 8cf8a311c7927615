/*
 * Moves a lot size along the grid of allowed volumes, writes it as text and checks a typed volume
 * against the same limits. Step and Block both count the grid from the minimum lot, and the texts
 * of Block go through LotStepper::Text. A limit or step of 0 or less counts as not given.
 */
#include "shared/trading/ticket/LotStepper.h"

#include "shared/core/Decimal.h"

#include <algorithm>
#include <cmath>

namespace ondel::trading {

double LotStepper::Step(std::optional<double> current, int direction, double minLot, double lotStep, double maxLot) {
    const double step = lotStep > 0 ? lotStep : 0.01;
    const double minimum = minLot > 0 ? minLot : step;
    // With no usable volume the step starts at the minimum, so up gives the second grid value and
    // down stays at the minimum.
    const double from = current && std::isfinite(*current) ? *current : minimum;
    // The grid index is taken on the decimals of the figures, so 0.3 − 0.1 is two steps of 0.1, not 1.999….
    const double diff = Decimal::RoundHalfEven(from - minimum, 12);
    const double k = diff / step;
    // The 1e-6 keeps a value on the grid from counting as just beside it. With minimum and step
    // 0.1, 0.3 has k = 2 and goes to 0.4 or 0.2; 0.25 has k = 1.5 and goes to 0.3 or 0.2.
    const double index = direction < 0 ? std::ceil(k - 1e-6) - 1 : std::floor(k + 1e-6) + 1;
    double result = Decimal::RoundHalfEven(minimum + index * step, 12);
    if (result < minimum)
        result = minimum;
    // The maximum comes last, so it wins over the minimum and may itself lie off the grid.
    if (maxLot > 0 && maxLot < result)
        result = maxLot;
    return Decimal::RoundHalfEven(result, 8);
}

QString LotStepper::Text(double lots, double lotStep) {
    const double step = Decimal::RoundHalfEven(lotStep > 0 ? lotStep : 0.01, 8);
    int decimals = std::min(Decimal::DecimalsOf(step), 8);
    if (lotStep < 1 && decimals < 2)
        decimals = 2;
    return Decimal::Format(lots, decimals);
}

QString LotGate::Block(std::optional<double> volume, double minLot, double maxLot, double lotStep) {
    if (!volume || !std::isfinite(*volume))
        return QString();
    const double v = *volume;
    // The 1e-9 margin lets through a volume that misses the limit only by floating-point error.
    if (minLot > 0 && v < minLot - 1e-9)
        return QStringLiteral("Min ") + LotStepper::Text(minLot, lotStep) + QStringLiteral(" lots");
    if (v <= 0)
        return QStringLiteral("Min ") + LotStepper::Text(minLot > 0 ? minLot : lotStep > 0 ? lotStep : 0.01, lotStep) + QStringLiteral(" lots");
    if (maxLot > 0 && v > maxLot + 1e-9)
        return QStringLiteral("Max ") + LotStepper::Text(maxLot, lotStep) + QStringLiteral(" lots");
    if (lotStep > 0) {
        // With minimum and step 0.1, 0.15 gives k = 0.5 and is refused.
        const double k = (v - (minLot > 0 ? minLot : 0)) / lotStep;
        if (std::fabs(k - std::round(k)) > 1e-6)
            return QStringLiteral("Lots in steps of ") + LotStepper::Text(lotStep, lotStep);
    }
    return QString();
}

// Only the limits are applied; the result is not moved onto the grid.
double LotGate::Clamp(double volume, double minLot, double maxLot) {
    if (minLot > 0 && volume < minLot)
        volume = minLot;
    if (maxLot > 0 && maxLot < volume)
        volume = maxLot;
    return volume;
}

}  // namespace ondel::trading
