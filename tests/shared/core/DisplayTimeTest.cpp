/*
 * Checks how DisplayTime turns instants into the clock of a mode (UTC, Local or Broker), where it
 * starts a day, and the labels and texts it builds. The mode and the local zone are shared by the
 * whole process, so tests that set them hold a DisplayTimeGuard, while calls that name their mode
 * leave that state alone. Expected values are mostly written as UTC instants and sit close to
 * daylight saving changes, where wall clock times are skipped or repeated. The zones are looked up
 * by name, so the results rest on the time zone data available to Qt.
 */
#include "shared/core/DisplayTime.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ondel::trading;

namespace {
// UTC has no skipped or repeated hours, so each instant built here is unambiguous even beside a
// clock change.
QDateTime Utc(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Takes New York wall clock time. The tests here pass only July dates, clear of the hours that the
// clock changes skip or repeat.
QDateTime NewYork(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone("America/New_York"));
}

// Restores the process-wide mode and local zone after a test.
struct DisplayTimeGuard {
    // Both values are read when the guard is built, so it has to be declared before the test's
    // first SetMode or SetLocalZone. The destructor also runs when a test returns early.
    QString mode = DisplayTime::Mode();
    QTimeZone local = DisplayTime::LocalZone();
    ~DisplayTimeGuard() {
        DisplayTime::SetMode(mode);
        DisplayTime::SetLocalZone(local);
    }
};
}  // namespace

// Mode names are matched without regard to case and come back in one spelling; an unknown or empty
// name falls back to UTC.
TEST(DisplayTime, NormalizesModesAndRaisesChangedOnlyOnARealChange) {
    DisplayTimeGuard guard;
    EXPECT_EQ(DisplayTime::Normalize("broker"), "Broker");
    EXPECT_EQ(DisplayTime::Normalize("EST"), "UTC");
    EXPECT_EQ(DisplayTime::Normalize(QString()), "UTC");
    EXPECT_EQ(DisplayTime::ModeLabel("local"), "My computer");
    EXPECT_EQ(DisplayTime::ModeLabel("BROKER"), "Broker (New York)");
    EXPECT_EQ(DisplayTime::ModeLabel("x"), "UTC");

    // A known start, set before the spy listens, makes the switch to Local a real change whatever
    // mode was set earlier.
    DisplayTime::SetMode("UTC");
    QSignalSpy spy(DisplayTime::Instance(), &DisplayTime::Changed);
    DisplayTime::SetMode("Local");
    EXPECT_EQ(spy.count(), 1);
    // Differs only in case from the current mode, so the count has to stay at 1.
    DisplayTime::SetMode("local");
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(DisplayTime::Mode(), "Local");
}

// The argument is in seconds east of UTC. Hours and minutes are taken from the magnitude: -12600
// is written as 03:30 behind, whereas flooring to whole hours first would give 4 hours.
TEST(DisplayTime, WritesOffsetsWithTheTrueMinus) {
    EXPECT_EQ(DisplayTime::Offset(0), "UTC");
    EXPECT_EQ(DisplayTime::Offset(5 * 3600 + 1800), "UTC+05:30");
    EXPECT_EQ(DisplayTime::Offset(-5 * 3600), QString::fromUtf8("UTC\u221205:00"));
    EXPECT_EQ(DisplayTime::Offset(-(3 * 3600 + 1800)), QString::fromUtf8("UTC\u221203:30"));
}

// New York changes at 02:00 wall time, which is 07:00 UTC in March (from UTC-5) and 06:00 UTC in
// November (from UTC-4). The rows stand one second before each change and exactly on it, so the
// new name must apply from the first instant.
TEST(DisplayTime, AbbreviatesAcrossBothDaylightEdgesOfTheYear) {
    struct Case { const char* what; QString mode; QDateTime at; QString abbrev; };
    const Case cases[] = {
        {"UTC mode", "UTC", Utc(2024, 7, 1, 12), "UTC"},
        {"broker January", "Broker", Utc(2024, 1, 15, 12), "EST"},
        {"broker July", "Broker", Utc(2024, 7, 15, 12), "EDT"},
        {"broker just before spring", "Broker", Utc(2024, 3, 10, 6, 59, 59), "EST"},
        {"broker at spring", "Broker", Utc(2024, 3, 10, 7), "EDT"},
        {"broker just before autumn", "Broker", Utc(2024, 11, 3, 5, 59, 59), "EDT"},
        {"broker at autumn", "Broker", Utc(2024, 11, 3, 6), "EST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DisplayTime::Abbrev(c.mode, c.at), c.abbrev);
    }

    DisplayTimeGuard guard;
    DisplayTime::SetLocalZone(QTimeZone("Europe/London"));
    EXPECT_EQ(DisplayTime::Abbrev("Local", Utc(2024, 3, 31, 0, 59)), "GMT");
    EXPECT_EQ(DisplayTime::Abbrev("Local", Utc(2024, 3, 31, 1)), "BST");
    // For Kabul the expected name is the offset, in the same form that Offset writes.
    DisplayTime::SetLocalZone(QTimeZone("Asia/Kabul"));
    EXPECT_EQ(DisplayTime::Abbrev("Local", Utc(2024, 3, 31, 1)), "UTC+04:30");
}

// The last row carries 07:30 UTC as 08:30 at +01:00. It has to show the same Broker time as the
// plain UTC row, since the instant counts and not the offset it is stored with.
TEST(DisplayTime, ConvertsInstantsIntoTheChosenZone) {
    DisplayTimeGuard guard;
    DisplayTime::SetLocalZone(QTimeZone("Asia/Tokyo"));
    struct Case { QString mode; QDateTime at; QString shown; };
    const Case cases[] = {
        {"UTC", Utc(2024, 3, 10, 6, 30), "2024-03-10 06:30"},
        {"Local", Utc(2024, 3, 10, 6, 30), "2024-03-10 15:30"},
        {"Broker", Utc(2024, 3, 10, 6, 30), "2024-03-10 01:30"},  // EST, half an hour before the change
        {"Broker", Utc(2024, 3, 10, 7, 30), "2024-03-10 03:30"},  // EDT: 02:xx never happens
        {"Broker", Utc(2024, 11, 3, 5, 30), "2024-11-03 01:30"},  // the first 01:30 (EDT)
        {"Broker", Utc(2024, 11, 3, 6, 30), "2024-11-03 01:30"},  // the repeated 01:30 (EST)
        {"Broker", Utc(2024, 3, 10, 7, 30).toOffsetFromUtc(3600), "2024-03-10 03:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.mode + " " + c.at.toString(Qt::ISODate)).toStdString());
        EXPECT_EQ(DisplayTime::Of(c.at, c.mode).toString("yyyy-MM-dd HH:mm"), c.shown);
    }
    // Format and OfMs take no mode argument and follow the process-wide one. Five hours back from
    // 03:04 on 2 January is 22:04 the evening before, so the weekday and date move along with the
    // time.
    DisplayTime::SetMode("Broker");
    EXPECT_EQ(DisplayTime::Format(Utc(2024, 1, 2, 3, 4, 5), "ddd dd MMM HH:mm"), "Mon 01 Jan 22:04");
    EXPECT_EQ(DisplayTime::OfMs(Utc(2024, 7, 1, 12).toMSecsSinceEpoch()).time(), QTime(8, 0));
}

// From 17:00 New York time on, an instant belongs to the next trading date. In UTC mode the same
// instant is 21:00 and still falls on 8 July.
TEST(DisplayTime, BrokerTradingDayRollsOverAtFivePmNewYork) {
    EXPECT_EQ(DisplayTime::TradingDate(NewYork(2024, 7, 8, 16, 59, 59), "Broker"), QDate(2024, 7, 8));
    EXPECT_EQ(DisplayTime::TradingDate(NewYork(2024, 7, 8, 17), "Broker"), QDate(2024, 7, 9));
    EXPECT_EQ(DisplayTime::TradingDate(NewYork(2024, 7, 8, 17), "UTC"), QDate(2024, 7, 8));
    EXPECT_EQ(DisplayTime::StartOfToday(NewYork(2024, 7, 8, 18), "Broker"), NewYork(2024, 7, 8, 17));

    struct Case { QDate date; QDateTime start; };
    // A Broker day starts at 17:00 New York time on the previous calendar day, which is 22:00 UTC
    // in winter and 21:00 UTC in summer. The offset that counts is the one in force at that start,
    // not the one on the date asked for.
    const Case cases[] = {
        {QDate(2024, 3, 10), Utc(2024, 3, 9, 22)},   // starts the evening before, still winter
        {QDate(2024, 3, 11), Utc(2024, 3, 10, 21)},  // daylight saving began that morning
        {QDate(2024, 11, 3), Utc(2024, 11, 2, 21)},
        {QDate(2024, 11, 4), Utc(2024, 11, 3, 22)},
        {QDate(2024, 1, 15), Utc(2024, 1, 14, 22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const QDateTime start = DisplayTime::DayStart(c.date, "Broker");
        EXPECT_EQ(start, c.start);
        // QDateTime equality compares instants only, so the offset is checked separately to make
        // sure the result is expressed in UTC.
        EXPECT_EQ(start.offsetFromUtc(), 0);
    }
}

TEST(DisplayTime, LocalDayStartSkipsAGapAndTakesTheEarlierOfARepeatedHour) {
    DisplayTimeGuard guard;
    // Santiago jumps from 00:00 to 01:00 on 8 September 2024: the day starts at 01:00 (UTC−3).
    DisplayTime::SetLocalZone(QTimeZone("America/Santiago"));
    // 01:00 at UTC-3 is 04:00 UTC. The next day starts at 03:00 UTC, so this one lasts 23 hours.
    EXPECT_EQ(DisplayTime::DayStart(QDate(2024, 9, 8), "Local"), Utc(2024, 9, 8, 4));
    EXPECT_EQ(DisplayTime::DayStart(QDate(2024, 9, 9), "Local"), Utc(2024, 9, 9, 3));
    // Havana goes back from 01:00 to 00:00 on 3 November 2024: midnight happens twice.
    DisplayTime::SetLocalZone(QTimeZone("America/Havana"));
    // The first midnight is still at UTC-4, hence 04:00 UTC; the second would be 05:00. With the
    // next day starting at 05:00 UTC, the day lasts 25 hours and no instant falls between two
    // days.
    EXPECT_EQ(DisplayTime::DayStart(QDate(2024, 11, 3), "Local"), Utc(2024, 11, 3, 4));
    EXPECT_EQ(DisplayTime::DayStart(QDate(2024, 11, 4), "Local"), Utc(2024, 11, 4, 5));
    EXPECT_EQ(DisplayTime::DayStart(QDate(2024, 11, 3), "UTC"), Utc(2024, 11, 3, 0));
}

// Text without an offset is read as UTC, and one with +02:00 is moved back two hours. Anything
// that is not a valid date and time, including month 13, comes back unchanged instead of empty.
TEST(DisplayTime, FormatsIsoTextsAndLeavesOtherTextAlone) {
    DisplayTimeGuard guard;
    DisplayTime::SetMode("UTC");
    EXPECT_EQ(DisplayTime::FormatIso("2024-01-02T03:04:05", "HH:mm"), "03:04");
    EXPECT_EQ(DisplayTime::FormatIso("2024-01-02T03:04:05+02:00", "HH:mm"), "01:04");
    EXPECT_EQ(DisplayTime::FormatIso("2024-01-02T03:04:05.123Z", "HH:mm:ss"), "03:04:05");
    EXPECT_EQ(DisplayTime::FormatIso("soon", "HH:mm"), "soon");
    EXPECT_EQ(DisplayTime::FormatIso("2024-13-02T03:04:05", "HH:mm"), "2024-13-02T03:04:05");
}

// The offset shown is the one at the instant passed in, hence four hours behind UTC for New York
// in July.
TEST(DisplayTime, ExplainsEachMode) {
    EXPECT_EQ(DisplayTime::Explain("UTC", Utc(2024, 7, 1, 0)), "Times in UTC. Settings › Workspace › Time zone.");
    EXPECT_EQ(DisplayTime::Explain("Broker", Utc(2024, 7, 1, 0)),
              QString::fromUtf8("Times in the broker's zone: New York (UTC\u221204:00), the clock the trading day runs "
                                "on. Settings › Workspace › Time zone."));
    DisplayTimeGuard guard;
    DisplayTime::SetLocalZone(QTimeZone("Asia/Kolkata"));
    const QString local = DisplayTime::Explain("Local", Utc(2024, 7, 1, 0));
    // Only the two ends are compared, because the zone name between them comes from the platform
    // and can vary with system and language.
    EXPECT_TRUE(local.startsWith("Times in your computer's zone: ")) << local.toStdString();
    EXPECT_TRUE(local.endsWith(" (UTC+05:30). Settings › Workspace › Time zone.")) << local.toStdString();
    // Candidates are tried in turn and unknown ones are passed over. The second is a Windows zone
    // name, which has to resolve to the IANA id.
    EXPECT_EQ(DisplayTime::Find({"No/Such_Zone", "Eastern Standard Time"})->id(), "America/New_York");
    EXPECT_FALSE(DisplayTime::Find({"No/Such_Zone"}).has_value());
}
