/*
 * Writes money amounts through the shared number patterns and adds the currency in capitals; a
 * missing amount gives the Unpriced text, and a missing or blank currency counts as USD.
 */
#include "shared/trading/MoneyText.h"

#include "shared/trading/NumberFormat.h"

namespace ondel::trading {

QString MoneyText::Unit(const std::optional<QString>& currency) {
    const QString c = currency.value_or(QString()).trimmed();
    return c.isEmpty() ? QStringLiteral("USD") : c.toUpper();
}

QString MoneyText::Signed(std::optional<double> value, const QString& pattern) {
    return value ? NumberFormat::Pattern(*value, pattern) : Unpriced;
}

QString MoneyText::SignedWithCurrency(double value, const std::optional<QString>& currency, const QString& pattern) {
    return NumberFormat::Pattern(value, pattern) + u' ' + Unit(currency);
}

}  // namespace ondel::trading
