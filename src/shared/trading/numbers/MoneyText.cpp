/*
 * Builds the text of an amount from two independent pieces: the figure, laid out by
 * NumberFormat::Pattern, and the unit, settled by Unit. SignedWithCurrency joins them with one
 * blank, while Signed gives the figure alone and also accepts a missing amount.
 */
#include "shared/trading/numbers/MoneyText.h"

#include "shared/core/NumberFormat.h"

#include <algorithm>

namespace ondel::trading {

QString MoneyText::Unit(const std::optional<QString>& currency) {
    if (!currency)
        return QStringLiteral("USD");
    // A unit as the server sends it ("EUR": visible ASCII, no lower case) is shared as it is.
    const QString& given = *currency;
    // The emptiness test is needed because all_of is true for an empty range, which would let an
    // empty unit through.
    const bool plain = !given.isEmpty() && std::all_of(given.begin(), given.end(), [](QChar c) {
        return c.unicode() > u' ' && c.unicode() < 0x7F && !(c.unicode() >= u'a' && c.unicode() <= u'z');
    });
    if (plain)
        return given;
    const QString c = given.trimmed();
    // " eur " ends up here and leaves as "EUR"; a text of blanks only trims to nothing and becomes
    // "USD".
    return c.isEmpty() ? QStringLiteral("USD") : c.toUpper();
}

QString MoneyText::Signed(std::optional<double> value, const QString& pattern) {
    return value ? NumberFormat::Pattern(*value, pattern) : Unpriced;
}

QString MoneyText::SignedWithCurrency(double value, const std::optional<QString>& currency, const QString& pattern) {
    const QString number = NumberFormat::Pattern(value, pattern);
    const QString unit = Unit(currency);
    QString out;
    out.reserve(number.size() + 1 + unit.size());
    out.append(number).append(u' ').append(unit);
    return out;
}

}  // namespace ondel::trading
