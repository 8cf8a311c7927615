/*
 * Words sums held per currency, without adding different currencies together. Text picks the
 * layout by the number of parts, and TextCcy adds the code where Text leaves it out.
 */
#include "shared/trading/numbers/CurrencyTotals.h"

#include "shared/core/NumberFormat.h"

#include <QStringList>

namespace ondel::trading {

QString CurrencyTotals::Norm(const QString& currency) {
    const QString t = currency.trimmed();
    // Blank counts as USD.
    return t.isEmpty() ? QStringLiteral("USD") : t.toUpper();
}

QString CurrencyTotals::Currency() const {
    if (_parts.isEmpty())
        return QStringLiteral("USD");
    // Empty for mixed currencies, as no single code fits.
    return _parts.size() == 1 ? _parts.first().first : QString();
}

bool CurrencyTotals::NonNegative() const {
    // True with no parts.
    return std::all_of(_parts.cbegin(), _parts.cend(), [](const Part& p) { return !p.second.IsNegative(); });
}

QString CurrencyTotals::Figure(const core::ExactDecimal& amount, const QString& pattern) {
    // The exact sum is rounded once, by the pattern, with the display's true minus.
    return amount.Format(pattern, core::Decimal::Minus::True);
}

QString CurrencyTotals::Text(const QString& pattern) const {
    // With unpriced items and no sums the total is unknown, so the text is empty rather than a
    // misleading zero.
    if (_parts.isEmpty())
        return _unpriced > 0 ? QString() : Figure(core::ExactDecimal(), pattern);
    if (_parts.size() == 1) {
        const QString amount = Figure(_parts.first().second, pattern);
        // Lone dollars carry no code; in a mixed list USD is labelled too.
        return _parts.first().first == u"USD" ? amount : amount + u' ' + _parts.first().first;
    }
    QStringList texts;
    for (const Part& p : _parts)
        texts << Figure(p.second, pattern) + u' ' + p.first;
    return texts.join(QStringLiteral(" · "));
}

QString CurrencyTotals::TextCcy(const QString& pattern) const {
    // A plain zero total counts as dollars, but an unknown total stays empty.
    const bool loneDollars = (_parts.size() == 1 && _parts.first().first == u"USD") ||
                             (_parts.isEmpty() && _unpriced == 0);
    return loneDollars ? Text(pattern) + QStringLiteral(" USD") : Text(pattern);
}

QString CurrencyTotals::Signed(double amount, const QString& pattern) { return NumberFormat::Pattern(amount, pattern); }

}  // namespace ondel::trading
