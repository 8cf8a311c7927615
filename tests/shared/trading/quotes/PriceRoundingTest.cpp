/*
 * Checks rounding and formatting of prices to a symbol's digits, and the arithmetic between
 * points, pips and spreads. Rounding is decimal, with halves going away from zero, and Format
 * shows the same rounding as text. PricingMath parses typed text and uses optionals to keep "no
 * value" apart from zero.
 */
#include "shared/core/PriceRounding.h"
#include "shared/trading/quotes/PricingMath.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ondel::trading;

namespace {

TEST(PriceRounding, RoundsHalfAwayFromZeroToTheDigitsWithoutBinaryNoise) {
    // 2.5 becomes 3, where rounding half to even would give 2, and negative prices mirror positive
    // ones. Negative digits count as 0, so 3.7 gives 4. Results are compared exactly, so leftover
    // binary noise from 0.1 + 0.2 would fail.
    const struct { double price; int digits; double expected; } cases[] = {
        {1.23445, 4, 1.2345}, {-1.23445, 4, -1.2345}, {2.5, 0, 3},
        {0.1 + 0.2, 2, 0.3}, {151.0049, 3, 151.005}, {2350.135, 2, 2350.14},
        {3.7, -2, 4}, {1.1, 15, 1.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.price << " at " << c.digits);
        EXPECT_EQ(PriceRounding::RoundToTick(c.price, c.digits), c.expected);
    }
    EXPECT_TRUE(std::isnan(PriceRounding::RoundToTick(NAN, 5)));
}

TEST(PriceRounding, FormatsWithExactlyTheSymbolsDigits) {
    const struct { double price; int digits; const char* expected; } cases[] = {
        {1.1, 5, "1.10000"}, {1234567.891, 2, "1234567.89"}, {3.7, 0, "4"}, {3.7, -2, "4"},
        {151.0049, 3, "151.005"}, {-1.23445, 4, "-1.2345"}, {1.5, 17, "1.50000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(PriceRounding::Format(c.price, c.digits), c.expected);
    }
    // The table is indexed by the number of digits, so entry 15 has 15 decimals. Format also
    // handles 17 digits, as the last row above shows.
    EXPECT_EQ(PriceRounding::Formats[0], "0");
    EXPECT_EQ(PriceRounding::Formats[15], "0.000000000000000");
    EXPECT_DOUBLE_EQ(PriceRounding::TickSize(5), 0.00001);
    // Negative digits are not clamped here: -1 gives a tick of 10, whereas PointSize(-1) in the
    // next test gives 1.
    EXPECT_EQ(PriceRounding::TickSize(-1), 10);
}

TEST(PricingMath, ConvertsBetweenPointsAndPips) {
    EXPECT_EQ(PricingMath::PointsPerPip(5), 10);
    EXPECT_EQ(PricingMath::PointsPerPip(2), 10);
    EXPECT_EQ(PricingMath::PointsPerPip(0), 1);
    EXPECT_EQ(PricingMath::PointSize(-1), 1);
    EXPECT_EQ(PricingMath::PipsToPoints("1.5", 5), 15);
    // Spaces and exponents are accepted: 20 pips at 10 points each make 200. A decimal comma is
    // not, and gives no value.
    EXPECT_EQ(PricingMath::PipsToPoints(" 2e1 ", 3), 200);
    EXPECT_EQ(PricingMath::PipsToPoints("0.1", 5), 1);  // 0.1 × 10 is exactly 1 after the rounding
    EXPECT_FALSE(PricingMath::PipsToPoints("1,5", 5));
    EXPECT_FALSE(PricingMath::PipsToPoints(QString(), 5));
    // Blank input has neither value nor error, so an empty field is not reported as a mistake.
    // Unreadable text returns an error quoting it trimmed.
    EXPECT_EQ(PricingMath::PointsToPips("   ", 5), PricingMath::Text{});
    EXPECT_EQ(PricingMath::PointsToPips("15", 5).Value, "1.5");
    EXPECT_EQ(PricingMath::PointsToPips("1", 5).Value, "0.1");
    EXPECT_EQ(PricingMath::PointsToPips(" abc ", 5).Error, "not a number: abc");
}

TEST(PricingMath, GivesSpreadsInPoints) {
    EXPECT_EQ(PricingMath::RawSpreadPoints(1.10000, 1.10015, 5), 15);
    // A markup is added, and the sum stops at 0: 2 - 5 gives 0. A target is a minimum that
    // replaces the markup, so 25 with markup 3 and target 20 stays 25, not 28. Without a raw
    // spread a markup gives nothing, but a target still stands.
    const struct { std::optional<double> raw, markup, target, expected; } cases[] = {
        {12, 3, {}, 15}, {2, -5, {}, 0}, {12, {}, 20, 20}, {25, 3, 20, 25},
        {{}, 3, {}, {}}, {{}, {}, 20, 20}, {7, {}, {}, 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PricingMath::ClientSpreadPoints(c.raw, c.markup, c.target), c.expected);
    EXPECT_EQ(PricingMath::Pts(15), "15");
    EXPECT_EQ(PricingMath::Pts(2.5), "2.5");
    // One decimal at most, with the half going up: 2.25 is exact in binary, so rounding half to
    // even would show 2.2.
    EXPECT_EQ(PricingMath::Pts(2.25), "2.3");
    EXPECT_EQ(PricingMath::Pts(std::nullopt), "");
}

}  // namespace
