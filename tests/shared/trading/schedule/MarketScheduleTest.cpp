/*
 * Checks when a market is open, when it opens next, and how its hours are put into words, with
 * times in UTC. IsClosed and NextOpen use a symbol's own windows if it has any, and otherwise a
 * default week tied to 17:00 in New York, whose UTC hour moves with US daylight saving. Metals add
 * a daily break to that week, and crypto stays open regardless. Most cases therefore come in
 * pairs, just before an edge and exactly on it. SessionClock is separate and works from UTC hours
 * alone.
 */
#include "shared/trading/schedule/MarketSchedule.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace ondel::trading;

namespace {
QDateTime Utc(int y, int mo, int d, int h, int mi = 0, int s = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Turns a time into text that gtest can print, so a failing hour can be identified.
std::string Name(const QDateTime& t) { return t.toString(Qt::ISODate).toStdString(); }

// Not the same thing: no list means the hours were not reported, an empty list means they were
// reported with no windows. IsClosed uses the default week for both, but TradingHoursText words
// them differently.
const TradingWindows NoList = std::nullopt;
const TradingWindows Empty = QList<TradingWindow>{};
}  // namespace

TEST(MarketSchedule, UsEasternDaylightRuleMatchesTheZoneDatabaseEveryHourOfThreeYears) {
    const QTimeZone ny("America/New_York");
    // The zone comes from the system's time zone data. If that is missing the test has to stop
    // here, or the loop would compare against an invalid zone.
    ASSERT_TRUE(ny.isValid());
    // Covers 1096 days, or 26304 hours. The checks inside are fatal, so a wrong rule reports its
    // first bad hour instead of thousands.
    for (QDateTime t = Utc(2024, 1, 1, 0); t < Utc(2027, 1, 1, 0); t = t.addSecs(3600)) {
        ASSERT_EQ(MarketSchedule::UsEasternIsDst(t), ny.isDaylightTime(t)) << Name(t);
        // The offset from UTC is negative in New York: -5 hours in winter gives 17 + 5 = 22, -4 in
        // summer gives 21.
        ASSERT_EQ(MarketSchedule::NyCloseHourUtc(t), 17 - ny.offsetFromUtc(t) / 3600) << Name(t);
    }
}

TEST(MarketSchedule, DaylightSwitchesAtTheExactSecond) {
    EXPECT_EQ(MarketSchedule::NthSundayOfMonthUtc(2024, 3, 2), Utc(2024, 3, 10, 0));
    EXPECT_EQ(MarketSchedule::NthSundayOfMonthUtc(2024, 11, 1), Utc(2024, 11, 3, 0));
    EXPECT_EQ(MarketSchedule::NthSundayOfMonthUtc(2026, 11, 1), Utc(2026, 11, 1, 0));  // the 1st is a Sunday
    // Clocks change at 2:00 local time. In spring that is still standard time, so 07:00 UTC; in
    // autumn it is daylight time, so 06:00 UTC. The second before each edge still has the old
    // state.
    EXPECT_FALSE(MarketSchedule::UsEasternIsDst(Utc(2024, 3, 10, 6, 59, 59)));
    EXPECT_TRUE(MarketSchedule::UsEasternIsDst(Utc(2024, 3, 10, 7)));
    EXPECT_TRUE(MarketSchedule::UsEasternIsDst(Utc(2024, 11, 3, 5, 59, 59)));
    EXPECT_FALSE(MarketSchedule::UsEasternIsDst(Utc(2024, 11, 3, 6)));
    // An instant with an offset is judged in UTC.
    EXPECT_TRUE(MarketSchedule::UsEasternIsDst(Utc(2024, 3, 10, 7).toOffsetFromUtc(-5 * 3600)));
}

// One row for both IsClosed tables: the inputs and the expected answer. The text in what serves
// only as a trace for failures.
struct OpenCase {
    const char* what;
    QString category;
    TradingWindows windows;
    QDateTime at;
    bool closed;
};

TEST(MarketSchedule, DefaultWeekClosesAndReopensAtFivePmNewYorkAcrossBothDaylightEdges) {
    // The closing minute itself counts as closed and the reopening minute as open. Edges follow
    // the daylight state at their own instant, so on 8 March the close is at 22:00 and two days
    // later the reopening is at 21:00. "Metals" and "CRYPTO" show that the category is matched in
    // any case.
    const OpenCase cases[] = {
        // Winter week before the spring change: Friday closes 22:00, the Sunday of the change reopens 21:00.
        {"forex Fri 8 Mar 21:59", "forex", NoList, Utc(2024, 3, 8, 21, 59), false},
        {"forex Fri 8 Mar 22:00", "forex", NoList, Utc(2024, 3, 8, 22), true},
        {"forex Sat", "forex", NoList, Utc(2024, 3, 9, 12), true},
        {"forex Sun 10 Mar 20:59", "forex", NoList, Utc(2024, 3, 10, 20, 59), true},
        {"forex Sun 10 Mar 21:00", "forex", NoList, Utc(2024, 3, 10, 21), false},
        // Summer.
        {"forex Fri Jul 20:59", "forex", NoList, Utc(2024, 7, 12, 20, 59), false},
        {"forex Fri Jul 21:00", "forex", NoList, Utc(2024, 7, 12, 21), true},
        {"forex Sun Jul 20:59", "forex", Empty, Utc(2024, 7, 14, 20, 59), true},
        {"forex Sun Jul 21:00", "forex", Empty, Utc(2024, 7, 14, 21), false},
        // Autumn change: Friday 1 Nov still summer (21:00), Sunday 3 Nov already winter (22:00).
        {"indices Fri 1 Nov 20:59", "indices", NoList, Utc(2024, 11, 1, 20, 59), false},
        {"indices Fri 1 Nov 21:00", "indices", NoList, Utc(2024, 11, 1, 21), true},
        {"indices Sun 3 Nov 21:59", "indices", NoList, Utc(2024, 11, 3, 21, 59), true},
        {"indices Sun 3 Nov 22:00", "indices", NoList, Utc(2024, 11, 3, 22), false},
        {"indices Wed 21:30 winter", "indices", NoList, Utc(2024, 11, 6, 22, 30), false},
        // Metals: the daily 17:00 New York hour off, Monday to Thursday only, following the change.
        {"metals Wed 6 Mar 21:30", "metals", NoList, Utc(2024, 3, 6, 21, 30), false},
        {"metals Wed 6 Mar 22:00", "metals", NoList, Utc(2024, 3, 6, 22), true},
        {"metals Wed 6 Mar 22:59", "Metals", NoList, Utc(2024, 3, 6, 22, 59), true},
        {"metals Wed 6 Mar 23:00", "metals", NoList, Utc(2024, 3, 6, 23), false},
        {"metals Mon 11 Mar 21:00", "metals", NoList, Utc(2024, 3, 11, 21), true},
        {"metals Mon 11 Mar 22:00", "metals", NoList, Utc(2024, 3, 11, 22), false},
        {"metals Wed Jul 21:30", "metals", NoList, Utc(2024, 7, 10, 21, 30), true},
        {"metals Wed Jul 22:00", "metals", NoList, Utc(2024, 7, 10, 22), false},
        {"metals Mon 4 Nov 21:30", "metals", NoList, Utc(2024, 11, 4, 21, 30), false},
        {"metals Mon 4 Nov 22:30", "metals", NoList, Utc(2024, 11, 4, 22, 30), true},
        {"metals Sun Jul 21:30 has no break", "metals", NoList, Utc(2024, 7, 14, 21, 30), false},
        {"forex Wed Jul 21:30 has no break", "forex", NoList, Utc(2024, 7, 10, 21, 30), false},
        // Crypto never closes, whatever its windows say.
        {"crypto Sat", "Crypto", NoList, Utc(2024, 3, 9, 12), false},
        {"crypto Sun 10 Mar 07:00", "crypto", NoList, Utc(2024, 3, 10, 7), false},
        {"crypto with windows", "CRYPTO", QList<TradingWindow>{{1, "08:00", "09:00"}}, Utc(2024, 3, 9, 12), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MarketSchedule::IsClosed(c.windows, c.category, c.at), c.closed);
    }
}

TEST(MarketSchedule, EveryDefaultWeekCategoryClosesAtTheSameWeekendEdgesOfTheYear) {
    // (instant, closed) at each weekend edge around both daylight changes of 2025, and crypto open throughout.
    const std::pair<QDateTime, bool> edges[] = {
        {Utc(2025, 3, 7, 21, 59), false}, {Utc(2025, 3, 7, 22), true},    // Friday before spring: winter close
        {Utc(2025, 3, 9, 6, 59), true},   {Utc(2025, 3, 9, 7), true},     // the change itself, mid-weekend
        {Utc(2025, 3, 9, 20, 59), true},  {Utc(2025, 3, 9, 21), false},   // Sunday of the change: summer reopen
        {Utc(2025, 3, 14, 20, 59), false}, {Utc(2025, 3, 14, 21), true},  // next Friday: summer close
        {Utc(2025, 10, 31, 20, 59), false}, {Utc(2025, 10, 31, 21), true},
        {Utc(2025, 11, 2, 5, 59), true},  {Utc(2025, 11, 2, 6), true},
        {Utc(2025, 11, 2, 21, 59), true}, {Utc(2025, 11, 2, 22), false},  // Sunday of the change: winter reopen
        {Utc(2025, 11, 7, 21, 59), false}, {Utc(2025, 11, 7, 22), true},
    };
    // Metals can share this table because its instants all fall on a Friday or Sunday, away from
    // the Monday to Thursday break. The rows at the clock change itself stay closed on both sides,
    // so the switch alone must not open the market.
    for (const QString category : {"forex", "metals", "indices", "energies"}) {
        for (const auto& [at, closed] : edges) {
            SCOPED_TRACE((category + " " + at.toString(Qt::ISODate)).toStdString());
            EXPECT_EQ(MarketSchedule::IsClosed(NoList, category, at), closed);
            EXPECT_FALSE(MarketSchedule::IsClosed(NoList, "crypto", at));
        }
    }
}

TEST(MarketSchedule, OwnWindowsDecideAndAWindowNeverRunsPastMidnight) {
    // Day 1 is Monday. The start is inclusive and the end exclusive, so 08:00 is open and 17:00 is
    // closed.
    const TradingWindows monday = QList<TradingWindow>{{1, "08:00", "17:00"}};
    // The end, 120 minutes, lies before the start, 1320, so no minute of a day falls inside and
    // the market is closed at 23:00 as well as at 01:00.
    const TradingWindows wrapping = QList<TradingWindow>{{1, "22:00", "02:00"}};
    // Trading over midnight takes two windows. "24:00" is minute 1440, which keeps 23:59, minute
    // 1439, inside the first; the second takes over at 00:00 on day 2.
    const TradingWindows split = QList<TradingWindow>{{1, "22:00", "24:00"}, {2, "00:00", "02:00"}};
    const OpenCase cases[] = {
        {"Mon 07:59", "indices", monday, Utc(2024, 7, 8, 7, 59), true},
        {"Mon 08:00", "indices", monday, Utc(2024, 7, 8, 8), false},
        {"Mon 16:59", "indices", monday, Utc(2024, 7, 8, 16, 59), false},
        {"Mon 17:00", "indices", monday, Utc(2024, 7, 8, 17), true},
        {"Tue 10:00", "indices", monday, Utc(2024, 7, 9, 10), true},
        {"metals windows have no daily break", "metals", monday, Utc(2024, 7, 8, 16, 30), false},
        {"wrapping window at 23:00", "forex", wrapping, Utc(2024, 7, 8, 23), true},
        {"wrapping window at 01:00", "forex", wrapping, Utc(2024, 7, 9, 1), true},
        {"split window at 23:59", "forex", split, Utc(2024, 7, 8, 23, 59), false},
        {"split window at 00:00", "forex", split, Utc(2024, 7, 9, 0), false},
        {"split window at 02:00", "forex", split, Utc(2024, 7, 9, 2), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MarketSchedule::IsClosed(c.windows, c.category, c.at), c.closed);
    }
}

TEST(MarketSchedule, ReadsWindowTimesTolerantly) {
    // An unreadable part counts as 0 and does not reject the whole text: "1x:15" is 15, not 75.
    // Missing minutes are 0, signs and spaces are accepted, and a third part is ignored, so " +1 :
    // 05 :99" is 60 + 5 = 65.
    const std::pair<QString, int> cases[] = {
        {"09:30", 570}, {"9:05", 545}, {"24:00", 1440}, {"9", 540}, {"", 0}, {"xx:15", 15}, {"1x:15", 15},
        {" +1 : 05 :99", 65}, {"12:5", 725},
    };
    for (const auto& [text, minutes] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(MarketSchedule::ToMinutes(text), minutes);
    }
}

TEST(MarketSchedule, NextOpenFindsTheNextWindowBreakEndOrSundayReopen) {
    struct Case {
        const char* what;
        QString category;
        TradingWindows windows;
        QDateTime at;
        bool found;
        QDateTime next;
    };
    const TradingWindows monday = QList<TradingWindow>{{1, "08:00", "17:00"}};
    // What NextOpen returns as the time when it finds nothing, which includes a market that is
    // open now. Callers must look at found first, since this is a real instant in 1970.
    const QDateTime none = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // At 17:00 on Monday the only window has just ended, so the search has to reach the same
    // weekday a week later. Metals closed on Friday evening at 22:30 wait for Sunday 22:00: the
    // weekend wins over the daily break, which would end at 23:00.
    const Case cases[] = {
        {"open now", "forex", NoList, Utc(2024, 7, 10, 12), false, none},
        {"windows: next Monday", "indices", monday, Utc(2024, 7, 9, 10), true, Utc(2024, 7, 15, 8)},
        {"windows: later today", "indices", monday, Utc(2024, 7, 8, 7), true, Utc(2024, 7, 8, 8)},
        {"windows: a week on", "indices", monday, Utc(2024, 7, 8, 17), true, Utc(2024, 7, 15, 8)},
        {"metals break ends on the hour", "metals", NoList, Utc(2024, 7, 10, 21, 10), true, Utc(2024, 7, 10, 22)},
        {"Saturday, summer", "forex", NoList, Utc(2024, 7, 13, 9), true, Utc(2024, 7, 14, 21)},
        {"Saturday before the spring change", "forex", NoList, Utc(2024, 3, 9, 9), true, Utc(2024, 3, 10, 21)},
        {"Sunday of the autumn change", "forex", Empty, Utc(2024, 11, 3, 21, 30), true, Utc(2024, 11, 3, 22)},
        {"Friday after close", "metals", NoList, Utc(2024, 12, 6, 22, 30), true, Utc(2024, 12, 8, 22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [found, next] = MarketSchedule::NextOpen(c.windows, c.category, c.at);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(next, c.next);
    }
}

TEST(MarketSchedule, WeeklyClosureFollowsTheDaylightOfEachEnd) {
    // The Friday before the spring change is winter, its Sunday already summer.
    EXPECT_EQ(MarketSchedule::WeeklyClosure(QDate(2024, 3, 8)), std::make_pair(Utc(2024, 3, 8, 22), Utc(2024, 3, 10, 21)));
    EXPECT_EQ(MarketSchedule::WeeklyClosure(QDate(2024, 11, 1)), std::make_pair(Utc(2024, 11, 1, 21), Utc(2024, 11, 3, 22)));
    EXPECT_EQ(MarketSchedule::Describe(Utc(2024, 7, 14, 22)), "Sunday 22:00 UTC");
}

TEST(TradingHoursText, WordsEachKindOfSchedule) {
    EXPECT_EQ(TradingHoursText::Lines("Crypto", NoList), QStringList{"24/7 (traded continuously)"});
    // A missing list is stated as not reported, although IsClosed would apply the default week.
    // The empty list gives the default hours, to which metals add a second line for the break.
    EXPECT_EQ(TradingHoursText::Lines("forex", NoList), QStringList{"not reported by this server"});
    EXPECT_EQ(TradingHoursText::Lines("metals", Empty).size(), 2);
    EXPECT_EQ(TradingHoursText::Lines("metals", Empty).at(1), "Daily break Mon to Thu: the 17:00 New York hour");
    EXPECT_EQ(TradingHoursText::Lines("forex", Empty).size(), 1);
    // Given out of order on purpose. The text gathers windows by day, sorts them by start within
    // the day and puts Sunday, day 0, after Monday.
    const TradingWindows windows =
        QList<TradingWindow>{{0, "22:00", "24:00"}, {1, "12:30", "23:55"}, {1, "00:05", "12:00"}};
    EXPECT_EQ(TradingHoursText::Lines("forex", windows),
              (QStringList{"Mon 00:05-12:00, 12:30-23:55 UTC", "Sun 22:00-24:00 UTC"}));
}

TEST(SessionClock, OpensByUtcHourWithSydneyAcrossMidnight) {
    // The checks below index into this list, so they depend on its order: entry 0 runs across
    // midnight, entry 1 opens at 00:00 and entry 2 at 08:00.
    const auto& s = SessionClock::Sessions();
    EXPECT_TRUE(SessionClock::IsOpen(s[0], Utc(2024, 7, 8, 23)));
    EXPECT_FALSE(SessionClock::IsOpen(s[1], Utc(2024, 7, 8, 23)));
    EXPECT_TRUE(SessionClock::IsOpen(s[1], Utc(2024, 7, 9, 0)));
    EXPECT_EQ(SessionClock::OpenShortNames(Utc(2024, 7, 8, 13, 30)), (QStringList{"LON", "NY"}));
    // At 07:00 the session that ran over midnight has ended and the one from 08:00 has not begun,
    // which leaves a single name.
    EXPECT_EQ(SessionClock::OpenShortNames(Utc(2024, 7, 8, 7)), QStringList{"TOK"});
    // A closed session shows its next opening and the time until then. From 10:30 the next 00:00
    // is tomorrow, 13 hours 30 minutes away; from 07:15 it is 45 minutes to 08:00 on the same day.
    EXPECT_EQ(SessionClock::Describe(s[1], Utc(2024, 7, 8, 10, 30)), "00:00 · 13H30M");
    EXPECT_EQ(SessionClock::Describe(s[2], Utc(2024, 7, 8, 9, 59)), "OPEN");
    EXPECT_EQ(SessionClock::Describe(s[2], Utc(2024, 7, 8, 7, 15)), "08:00 · 0H45M");
}
