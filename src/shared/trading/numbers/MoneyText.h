#pragma once

#include <QString>

#include <optional>

namespace ondel::trading {

// Money with its currency unit.
class MoneyText {
public:
    static inline const QString Unpriced;

    // "USD" for an absent or blank currency; otherwise trimmed and upper-cased.
    static QString Unit(const std::optional<QString>& currency);
    static QString Signed(std::optional<double> value, const QString& pattern);
    static QString SignedWithCurrency(double value, const std::optional<QString>& currency, const QString& pattern);
};

}  // namespace ondel::trading
