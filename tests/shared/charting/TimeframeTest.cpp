/*
 * Checks the arithmetic that cuts UTC milliseconds into timeframe buckets, and the texts built
 * from it. A bucket's start and the time left to its close share one grid, which an optional
 * offset can shift. The remaining tests cover the codes that select a bucket length, their short
 * labels, and the countdown shown for a remaining time.
 */
#include "ChartTestSupport.h"
#include "shared/charting/Timeframe.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace ondel::charting;
using namespace ondel::charting::test;

TEST(Timeframe, BucketMathsFollowsTheGridOffset) {
    constexpr qint64 Week = 604'800'000;
    const qint64 sunday22 = Utc(2024, 3, 10, 22);
    // Without an offset weekly buckets begin on Thursdays. This one moves their start to Sunday
    // 22:00, and must be passed to each call that should use the shifted grid.
    const qint64 offset = Timeframe::GridOffset(sunday22, "W1");
    struct Case { qint64 got; qint64 expected; };
    // Times before the epoch round down, so -1 falls in the bucket at -60'000, not 0. A time
    // exactly on a boundary, such as 120'000, already belongs to the new bucket and has the full
    // 60'000 left.
    const Case cases[] = {
        {Timeframe::BucketStart(0, "W1"), 0},                                   // the epoch was a Thursday
        {Timeframe::BucketStart(-1, "M1"), -60'000},
        {Timeframe::MsToClose(120'000, "M1"), 60'000},
        {Timeframe::MsToClose(120'001, "M1"), 59'999},
        {Timeframe::BucketStart(Utc(2024, 3, 14, 12), "D1"), Utc(2024, 3, 14)},
        {Timeframe::BucketStart(Utc(2024, 3, 14, 12), "W1"), Utc(2024, 3, 14)},    // a Thursday
        {offset, sunday22 % Week},
        {Timeframe::BucketStart(Utc(2024, 3, 11, 9), "W1", offset), sunday22},    // Monday after: same bucket
        {Timeframe::MsToClose(Utc(2024, 3, 17, 21), "W1", offset), 3'600'000},
        {Timeframe::BucketStart(Utc(2024, 3, 10, 21, 59), "W1", offset), sunday22 - Week},
        // US clocks moved on 10 March 2024: UTC buckets do not move with them.
        {Timeframe::BucketStart(Utc(2024, 3, 10, 7, 30), "H4"), Utc(2024, 3, 10, 4)},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].expected);
    }
}

TEST(Timeframe, CodesAreCaseSensitiveAndLabelsFallBackToTheCode) {
    EXPECT_EQ(Timeframe::All(), QStringList({"M1", "M5", "M15", "M30", "H1", "H4", "D1", "W1"}));
    // An unknown code throws here, whereas Label hands it back unchanged and keeps a null string
    // null.
    EXPECT_THROW(Timeframe::BucketMs("m1"), std::out_of_range);
    EXPECT_THROW(Timeframe::BucketMs(QString()), std::out_of_range);
    EXPECT_EQ(Timeframe::BucketMs("H4"), 14'400'000);
    EXPECT_EQ(Timeframe::Label("H4"), "4H");
    EXPECT_EQ(Timeframe::Label("W1"), "W");
    EXPECT_EQ(Timeframe::Label("X9"), "X9");
    EXPECT_TRUE(Timeframe::Label(QString()).isNull());
}

TEST(Timeframe, CountdownTexts) {
    struct Case { qint64 ms; const char* text; };
    // Part seconds round up, so 59'001 ms shows a full minute, and negative times stop at zero.
    // From one day up the seconds are dropped: 90'061'000 ms is 1 day, 1 hour, 1 minute and 1
    // second.
    const Case cases[] = {
        {0, "0:00"}, {1, "0:01"}, {-5000, "0:00"}, {59'001, "1:00"}, {247'000, "4:07"},
        {3'600'000, "1:00:00"}, {11'109'000, "3:05:09"}, {90'061'000, "1d 01:01"}, {184'500'000, "2d 03:15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Timeframe::Countdown(c.ms), c.text) << c.ms;
    EXPECT_EQ(Timeframe::CountdownText(0, "M1", true), "Market closed");
    EXPECT_EQ(Timeframe::CountdownText(30'000, "M1", false), "0:30");
}
