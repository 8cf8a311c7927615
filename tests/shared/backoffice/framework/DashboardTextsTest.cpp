/*
 * Pins the display texts of the dashboard's insight lines, day labels and money tones at their
 * edge values. The functions are called directly with literals, and no state carries over between
 * tests. Several stamps carry an offset, and the expected day or time shows whether that offset is
 * applied. The last test compares ParseUtc with Qt's own ISO parser, so a difference between the
 * two readings shows up as a mismatch.
 */
#include "shared/backoffice/framework/DashboardTexts.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

TEST(DashboardTextsTest, InsightLines) {
    EXPECT_EQ(DashInsightText::Label(QStringLiteral("1m")), QStringLiteral("1M"));
    // An empty range falls back to 7D.
    EXPECT_EQ(DashInsightText::Label(QString()), QStringLiteral("7D"));
    EXPECT_EQ(DashInsightText::Online(DashOnline{"ok", 1234}), QStringLiteral("1,234"));
    // Zero is a real count while the status is ok, whereas the status down discards the count 5.
    EXPECT_EQ(DashInsightText::Online(DashOnline{"ok", 0}), QStringLiteral("0"));
    EXPECT_EQ(DashInsightText::Online(DashOnline{"down", 5}), QStringLiteral("unavailable"));
    // The status is matched by case, so "live" reads as unavailable although its counts are the
    // same as below.
    EXPECT_EQ(DashInsightText::Feed(DashFeedStatus{"live", 98, 100, {}}), QStringLiteral("unavailable"));
    EXPECT_EQ(DashInsightText::Feed(DashFeedStatus{"LIVE", 98, 100, {}}), QStringLiteral("Live \u00B7 98 of 100 symbols ticking"));
    // More ticking symbols than listed must not give a negative remainder: 100 - 101 is -1 and
    // reads as none missing. At 98 of 100 the remainder is the 2 in the text.
    EXPECT_EQ(DashInsightText::FeedTip(DashFeedStatus{"QUIET", 101, 100, {}}),
              QStringLiteral("Every symbol is ticking. Click to open Price feed health"));
    EXPECT_EQ(DashInsightText::FeedTip(DashFeedStatus{"LIVE", 98, 100, {}}),
              QStringLiteral("2 of 100 symbols are not ticking. Click to open Price feed health, which lists each one."));
    EXPECT_EQ(DashInsightText::FeedTip(std::nullopt), QStringLiteral("Click to open Price feed health"));
    // The sign comes from the value before rounding, so -0.001 keeps its minus.
    EXPECT_EQ(DashInsightText::Signed(-0.001), QStringLiteral("\u22120.00"));
    EXPECT_EQ(DashInsightText::Signed(-1234.5), QStringLiteral("\u22121,234.50"));
    EXPECT_EQ(DashInsightText::Amounts({}), QStringLiteral("0.00"));
    // A lone USD amount goes without its code. The match is by case, so usd is printed as given.
    // With two currencies both are named in the order supplied: -12 USD stays ahead of 40 EUR.
    EXPECT_EQ(DashInsightText::Amounts({{"USD", 1234.5, 1}}), QStringLiteral("1,234.50"));
    EXPECT_EQ(DashInsightText::Amounts({{"usd", 1234.5, 1}}), QStringLiteral("1,234.50 usd"));
    EXPECT_EQ(DashInsightText::Amounts({{"USD", -12, 1}, {"EUR", 40, 2}}), QStringLiteral("\u221212.00 USD \u00B7 40.00 EUR"));
}

TEST(DashboardTextsTest, DayLabelsAndMoneyTones) {
    // The ISO form gives the date as written, while the other form is first moved to UTC, where
    // 23:30 -05:00 is 04:30 on 6 January.
    EXPECT_EQ(DayLabels::DateOf(QStringLiteral("2024-01-05T23:30:00-05:00")), QDate(2024, 1, 5));
    EXPECT_EQ(DayLabels::DateOf(QStringLiteral("05 Jan 2024 23:30 -05:00")), QDate(2024, 1, 6));
    EXPECT_EQ(DayLabels::DateOf(QStringLiteral("  ")), std::nullopt);
    EXPECT_EQ(DayLabels::DayTime(QStringLiteral("2024-03-05T14:07:00+02:00")), QStringLiteral("5 Mar 12:07"));
    // Without an offset the time is taken as UTC already and is not shifted.
    EXPECT_EQ(DayLabels::DayTime(QStringLiteral("2024-03-05T14:07:00")), QStringLiteral("5 Mar 14:07"));
    EXPECT_EQ(DayLabels::DayTime(QStringLiteral("soon")), QStringLiteral("soon"));
    EXPECT_EQ(DayLabels::DayTime(QString()), QString());
    const QDate today(2024, 3, 6);
    EXPECT_EQ(DayLabels::Label(today, today), QStringLiteral("Today"));
    EXPECT_EQ(DayLabels::Label(QDate(2024, 3, 5), today), QStringLiteral("Yesterday"));
    // Tomorrow has no word of its own and gets a date.
    EXPECT_EQ(DayLabels::Label(QDate(2024, 3, 7), today), QStringLiteral("7 Mar"));

    // The first amount decides: a line that starts at zero counts as zero even with 5.00 EUR after
    // it. Text without digits is not zero.
    const struct {
        const char* Text;
        bool Zero;
    } zero[] = {{"0.00", true}, {"\u22120.00 USD", true}, {"USD 0.00", true}, {"USD 0.00 \u00B7 EUR 5.00", true},
                {"0.00 USD \u00B7 5.00 EUR", true}, {"0.05", false}, {"-", false}, {"", false}};
    // The minus and the middle dot take several bytes, so fromLatin1 would turn them into other
    // characters.
    for (const auto& row : zero)
        EXPECT_EQ(MoneyTone::IsZero(QString::fromUtf8(row.Text)), row.Zero) << row.Text;
    // A zero amount loses the tone dn but keeps mu.
    EXPECT_EQ(MoneyTone::Neutral(QStringLiteral("0.00"), QStringLiteral("dn"), QString()), QString());
    EXPECT_EQ(MoneyTone::Neutral(QStringLiteral("0.00"), QStringLiteral("mu"), QString()), QStringLiteral("mu"));
    EXPECT_EQ(MoneyTone::Neutral(QStringLiteral("1.00"), QStringLiteral("up"), QString()), QStringLiteral("up"));
    EXPECT_EQ(MoneyTone::Of(std::nan("")), QString());
    EXPECT_EQ(MoneyTone::Of(-1), QStringLiteral("dn"));
}

}  // namespace
}  // namespace ondel::backoffice

namespace ondel::backoffice {
namespace {

// The quick reading of the server's usual stamps agrees with the general one.
TEST(DashboardTextsTest, StampsReadTheSameQuicklyOrNot) {
    for (const char* text : {"2024-03-05T14:07:00Z", "2024-03-05T14:07:00.5Z", "2024-03-05T14:07:00.123456+02:00", "2024-03-05T23:30:00-05:00",
                             "2024-02-30T10:00:00Z", "2024-03-05T14:07:00", "2024-03-05T14:07:00+0200"}) {
        const QString t = QString::fromLatin1(text);
        QDateTime general = QDateTime::fromString(t, Qt::ISODateWithMs);
        // Qt reads a stamp without an offset as local time. Rebuilding it as UTC with the same
        // clock time keeps the expected value independent of the machine's time zone.
        if (general.isValid() && general.timeSpec() == Qt::LocalTime)
            general = QDateTime(general.date(), general.time(), Qt::UTC);
        // 30 February is invalid for Qt, so ParseUtc must return a null QDateTime rather than roll
        // over to March.
        EXPECT_EQ(DayLabels::ParseUtc(t), general.isValid() ? general.toUTC() : QDateTime()) << text;
    }
}

}  // namespace
}  // namespace ondel::backoffice
