/*
 * Builds the account panel's texts and colour keys from plain values, keeping no state but the
 * number patterns parsed on first use. LevelPercent makes the text that Gauge takes in, and
 * SameWholePercent tells a caller when that text can be kept.
 */
#include "shared/trading/account/AccountPanelText.h"

#include <cmath>

#include "shared/core/Decimal.h"
#include "shared/trading/numbers/MoneyText.h"
#include "shared/core/NumberFormat.h"

namespace ondel::trading {

AccountPanelText::AccountDisplay AccountPanelText::AccountDisplay::Of(double value, const QString& currency) {
    return {Money(value), AccountPanelText::EquityLabel(currency), MoneyText::Unit(currency)};
}

QString AccountPanelText::Money(double value) {
    return NumberFormat::Unsigned(value, 2, true);
}

QString AccountPanelText::EquityLabel(const QString& currency) {
    return QStringLiteral("EQUITY ") + MoneyText::Unit(currency);
}

QString AccountPanelText::RowUnit(int row, const QString& currency) {
    return row >= 0 && row <= 7 ? MoneyText::Unit(currency) : QString();
}

QString AccountPanelText::RowColorKey(int row, double value) {
    // The profit and loss rows are the coloured ones; exactly zero counts as up.
    if (row == 2 || row == 5 || row == 6)
        return value >= 0 ? QStringLiteral("up") : QStringLiteral("down");
    return QStringLiteral("default");
}

QString AccountPanelText::FooterPnlKey(bool stale, std::optional<bool> up) {
    if (stale)
        return QStringLiteral("stale");
    // An unknown direction shows as up; only a known false gives down.
    return up && !*up ? QStringLiteral("down") : QStringLiteral("up");
}

QString AccountPanelText::CreditNote(double credit) {
    return credit != 0 ? QStringLiteral("  (") + Money(credit) + QStringLiteral(" credit)") : QString();
}

QString AccountPanelText::LevelPercent(double level) {
    // The panel asks on every recompute: the pattern is read once.
    static const Decimal::Shape grouped = Decimal::ShapeOf(u"#,##0");
    QString text = Decimal::Format(level, grouped);
    text += u'%';
    return text;
}

std::pair<QString, QString> AccountPanelText::Gauge(const QString& levelPercent, std::optional<double> marginCallLevel) {
    static const Decimal::Shape whole = Decimal::ShapeOf(u"0");
    QString right;
    // Null, not empty, means no level. A call level of 0 or less is left out like a missing one.
    // "1,250%" with a call level of 100 gives "LEVEL 1,250% · CALL 100%"; with neither, the right
    // text stays null.
    const bool hasLevel = !levelPercent.isNull();
    const bool hasCall = marginCallLevel && *marginCallLevel > 0;
    const QString callText = hasCall ? Decimal::Format(*marginCallLevel, whole) : QString();
    // The fixed pieces come to 15 characters at most, so 16 spares a second allocation.
    if (hasLevel || hasCall)
        right.reserve(levelPercent.size() + callText.size() + 16);
    if (hasLevel) {
        right += u"LEVEL ";
        right += levelPercent;
    }
    if (hasCall) {
        if (hasLevel)
            right += u" \u00B7 ";
        right += u"CALL ";
        right += callText;
        right += u'%';
    }
    return {QString(), right};
}

bool AccountPanelText::SameWholePercent(double a, double b) {
    const auto clear = [](double x) {
        const double fraction = x - std::floor(x);
        // Below 1e9 the texts' rounding (to at most 15 digits) is finer than the distance kept from a half.
        return x > 0.5 && x < 1e9 && std::abs(fraction - 0.5) > 1e-5;
    };
    // 149.7 and 150.3 both round to 150 and match; 150.3 and 150.6 don't. Values at or near a
    // half, and NaN, give false even against themselves, which just means the text is made anew.
    return clear(a) && clear(b) && std::floor(a + 0.5) == std::floor(b + 0.5);
}

}  // namespace ondel::trading
