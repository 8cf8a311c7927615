#include "shared/core/PriceRounding.h"

#include "shared/core/Decimal.h"

#include <algorithm>
#include <cmath>

namespace ondel::core {

const std::array<QString, 16> PriceRounding::Formats = PriceRounding::BuildFormats();

std::array<QString, 16> PriceRounding::BuildFormats() {
    std::array<QString, 16> formats;
    formats[0] = QStringLiteral("0");
    for (int d = 1; d < 16; ++d)
        formats[d] = QStringLiteral("0.") + QString(d, u'0');
    return formats;
}

double PriceRounding::TickSize(int digits) {
    return std::pow(10.0, -digits);
}

// Rounds the decimal the price stands for, so the result is the double nearest to a decimal with
// at most `digits` decimals; a price that is not finite comes back as it is.
double PriceRounding::RoundToTick(double price, int digits) {
    return Decimal::RoundHalfAway(price, digits < 0 ? 0 : digits);
}

double PriceRounding::Tolerance(double a, double b) {
    return std::max(1e-12, std::max(std::fabs(a), std::fabs(b)) * 1e-14);
}

QString PriceRounding::Format(double price, int digits) {
    return Decimal::Format(price, digits < 0 ? 0 : digits);
}

}  // namespace ondel::core
