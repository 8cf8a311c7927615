/*
 * Works out what an edited stop-loss or take-profit box asks for and keeps the trader's edits
 * apart from server values. LegEdit::Resolve turns the text and its unit into a change, a refusal
 * or nothing to do. EditableField compares box and server text by value, and InlineLegGate
 * remembers the text being sent for a position and leg from TryBegin until Done. EditorWidth sizes
 * the in-place editor; of these classes only the gate holds state.
 */
#include "shared/trading/ticket/LegEdit.h"

#include "shared/trading/ticket/AmountSlTp.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/quotes/PricingMath.h"

#include <algorithm>
#include <cmath>

namespace ondel::trading {

using api::SlTpChange;

namespace {

// The default result: no error, Keep as the change, no price and no confirmation text.
LegResult Nothing() { return {}; }

LegResult Failed(const QString& error) {
    LegResult r;
    r.Error = error;
    return r;
}

}  // namespace

// The unit picks the branch: amounts and pips return inside the switch, while a price leaves it
// and is handled below.
LegResult LegEdit::Resolve(bool isSl, SlTpUnit unit, const QString& text, const QString& amountUnavailable,
                           const std::optional<QString>& currentAmount, std::optional<double> currentPrice, bool isBuy,
                           double referencePrice, int digits, const QString& currency) {
    const QString name = isSl ? QStringLiteral("SL") : QStringLiteral("TP");
    const QString t = text.trimmed();

    switch (unit) {
    case SlTpUnit::Amount: {
        if (t.isEmpty()) {
            // An empty box removes an amount only if one is set; otherwise there is nothing to
            // remove.
            if (!currentAmount)
                return Nothing();
            return {std::nullopt, SlTpChange::RemoveAmount, std::nullopt, name + QStringLiteral(" removed")};
        }
        const AmountSlTp::Normalized typed = AmountSlTp::Normalize(t, name);
        // Compared before the availability check below, so an amount left as it was passes as no
        // change even where amounts cannot be set.
        if (!typed.Error && currentAmount) {
            const AmountSlTp::Normalized current = AmountSlTp::Normalize(*currentAmount, name);
            if (current.Amount && current.Amount == typed.Amount)
                return Nothing();
        }
        if (!amountUnavailable.isEmpty())
            return Failed(amountUnavailable);
        // The typing error is reported only after the reason amounts are unavailable, since
        // correcting the text would not help then.
        if (typed.Error || !typed.Amount)
            return Failed(typed.Error.value_or(name + QStringLiteral(": not a valid amount")));
        return {std::nullopt, SlTpChange::SetAmount(*typed.Amount), std::nullopt,
                name + u' ' + AmountSlTp::Cell(*typed.Amount, currency)};
    }
    case SlTpUnit::Pips: {
        // Unlike the other two units, empty pips never remove a level; they leave it as it is.
        if (t.isEmpty())
            return Nothing();
        // Pips are a distance, so without a positive reference price there is no level to count
        // them from.
        if (referencePrice <= 0)
            return Failed(name + QStringLiteral(": no price to count the pips from"));
        const SlTpUnits::Resolved resolved = SlTpUnits::Resolve(t, SlTpUnit::Pips, isSl, isBuy, referencePrice, digits);
        if (resolved.Error)
            return Failed(*resolved.Error);
        if (!resolved.Ok)
            return Nothing();
        // The change carries the resulting price, not the pips; the typed pips appear only in the
        // confirmation text.
        return {std::nullopt, SlTpChange::Set(resolved.Price), resolved.Price,
                name + u' ' + PriceRounding::Format(resolved.Price, digits) + QStringLiteral("  (") + t +
                    QStringLiteral(" pips)")};
    }
    case SlTpUnit::Price:
        break;
    }

    if (t.isEmpty()) {
        if (!currentPrice)
            return Nothing();
        return {std::nullopt, SlTpChange::Clear, std::nullopt, name + QStringLiteral(" removed")};
    }
    const auto parsed = PricingMath::ParseFloat(t);
    if (!parsed)
        return Failed(u'\'' + text + QStringLiteral("' is not a price"));
    const double price = PriceRounding::RoundToTick(*parsed, digits);
    // Compared after rounding, so text that lands on the current level sends nothing. The price is
    // still returned, unlike with Nothing().
    if (currentPrice && std::abs(*currentPrice - price) < 1e-9) {
        LegResult unchanged;
        unchanged.Price = price;
        return unchanged;
    }
    QString part = name + u' ' + PriceRounding::Format(price, digits);
    // The confirmation tells the trader when the price sent differs from the one typed: if 1.23456
    // is rounded to 1.2346, the gap of 0.00004 adds the note.
    if (std::abs(*parsed - price) > 1e-9)
        part += QStringLiteral("  (adjusted to tick size)");
    return {std::nullopt, SlTpChange::Set(price), price, part};
}

// Equal text is enough; otherwise both must be numbers less than 1e-9 apart, so "1.10" and "1.1"
// are the same value and two different non-numbers are not.
bool EditableField::Same(const QString& a, const QString& b) {
    const QString x = a.trimmed();
    const QString y = b.trimmed();
    if (x == y)
        return true;
    const auto nx = PricingMath::ParseFloat(x);
    const auto ny = PricingMath::ParseFloat(y);
    return nx && ny && std::abs(*nx - *ny) < 1e-9;
}

bool EditableField::IsDirty(const QString& text, const QString& serverText) { return !Same(text, serverText); }

// A box the trader has not touched follows the server. With 1.10 changing to 1.20, a box showing
// 1.1 becomes 1.20, while one showing 1.15 keeps the edit.
QString EditableField::Sync(const QString& text, const QString& lastServerText, const QString& newServerText) {
    if (Same(text, lastServerText) || Same(text, newServerText))
        return newServerText;
    return text;
}

namespace {

// The dock shows a dash for "no level".
QString NormalizeCell(const QString& text) {
    const QString t = text.trimmed();
    if (t == QStringLiteral("\u2014") || t == QStringLiteral("\u2013") || t == QStringLiteral("-"))
        return {};
    return t;
}

}  // namespace

std::optional<QString> InlineLegGate::TryBegin(const QString& positionId, const QString& leg, const QString& newText,
                                               const QString& shownText, bool closePending) {
    // Dashes and blanks become empty on both sides, so leaving a dash in place is no edit, and
    // replacing a level with a dash reads as clearing it.
    const QString next = NormalizeCell(newText);
    if (next == NormalizeCell(shownText))
        return std::nullopt;
    if (closePending)
        return ClosePendingNotice;
    const auto key = std::make_pair(positionId, leg);
    const auto it = _sending.constFind(key);
    // The same text already on its way is not sent twice; a different text goes ahead and replaces
    // the remembered one.
    if (it != _sending.constEnd() && *it == next)
        return std::nullopt;
    _sending.insert(key, next);
    return QString();
}

// Has to be called once the sending ends, whatever the outcome; until then the same text is held
// back. False means nothing was in flight.
bool InlineLegGate::Done(const QString& positionId, const QString& leg) {
    return _sending.remove(std::make_pair(positionId, leg)) > 0;
}

bool InlineLegGate::InFlight(const QString& positionId, const QString& leg) const {
    return _sending.contains(std::make_pair(positionId, leg));
}

// Counts at least one integer digit, a decimal point only if there are decimals, and two spare
// characters: 4 digits and 2 decimals give 4 + 1 + 2 + 2 = 9.
int EditorWidth::Characters(int integerDigits, int decimals) {
    return std::max(integerDigits, 1) + (decimals > 0 ? 1 : 0) + std::max(decimals, 0) + 2;
}

int EditorWidth::IntegerDigits(double value) {
    const double v = std::abs(value);
    // Written as a negated comparison so that NaN also ends here with one digit.
    if (!(v >= 1))
        return 1;
    if (!std::isfinite(v))
        return 1;
    // The floor comes first because formatting with no decimals would round 9.7 up to "10" and
    // count two digits.
    return static_cast<int>(QString::number(std::floor(v), 'f', 0).size());
}

double EditorWidth::Width(int integerDigits, int decimals, double characterWidth, double padding) {
    return Characters(integerDigits, decimals) * characterWidth + padding;
}

}  // namespace ondel::trading
