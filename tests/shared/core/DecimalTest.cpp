/*
 * Checks the rounding, step counting and text output of Decimal against exact expected results.
 * The functions take doubles but are expected to work on the short decimal a double stands for, so
 * 2.675 counts as a tie although its binary value lies just below one. Table tests walk small case
 * structs and name the current row through SCOPED_TRACE, so a failure points at its input. The
 * last test instead compares Format with a second way of rounding, built on RoundedByHand, over a
 * large range of values. The tests share no state and need no order.
 */
#include "shared/core/Decimal.h"
#include "support/DecimalByHand.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

using ondel::trading::Decimal;
using R = Decimal::Rounding;

namespace {

// One row of the rounding table. The result is compared with EXPECT_EQ and no tolerance, so it has
// to be the same double the expected literal reads as. The sign of a zero slips through this
// comparison and has its own test.
struct RoundCase {
    double value;
    int digits;
    R mode;
    double expected;
};

TEST(Decimal, RoundsTheDecimalTheDoubleStandsFor) {
    const RoundCase cases[] = {
        {2.675, 2, R::HalfAwayFromZero, 2.68},  // binary 2.67499999…
        {1.005, 2, R::HalfAwayFromZero, 1.01},
        {1.23445, 4, R::HalfAwayFromZero, 1.2345},
        {-1.23445, 4, R::HalfAwayFromZero, -1.2345},
        {2.5, 0, R::HalfAwayFromZero, 3},
        {-2.5, 0, R::HalfAwayFromZero, -3},
        {0.125, 2, R::HalfEven, 0.12},
        {0.135, 2, R::HalfEven, 0.14},
        {2.5, 0, R::HalfEven, 2},
        {3.5, 0, R::HalfEven, 4},
        {0.1251, 2, R::HalfEven, 0.13},
        {-0.125, 2, R::HalfEven, -0.12},
        {0.1 + 0.2, 2, R::HalfAwayFromZero, 0.3},
        {1.005 * 3, 2, R::HalfAwayFromZero, 3.02},  // 3.0149999999999997 is 3.015 plus noise
        {9.999, 2, R::HalfAwayFromZero, 10},
        {0.004, 2, R::HalfAwayFromZero, 0},
        {0.005, 2, R::HalfAwayFromZero, 0.01},
        {1.239, 2, R::Floor, 1.23},
        {-1.231, 2, R::Floor, -1.24},
        {1.231, 2, R::Ceiling, 1.24},
        {-1.239, 2, R::Ceiling, -1.23},
        {1.23, 2, R::Ceiling, 1.23},
        {3.7, -2, R::HalfAwayFromZero, 4},  // negative digits count as 0
        {151.0049, 3, R::HalfAwayFromZero, 151.005},
        {1e20 + 0.5, 0, R::HalfAwayFromZero, 1e20},
        {5e-324, 2, R::HalfAwayFromZero, 0},
        {5e-324, 2, R::Ceiling, 0.01},
        // Values that already end within the decimals asked for stay as they are in every mode.
        {1.23, 2, R::Floor, 1.23},
        {-1.23, 2, R::Ceiling, -1.23},
        {123456.12345678, 8, R::Floor, 123456.12345678},
        {0.1 + 0.2, 8, R::Ceiling, 0.3},
        {1e-9, 8, R::Ceiling, 1e-8},
        {1e-9, 8, R::Floor, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.digits << " mode " << int(c.mode));
        EXPECT_EQ(Decimal::Round(c.value, c.digits, c.mode), c.expected);
    }
}

// signbit is needed here because -0.0 == 0.0 holds, so EXPECT_EQ could not tell the two apart. NaN
// likewise needs isnan, as it equals nothing, itself included.
TEST(Decimal, RoundingNeverGivesNegativeZeroAndKeepsNonFiniteValues) {
    EXPECT_FALSE(std::signbit(Decimal::RoundHalfAway(-0.004, 2)));
    EXPECT_FALSE(std::signbit(Decimal::RoundHalfEven(-0.0, 2)));
    EXPECT_TRUE(std::isnan(Decimal::RoundHalfAway(std::nan(""), 2)));
    EXPECT_EQ(Decimal::RoundHalfAway(-INFINITY, 2), -INFINITY);
    // Scaling by ten to the power 1000000 would overflow a double to infinity; a digit count this
    // large has to leave the value as it is.
    EXPECT_EQ(Decimal::RoundHalfAway(1.5, 1000000), 1.5);
}

// Plain text means no exponent at either end of the range: 1e21 is written with all its zeros and
// 0.00001 in full. Negative zero loses its sign.
TEST(Decimal, WritesTheDecimalAsPlainText) {
    const std::pair<double, const char*> cases[] = {
        {0.3, "0.3"}, {0.1 + 0.2, "0.3"}, {-1234.5, "-1234.5"}, {0.00001, "0.00001"},
        {1e21, "1000000000000000000000"}, {100, "100"}, {0, "0"}, {-0.0, "0"},
        {std::nan(""), "NaN"}, {-INFINITY, "-Infinity"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Decimal::ToText(value), QString::fromUtf8(text));
    }
    // Decimals are counted on the cleaned decimal. The literal 2.50 is just the double 2.5 and has
    // one, and 0.1 + 0.2 counts as 0.3, not as its 17 decimals.
    EXPECT_EQ(Decimal::DecimalsOf(0.001), 3);
    EXPECT_EQ(Decimal::DecimalsOf(2.50), 1);
    EXPECT_EQ(Decimal::DecimalsOf(100), 0);
    EXPECT_EQ(Decimal::DecimalsOf(0.1 + 0.2), 1);
}

struct StepCase {
    double value;
    double step;
    R mode;
    // Each row of the table holds a count, so an empty result would fail even where 0 steps are
    // expected.
    std::optional<qint64> steps;
    double rounded;
};

TEST(Decimal, CountsAndRoundsToStepsExactly) {
    const StepCase cases[] = {
        {0.3, 0.001, R::Floor, 300, 0.3},          // 0.3 / 0.001 is 299.99999999999994 in doubles
        {0.7, 0.1, R::Floor, 7, 0.7},
        {1.2345, 0.01, R::Floor, 123, 1.23},
        {1.2355, 0.01, R::HalfAwayFromZero, 124, 1.24},
        {1.2345, 0.001, R::HalfEven, 1234, 1.234},
        {0.0999, 0.01, R::Ceiling, 10, 0.1},
        {0.15, 0.1, R::HalfEven, 2, 0.2},
        {0.25, 0.1, R::HalfEven, 2, 0.2},
        {-0.35, 0.1, R::Floor, -4, -0.4},
        {-0.35, 0.1, R::HalfAwayFromZero, -4, -0.4},
        {107.5, 2.5, R::Floor, 43, 107.5},
        {108, 2.5, R::Floor, 43, 107.5},
        {1e-30, 0.01, R::HalfAwayFromZero, 0, 0},  // too far apart to align
        {0, 0.01, R::Ceiling, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " by " << c.step << " mode " << int(c.mode));
        EXPECT_EQ(Decimal::Steps(c.value, c.step, c.mode), c.steps);
        EXPECT_EQ(Decimal::RoundToStep(c.value, c.step, c.mode), c.rounded);
    }
}

TEST(Decimal, RefusesStepsThatCannotBeCounted) {
    EXPECT_FALSE(Decimal::Steps(1, 0, R::Floor));
    EXPECT_FALSE(Decimal::Steps(1, -0.1, R::Floor));
    EXPECT_FALSE(Decimal::Steps(std::nan(""), 0.1, R::Floor));
    // 1e300 / 0.01 is 1e302 steps, far beyond the roughly 9.2e18 a qint64 can hold.
    EXPECT_FALSE(Decimal::Steps(1e300, 0.01, R::Floor));
    // Where no count exists because the step is unusable, RoundToStep hands back the value
    // unrounded.
    EXPECT_EQ(Decimal::RoundToStep(1.234, 0, R::Floor), 1.234);
    EXPECT_EQ(Decimal::RoundToStep(1.234, std::nan(""), R::Floor), 1.234);
}

struct PatternCase {
    double value;
    const char* pattern;
    const char* expected;
};

// A 0 in the pattern is a place that is written in any case, a # one written only when a digit
// needs it: 7 by 00 gives 07, 0.5 by #.## gives .5, and 2 by 0.## drops the point too. Both kinds
// count towards the rounding, so 0.00### rounds 1.234567 at five decimals. A section after a
// semicolon is not used for negatives: -3 gives -3.00. Places beyond the digits of the value are
// filled with zeros, not with the binary tail of 1.1.
TEST(Decimal, FormatsByPattern) {
    const PatternCase cases[] = {
        {-1234.5, "#,##0.00", "-1,234.50"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {999.995, "#,##0.00", "1,000.00"},
        {2.675, "0.00", "2.68"},
        {1000, "0.00", "1000.00"},
        {1.5, "0.##", "1.5"},
        {2, "0.##", "2"},
        {1.005, "0.##", "1.01"},
        {1.2, "0.00###", "1.20"},
        {1.234567, "0.00###", "1.23457"},
        {1234.5, "#,##0", "1,235"},
        {1234.5, "#,0", "1,235"},
        {0.5, "#.##", ".5"},
        {7, "00", "07"},
        {1234.5, "#,##0.", "1,235"},
        {12.5, "$#,##0.00 USD", "$12.50 USD"},
        {-3, "0.00;(0.00)", "-3.00"},
        {-0.004, "0.00", "0.00"},
        {-0.0, "0.##", "0"},
        {1e20, "#,##0", "100,000,000,000,000,000,000"},
        {0.1 + 0.2, "0.################", "0.3"},
        {1.1, "0.0000000000000000000", "1.1000000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Decimal::Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected));
    }
}

TEST(Decimal, FormatsByAShapeReadOnceAsByItsPattern) {
    const char* patterns[] = {"#,##0.00", "0.##", "0.00###", "#,##0", "#.##", "00", "#,##0.", "$#,##0.00 USD", "0.00;(0.00)", "x", "0000000"};
    const double values[] = {-1234.5, 999.995, 0.5, 7, 0, -0.004, 1e20, 2.675, 123456789.125, -5e-324, NAN, -INFINITY};
    for (const char* p : patterns) {
        const QString pattern = QString::fromUtf8(p);
        const Decimal::Shape shape = Decimal::ShapeOf(pattern);
        for (const double v : values) {
            SCOPED_TRACE(testing::Message() << p << " " << v);
            // Only agreement between the two overloads is checked here, which lets the table
            // include a pattern without any digit place and values such as NaN.
            EXPECT_EQ(Decimal::Format(v, shape), Decimal::Format(v, pattern));
            EXPECT_EQ(Decimal::Format(v, shape, Decimal::Minus::True), Decimal::Format(v, pattern, Decimal::Minus::True));
        }
    }
    Decimal::Shape money = Decimal::ShapeOf(u"#,##0.00");
    // ZeroText is chosen after rounding: -0.004 becomes zero at two decimals and prints the dash,
    // while 0.005 rounds to 0.01 and prints as a number.
    money.ZeroText = QStringLiteral("-");
    EXPECT_EQ(Decimal::Format(-0.004, money), "-");
    EXPECT_EQ(Decimal::Format(0.005, money), "0.01");
}

TEST(Decimal, FormatsFixedDecimalsAndTheTrueMinus) {
    EXPECT_EQ(Decimal::Format(1.1, 5), "1.10000");
    EXPECT_EQ(Decimal::Format(3.7, 0), "4");
    EXPECT_EQ(Decimal::Format(3.7, -2), "4");
    EXPECT_EQ(Decimal::Format(1234567.891, 2), "1234567.89");
    EXPECT_EQ(Decimal::Format(-1.5, 1, Decimal::Minus::True), QString::fromUtf8("\u22121.5"));
    EXPECT_EQ(Decimal::Format(-1234.5, u"#,##0.00", Decimal::Minus::True), QString::fromUtf8("\u22121,234.50"));
    EXPECT_EQ(Decimal::Format(-0.001, u"#,##0.00", Decimal::Minus::True), "0.00");
    EXPECT_EQ(Decimal::Format(std::nan(""), 2), "NaN");
    EXPECT_EQ(Decimal::Format(-INFINITY, 2, Decimal::Minus::True), QString::fromUtf8("\u2212Infinity"));
}

// Fixed decimals round the value's own decimal (its shortest digits cut to 15), however close it lies to a tie:
// checked against that decimal's plain text rounded by hand, over every thousandth up to 200 (a tie in each ten)
// and over random values of every size.
TEST(Decimal, FixedDecimalsRoundTheValuesOwnDecimalNearAndFarFromTies) {
    // The digits come without a point, so the last ones, as many as there are decimals, form the
    // fraction and the rest the whole part: 268 at 2 decimals becomes 2.68. Leading zeros are cut,
    // but one is kept before the point.
    const auto byHand = [](double value, int decimals) {
        const auto [negative, zero, digits] = ondel::testing::RoundedByHand(value, decimals);
        QString out = digits.left(digits.size() - decimals);
        while (out.size() > 1 && out.front() == u'0')
            out.remove(0, 1);
        if (decimals > 0)
            out += u'.' + digits.right(decimals);
        // The zero flag keeps a minus off results that rounded away, such as -0.001 at 2 decimals.
        return negative && !zero ? u'-' + out : out;
    };
    for (int k = 0; k <= 200'000; ++k) {
        // Dividing a whole number gives the double nearest to each thousandth; adding 0.001
        // repeatedly would pile up error and miss the ties.
        const double v = k / 1000.0;
        ASSERT_EQ(Decimal::Format(v, 2), byHand(v, 2)) << k;
        ASSERT_EQ(Decimal::Format(-v, 2), byHand(-v, 2)) << k;
    }
    EXPECT_EQ(Decimal::Format(2.675, 2), "2.68");                   // the double lies below the tie
    EXPECT_EQ(Decimal::Format(0.004999999999999999, 2), "0.01");   // cut to 15 digits it is the tie
    // The fixed seed repeats the same values on each run of a build, so a failure can be
    // reproduced.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> power(-8, 14);
    for (int i = 0; i < 50'000; ++i) {
        // Signs alternate and magnitudes run from 1e-8 to about 1e15, which covers values that
        // vanish at few decimals as well as ones whose 15 digits are all in the whole part.
        const double v = (i % 2 ? -1 : 1) * mantissa(random) * std::pow(10.0, power(random));
        for (const int decimals : {0, 2, 5, 8})
            ASSERT_EQ(Decimal::Format(v, decimals), byHand(v, decimals)) << Decimal::ToText(v).toStdString() << " at " << decimals;
    }
}

}  // namespace
