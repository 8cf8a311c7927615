#pragma once

#include <QString>

#include <optional>

namespace ondel::charting {

// Conversions between price levels and money for the overlays.
class LevelPnl {
public:
    // In the symbol's profit currency; none unless every input is above 0.
    static std::optional<double> At(bool isBuy, double entry, double level, double volume, double contractSize);
    // In the account currency; none without a rate.
    static std::optional<double> At(bool isBuy, double entry, double level, double volume, double contractSize,
                                    std::optional<double> fxRate);
    // The level at which the position loses (stop-loss) or gains (take-profit) the amount in the account currency.
    static std::optional<double> LevelForAmount(bool isBuy, bool isStopLoss, double entry, double volume,
                                                double contractSize, std::optional<double> fxRate,
                                                const QString& amount, int digits);
    // " · −45.20 USD", or empty without a value.
    static QString Suffix(std::optional<double> pnl, const QString& currency);
};

}  // namespace ondel::charting
