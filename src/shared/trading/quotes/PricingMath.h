#pragma once
#include <QString>
#include <optional>

namespace ondel::trading {

// Points and pips: a point is one tick; a pip is 10 points above 0 digits, else 1 point.
class PricingMath {
public:
    // A text result that may fail with a message instead of raising.
    struct Text {
        QString Value;
        QString Error;  // empty on success
        bool Ok() const { return Error.isEmpty(); }
        bool operator==(const Text&) const = default;
    };

    static int PointsPerPip(int digits);
    static double PointSize(int digits);
    // A typed pip count as points (rounded to 6 decimals, halves to even); none when it does not parse.
    static std::optional<double> PipsToPoints(const QString& text, int digits);
    // A typed point count as a pip text ("0.######"); empty for blank input; "not a number: …" when it does not parse.
    static Text PointsToPips(const QString& text, int digits);
    static double RawSpreadPoints(double bid, double ask, int digits);
    static std::optional<double> ClientSpreadPoints(std::optional<double> raw, std::optional<double> markup, std::optional<double> target);
    static QString Pts(std::optional<double> points);
    // Invariant float: blanks around, a leading sign, a point and an exponent; no grouping.
    static std::optional<double> ParseFloat(const QString& text);
};

}  // namespace ondel::trading
