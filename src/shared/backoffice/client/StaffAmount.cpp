/*
 * Checks money amounts that staff type, using exact decimals throughout. Check is the entry point:
 * it parses the text, tests it with Fits and writes it with a pattern from Pattern. All of these
 * take their decimal count from CurrencyDecimals, so they agree with each other and with the error
 * text.
 */
#include "shared/backoffice/client/StaffAmount.h"

#include <QSet>

namespace ondel::backoffice {

int StaffAmount::CurrencyDecimals(const QString& currency) {
    static const QSet<QString> none{"BIF", "CLP", "DJF", "GNF", "ISK", "JPY", "KMF", "KRW", "PYG", "RWF", "UGX", "UYI",
                                    "VND", "VUV", "XAF", "XOF", "XPF"};
    static const QSet<QString> three{"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"};
    // Case and outer spaces don't matter, so " jpy " gives 0. An unknown or empty code gives 2.
    const QString code = currency.trimmed().toUpper();
    return none.contains(code) ? 0 : three.contains(code) ? 3 : 2;
}

QString StaffAmount::TooManyDecimals(const QString& currency) {
    // A blank currency is named USD, whose 2 decimals match what CurrencyDecimals returns for a
    // blank code.
    const QString code = currency.trimmed().isEmpty() ? QStringLiteral("USD") : currency.trimmed().toUpper();
    const int n = CurrencyDecimals(code);
    return QStringLiteral("An amount in ") + code +
           (n == 0 ? QStringLiteral(" has no decimals.") : QStringLiteral(" has at most ") + QString::number(n) + QStringLiteral(" decimals."));
}

bool StaffAmount::Fits(const core::ExactDecimal& value, const QString& currency) {
    // The value fits if rounding leaves it unchanged: in USD 12.345 becomes 12.34 and differs,
    // while 12.340 stays equal.
    return value.IsValid() && value.Round(CurrencyDecimals(currency), core::ExactDecimal::Rounding::HalfEven) == value;
}

QString StaffAmount::Pattern(QStringView pattern, const QString& currency) {
    const int digits = CurrencyDecimals(currency);
    QString shape = pattern.toString();
    const qsizetype dot = shape.indexOf(u'.');
    const int shown = dot < 0 ? 0 : int(shape.size() - dot - 1);
    // Only widens, never narrows. For 3 decimals "0.##" shows 2, so one "#" is added to give
    // "0.###", and "0.00" becomes "0.000". For 2 decimals "0" becomes "0.00", and "0.00" stays as
    // it is for the yen.
    if (shown < digits)
        shape += (dot < 0 ? QStringLiteral(".") : QString()) + QString(digits - shown, shape.endsWith(u'#') ? u'#' : u'0');
    return shape;
}

StaffAmount::Checked StaffAmount::Check(const QString& typed, const QString& currency, QStringView pattern) {
    // Read as typed: a decimal past what the reader keeps would be rounded away, so it is refused with the others.
    const std::optional<core::ExactDecimal> value = core::ExactDecimal::ParseExact(typed);
    if (!value) {
        const auto rounded = core::ExactDecimal::Parse(typed);
        // Text that only the rounding parser accepts has too many decimals, unless it rounds to
        // zero or is no number at all.
        return {QString(), rounded && !rounded->IsZero() ? TooManyDecimals(currency) : NotANumber};
    }
    if (value->IsZero())
        return {QString(), NotANumber};
    // "12.340" has two decimals that count; "12.345" has three.
    if (!Fits(*value, currency))
        return {QString(), TooManyDecimals(currency)};
    return {value->Format(Pattern(pattern, currency)), QString()};
}

}  // namespace ondel::backoffice
