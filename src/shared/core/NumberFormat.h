#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace ondel::core {

// The one place where numbers become display text: invariant notation, the true minus sign "−",
// a zero never signed, money grouped with two decimals, lots with two decimals ungrouped.
class NumberFormat {
public:
    static inline const QString MinusText = QStringLiteral("\u2212");
    static constexpr char16_t Minus = u'\u2212';
    static inline const QString MoneyPattern = QStringLiteral("#,##0.00");

    static double Shown(double value, int digits);
    static QString Unsigned(double value, int digits, bool grouping);
    static QString Money(double value, int digits = 2) { return Unsigned(value, digits, true); }
    static QString Money(std::optional<double> value, int digits = 2) { return value ? Money(*value, digits) : QString(); }
    static QString Signed(double value, int digits = 2) { return Money(value, digits); }
    static QString Signed(std::optional<double> value, int digits = 2) { return Money(value, digits); }
    static QString Cash(double value, int digits = 2) { return Money(value, digits); }
    static QString Volume(double value) { return Unsigned(value, 2, false); }
    static QString Price(double value, int digits);
    static QString Price(std::optional<double> value, int digits) { return value ? Price(*value, digits) : QString(); }
    static QString Charge(double value, bool keep, int digits = 2) { return Money(Perspective(value, keep), digits); }
    static double Perspective(double value, bool keep) { return keep ? value : -value; }
    static QString Tone(double value, int digits = 2);
    static std::optional<bool> Direction(double value, int digits = 2);
    static QString Csv(double value, int digits = 2);
    static QString Csv(std::optional<double> value, int digits = 2) { return value ? Csv(*value, digits) : QString(); }
    static QString Zero(int digits);
    static QString Pattern(int digits, bool grouping);
    // The value by a caller's pattern with the system's sign rules; a "+" in the pattern is never shown.
    static QString Pattern(double value, const QString& pattern);
    static std::pair<int, bool> ParsePattern(const QString& pattern);
    static QString Compose(const QString& prefix, double value, const QString& pattern);
};

}  // namespace ondel::core

namespace ondel::trading {
using core::NumberFormat;
}  // namespace ondel::trading
