#pragma once

#include "shared/core/Decimal.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace ondel::core {

// A decimal held exactly: a whole number of at most 96 bits and a scale (decimals) of 0 to 28, so that money
// sums and typed figures never pass through binary doubles. A parsed text keeps its scale ("2.50" stays
// 2.50); sums keep the larger scale, products add the scales (rounded half to even beyond 28), quotients take
// the fewest decimals that hold the exact result, up to 28. An overflow or a division by zero gives an invalid
// value, which every later step keeps invalid and which writes as an empty text.
class ExactDecimal {
public:
    static constexpr int MaxScale = 28;
    enum class Rounding { HalfEven, HalfAwayFromZero };

    ExactDecimal() = default;   // 0
    ExactDecimal(qint64 whole);

    // Invariant text: blanks around, an optional sign, digits with an optional "." and decimals, an optional
    // exponent ("1.5e3"); no group separators. None for anything else or a value beyond the range. Decimals
    // beyond what the value holds are rounded off (half to even), as for a server's or a double's long text.
    static std::optional<ExactDecimal> Parse(QStringView text);
    // The same text held exactly, or none: a typed amount with more digits than the value keeps is refused,
    // never rounded ("1.00000000000000000000000000001" has 29 decimals). Zeros past the last digit may go.
    static std::optional<ExactDecimal> ParseExact(QStringView text);
    // The decimal a finite double stands for (0.1 → 0.1); none for NaN and infinities.
    static std::optional<ExactDecimal> FromDouble(double value);

    bool IsValid() const { return _valid; }
    bool IsZero() const { return _valid && _units == 0; }
    bool IsNegative() const { return _valid && _units < 0; }
    int Scale() const { return _scale; }

    ExactDecimal operator-() const;
    friend ExactDecimal operator+(const ExactDecimal& a, const ExactDecimal& b);
    friend ExactDecimal operator-(const ExactDecimal& a, const ExactDecimal& b);
    friend ExactDecimal operator*(const ExactDecimal& a, const ExactDecimal& b);
    friend ExactDecimal operator/(const ExactDecimal& a, const ExactDecimal& b);
    // The remainder of the division truncated toward zero; it takes the dividend's sign.
    friend ExactDecimal operator%(const ExactDecimal& a, const ExactDecimal& b);
    ExactDecimal& operator+=(const ExactDecimal& b) { return *this = *this + b; }
    ExactDecimal& operator-=(const ExactDecimal& b) { return *this = *this - b; }

    // By value, whatever the scale (2.5 == 2.50); invalid values are equal to each other and below every valid one.
    friend bool operator==(const ExactDecimal& a, const ExactDecimal& b) { return Compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const ExactDecimal& a, const ExactDecimal& b) { return Compare(a, b) <=> 0; }
    static int Compare(const ExactDecimal& a, const ExactDecimal& b);

    // Rounded to digits decimals (0 to 28); a value with fewer decimals keeps its scale.
    ExactDecimal Round(int digits, Rounding mode) const;
    ExactDecimal Abs() const { return IsNegative() ? -*this : *this; }
    // The nearest double.
    double ToDouble() const;

    // Plain invariant text with the value's scale ("-2.50", "0.001"); empty for an invalid value.
    QString ToText() const;
    // By a number pattern ("#,##0.00", "0.##", see Decimal::Format), rounded half away from zero at the last
    // decimal; a zero never signed.
    QString Format(QStringView pattern, Decimal::Minus minus = Decimal::Minus::Hyphen) const;
    QString Format(const Decimal::Shape& shape, Decimal::Minus minus = Decimal::Minus::Hyphen) const;

private:
    using Wide = __int128;
    ExactDecimal(Wide units, int scale, bool valid) : _units(units), _scale(scale), _valid(valid) {}
    static ExactDecimal Invalid() { return ExactDecimal(0, 0, false); }
    static std::optional<ExactDecimal> ParseText(QStringView text, bool exact);
    // Brings a wide result into range: decimals dropped (half to even) until it fits; invalid when it cannot.
    static ExactDecimal Fit(Wide units, int scale);
    static bool Align(const ExactDecimal& a, const ExactDecimal& b, Wide& ua, Wide& ub, int& scale);

    Wide _units = 0;
    int _scale = 0;
    bool _valid = true;
};

}  // namespace ondel::core
