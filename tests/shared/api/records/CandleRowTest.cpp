/*
 * Pins down how candle times, journal times and stop or target changes are read and compared. A
 * candle stands or falls with its bucket start: without a readable one there is no row, while its
 * other members fall back to zero. Journal times are brought to one UTC text form, using a
 * passed-in clock so results do not depend on when the tests run. The last test compares the
 * ready-made change values with each other.
 */
#include "shared/api/records/CandleRow.h"
#include "shared/api/records/JournalTime.h"
#include "shared/api/records/SlTpChange.h"

#include "RecordTestSupport.h"

#include <cmath>

using namespace ondel::api;
using ondel::api::fixture::Json;

namespace {
constexpr qint64 kMar1Utc = 1709251200000;   // 2024-03-01T00:00:00Z
}

TEST(CandleRow, ReadsTheFullAnswerWithTimesInUtc) {
    // The update time is 59.5 seconds after the bucket, hence 59500 ms on top of it, and a tick
    // volume of 12.9 loses its fraction to give 12.
    const auto c = CandleRow::FromJson(Json(R"({"bucketStart":"2024-03-01T00:00:00Z","open":"1.1","high":1.2,)"
                                            R"("low":1.0,"close":1.15,"updatedAt":"2024-03-01T00:00:59.5Z","tickVolume":12.9})"));
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(*c, (CandleRow{kMar1Utc, 1.1, 1.2, 1.0, 1.15, kMar1Utc + 59500, 12}));
    // A stamp without an offset is taken as UTC, not as local time.
    const auto minimal = CandleRow::FromJson(Json(R"({"bucketStart":"2024-03-01T00:00:00"})"));
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(*minimal, (CandleRow{kMar1Utc, 0, 0, 0, 0, 0, 0}));
}

struct BucketCase { const char* row; std::optional<qint64> start; };

TEST(CandleRow, ARowWithoutAReadableBucketIsRefused) {
    // 02:00 at +02:00 is midnight UTC, so it gives the same bucket. The number 1709251200000 is
    // refused even though it equals the expected milliseconds, because the start must be text. 30
    // February is refused rather than rolled into March.
    const BucketCase cases[] = {
        {R"({"bucketStart":"2024-03-01T02:00:00+02:00"})", kMar1Utc},
        {R"({"bucketStart":"2024-03-01 00:00:00"})", kMar1Utc},
        {R"({"bucketStart":"2024-03-01"})", kMar1Utc},
        {R"({"bucketStart":1709251200000})", std::nullopt},
        {R"({"bucketStart":"yesterday"})", std::nullopt},
        {R"({"bucketStart":"2024-02-30T00:00:00Z"})", std::nullopt},
        {R"({"open":1})", std::nullopt},
        {R"([1])", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const auto candle = CandleRow::FromJson(Json(c.row));
        EXPECT_EQ(candle.has_value(), c.start.has_value());
        // The presence check above does not stop the test on failure, so both optionals are tested
        // again before they are read.
        if (candle && c.start) {
            EXPECT_EQ(candle->BucketStartMs, *c.start);
        }
    }
}

TEST(CandleRow, OtherMembersOfTheWrongKindFallBack) {
    // Negative and oversized volumes give 0, while numeric text is accepted.
    const std::pair<const char*, qint64> volumes[] = {{"-3", 0}, {"\"7\"", 7}, {"1e30", 0}, {"true", 0}};
    for (const auto& [value, expected] : volumes) {
        const QByteArray row = QByteArray(R"({"bucketStart":"2024-03-01T00:00:00Z","updatedAt":5,"open":[],"tickVolume":)") + value + "}";
        const auto c = CandleRow::FromJson(ondel::io::ParseJson(row));
        ASSERT_TRUE(c.has_value()) << value;
        EXPECT_EQ(c->Volume, expected) << value;
        EXPECT_EQ(c->UpdatedAtMs, 0);
        EXPECT_EQ(c->Open, 0);
    }
}

struct JournalCase { const char* name; QString stamp; std::optional<QString> timeText; QDateTime now; std::optional<QString> expected; };

TEST(JournalTime, GivesOneUtcStampFromAStampOrATimeOfDay) {
    // Two clocks on the same date, one just after midnight and one just before, decide which day a
    // bare time of day belongs to.
    const QDateTime earlyMorning(QDate(2024, 3, 2), QTime(0, 0, 10), Qt::UTC);
    const QDateTime lateEvening(QDate(2024, 3, 2), QTime(23, 59, 0), Qt::UTC);
    // At 00:00:10, the time 23:59:30 lies almost a day ahead and is moved to 1 March; at 23:59:00
    // it is 30 seconds ahead and stays on 2 March. A usable stamp wins over the time text. All
    // seven fraction digits survive an offset change, though QDateTime itself holds just
    // milliseconds. Times not in strict HH:mm:ss form come back unchanged.
    const JournalCase cases[] = {
        {"offset stamp", "2024-03-01T12:00:00+02:00", std::nullopt, earlyMorning, "2024-03-01T10:00:00.0000000+00:00"},
        {"stamp without offset", "2024-03-01T12:00:00.25", "09:00:00", earlyMorning, "2024-03-01T12:00:00.2500000+00:00"},
        {"stamp with ticks", "2024-03-01T12:00:00.1234567+01:00", std::nullopt, earlyMorning, "2024-03-01T11:00:00.1234567+00:00"},
        {"stamp with microseconds", "2024-03-01T12:00:00.000045Z", std::nullopt, earlyMorning, "2024-03-01T12:00:00.0000450+00:00"},
        {"time from yesterday", "", "23:59:30", earlyMorning, "2024-03-01T23:59:30.0000000+00:00"},
        {"time within a minute of now", "", "23:59:30", lateEvening, "2024-03-02T23:59:30.0000000+00:00"},
        {"unusable stamp falls to the time", "garbage", "00:00:05", earlyMorning, "2024-03-02T00:00:05.0000000+00:00"},
        {"one-digit hour", "", "9:05:00", earlyMorning, "9:05:00"},
        {"hour 24", "", "24:00:00", earlyMorning, "24:00:00"},
        {"trailing newline", "", "10:00:00\n", earlyMorning, "10:00:00\n"},
        {"nothing", "", std::nullopt, earlyMorning, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JournalTime::FromServer(c.stamp, c.timeText, c.now), c.expected);
    }
}

TEST(SlTpChange, ReadyMadeChangesDifferOnlyWhereTheySay) {
    EXPECT_EQ(SlTpChange::Keep, SlTpChange{});
    EXPECT_FALSE(SlTpChange::Clear == SlTpChange::RemoveAmount);
    // Clear and RemoveAmount differ in this one flag, so setting it on a copy must make them
    // equal.
    SlTpChange clearAmount = SlTpChange::Clear;
    clearAmount.ClearAmount = true;
    EXPECT_EQ(clearAmount, SlTpChange::RemoveAmount);
    EXPECT_TRUE(SlTpChange::RemoveAmount.IsAmount());
    EXPECT_FALSE(SlTpChange::Clear.IsAmount());
    EXPECT_TRUE(SlTpChange::SetAmount("25.00").IsAmount());
    EXPECT_FALSE(SlTpChange::Set(1.1).IsAmount());
    // Plain double comparison would call two NaNs different; equality of changes treats them as
    // the same.
    EXPECT_EQ(SlTpChange::Set(std::nan("")), SlTpChange::Set(std::nan("")));
    EXPECT_FALSE(SlTpChange::Set(1.1) == SlTpChange::Set(1.2));
}
