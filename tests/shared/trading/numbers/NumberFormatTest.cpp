/*
 * Pins how numbers become text and how typed digit grouping is cleaned, then how order status and
 * ping are worded. The formatting tests share one idea: sign, tone and direction follow the
 * rounded value that the user sees, not the raw one. PingMedian is the one object here with state,
 * so the order of its calls matters.
 */
#include "shared/trading/numbers/MoneyText.h"
#include "shared/core/NumberFormat.h"
#include "shared/trading/numbers/NumberText.h"
#include "shared/trading/journal/OrderStatusText.h"
#include "shared/trading/market/PingText.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ondel::trading;

namespace {
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
}  // namespace

TEST(NumberFormat, WritesMoneyVolumesAndPricesWithTheTrueMinusAndAnUnsignedZero) {
    struct Case { QString got; QString expected; };
    // Halves round away from zero by their decimal digits: 2.675 gives 2.68 although the stored
    // double lies just below it. A value that rounds to zero loses its sign, NaN and infinity show
    // as zero, and an absent value gives empty text. Csv keeps the plain hyphen and no grouping,
    // so that other programs can read it.
    const Case cases[] = {
        {NumberFormat::Money(-1234.5, 2), u"−1,234.50"_qs},
        {NumberFormat::Money(1234567.891, 2), "1,234,567.89"},
        {NumberFormat::Volume(1000), "1000.00"},
        {NumberFormat::Price(1.23456, 5), "1.23456"},
        {NumberFormat::Money(-0.004, 2), "0.00"},
        {NumberFormat::Unsigned(2.5, 0, false), "3"},
        {NumberFormat::Unsigned(-2.5, 0, false), u"−3"_qs},
        {NumberFormat::Money(2.675, 2), "2.68"},
        {NumberFormat::Money(NaN, 2), "0.00"},
        {NumberFormat::Money(-Inf, 2), "0.00"},
        {NumberFormat::Price(1.5, 12), "1.5000000000"},
        {NumberFormat::Unsigned(0.1, 17, false), "0.10000000000000000"},
        {NumberFormat::Money(std::optional<double>(), 2), ""},
        {NumberFormat::Charge(3, false), u"−3.00"_qs},
        {NumberFormat::Csv(-1234.5, 2), "-1234.50"},
        {NumberFormat::Csv(std::optional<double>(), 2), ""},
        {NumberFormat::Zero(16), "0." + QString(16, u'0')},
        {NumberFormat::Zero(-1), "0"},
        {NumberFormat::Pattern(-1, true), "#,##0"},
        {NumberFormat::Pattern(3, false), "0.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST(NumberFormat, FormatsByACallersPatternWithTheSystemsSignRules) {
    struct Case { double value; QString pattern; QString expected; };
    // A plus sign in the pattern is not written, and a negative value gets the true minus
    // whichever sections the pattern has. An empty pattern means two decimals.
    const Case cases[] = {
        {1.5, "0.###", "1.5"},
        {-0.0004, "0.###", "0"},
        {1234.5, "N2", "1,234.50"},
        {1234.5, "F0", "1235"},
        {-3, "+#,##0.00;-#,##0.00", u"−3.00"_qs},
        {3, "+#,##0.00", "3.00"},
        {-1234.567, "#,##0.00", u"−1,234.57"_qs},
        {0, "0.00", "0.00"},
        {-2.25, "+0.##", u"−2.25"_qs},
        {12, "", "12.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        EXPECT_EQ(NumberFormat::Pattern(c.value, c.pattern), c.expected);
    }
    EXPECT_EQ(NumberFormat::ParsePattern("#,##0.00"), std::make_pair(2, true));
    EXPECT_EQ(NumberFormat::ParsePattern("0.###"), std::make_pair(3, false));
    EXPECT_EQ(NumberFormat::ParsePattern("n 3 "), std::make_pair(3, true));
    // An empty first section falls back to two decimals with grouping.
    EXPECT_EQ(NumberFormat::ParsePattern(";x"), std::make_pair(2, true));
}

TEST(NumberFormat, ToneAndDirectionFollowTheShownValue) {
    // 0.001 shows as 0.00 and so has no tone, while 0.005 rounds to 0.01 and counts as up.
    EXPECT_EQ(NumberFormat::Tone(0.001, 2), "");
    EXPECT_FALSE(NumberFormat::Direction(0.001, 2).has_value());
    EXPECT_EQ(NumberFormat::Tone(0.005, 2), "up");
    EXPECT_EQ(NumberFormat::Tone(-0.005, 2), "dn");
    // False means down here; an empty optional means no direction.
    EXPECT_EQ(NumberFormat::Direction(-1, 2), false);
    EXPECT_EQ(NumberFormat::Shown(-0.001, 2), 0.0);
    // -0.0 equals 0.0 in a comparison, so the sign bit needs a check of its own.
    EXPECT_FALSE(std::signbit(NumberFormat::Shown(-0.001, 2)));
}

TEST(MoneyText, NamesTheCurrencyUnit) {
    EXPECT_EQ(MoneyText::Unit(std::nullopt), "USD");
    EXPECT_EQ(MoneyText::Unit(QString("   ")), "USD");
    EXPECT_EQ(MoneyText::Unit(QString("eur ")), "EUR");
    EXPECT_EQ(MoneyText::SignedWithCurrency(-5, QString("eur"), "#,##0.00"), u"−5.00 EUR"_qs);
    EXPECT_EQ(MoneyText::Signed(std::nullopt, "#,##0.00"), "");
}

TEST(NumberText, RemovesDigitGroupingOnlyWhereItIsUnambiguous) {
    struct Case { QString text; QString expected; };
    // A comma goes only when the digits after it form valid groups. In "1 234,5" one digit
    // follows, so the space goes and the comma stays. Groups of two before the last three, as in
    // "12,34,567", are accepted too.
    const Case cases[] = {
        {"  1 234,5 ", "1234,5"},
        {"-1,000", "-1000"},
        {"1,00,000.5", "100000.5"},
        {"1,234,567.89", "1234567.89"},
        {"12,34,567", "1234567"},
        {"1_000", "1000"},
        {"1 000 000", "1000000"},
        {"1,5", "1,5"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(NumberText::NormalizeGrouping(c.text), c.expected);
    }
}

TEST(OrderStatusText, MarksPendingMarketOrdersAsAtTheDealer) {
    EXPECT_EQ(OrderStatusText::Of("MARKET", "Pending"), "AT DEALER");
    EXPECT_EQ(OrderStatusText::Of("limit", "pending"), "pending");
}

TEST(PingText, RoundsHalfToEvenAndShowsAtLeastOne) {
    EXPECT_EQ(PingText::Of(0), "");
    EXPECT_EQ(PingText::Of(NaN), "");
    EXPECT_EQ(PingText::Of(0.4), "Ping 1 ms");
    // 12.5 goes to the even 12 and 13.5 to the even 14, unlike the money texts, where halves go
    // away from zero.
    EXPECT_EQ(PingText::Of(12.5), "Ping 12 ms");
    EXPECT_EQ(PingText::Of(13.5), "Ping 14 ms");
}

TEST(PingMedian, KeepsTheMedianOfTheLastWindowOfSamples) {
    PingMedian median(5);
    EXPECT_EQ(median.Value(), 0);
    for (double s : {10.0, 30.0, 20.0})
        median.Add(s);
    EXPECT_EQ(median.Value(), 20);
    median.Add(40);
    // With an even count the two middle samples are averaged: (20 + 30) / 2.
    EXPECT_EQ(median.Value(), 25);
    // Zero, negative and NaN samples are ignored and take no place in the window.
    median.Add(0);
    median.Add(-5);
    median.Add(NaN);
    EXPECT_EQ(median.Value(), 25);
    median.Add(50);   // 10 30 20 40 50
    median.Add(100);  // replaces 10: 100 30 20 40 50
    EXPECT_EQ(median.Value(), 40);
    median.Clear();
    EXPECT_EQ(median.Value(), 0);
    // A window of 0 acts as 1: only the last sample counts, where a median of both would be 8.
    PingMedian one(0);
    one.Add(7);
    one.Add(9);
    EXPECT_EQ(one.Value(), 9);
}
