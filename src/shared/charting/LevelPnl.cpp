/*
 * Converts between price levels and money for a position. At multiplies the signed price distance
 * by volume and contract size, and by the rate if one is asked for; LevelForAmount solves the same
 * formula for the level. Unusable input yields no value, which Suffix turns into empty text.
 */
#include "shared/charting/LevelPnl.h"

#include "shared/core/PriceRounding.h"
#include "shared/trading/numbers/MoneyText.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ondel::charting {

std::optional<double> LevelPnl::At(bool isBuy, double entry, double level, double volume, double contractSize) {
    // The negated form also rejects NaN, because every comparison with NaN is false.
    if (!(contractSize > 0 && volume > 0 && entry > 0 && level > 0))
        return std::nullopt;
    return (isBuy ? (level - entry) * volume : (entry - level) * volume) * contractSize;
}

std::optional<double> LevelPnl::At(bool isBuy, double entry, double level, double volume, double contractSize,
                                   std::optional<double> fxRate) {
    if (!fxRate)
        return std::nullopt;
    const auto pnl = At(isBuy, entry, level, volume, contractSize);
    if (!pnl)
        return std::nullopt;
    return *pnl * *fxRate;
}

std::optional<double> LevelPnl::LevelForAmount(bool isBuy, bool isStopLoss, double entry, double volume,
                                               double contractSize, std::optional<double> fxRate,
                                               const QString& amount, int digits) {
    if (!(fxRate && *fxRate > 0 && contractSize > 0 && volume > 0 && entry > 0))
        return std::nullopt;
    // Sign, digits, one point and an exponent; no thousands separators.
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString text = amount.trimmed();
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The pattern lets a minus sign, zero and huge exponents through; they are turned away here.
    if (!ok || !(value > 0) || !std::isfinite(value))
        return std::nullopt;
    const double distance = value / (*fxRate * (contractSize * volume));
    // A buy's stop and a sell's target lie below the entry, the other two above. Buying 2 at 100
    // with contract size 10, rate 1 and amount 40 gives distance 2: stop 98, target 102.
    const double level = isBuy == isStopLoss ? entry - distance : entry + distance;
    if (!(level > 0))
        return std::nullopt;
    return core::PriceRounding::RoundToTick(level, std::clamp(digits, 0, 10));
}

QString LevelPnl::Suffix(std::optional<double> pnl, const QString& currency) {
    if (!pnl)
        return {};
    return QStringLiteral(" · ") + trading::MoneyText::SignedWithCurrency(*pnl, currency, QStringLiteral("#,##0.00"));
}

}  // namespace ondel::charting
