#pragma once

#include <QString>

#include <optional>

namespace ondel::trading {

// The wording of price alerts: the condition symbol and the one-line toast of a triggered alert.
class AlertText {
public:
    // ABOVE "≥", BELOW "≤", CROSSES "crosses" (any case); anything else lower-cased.
    static QString ConditionSymbol(const QString& condition);
    // "ALERT · EURUSD ≥ 1.10000 reached 1.10012"; parts without a value are left out.
    static QString Toast(const QString& symbol, const QString& condition, std::optional<double> price,
                         std::optional<double> triggeredPrice, int digits);
};

}  // namespace ondel::trading
