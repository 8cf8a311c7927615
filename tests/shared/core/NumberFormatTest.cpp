#include "shared/core/NumberFormat.h"

#include <gtest/gtest.h>

#include <limits>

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

}  // namespace
