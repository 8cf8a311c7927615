#include "shared/core/Decimal.h"
#include "shared/core/NumberFormat.h"
#include "support/DecimalByHand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using ondel::core::Decimal;
using ondel::core::NumberFormat;

namespace {

// Patterns are read once and kept: the same text in another string, and a pattern seen again after
// others, give the same texts as the first time.
TEST(NumberFormat, GivesTheSameTextsForAPatternSeenAgain) {
    const QString patterns[] = {"0.##", "#,##0.00", "+0.###", "F3", "N0", "0.00###", "$0.##", "0.00", "#,##0.0", "F20"};
    const double values[] = {-1234.5678, 0.0004, -0.0004, 2.675, 1e15 + 0.5};
    QStringList first;
    for (const QString& p : patterns) {
        for (const double v : values)
            first << NumberFormat::Pattern(v, p);
    }
    QStringList again;
    for (const QString& p : patterns) {
        const QString copy(p.constData(), p.size());  // equal text, other data
        for (const double v : values)
            again << NumberFormat::Pattern(v, copy);
    }
    EXPECT_EQ(again, first);
    EXPECT_EQ(first.mid(0, 5), QStringList({u"−1234.57"_qs, "0", "0", "2.68", "1000000000000000"}));
}

// Rounding to 15 digits carries the largest doubles past the double range: they show as a zero, as before.
TEST(NumberFormat, ShowsValuesWhoseRoundingOverflowsAsZero) {
    const double max = std::numeric_limits<double>::max();
    EXPECT_EQ(NumberFormat::Pattern(-max, QStringLiteral("0.##")), "0");
    EXPECT_EQ(NumberFormat::Csv(max, 2), "0.00");
    EXPECT_EQ(NumberFormat::Pattern(-1e300, QStringLiteral("0.##")), u"−1"_qs + QString(300, u'0'));
}

// A caller's pattern writes the value's own decimal (its shortest digits cut to 15), rounded half away from zero at
// the pattern's last decimal, its optional decimals dropped while they are zeros, its integer grouped in threes.
// Checked against that decimal's plain text rounded and laid out by hand, near ties and at every size, on both
// sides of the size up to which a value is written from its scaled double.
TEST(NumberFormat, WritesACallersPatternAsTheValuesOwnDecimalLaidOutByHand) {
    struct Layout { QString pattern; int minDec; int maxDec; bool grouping; };
    const Layout layouts[] = {
        {"0.##", 0, 2, false}, {"#,##0.00", 2, 2, true}, {"0.00", 2, 2, false},
        {"#,##0.###", 0, 3, true}, {"+#,##0.##", 0, 2, true}, {"#,##0", 0, 0, true},
    };
    const auto byHand = [](double value, const Layout& l) {
        const auto [negative, zero, digits] = ondel::testing::RoundedByHand(value, l.maxDec);
        QString integer = digits.left(digits.size() - l.maxDec);
        while (integer.size() > 1 && integer.front() == u'0')
            integer.remove(0, 1);
        if (l.grouping) {
            for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
                integer.insert(at, u',');
        }
        QString decimals = digits.right(l.maxDec);
        while (decimals.size() > l.minDec && decimals.endsWith(u'0'))
            decimals.chop(1);
        const QString out = decimals.isEmpty() ? integer : integer + u'.' + decimals;
        return negative && !zero ? NumberFormat::MinusText + out : out;
    };
    std::vector<double> values;
    for (int k = 0; k <= 20'000; ++k) {
        values.push_back(k / 1000.0);                  // a tie at every fifth thousandth
        values.push_back(1'234'567 + k / 10000.0);     // ties among grouped digits
    }
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> power(-6, 16);
    for (int i = 0; i < 20'000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, power(random)));
    for (const Layout& l : layouts) {
        for (const double v : values) {
            ASSERT_EQ(NumberFormat::Pattern(v, l.pattern), byHand(v, l)) << l.pattern.toStdString() << " " << Decimal::ToText(v).toStdString();
            ASSERT_EQ(NumberFormat::Pattern(-v, l.pattern), byHand(-v, l)) << l.pattern.toStdString() << " " << Decimal::ToText(-v).toStdString();
        }
    }
}

// Values with no decimal to show: a zero, never signed, in the pattern's own zero.
TEST(NumberFormat, WritesNonFiniteValuesAndNegativeZeroAsThePatternsZero) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double value; QString pattern; QString expected; };
    const Case cases[] = {
        {nan, "#,##0.00", "0.00"}, {-inf, "#,##0.00", "0.00"}, {inf, "0.00", "0.00"},
        {nan, "0.##", "0"},        {-inf, "0.##", "0"},        {inf, "F3", "0.000"},
        {-0.0, "#,##0.00", "0.00"}, {-0.0, "0.##", "0"},       {-0.004, "0.##", "0"},
        {-0.005, "0.##", u"−0.01"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.pattern.toStdString());
        EXPECT_EQ(NumberFormat::Pattern(c.value, c.pattern), c.expected);
    }
}

}  // namespace
