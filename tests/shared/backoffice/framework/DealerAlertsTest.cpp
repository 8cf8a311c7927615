/*
 * Drives the dealer's alarm logic through time without waiting: HandClock gives the alert objects
 * a clock that moves when a test adds milliseconds, while the margin tracker takes its time as an
 * argument. Requests and observations go in, and the returned flag or action says what is due now.
 * The objects remember earlier calls, so inserting or moving a call or clock step shifts the
 * expectations after it.
 */
#include "shared/audio/SoundService.h"
#include "shared/backoffice/framework/DealerAlerts.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// A clock the test moves by hand.
struct HandClock {
    qint64 Ms = 1'000'000;
    // The closure holds a pointer to this object and reads Ms when called, so a HandClock must
    // stay in place and outlive whatever uses its clock.
    MonoClock Fn() {
        return [this] { return Ms; };
    }
};

TEST(DealerAlertsTest, MarginFlagsHoldUntilTheLevelClearsTheBandAfterAMinute) {
    MarginFlagTracker t;
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    // The flag is raised at t0. At 70 s the minute is over, but 108 is still inside the band above
    // 100, so the call holds; 110 clears it.
    EXPECT_EQ(t.Evaluate("a", 95.0, 100, 50, t0), MarginFlagTracker::MarginCall);
    EXPECT_EQ(t.Evaluate("a", 108.0, 100, 50, t0.addSecs(70)), MarginFlagTracker::MarginCall);
    EXPECT_EQ(t.Evaluate("a", 110.0, 100, 50, t0.addSecs(71)), MarginFlagTracker::None);

    // 50 equals the stop-out limit and already counts. 105 at 30 s is held by the minute. At 61 s
    // the level 60 releases the stop-out and, being below 100, leaves a margin call.
    EXPECT_EQ(t.Evaluate("b", 50.0, 100, 50, t0), MarginFlagTracker::StopOut);
    EXPECT_EQ(t.Evaluate("b", 105.0, 100, 50, t0.addSecs(30)), MarginFlagTracker::StopOut);
    EXPECT_EQ(t.Evaluate("b", 60.0, 100, 50, t0.addSecs(61)), MarginFlagTracker::MarginCall);
    // A missing level drops the flag at once, without waiting out a minute.
    EXPECT_EQ(t.Evaluate("b", std::nullopt, 100, 50, t0.addSecs(62)), MarginFlagTracker::None);
    EXPECT_EQ(t.Evaluate("b", 105.0, 100, 50, t0.addSecs(63)), MarginFlagTracker::None);   // forgotten: no flag held
}

TEST(DealerAlertsTest, VolumesAndSwitches) {
    DealerSoundSettings s;
    s.MasterVolume = 80;
    s.ReminderVolume = 150;
    // The sound's own volume is capped at 100 before the master applies: 0.8 x 1.0 = 0.8. Capping
    // just the product, 1.2, would give 1.0.
    EXPECT_DOUBLE_EQ(BoSoundPlayer::Volume(BoSound::QueueReminder, s), 0.8);
    EXPECT_FALSE(BoSoundPlayer::Allowed(BoSound::ApprovalWaiting, DealerSoundSettings()));
    s.MasterVolume = 0;
    EXPECT_FALSE(BoSoundPlayer::Allowed(BoSound::DealerQueue, s));
    EXPECT_EQ(BoSoundRouter::ForEvent(QStringLiteral("Dealing.Queued")), BoSound::DealerQueue);
    EXPECT_EQ(BoSoundRouter::ForEvent(QStringLiteral("ApprovalFiled")), BoSound::ApprovalWaiting);
    // An event without a sound gives nullopt, not a default sound.
    EXPECT_EQ(BoSoundRouter::ForEvent(QStringLiteral("OrderFilled")), std::nullopt);
}

TEST(DealerAlertsTest, ThePlayerFoldsBurstsAndPairsOutages) {
    HandClock clock;
    DealerSoundSettings settings;
    QList<std::pair<BoSound, double>> played;
    BoSoundPlayer player(clock.Fn(), [&settings] { return settings; },
                         [&played](BoSound s, const QString&, double v) { played.append({s, v}); });
    EXPECT_TRUE(player.Request(BoSound::DealerQueue));
    // Within 10 s of a played sound, these requests share one pending slot. The reminder takes it,
    // the stronger DealerQueue replaces it, and the three refused requests count as collapsed.
    clock.Ms += 3'000;
    EXPECT_FALSE(player.Request(BoSound::QueueReminder));
    EXPECT_FALSE(player.Request(BoSound::DealerQueue));
    EXPECT_FALSE(player.Request(BoSound::QueueReminder));   // a weaker sound does not replace the pending one
    EXPECT_EQ(player.Collapsed, 3);
    // 3,000 + 6,999 is 9,999 ms after the first sound, one short of the gap. The next millisecond
    // lets Poll release the pending sound.
    clock.Ms += 6'999;
    EXPECT_FALSE(player.Poll());
    clock.Ms += 1;
    EXPECT_TRUE(player.Poll());
    EXPECT_EQ(played.size(), 2);
    EXPECT_EQ(played[1].first, BoSound::DealerQueue);
    // The polled sound starts a new 10 s gap, so both requests wait, and HedgeEscalation keeps the
    // slot because it outranks DealerQueue.
    EXPECT_FALSE(player.Request(BoSound::HedgeEscalation));
    EXPECT_FALSE(player.Request(BoSound::DealerQueue));
    clock.Ms += 10'000;
    EXPECT_TRUE(player.Poll());
    EXPECT_EQ(played.last().first, BoSound::HedgeEscalation);

    // Reconnect is refused while no outage has been announced. Disconnect plays although the clock
    // has not moved since the last sound, so the gap does not hold it back; a repeat in the same
    // outage is dropped.
    EXPECT_FALSE(player.Request(BoSound::Reconnect));
    EXPECT_TRUE(player.Request(BoSound::Disconnect));
    EXPECT_FALSE(player.Request(BoSound::Disconnect));
    EXPECT_TRUE(player.OutageAnnounced());
    EXPECT_TRUE(player.Request(BoSound::Reconnect));
    // The queue sound twice, then hedge, disconnect and reconnect.
    EXPECT_EQ(player.Played, 5);

    audio::SoundService service;
    // Silent mode still records asset requests, which the last check reads.
    service.Silent = true;
    DealerSoundSettings off;
    off.HedgeEscalation = false;
    EXPECT_TRUE(BoSoundPlayer::PlayTest(BoSound::HedgeEscalation, off, service));   // the switch does not matter
    off.HedgeEscalationVolume = 0;
    EXPECT_FALSE(BoSoundPlayer::PlayTest(BoSound::HedgeEscalation, off, service));
    EXPECT_TRUE(service.AssetRequests().join(u' ').contains(QStringLiteral("20-hedge-escalation.wav")));
}

TEST(DealerAlertsTest, TheQueueChimesRemindsAndStops) {
    using A = DealerQueueAlert::Action;
    HandClock clock;
    QStringList log;
    DealerQueueAlert alert(clock.Fn(), [&log](const QString& line) { log.append(line); });
    const DealerSoundSettings on;
    EXPECT_EQ(alert.Observe(3, QStringList{"o1", "o2", "o3"}, on), A::Chime);
    EXPECT_EQ(DealerQueueAlert::SoundFor(A::Chime), audio::Sound::DealerQueue);
    // The reminder is due 30 s after the chime: 29,900 ms is too early, 30,000 is on time.
    clock.Ms += 29'900;
    EXPECT_EQ(alert.Tick(on), A::None);
    clock.Ms += 100;
    EXPECT_EQ(alert.Tick(on), A::Reminder);
    EXPECT_EQ(alert.Observe(3, QStringList{"o1", "o2", "o3"}, on), A::None);
    clock.Ms += 3'000;
    EXPECT_EQ(alert.Observe(4, QStringList{"o1", "o2", "o3", "o4"}, on), A::Chime);
    clock.Ms += 1'000;
    EXPECT_EQ(alert.OrderQueued(QStringLiteral("o5"), on), A::None);   // within 2 s of the chime
    // A repeated id is not counted twice: four orders plus o5 give 5.
    EXPECT_EQ(alert.OrderQueued(QStringLiteral("o5"), on), A::None);
    EXPECT_EQ(alert.Count(), 5);
    // Counted from the start, the chime was at 33,000 ms and o5 came at 34,000. The clock now
    // stands at 63,999, past 33,000 + 30,000 but one short of 34,000 + 30,000.
    clock.Ms += 29'999;
    EXPECT_EQ(alert.Tick(on), A::None);   // the coalesced order pushed the reminder on
    EXPECT_EQ(alert.Observe(0, QStringList{}, on), A::Stop);
    EXPECT_EQ(alert.Observe(0, QStringList{}, on), A::None);
    EXPECT_EQ(log.first(), QStringLiteral("queue alert: start (3 waiting, first look True)"));
    // -1 stands for the count before the first look, which keeps it apart from an empty queue.
    EXPECT_EQ(log.value(1), QStringLiteral("queue alert: chime (-1 -> 3)"));
    EXPECT_EQ(log.last(), QStringLiteral("queue alert: stop (queue empty)"));
}

TEST(DealerAlertsTest, HedgeEscalationsSoundOnceAndStaleFeedsOncePerOutage) {
    HandClock clock;
    HedgeEscalationWatch hedge(clock.Fn());
    const auto escalated = io::ParseJson(QByteArray(R"({"type":"HedgeResult","legs":[{"outcome":"Filled"},{"outcome":"Escalated"}]})"));
    EXPECT_FALSE(HedgeEscalationWatch::IsEscalatedFrame(io::ParseJson(QByteArray(R"({"legs":[{"outcome":"escalated"}]})"))));
    EXPECT_FALSE(hedge.Observe({{"n1", "HEDGE_ESCALATED"}}));   // present at start
    EXPECT_TRUE(hedge.OnFrame(escalated));
    clock.Ms += 5'000;
    // n2 is new, but the frame 5 s earlier already sounded, so the notification stays quiet. A
    // frame 20 s later sounds again.
    EXPECT_FALSE(hedge.Observe({{"n1", "HEDGE_ESCALATED"}, {"n2", "hedge_escalated"}}));
    clock.Ms += 20'000;
    EXPECT_TRUE(hedge.OnFrame(escalated));

    FeedStaleWatch feed(clock.Fn());
    // A feed that has not yet delivered cannot go stale, even after 60 s; flowing once arms the
    // watch.
    EXPECT_EQ(feed.Observe(false), FeedStaleWatch::Action::None);
    clock.Ms += 60'000;
    EXPECT_EQ(feed.Observe(false), FeedStaleWatch::Action::None);   // never flowed
    EXPECT_EQ(feed.Observe(true), FeedStaleWatch::Action::None);
    EXPECT_EQ(feed.Observe(false), FeedStaleWatch::Action::None);
    clock.Ms += 9'900;
    EXPECT_EQ(feed.Observe(false), FeedStaleWatch::Action::None);
    clock.Ms += 100;
    // Stale is returned once, 10 s into the outage, while Stale() stays true. Returning data then
    // gives Recovered.
    EXPECT_EQ(feed.Observe(false), FeedStaleWatch::Action::Stale);
    EXPECT_TRUE(feed.Stale());
    EXPECT_EQ(feed.Observe(false), FeedStaleWatch::Action::None);
    EXPECT_EQ(feed.Observe(true), FeedStaleWatch::Action::Recovered);
}

}  // namespace
}  // namespace ondel::backoffice
