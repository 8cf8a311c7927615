#pragma once
#include <QString>
#include <QStringView>
#include <optional>

namespace ondel::core {

// Rounding, step arithmetic and number texts done on the decimal a double stands for, not on its
// binary value: 2.675 is read as 2.675, so it rounds half away from zero to 2.68. The decimal is the
// shortest text that reads back as the double, cut to 15 significant digits so that arithmetic noise
// (0.1 + 0.2) never tips a rounding. Every text is invariant: "." decimals, "," groups of three.
class Decimal {
public:
    enum class Rounding { HalfAwayFromZero, HalfEven, Floor, Ceiling };
    enum class Minus { Hyphen, True };  // "-" or the true minus sign U+2212

    static constexpr int Significant = 15;
    static constexpr int MaxDigits = 400;  // decimals beyond any double's; larger counts are cut to it
    static constexpr char16_t TrueMinus = u'\u2212';

    // A pattern read once, for formatting many values by it (see Format by pattern).
    struct Shape {
        int MinInt = 1;
        int MinDec = 0;
        int MaxDec = 0;
        bool Grouping = false;
        bool HasDigits = true;
        QString Prefix;
        QString Suffix;
        QString ZeroText;  // when not null, the whole text of a value that rounds to zero
    };

    // The decimal the value stands for, plain ("0.3", "-1234.5", "0.00001"); "NaN", "Infinity", "-Infinity" for the rest.
    static QString ToText(double value);
    // How many decimals that decimal has (0.001 → 3, 2.50 → 1, 100 → 0, not finite → 0).
    static int DecimalsOf(double value);
    // The value rounded to digits decimals (negative digits count as 0); the nearest double, never −0; not finite stays as is.
    static double Round(double value, int digits, Rounding mode);
    static double RoundHalfAway(double value, int digits) { return Round(value, digits, Rounding::HalfAwayFromZero); }
    static double RoundHalfEven(double value, int digits) { return Round(value, digits, Rounding::HalfEven); }
    // Whole steps in the value, rounded by mode (0.3 in steps of 0.001 → 300); none for a step ≤ 0, not finite input or more than 2^53 steps.
    static std::optional<qint64> Steps(double value, double step, Rounding mode);
    // The value rounded to a multiple of step by mode, without binary noise (1.237 by 0.01, Floor → 1.23); the value itself when the step is not above 0 or not finite.
    static double RoundToStep(double value, double step, Rounding mode);
    // Exactly digits decimals (negative digits count as 0), no grouping, rounded half away from zero ("1.10000"); a zero never signed.
    static QString Format(double value, int digits, Minus minus = Minus::Hyphen);
    // By a pattern: "0" a digit always shown, "#" one shown when significant, "," groups the integer digits in threes, "."
    // the decimal point ("#,##0.00", "0.##", "0.00###"); characters before and after the digits are copied; only the text
    // before a ";" counts. Rounded half away from zero at the last decimal; a zero never signed; the sign goes first.
    static QString Format(double value, QStringView pattern, Minus minus = Minus::Hyphen);
    static Shape ShapeOf(QStringView pattern);
    static QString Format(double value, const Shape& shape, Minus minus = Minus::Hyphen);
};

}  // namespace ondel::core

namespace ondel::trading {
using core::Decimal;
}  // namespace ondel::trading
