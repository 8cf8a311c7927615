/*
 * Puts a triggered alert into one line, adding each part with its own leading space so that a
 * missing one leaves no gap.
 */
#include "shared/trading/market/AlertText.h"

#include "shared/core/PriceRounding.h"

namespace ondel::trading {

QString AlertText::ConditionSymbol(const QString& condition) {
    const QString upper = condition.toUpper();
    if (upper == u"ABOVE")
        return QStringLiteral("≥");
    if (upper == u"BELOW")
        return QStringLiteral("≤");
    if (upper == u"CROSSES")
        return QStringLiteral("crosses");
    // An empty condition stays empty, which is how Toast knows to leave out the sign.
    return condition.toLower();
}

QString AlertText::Toast(const QString& symbol, const QString& condition, std::optional<double> price,
                         std::optional<double> triggeredPrice, int digits) {
    QString text = QStringLiteral("ALERT · ") + symbol;
    const QString sign = ConditionSymbol(condition);
    if (!sign.isEmpty())
        text += u' ' + sign;
    if (price)
        text += u' ' + core::PriceRounding::Format(*price, digits);
    // The trigger price does not depend on the alert price; either can appear alone, both with the
    // same digits.
    if (triggeredPrice)
        text += QStringLiteral(" reached ") + core::PriceRounding::Format(*triggeredPrice, digits);
    return text;
}

}  // namespace ondel::trading
