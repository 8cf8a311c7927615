/*
 * Checks the correlation of two price series by their daily returns: closes are paired by day,
 * turned into returns, limited to the last lookback ones and passed to Pearson. The two numbers
 * after the series are that lookback and the least number of returns required. When no figure can
 * be worked out the result is empty, not 0.
 */
#include "shared/trading/market/Correlation.h"

#include <cmath>
#include <gtest/gtest.h>

using ondel::trading::Correlation;

namespace {
constexpr qint64 Day = 86'400'000;

// Closes on consecutive days from 1 January 2024 noon UTC.
Correlation::Series Daily(const QList<double>& closes, int firstDay = 0) {
    Correlation::Series s;
    for (int i = 0; i < closes.size(); ++i)
        s.append({(19723 + firstDay + i) * Day + Day / 2, closes[i]});
    return s;
}

// The wave stays at 95 or above, so no close is skipped as zero or negative, and its returns vary
// from day to day.
QList<double> Wave(int n, double phase = 0) {
    QList<double> closes;
    for (int i = 0; i < n; ++i)
        closes << 100 + 5 * std::sin(i * 0.7 + phase) + i * 0.1;
    return closes;
}
}  // namespace

TEST(Correlation, ScaledSeriesCorrelateFullyAndMirroredReturnsFullyAgainst) {
    const QList<double> a = Wave(40);
    QList<double> scaled;
    for (double c : a)
        scaled << c * 3.5;
    // A constant factor cancels out in a return, so both series have the same returns.
    EXPECT_NEAR(*Correlation::DailyReturns(Daily(a), Daily(scaled), 20, 10), 1.0, 1e-12);

    // Returns that are exact mirrors: each close moves by the opposite factor.
    QList<double> x{100}, y{100};
    for (int i = 1; i < 30; ++i) {
        const double r = 0.01 * std::sin(i * 1.3);
        x << x.last() * (1 + r);
        y << y.last() * (1 - r);
    }
    EXPECT_NEAR(*Correlation::DailyReturns(Daily(x), Daily(y), 50, 10), -1.0, 1e-12);
}

TEST(Correlation, GivesNoValueForFlatSeriesOrTooFewDays) {
    // A flat series has returns of 0 without any spread, which leaves the correlation undefined.
    EXPECT_FALSE(Correlation::DailyReturns(Daily(QList<double>(30, 1.5)), Daily(Wave(30)), 20, 10).has_value());
    // 30 closes make 29 returns, one short of the 30 required; 31 closes are just enough.
    EXPECT_FALSE(Correlation::DailyReturns(Daily(Wave(30)), Daily(Wave(30, 1)), 40, 30).has_value());
    EXPECT_TRUE(Correlation::DailyReturns(Daily(Wave(31)), Daily(Wave(31, 1)), 40, 30).has_value());
    EXPECT_FALSE(Correlation::Pearson({1, 2}, {1, 2, 3}, 3).has_value());
}

TEST(Correlation, UsesOnlyTheLastLookbackReturnsOfDaysBothSeriesHave) {
    // The first 80 days run opposite, the last 21 together: lookback 20 sees only the latter.
    QList<double> a = Wave(101), b;
    for (int i = 0; i < 101; ++i)
        b << (i < 80 ? 300 - a[i] : a[i] * 2);
    // Twenty returns need the closes 80 to 100. One more would take in the jump between 79 and 80.
    EXPECT_NEAR(*Correlation::DailyReturns(Daily(a), Daily(b), 20, 10), 1.0, 1e-12);
    EXPECT_LT(*Correlation::DailyReturns(Daily(a), Daily(b), 100, 10), 0.9);

    // Days in only one series, and closes of 0 or less, are skipped on both sides.
    Correlation::Series withGaps = Daily(a);
    withGaps.append({200000 * Day, 50.0});
    Correlation::Series other = Daily(b);
    other[99].second = 0;
    Correlation::Series trimmedA = Daily(a);
    trimmedA.removeAt(99);
    // Day 99 drops out through the 0 in one call and through the removed close in the other, so
    // both use the same pairs.
    EXPECT_EQ(Correlation::DailyReturns(withGaps, other, 20, 10), Correlation::DailyReturns(trimmedA, other, 20, 10));
}

TEST(Correlation, PairsEveryCloseOfADayWithTheOtherSeriesLastCloseThatDay) {
    const Correlation::Series a{{0, 1.0}, {Day, 2.0}, {Day + 1000, 4.0}, {2 * Day, 3.0}};
    const Correlation::Series b{{0, 10.0}, {Day, 99.0}, {Day + 5000, 20.0}, {2 * Day, 10.0}};
    // Pairs (1,10) (2,20) (4,20) (3,10): returns of a 1, 1, −0.25; of b 1, 0, −0.5.
    const double r = *Correlation::DailyReturns(a, b, 10, 3);
    EXPECT_NEAR(r, *Correlation::Pearson({1, 1, -0.25}, {1, 0, -0.5}, 3), 1e-15);
    // Days change at midnight UTC: one millisecond earlier still belongs to day 0.
    EXPECT_EQ(Correlation::DayKey(Day - 1), 0);
    EXPECT_EQ(Correlation::DayKey(Day), 1);
}
