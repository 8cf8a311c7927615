/*
 * Takes the connection helpers through outages on made-up times and checks when they report a
 * change. FeedStaleness and ConnectionSoundPolicy get the time with each Update, and LinkMonitor
 * reads it through a lambda, so no test has to wait. Their answers and signals mark changes of
 * state, so repeating the same state must stay silent. The retry delays and drop categories are
 * checked as plain functions of their arguments.
 */
#include "shared/client/FeedStaleness.h"
#include "shared/client/LinkMonitor.h"
#include "shared/core/DisplayTime.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace ondel::client;

namespace {
const QDateTime T0 = QDateTime(QDate(2026, 3, 2), QTime(10, 41, 7), Qt::UTC);
// Takes fractions and negative offsets: At(5.9) is T0 plus 5900 ms, At(-120) is 10:39:07.
QDateTime At(double s) { return T0.addMSecs(qint64(s * 1000)); }
}  // namespace

TEST(FeedStaleness, BecomesStaleAfterFiveSecondsAndNamesTheNewestKnownTime) {
    // The texts below hold clock times, so the display zone is fixed to get 10:41 on any machine.
    ondel::core::DisplayTime::SetMode("UTC");
    FeedStaleness f;
    EXPECT_FALSE(f.Update(true, At(0)));
    EXPECT_FALSE(f.Update(false, At(1)));
    EXPECT_FALSE(f.Update(false, At(5.9)));
    // The five seconds run from the first failed update, not from the last live one: 6 - 1 = 5,
    // while 5.9 - 1 = 4.9 was still too short.
    EXPECT_TRUE(f.Update(false, At(6)));
    EXPECT_TRUE(f.Stale);
    EXPECT_EQ(f.SinceText(), "stale since 10:41");  // the last live report
    // False because the state has not changed, though the text does: the time of the newest data
    // now replaces that of the last live report, even though it is older.
    EXPECT_FALSE(f.Update(false, At(7), At(-120)));
    EXPECT_EQ(f.SinceText(), "stale since 10:39");  // the newest data wins
    EXPECT_TRUE(f.Update(true, At(8)));
    EXPECT_FALSE(f.Stale);
    EXPECT_EQ(f.SinceText(), "");

    FeedStaleness never;
    never.Update(false, At(0));
    never.Update(false, At(5));
    EXPECT_EQ(never.Since, At(0));  // no live report, no data: the outage start
    EXPECT_EQ(FeedStaleness::TradingPausedText(At(0)), "Prices stale since 10:41. Trading resumes when the feed is back.");
}

TEST(ConnectionSoundPolicy, OncePerOutageAfterTenSecondsAndNeverBeforeTheFirstLive) {
    ConnectionSoundPolicy p;
    EXPECT_FALSE(p.Update(false, At(0)));
    // Twenty seconds down and still silent, because the feed has not been live yet.
    EXPECT_FALSE(p.Update(false, At(20)));
    p.Update(true, At(21));
    EXPECT_FALSE(p.Update(false, At(22)));
    // The outage began at 22, so this is 9 seconds in; the update at 34 is 12 seconds in and gives
    // the one sound.
    EXPECT_FALSE(p.Update(false, At(31)));
    EXPECT_TRUE(p.Update(false, At(34)));
    EXPECT_FALSE(p.Update(false, At(40)));
    EXPECT_TRUE(p.Offline());
    p.Update(true, At(41));
    p.Update(false, At(42));
    // The live update at 41 made the policy ready again, and exactly ten seconds, 52 - 42, is
    // enough.
    EXPECT_TRUE(p.Update(false, At(52)));
}

TEST(StreamBackoff, DoublesToThirtySecondsWithTwentyPercentJitterAndNamesDropCategories) {
    // Each delay doubles until 16000; the next would be 32000 and is cut to 30000.
    EXPECT_EQ(StreamBackoff::Sequence(7), (QList<int>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    // The second argument runs from 0 to 1 and moves the delay between 80 and 120 percent: 10000
    // gives 8000 to 12000.
    EXPECT_EQ(StreamBackoff::Jitter(10000, 0), 8000);
    EXPECT_EQ(StreamBackoff::Jitter(10000, 0.9999999), 12000);
    const std::pair<const char*, const char*> cases[] = {
        {"Dropped After 2 s", "short-lived"}, {"Connect Timed Out after 10 s", "connect-timeout"},
        {"stream ticket refused", "auth"},    {"", "other"},
        {"watchdog: no data", "watchdog"},    {"network error: reset", "network"},
    };
    for (const auto& [reason, category] : cases)
        EXPECT_EQ(StreamBackoff::Category(reason), category) << reason;
}

TEST(LinkMonitor, KeepsShortGapsSilentShowsLongOnesAndAsksForOneResync) {
    qint64 now = 0;
    LinkMonitor m([&] { return now; });
    QSignalSpy visible(&m, &LinkMonitor::VisibleChanged), resync(&m, &LinkMonitor::ResyncRequested),
        trace(&m, &LinkMonitor::Trace);
    // A source that has not been up yet can't go down, so this starts no gap.
    m.SourceDown("prices", "never connected");
    EXPECT_FALSE(m.Down());
    m.SourceUp("prices");
    m.SourceUp("trading");
    m.SourceDown("prices", "watchdog");
    m.SourceDown("trading", "watchdog");
    now = 3000;
    m.Poll();
    // One source is back but "trading" is still down, so the gap stays open; the resync is asked
    // for when the last one returns.
    m.SourceUp("prices");
    EXPECT_EQ(resync.count(), 0);
    m.SourceUp("trading");
    EXPECT_EQ(resync.count(), 1);
    m.Resynced();
    EXPECT_EQ(visible.count(), 0);
    EXPECT_EQ(trace.last().at(0).toString(), "gap under 5 s: silent");

    m.SourceDown("prices", "server closed");
    // The second gap began at 3000, so this is exactly five seconds, enough to be shown. The
    // second Poll must not signal it again.
    now = 8000;
    m.Poll();
    m.Poll();
    EXPECT_EQ(visible.count(), 1);
    m.SourceUp("prices");
    m.Resynced();
    EXPECT_EQ(visible.count(), 2);
    EXPECT_FALSE(visible.last().at(0).toBool());
    // Two sources lost in the same gap count as one drop, and the call before any connection as
    // none.
    EXPECT_EQ(m.Drops(), 2);
    EXPECT_EQ(m.VisibleEpisodes(), 1);

    QSignalSpy gate(&LinkGate::Instance(), &LinkGate::Changed);
    LinkGate::Set(true);
    LinkGate::Set(true);
    LinkGate::Set(false);
    // The gate starts closed, so the first and the last Set change it and the repeated one is
    // silent. The last also puts this shared instance back as it was.
    EXPECT_EQ(gate.count(), 2);
}
