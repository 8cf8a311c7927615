/*
 * Checks the calendar in two halves: functions that filter, sort and word events against a given
 * moment, and a loader that runs an asynchronous fetch under a timeout and a stop token. The tests
 * that expect clock times set the shared display mode first and restore it afterwards, as it
 * decides the zone in the text. The loader tests plug in fetches that answer at once, answer late
 * or wait to be stopped, then read the state, error and failure count. waitFor keeps the event
 * loop running, so timers fire while a test waits.
 */
#include "shared/trading/market/CalendarLoader.h"
#include "shared/trading/market/CalendarView.h"
#include "shared/core/DisplayTime.h"

#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::ApiResult;
using ondel::api::CalendarEvent;
using namespace std::chrono_literals;

namespace {
const QDateTime Now(QDate(2024, 7, 8), QTime(12, 0), Qt::UTC);  // a Monday

CalendarEvent Ev(const QString& time, const QString& country, const QString& name, const QString& impact,
                 const QString& actual = {}, const QString& estimate = {}, const QString& previous = {}) {
    return {time, country, name, impact, actual, estimate, previous};
}

// Now is in UTC, so the text ends in Z: At(90) is 2024-07-08T13:30:00Z.
QString At(qint64 minutesFromNow) { return Now.addSecs(minutesFromNow * 60).toString(Qt::ISODate); }

// Holds the display mode at UTC for as long as the object lives. The member is initialised before
// the constructor body runs, so it holds the earlier mode, and the destructor puts that back even
// when an ASSERT leaves the test early.
struct UtcMode {
    QString saved = DisplayTime::Mode();
    UtcMode() { DisplayTime::SetMode("UTC"); }
    ~UtcMode() { DisplayTime::SetMode(saved); }
};
}  // namespace

TEST(CalendarView, ReadsImpactSettings) {
    using Set = QSet<QString>;
    struct Case { QString setting; Set levels; };
    // A single level means that level and those above it, while "set:" lists exact levels. Case,
    // spaces and empty items are ignored, and a setting that names no known level selects all
    // three.
    const Case cases[] = {
        {"LOW", {"LOW", "MED", "HIGH"}}, {"", {"LOW", "MED", "HIGH"}}, {"whatever", {"LOW", "MED", "HIGH"}},
        {"med", {"MED", "HIGH"}}, {"HIGH", {"HIGH"}}, {"set:", {"LOW", "MED", "HIGH"}},
        {"set:foo, bar", {"LOW", "MED", "HIGH"}}, {"set:high", {"HIGH"}}, {" SET: low , ,HIGH ", {"LOW", "HIGH"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        EXPECT_EQ(CalendarView::ImpactSet(c.setting), c.levels);
    }
    EXPECT_EQ(CalendarView::ImpactSetting({"LOW", "MED", "HIGH"}), "LOW");
    // Choosing nothing is written the same way as choosing everything, so an empty choice does not
    // hide the whole calendar.
    EXPECT_EQ(CalendarView::ImpactSetting({}), "LOW");
    // Unknown names and repeats are dropped, and the order is highest first, whatever order came
    // in.
    EXPECT_EQ(CalendarView::ImpactSetting({"low", "HIGH", "high", "x"}), "set:HIGH,LOW");
    EXPECT_EQ(CalendarView::ImpactButton("LOW"), "ALL IMPACT");
    EXPECT_EQ(CalendarView::ImpactButton("set:LOW,HIGH"), "HIGH · LOW");
    EXPECT_EQ(CalendarView::ImpactOf("Medium"), "MED");
    EXPECT_EQ(CalendarView::ImpactOf("HIGH"), "HIGH");
    EXPECT_EQ(CalendarView::ImpactOf("holiday"), "LOW");
    EXPECT_EQ(CalendarView::ImpactName("MED"), "Medium");
    EXPECT_EQ(CalendarView::BadgeToken("HIGH"), "BrushImpactHigh");
    // BadgeToken wants the level as ImpactOf returns it; in small letters it is not recognised and
    // gets the low badge.
    EXPECT_EQ(CalendarView::BadgeToken("high"), "BrushImpactLow");
}

TEST(CalendarView, BuildsRowsFilteredAndMarkedPastNextAndFuture) {
    UtcMode utc;
    // An event 119 minutes old is still listed, one 121 minutes old is not. Rows are sorted by
    // time, and the two at 90 minutes keep their order from this list.
    const QList<CalendarEvent> events{
        Ev(At(-121), "US", "Too old", "high"),
        Ev(At(-119), " us ", "Just kept", "low", "1.2%"),
        Ev(At(0), "EU", "Right now", "medium"),
        Ev(At(90), "US", "Payrolls", "High", "", "180K", "175K"),
        Ev(At(90), "GB", "Same time", "low"),
        Ev(At(60 * 24 + 30), "JP", "Tomorrow", "med"),
        Ev(At(60 * 24 * 8), "US", "Far ahead", "high"),
        Ev("not a time", "US", "Broken", "high"),
        Ev(At(300).chopped(1), "CA", "No offset is UTC", "low"),  // "…T17:00:00" without "Z"
    };
    const auto built = CalendarView::Build(events, Now, CalendarFilter::All());
    QStringList titles;
    for (const auto& r : built.Rows)
        titles << r.Title;
    EXPECT_EQ(titles, (QStringList{"US · Just kept  A 1.2%", "EU · Right now", "US · Payrolls  F 180K · P 175K",
                                   "GB · Same time", "CA · No offset is UTC", "JP · Tomorrow"}));
    EXPECT_EQ(built.Total, 7);  // the event eight days ahead counts without a row
    // Payrolls and the event eight days ahead. "Too old" and "Broken" are marked high as well but
    // are not counted.
    EXPECT_EQ(built.High, 2);

    const auto& r = built.Rows;
    EXPECT_EQ(r[0].State, CalendarRowState::Past);
    EXPECT_EQ(r[1].State, CalendarRowState::Past);  // exactly now is past
    EXPECT_EQ(r[2].State, CalendarRowState::Next);
    EXPECT_EQ(r[3].State, CalendarRowState::Next);  // both at the earliest future time
    EXPECT_EQ(r[4].State, CalendarRowState::Future);
    EXPECT_EQ(r[0].Country, "US");
    EXPECT_EQ(r[2].Time, "13:30");
    // A row on another day than Now has the weekday in front of its time.
    EXPECT_EQ(r[5].Time, "Tue 12:30");
    EXPECT_EQ(r[2].Detail, "Mon 08 Jul 13:30 UTC · HIGH impact · Forecast 180K · Previous 175K · not released yet");
    // Without an actual value the wording depends on the time: a past event has none reported, a
    // coming one is not released yet.
    EXPECT_EQ(r[1].Detail, "Mon 08 Jul 12:00 UTC · MED impact · no actual reported");
    EXPECT_EQ(r[0].Detail, "Mon 08 Jul 10:01 UTC · LOW impact · Actual 1.2%");
    EXPECT_EQ(CalendarView::Header(6, 7, 2), "6/7 EVENTS · 2 HIGH · UTC");
    // When nothing is hidden the header gives one number instead of 6/6.
    EXPECT_EQ(CalendarView::Header(6, 6, 0), "6 EVENTS · 0 HIGH · UTC");

    const auto us = CalendarView::Build(events, Now, {{"us"}, "MED"});
    ASSERT_EQ(us.Rows.size(), 1);
    EXPECT_EQ(us.Rows[0].Event, "Payrolls");
    // The total follows the filter: Payrolls and "Far ahead" are the US events of at least medium
    // impact. "Just kept" is low, so it drops out.
    EXPECT_EQ(us.Total, 2);
    EXPECT_EQ(CalendarView::Countries(events), (QStringList{"CA", "EU", "GB", "JP", "US"}));
}

TEST(CalendarView, ShowsRowTimesInTheDisplayZone) {
    const QString saved = DisplayTime::Mode();
    DisplayTime::SetMode("Broker");
    const auto built = CalendarView::Build({Ev(At(90), "US", "Payrolls", "high")}, Now, CalendarFilter::All());
    // Restored before the checks, because a failing ASSERT returns at once and would leave the
    // Broker mode set for later tests.
    DisplayTime::SetMode(saved);
    ASSERT_EQ(built.Rows.size(), 1);
    EXPECT_EQ(built.Rows[0].Time, "09:30");
    EXPECT_TRUE(built.Rows[0].Detail.startsWith("Mon 08 Jul 09:30 EDT · HIGH impact"));
}

TEST(CalendarView, CountsDownToTheNextMatchingEvent) {
    const QList<CalendarEvent> events{
        Ev(At(-5), "US", "Gone", "high"),
        Ev(At(125), "US", "Nonfarm Payrolls", "high"),
        Ev(At(30), "", "Low one", "low"),
        Ev(At(60 * 24 * 9), "JP", "Far", "high"),
    };
    // The event has no country, so its name stands alone.
    EXPECT_EQ(CalendarView::Countdown(events, Now, CalendarFilter::All()), "NEXT · Low one · in 30m 00s");
    EXPECT_EQ(CalendarView::Countdown(events, Now, {{}, "HIGH"}), "NEXT · US Nonfarm Payrolls · in 2h 05m");
    // The countdown looks further ahead than the rows do: nine days away still counts here, while
    // Build gives no row to an event eight days away.
    EXPECT_EQ(CalendarView::Countdown(events, Now, {{"JP"}, "LOW"}), "NEXT · JP Far · in 9d 0h");
    EXPECT_EQ(CalendarView::Countdown(events, Now, {{"DE"}, "LOW"}), "");

    struct Case { std::chrono::milliseconds left; QString text; };
    // The two largest units are shown, and part of a second is rounded up: 59200 ms becomes 60 s
    // and so reads 1m 00s.
    const Case cases[] = {{45s, "45s"}, {307s, "5m 07s"}, {59200ms, "1m 00s"}, {3600s, "1h 00m"},
                          {7500s, "2h 05m"}, {(3 * 86400 + 4 * 3600) * 1s, "3d 4h"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CalendarView::Remaining(c.left), c.text);
    }
    EXPECT_EQ(CalendarView::RetryDelay(0), 30s);
    EXPECT_EQ(CalendarView::RetryDelay(1), 120s);
    EXPECT_EQ(CalendarView::RetryDelay(7), 300s);
    // 300 - 100 - 50 leaves 150. In the next case 50 is left, less than the 100 given last, and
    // the answer is 0.
    EXPECT_EQ(CalendarView::ValuesRoom(300, 100, 50, 100), 150);
    EXPECT_EQ(CalendarView::ValuesRoom(300, 100, 150, 100), 0);
}

namespace {
using Events = CalendarLoader::Events;

CalendarLoader::Fetch Answer(ApiResult<Events> result) {
    return [result](std::stop_token) -> QCoro::Task<ApiResult<Events>> { co_return result; };
}

// A fetch that never answers until cancelled.
CalendarLoader::Fetch Hang(bool* cancelled) {
    return [cancelled](std::stop_token token) -> QCoro::Task<ApiResult<Events>> {
        // Checks the token about every 5 ms and hands control back to the event loop in between,
        // so the loader's timeout and other timers can run.
        while (!token.stop_requested()) {
            QTimer t;
            t.start(5ms);
            co_await t;
        }
        *cancelled = true;
        co_return ApiResult<Events>::Fail("cancelled", 0, {});
    };
}
}  // namespace

TEST(CalendarLoader, KeepsTheLastGoodListWhenALaterLoadFails) {
    const Events events{Ev(At(10), "US", "CPI", "high")};
    CalendarLoader::Fetch fetch = Answer(ApiResult<Events>::Fail("", 0, {}));
    // The wrapper refers to the local variable, so assigning a new fetch below changes what the
    // same loader gets on its next load.
    CalendarLoader loader([&fetch](std::stop_token t) { return fetch(t); });
    EXPECT_EQ(loader.State(), CalendarLoadState::Loading);

    EXPECT_EQ(QCoro::waitFor(loader.LoadAsync({})), CalendarLoadState::Failed);
    // A failure without text and with status 0 is worded as "no answer". Nothing had been loaded
    // before, so the state is Failed.
    EXPECT_EQ(loader.Error(), "no answer");
    EXPECT_EQ(loader.StatusLine(), "Calendar unavailable");

    fetch = Answer(ApiResult<Events>::Success(events, 200));
    EXPECT_EQ(QCoro::waitFor(loader.LoadAsync({})), CalendarLoadState::Loaded);
    EXPECT_EQ(loader.EventList(), events);
    EXPECT_EQ(loader.Failures(), 0);
    EXPECT_EQ(loader.StatusLine(), "");

    fetch = Answer(ApiResult<Events>::Fail("request failed (503)", 503, {}));
    // With a good list in hand a failure leaves the state at Loaded; IsStale and the failure count
    // are what tell that the list is old.
    EXPECT_EQ(QCoro::waitFor(loader.LoadAsync({})), CalendarLoadState::Loaded);
    EXPECT_EQ(loader.EventList(), events);
    EXPECT_TRUE(loader.IsStale());
    EXPECT_EQ(loader.Failures(), 1);
    // The function passed in rewords the error before it is put between the round brackets.
    const QString line = loader.StatusLine([](const QString& e) { return "[" + e + "]"; });
    EXPECT_TRUE(line.startsWith("offline · data from ")) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" ([request failed (503)])")) << line.toStdString();
}

TEST(CalendarLoader, WaitsForAFetchThatAnswersWithinTheTimeout) {
    const Events events{Ev(At(10), "US", "CPI", "high")};
    CalendarLoader loader(
        [events](std::stop_token) -> QCoro::Task<ApiResult<Events>> {
            QTimer t;
            t.start(10ms);
            co_await t;
            co_return ApiResult<Events>::Success(events, 200);
        },
        5s);
    // The empty stop token can't request a stop, so the fetch, ready after 10 ms, competes with
    // the 5 s timeout alone.
    EXPECT_EQ(QCoro::waitFor(loader.LoadAsync({})), CalendarLoadState::Loaded);
    EXPECT_EQ(loader.EventList(), events);
    EXPECT_TRUE(loader.OkAt().has_value());
}

TEST(CalendarLoader, AbandonsAFetchThatOutlastsTheTimeout) {
    bool cancelled = false;
    CalendarLoader loader(Hang(&cancelled), 30ms);
    EXPECT_EQ(QCoro::waitFor(loader.LoadAsync({})), CalendarLoadState::Failed);
    EXPECT_EQ(loader.Error(), "timed out");
    EXPECT_EQ(loader.Failures(), 1);
    // LoadAsync returns without waiting for the fetch, which still has to write through a pointer
    // to this local. Waiting for the flag proves that the stop request arrived and keeps the local
    // alive until then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled; }));
}

TEST(CalendarLoader, SigningOutDuringALoadChangesNothing) {
    bool cancelled = false;
    CalendarLoader loader(Hang(&cancelled), 10s);
    std::stop_source signedOut;
    // The stop comes at 20 ms, long before the 10 s timeout, so it is what ends the load. It is
    // not treated as a failure: the state stays at its initial Loading and no error is kept.
    QTimer::singleShot(20ms, [&] { signedOut.request_stop(); });
    EXPECT_EQ(QCoro::waitFor(loader.LoadAsync(signedOut.get_token())), CalendarLoadState::Loading);
    EXPECT_EQ(loader.Failures(), 0);
    EXPECT_TRUE(loader.Error().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancelled; }));
}
