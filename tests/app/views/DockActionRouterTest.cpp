/*
 * Checks how the action router queues, cleans and forwards what is done in the dock and on the
 * chart. Every router test builds a Desk, whose fake service logs requests as text in Calls and,
 * with Hold set, leaves them open until Release. The assertions then follow a request on its way
 * back: the leg-done callback, the Reported signal, the chart's own callback and the values in the
 * dock. The order of edits and releases matters, since Release ends requests oldest first.
 */
#include "DockFixture.h"
#include "FakeDockService.h"

#include "app/viewmodels/CommentText.h"
#include "app/viewmodels/DockActionRouter.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::app;
using namespace ondel::app::test;
using ondel::trading::SlTpUnit;

namespace {

// Members are built from top to bottom: the service needs the dock and the router needs both, so
// keep this order. The callback captures this, so a Desk must stay where it was built and not be
// copied or moved.
struct Desk {
    DockViewModel dock;
    FakeDockService service{dock};
    DockActionRouter router{dock, service};
    // One entry per finished leg change, in order: the position id, then true for the stop loss or
    // false for the take profit.
    QList<std::pair<QString, bool>> done;
    Desk() {
        router.SetLegDone([this](const QString& id, bool isSl) { done.append({id, isSl}); });
        AddPosition(dock, "p1", 101, "EURUSD", true);
    }
};

}  // namespace

TEST(DockActionRouter, OneLegChangeInFlightAndTheNewestWaitingValueGoesNext) {
    Desk d;
    d.service.Hold = true;
    d.router.LegEdit("p1", true, "1.0950");
    // The first value is already out, so 1.0940 waits and 1.0930 then takes its place; neither
    // adds a call yet.
    d.router.LegEdit("p1", true, "1.0940");
    d.router.LegEdit("p1", true, "1.0930");
    d.router.LegEdit("p1", false, "1.2000");  // the other leg is independent
    EXPECT_EQ(d.service.Calls, QStringList({"leg p1 sl 1 1.0950", "leg p1 tp 1 1.2000"}));

    ASSERT_TRUE(d.service.Release());
    EXPECT_EQ(d.service.Calls.last(), "leg p1 sl 1 1.0930");  // 1.0940 was overtaken before it went out
    EXPECT_TRUE(d.done.isEmpty()) << "the guard stays while a value is still to be sent";

    ASSERT_TRUE(d.service.Release());  // take profit ends
    EXPECT_EQ(d.done, (QList<std::pair<QString, bool>>{{"p1", false}}));
    ASSERT_TRUE(d.service.Release());  // the second stop loss ends
    EXPECT_EQ(d.done.last(), (std::pair<QString, bool>("p1", true)));
    EXPECT_FALSE(d.router.LegInFlight("p1", true));
    EXPECT_EQ(d.service.Calls.size(), 3);
    // The row writes the level with the position's five digits, so 1.0930 reads 1.09300.
    EXPECT_EQ(d.dock.Positions().Raw(0)->Sl(), "1.09300");
}

// Sends one edit through three endings: accepted, refused text and a service that throws. Each
// must free the leg and report exactly once, or later edits of that leg would be left waiting.
TEST(DockActionRouter, TheGuardIsFreedHoweverTheRequestEnds) {
    struct Case {
        const char* name;
        QString text;
        bool thrown;
        bool ok;
    };
    for (const Case& c : {Case{"accepted", "1.09", false, true}, Case{"refused", "abc", false, false},
                          Case{"no answer", "1.09", true, false}}) {
        Desk d;
        d.service.Throw = c.thrown;
        QSignalSpy reported(&d.router, &DockActionRouter::Reported);
        d.router.LegUnitEdit("p1", false, SlTpUnit::Pips, c.text);
        EXPECT_EQ(d.done.size(), 1) << c.name;
        EXPECT_FALSE(d.router.LegInFlight("p1", false)) << c.name;
        ASSERT_EQ(reported.size(), 1) << c.name;
        EXPECT_EQ(reported[0][1].toBool(), c.ok) << c.name;
    }
}

// Levels dropped on the chart go through the leg's queue: the newest drop waits while one is in flight, and the
// chart hears once per leg that the change ended, with whether it went through; a dock edit that overtakes a
// waiting drop ends that drop.
TEST(DockActionRouter, ChartDropsShareTheLegsQueueAndEndOnce) {
    Desk d;
    d.service.Hold = true;
    QStringList ended;
    const auto note = [&ended](const char* name) { return [&ended, name](bool ok) { ended << QStringLiteral("%1 %2").arg(name, ok ? "ok" : "not"); }; };
    d.router.ChartLeg("p1", true, 1.095, "MOVE SL", note("a"));
    d.router.ChartLeg("p1", true, 1.094, "MOVE SL", note("b"));
    d.router.ChartLeg("p1", true, 1.093, "MOVE SL", note("c"));
    // Only the first drop reaches the service, as one chart call and one leg change; b and c log
    // nothing while a is in flight.
    EXPECT_EQ(d.service.Calls, QStringList({"chart MOVE SL 1.095", "leg p1 sl 1 1.095"}));
    ASSERT_TRUE(d.service.Release());
    EXPECT_EQ(d.service.Calls.last(), "leg p1 sl 1 1.093");
    EXPECT_TRUE(ended.isEmpty()) << "a newer drop keeps the chart's hold";
    ASSERT_TRUE(d.service.Release());
    // Neither a, which went through, nor b, which was overtaken, is called back: only the newest
    // drop hears the end.
    EXPECT_EQ(ended, QStringList{"c ok"});
    EXPECT_EQ(d.dock.Positions().Raw(0)->Sl(), "1.09300");
    EXPECT_EQ(d.done.size(), 1);

    ended.clear();
    d.router.ChartLeg("p1", true, 1.08, "MOVE SL", note("d"));
    d.router.ChartLeg("p1", true, 1.07, "MOVE SL", note("e"));
    // A dock edit brings no chart callback to take over the hold, so e ends at once with false
    // while d is still in flight.
    d.router.LegEdit("p1", true, "1.06");
    EXPECT_EQ(ended, QStringList{"e not"});
    ASSERT_TRUE(d.service.Release());
    EXPECT_EQ(ended, (QStringList{"e not", "d ok"}));
    ASSERT_TRUE(d.service.Release());
    EXPECT_EQ(d.dock.Positions().Raw(0)->Sl(), "1.06000");

    ended.clear();
    d.service.Hold = false;
    d.service.Throw = true;
    d.router.ChartLeg("p1", false, 1.2, "SET TP", note("f"));
    // The failure ends the drop within the ChartLeg call itself, so no Release is needed.
    EXPECT_EQ(ended, QStringList{"f not"});
    EXPECT_FALSE(d.router.LegInFlight("p1", false));
}

TEST(DockActionRouter, CommentsAreCleanedBeforeTheyAreSent) {
    Desk d;
    // The newline, tab, direction override and bell vanish with nothing in their place, while the
    // plain space stays. That leaves 12 characters before the x's, and 200 x's push the text over
    // the cap.
    d.router.Comment("p1", QStringLiteral("hedge\nfor\tNFP\u202E\u0007 ") + QString(200, QLatin1Char('x')));
    ASSERT_EQ(d.service.Calls.size(), 1);
    EXPECT_EQ(d.service.LastComment.size(), CommentText::MaxLength);
    EXPECT_TRUE(d.service.LastComment.startsWith("hedgeforNFP x"));
}

TEST(CommentText, StripsControlsAndCaps) {
    struct Case {
        QString in;
        QString out;
    };
    // One character held as two QChars. The cap counts it once: after 119 z's it is the 120th
    // character and stays whole, giving 121 QChars, and the tail is cut.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    for (const Case& c : {Case{"plain note", "plain note"}, Case{"a\r\nb", "ab"}, Case{"\u2066x\u2069", "x"},
                          Case{QString(130, QLatin1Char('y')), QString(120, QLatin1Char('y'))},
                          Case{QString(119, QLatin1Char('z')) + emoji + "tail", QString(119, QLatin1Char('z')) + emoji}})
        EXPECT_EQ(CommentText::Clean(c.in), c.out) << c.in.toStdString();
}

TEST(DockActionRouter, TabsAndPeriodsLandInTheDockAndLoadTheHistory) {
    Desk d;
    d.router.Tab("HISTORY");
    EXPECT_TRUE(d.dock.ShowHistory());
    // Both dates must be in the dock before the range is chosen, because the CUSTOM request
    // carries them.
    d.dock.SetHistoryFrom("2024-03-05");
    d.dock.SetHistoryTo("2024-03-09");
    d.router.HistoryRange("CUSTOM");
    EXPECT_TRUE(d.dock.HistoryCustom());
    EXPECT_EQ(d.service.Calls.last(), "history CUSTOM 2024-03-05 2024-03-09");
    d.router.CloseFilter("losing");
    EXPECT_EQ(d.service.Calls.last(), "closefilter losing ALL ");
}

TEST(DockActionRouter, ARefusedGroupLevelIsNotedUnderTheGroup) {
    Desk d;
    // p2 sells where p1 buys, yet the shared symbol puts both in one group.
    AddPosition(d.dock, "p2", 102, "EURUSD", false);
    d.router.GroupLegEdit("EURUSD", true, "soon");
    ASSERT_EQ(d.dock.Groups().Count(), 1);
    EXPECT_EQ(d.dock.Groups().Raw(0)->EditNote(), "Not a price: soon");
    d.router.GroupLegEdit("EURUSD", true, "1.05");
    EXPECT_EQ(d.dock.Groups().Raw(0)->EditNote(), "");
}
