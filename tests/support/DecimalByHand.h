#pragma once

#include "shared/core/Decimal.h"

#include <QString>

#include <algorithm>

namespace ondel::testing {

// A value's own decimal (Decimal::ToText) rounded half away from zero at `decimals` places, by hand on its digits:
// the whole digits and then exactly `decimals` decimal digits, leading zeros kept.
struct DigitsByHand {
    bool Negative = false;
    bool Zero = false;
    QString Digits;
};

inline DigitsByHand RoundedByHand(double value, int decimals) {
    QString text = core::Decimal::ToText(value);
    DigitsByHand out;
    out.Negative = text.startsWith(u'-');
    if (out.Negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = (point < 0 ? QString() : text.mid(point + 1)).leftJustified(decimals + 1, u'0');
    out.Digits = whole + fraction.left(decimals);
    if (fraction[decimals] >= u'5') {
        qsizetype i = out.Digits.size() - 1;
        for (; i >= 0 && out.Digits[i] == u'9'; --i)
            out.Digits[i] = u'0';
        if (i >= 0)
            out.Digits[i] = QChar(out.Digits[i].unicode() + 1);
        else
            out.Digits.prepend(u'1');
    }
    out.Zero = std::all_of(out.Digits.cbegin(), out.Digits.cend(), [](QChar c) { return c == u'0'; });
    return out;
}

}  // namespace ondel::testing
