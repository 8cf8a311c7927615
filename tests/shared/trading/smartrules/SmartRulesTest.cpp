/*
 * Runs the smart trading rules on hand-made price snapshots and compares the resulting actions,
 * reason texts and state flags with fixed expectations. Evaluate turns a snapshot, a config and a
 * state into actions, while Reconcile reads a later snapshot and marks break-even or the partial
 * close as done. Lot sizing for one position and planning across several are checked apart from
 * the rules, as are the hotkey gate and its wording. Reason texts follow Qt's process-wide default
 * locale, so the tests that compare them set it first, and the German one puts it back.
 */
#include "shared/trading/smartrules/SmartRules.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace ondel::trading;
using Kind = SmartRules::ActionKind;

namespace {

// The ask sits 0.0002, two pips at 5 digits, above the bid. A buy closes at the bid, so a rule
// that measured from the ask would show 18 pips instead of 16 for open 1.1 and bid 1.1016.
SmartRules::Snapshot Buy(double open, double bid, std::optional<double> sl = std::nullopt, double volume = 1.0) {
    return {true, open, volume, sl, bid, bid + 0.0002, 5, 0.01, 0.01};
}

// Here the ask is the given price and the bid is derived, because a sell closes at the ask. Open
// 1.25 and ask 1.2497 give 3 pips; the bid of 1.2495 would give 5.
SmartRules::Snapshot Sell(double open, double ask, std::optional<double> sl = std::nullopt, double volume = 1.0) {
    return {false, open, volume, sl, ask - 0.0002, ask, 5, 0.01, 0.01};
}

// Arms this rule alone; the other switches keep what Config starts with, which the "nothing armed"
// case shows to yield no action. The offset moves the target to the profit side of the open price:
// 5 pips on a sell from 1.25 put it at 1.2495.
SmartRules::Config BreakEven(double trigger, double offset = 0) {
    SmartRules::Config c;
    c.BreakEvenOn = true;
    c.BreakEvenTriggerPips = trigger;
    c.BreakEvenOffsetPips = offset;
    return c;
}

// Both figures are pips. The distance is the gap kept behind the closing price, the step the
// smallest gain worth a request: Trail(20, 1) at bid 1.105 aims at 1.1030 and acts on a stop at
// 1.1029 or lower.
SmartRules::Config Trail(double distance, double step) {
    SmartRules::Config c;
    c.TrailOn = true;
    c.TrailDistancePips = distance;
    c.TrailStepPips = step;
    return c;
}

// Unlike the pip figures of the other two rules, tp1 is an absolute price, and 0 stands for no
// target.
SmartRules::Config Partial(double tp1, double pct = 50) {
    SmartRules::Config c;
    c.PartialOn = true;
    c.Tp1Price = tp1;
    c.PartialPct = pct;
    return c;
}

// The flag expected afterwards stays false where break-even fires, since firing only asks for the
// move. It turns true when the snapshot already carries a stop at or past the target.
struct RuleCase {
    const char* what;
    SmartRules::Snapshot snap;
    SmartRules::Config config;
    SmartRules::State state;
    QList<SmartRules::Action> expected;
    bool breakEvenDoneAfter;
};

SmartRules::State DoneBreakEven() {
    SmartRules::State st;
    st.BreakEvenDone = true;
    return st;
}

// Stands for a stop that was asked for but does not show in the snapshot yet. If the trail
// computes 1.103 again, Evaluate must stay quiet, or the same request would go out on every tick.
SmartRules::State Requested(double sl) {
    SmartRules::State st;
    st.LastRequestedSl = sl;
    return st;
}

}  // namespace

TEST(SmartRules, PipIsAlwaysTenTicks) {
    EXPECT_DOUBLE_EQ(SmartRules::PipSize(5), 0.0001);
    EXPECT_DOUBLE_EQ(SmartRules::PipSize(2), 0.1);
    EXPECT_DOUBLE_EQ(SmartRules::PipSize(0), 10);
    // Prices such as 1.1016 have no exact binary form, so the pip quotient is compared with a
    // tolerance.
    EXPECT_NEAR(SmartRules::ProfitPips(Buy(1.1, 1.1016)), 16, 1e-9);
    EXPECT_NEAR(SmartRules::ProfitPips(Sell(1.25, 1.2497)), 3, 1e-9);
    // A bid of 0 means there is no price. Taken at face value it would read as a loss of 11000
    // pips.
    EXPECT_EQ(SmartRules::ProfitPips(Buy(1.1, 0)), 0);
}

TEST(SmartRules, EvaluatesEachRuleForBuysAndSells) {
    // The expected reasons hold figures like "16.0", which need a locale with a decimal point.
    QLocale::setDefault(QLocale::c());
    // The sell with trigger 2 and offset 5 shows two separate conditions. At ask 1.2497 the profit
    // of 3 pips passes the trigger, but a stop at 1.2495 would lie below the ask, the wrong side
    // for a sell; at 1.2494 it is above and the rule fires. Once break-even is done, the open
    // price is a floor for a buy's trail: bid 1.1015 less 20 pips is 1.0995, which is lifted to
    // 1.1000.
    const RuleCase cases[] = {
        {"break-even buy fires at 16 pips", Buy(1.1, 1.1016), BreakEven(10), {},
         {{Kind::ModifySl, 1.1, 0, "BREAK-EVEN", "profit 16.0 pips ≥ 10, SL -> 1.10000"}}, false},
        {"break-even buy below trigger", Buy(1.1, 1.1009), BreakEven(10), {}, {}, false},
        {"break-even buy at 10.1 pips", Buy(1.1, 1.10101), BreakEven(10), {},
         {{Kind::ModifySl, 1.1, 0, "BREAK-EVEN", "profit 10.1 pips ≥ 10, SL -> 1.10000"}}, false},
        {"break-even sell: target not above the ask yet", Sell(1.25, 1.2497), BreakEven(2, 5), {}, {}, false},
        {"break-even sell fires past the target", Sell(1.25, 1.2494), BreakEven(2, 5), {},
         {{Kind::ModifySl, 1.2495, 0, "BREAK-EVEN", "profit 6.0 pips ≥ 2, SL -> 1.24950"}}, false},
        {"break-even buy: stop already beyond marks it done", Buy(1.1, 1.102, 1.1001), BreakEven(10), {}, {}, true},
        {"break-even sell: stop already beyond marks it done", Sell(1.25, 1.248, 1.2499), BreakEven(10), {}, {}, true},
        {"break-even done never fires again", Buy(1.1, 1.102), BreakEven(10), DoneBreakEven(), {}, true},
        {"trigger 0: side test alone", Buy(1.1, 1.10001), BreakEven(0), {},
         {{Kind::ModifySl, 1.1, 0, "BREAK-EVEN", "profit 0.1 pips ≥ 0, SL -> 1.10000"}}, false},
        {"trail buy moves a full step", Buy(1.1, 1.105, 1.1025), Trail(20, 1), {},
         {{Kind::ModifySl, 1.103, 0, "TRAIL", "20 pips behind 1.10500: SL 1.10250 -> 1.10300"}}, false},
        {"trail buy below one step", Buy(1.1, 1.105, 1.10295), Trail(20, 1), {}, {}, false},
        {"trail buy exactly one step", Buy(1.1, 1.105, 1.1029), Trail(20, 1), {},
         {{Kind::ModifySl, 1.103, 0, "TRAIL", "20 pips behind 1.10500: SL 1.10290 -> 1.10300"}}, false},
        {"trail buy never moves back", Buy(1.1, 1.105, 1.104), Trail(20, 1), {}, {}, false},
        {"trail buy same level already asked", Buy(1.1, 1.105, 1.1025), Trail(20, 1), Requested(1.103), {}, false},
        {"trail buy without stop", Buy(1.1, 1.105), Trail(20, 1), {},
         {{Kind::ModifySl, 1.103, 0, "TRAIL", "20 pips behind 1.10500: SL none -> 1.10300"}}, false},
        {"trail step 0 acts as 0.1 pip", Buy(1.1, 1.105, 1.10299), Trail(20, 0), {},
         {{Kind::ModifySl, 1.103, 0, "TRAIL", "20 pips behind 1.10500: SL 1.10299 -> 1.10300"}}, false},
        {"trail step 0 still refuses one tick less", Buy(1.1, 1.105, 1.102995), Trail(20, 0), {}, {}, false},
        {"trail buy exactly one step at a high price",
         SmartRules::Snapshot{true, 59000, 1, 60000.0, 60002.1, 60002.2, 2, 0.01, 0.01}, Trail(20, 1), {},
         {{Kind::ModifySl, 60000.1, 0, "TRAIL", "20 pips behind 60002.10: SL 60000.00 -> 60000.10"}}, false},
        {"trail sell", Sell(1.25, 1.245, 1.2475), Trail(20, 2.5), {},
         {{Kind::ModifySl, 1.247, 0, "TRAIL", "20 pips behind 1.24500: SL 1.24750 -> 1.24700"}}, false},
        {"trail sell below one step", Sell(1.25, 1.245, 1.2472), Trail(20, 2.5), {}, {}, false},
        {"trail distance 0 does nothing", Buy(1.1, 1.105), Trail(0, 1), {}, {}, false},
        {"trail after break-even is held at the open price", Buy(1.1, 1.1015, 1.1001), Trail(20, 1), DoneBreakEven(),
         {}, true},
        {"trail after break-even lifts the candidate to open", Buy(1.1, 1.1015), Trail(20, 1), DoneBreakEven(),
         {{Kind::ModifySl, 1.1, 0, "TRAIL", "20 pips behind 1.10150: SL none -> 1.10000"}}, true},
        {"partial buy at TP1", Buy(1.1, 1.102), Partial(1.102), {},
         {{Kind::PartialClose, 1.102, 0.5, "PARTIAL @ TP1", "bid 1.10200 reached TP1 1.10200, close 0.50 of 1.00"}},
         false},
        {"partial buy short of TP1", Buy(1.1, 1.10199), Partial(1.102), {}, {}, false},
        {"partial sell at TP1", Sell(1.25, 1.2479), Partial(1.248, 30), {},
         {{Kind::PartialClose, 1.2479, 0.3, "PARTIAL @ TP1", "ask 1.24790 reached TP1 1.24800, close 0.30 of 1.00"}},
         false},
        {"partial without TP1", Buy(1.1, 1.2), Partial(0), {}, {}, false},
        {"no close price", Buy(1.1, 0), Partial(1.0), {}, {}, false},
        {"nothing armed", Buy(1.1, 1.2), SmartRules::Config{}, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Evaluate takes the state by reference, so it works on a copy and the table entry stays
        // usable for the comparison below.
        SmartRules::State st = c.state;
        EXPECT_EQ(SmartRules::Evaluate(c.snap, c.config, st), c.expected);
        EXPECT_EQ(st.BreakEvenDone, c.breakEvenDoneAfter);
        // Evaluate asks for a partial close without marking it done; that flag comes from
        // Reconcile once the volume has dropped.
        EXPECT_EQ(st.PartialDone, c.state.PartialDone);
    }
}

// Bid 1.1016 is past both the 10 pip trigger and TP1 at 1.1015, so two rules fire in one call. A
// trail request beside the break-even one would give the same stop two competing targets.
TEST(SmartRules, BreakEvenFiringHoldsBackTheTrailButNotThePartialClose) {
    SmartRules::Config c = BreakEven(10);
    c.TrailOn = true;
    c.PartialOn = true;
    c.Tp1Price = 1.1015;
    SmartRules::State st;
    const auto actions = SmartRules::Evaluate(Buy(1.1, 1.1016), c, st);
    // Stops here on a wrong count, because the lines below index into the list.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0].Rule, "BREAK-EVEN");
    EXPECT_EQ(actions[1].Rule, "PARTIAL @ TP1");

    // A fresh state keeps anything the first call stored out of this check. With the partial close
    // done, break-even alone remains.
    SmartRules::State done;
    done.PartialDone = true;
    EXPECT_EQ(SmartRules::Evaluate(Buy(1.1, 1.1016), c, done).size(), 1);
}

TEST(SmartRules, ReasonFiguresFollowTheUsersDecimalSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SmartRules::State st;
    const auto actions = SmartRules::Evaluate(Buy(1.1, 1.1016), BreakEven(10.5), st);
    // Restored before the first ASSERT, which leaves the test on failure and would otherwise leave
    // later tests running with German figures. The price in the reason keeps its point even under
    // the German locale; only the pip figures change.
    QLocale::setDefault(QLocale::c());
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0].Reason, "profit 16,0 pips ≥ 10,5, SL -> 1.10000");
}

TEST(SmartRules, SizesPartialClosesOnTheLotGrid) {
    struct Case { double volume, percent, minLot, step, expected; };
    // The share is rounded to whole steps, then checked against what would stay open. For 0.15 at
    // 90 percent that is 0.135, or 13.5 steps, rounded to 0.14; the remaining 0.01 is below the
    // 0.1 minimum, so the whole 0.15 closes.
    const Case cases[] = {
        {1.0, 50, 0.01, 0.01, 0.5},
        {0.03, 50, 0.01, 0.01, 0.02},  // 1.5 steps round up
        {0.01, 50, 0.01, 0.01, 0.01},  // the whole position
        {0.15, 90, 0.1, 0.01, 0.15},   // 0.01 would stay open, under the minimum
        {1.0, 0, 0.01, 0.01, 0},
        {0, 50, 0.01, 0.01, 0},
        {1.0, 33, 0, 0, 0.33},          // no terms: steps of 0.01
        {0.002, 50, 0.00001, 0.00001, 0.001},  // a step finer than 4 decimals is kept
        {0.00003, 50, 0.00001, 0.00001, 0.00002},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " " << c.percent << "% step " << c.step);
        EXPECT_DOUBLE_EQ(SmartRules::PartialLots(c.volume, c.percent, c.minLot, c.step), c.expected);
    }
}

TEST(SmartRules, PlansPercentClosesPerSymbolOldestFirst) {
    using Leg = SmartRules::PartialLeg;
    using Plan = SmartRules::PartialSymbolPlan;
    auto cents = [](const QString&) { return std::pair<double, double>{0.01, 0.01}; };

    const QList<SmartRules::PartialCandidate> eurusd{
        {"b", "EURUSD", 0.5, "2024-05-02T10:00:00Z"},
        {"c", "eurusd", 0.2, "2024-05-03T10:00:00Z"},
        {"a", "EURUSD", 0.3, "2024-05-01T10:00:00Z"},
    };
    // The lower-case "eurusd" joins the same group, making the total 1.0 and the target 0.5.
    // Position "a" is oldest and closes whole with 0.3, "b" gives the remaining 0.2 of its 0.5,
    // and "c" is not touched. The plan ends with the counts of whole and partial legs.
    const auto [legs, plans] = SmartRules::PlanPartialClose(eurusd, 50, cents);
    EXPECT_EQ(legs, (QList<Leg>{{"a", "EURUSD", 0.3, true}, {"b", "EURUSD", 0.2, false}}));
    EXPECT_EQ(plans, (QList<Plan>{{"EURUSD", 1.0, 0.5, 0.5, 1, 1}}));

    const QList<SmartRules::PartialCandidate> gold{{"1", "XAUUSD", 0.15, "1"}, {"2", "XAUUSD", 0.15, "2"}};
    const auto [goldLegs, goldPlans] =
        SmartRules::PlanPartialClose(gold, 60, [](const QString&) { return std::pair<double, double>{0.1, 0.01}; });
    // The target is 0.18. After the first 0.15 only 0.03 is left to close, less than the 0.1
    // minimum, so the second position goes whole and 0.30 is closed.
    EXPECT_EQ(goldLegs, (QList<Leg>{{"1", "XAUUSD", 0.15, true}, {"2", "XAUUSD", 0.15, true}}));
    EXPECT_EQ(goldPlans, (QList<Plan>{{"XAUUSD", 0.3, 0.18, 0.3, 2, 0}}));

    // Half of 0.01 is 0.005, under the minimum lot, and gives no leg. The symbol still gets a plan
    // marked as skipped, whereas PartialLots answers 0.01 for the same figures.
    const auto [skipLegs, skipPlans] = SmartRules::PlanPartialClose({{"1", "GBPUSD", 0.01, "1"}}, 50, cents);
    EXPECT_TRUE(skipLegs.isEmpty());
    ASSERT_EQ(skipPlans.size(), 1);
    EXPECT_TRUE(skipPlans[0].Skipped());

    // A lot step finer than 4 decimals keeps its own precision.
    const auto [fineLegs, finePlans] = SmartRules::PlanPartialClose(
        {{"1", "BTCUSD", 0.00005, "1"}, {"2", "BTCUSD", 0.00004, "2"}}, 50,
        [](const QString&) { return std::pair<double, double>{0.00001, 0.00001}; });
    EXPECT_EQ(fineLegs, (QList<Leg>{{"1", "BTCUSD", 0.00005, true}}));
    EXPECT_EQ(finePlans, (QList<Plan>{{"BTCUSD", 0.00009, 0.00005, 0.00005, 1, 0}}));

    // A percentage out of range yields no plans either, unlike a skipped symbol, which is still
    // listed.
    for (const double pct : {0.0, 101.0, -5.0}) {
        const auto [l, p] = SmartRules::PlanPartialClose(eurusd, pct, cents);
        EXPECT_TRUE(l.isEmpty());
        EXPECT_TRUE(p.isEmpty());
    }
}

TEST(SmartRules, ReconcileOnlyEverSetsFlags) {
    SmartRules::State st;
    // The first call records the volume that later drops are measured against.
    SmartRules::Reconcile(Buy(1.1, 1.1, std::nullopt, 1.0), SmartRules::Config{}, st);
    EXPECT_EQ(st.ArmedVolume, 1.0);
    EXPECT_FALSE(st.PartialDone);

    SmartRules::Reconcile(Buy(1.1, 1.1, std::nullopt, 0.6), SmartRules::Config{}, st);
    EXPECT_TRUE(st.PartialDone);
    // The armed volume stays at 1.0 after the drop to 0.6; taking over 0.6 would lose the
    // reference.
    EXPECT_EQ(st.ArmedVolume, 1.0);

    SmartRules::State be;
    // The target is 1.25 less 5 pips, 1.2495. A stop exactly there counts as done, while 1.24951
    // below is one tick short.
    SmartRules::Reconcile(Sell(1.25, 1.24, 1.2495), BreakEven(10, 5), be);
    EXPECT_TRUE(be.BreakEvenDone);
    SmartRules::State notYet;
    SmartRules::Reconcile(Sell(1.25, 1.24, 1.24951), BreakEven(10, 5), notYet);
    EXPECT_FALSE(notYet.BreakEvenDone);
    SmartRules::State off;
    // The stop at 1.15 is well past the open price, but the flag must not be set while the rule is
    // off.
    SmartRules::Reconcile(Buy(1.1, 1.2, 1.15), SmartRules::Config{}, off);
    EXPECT_FALSE(off.BreakEvenDone);
}

TEST(SmartTradeManagerGate, RefusesHotkeysAndWordsTheSwitch) {
    EXPECT_EQ(SmartTradeManagerGate::Hotkey(true), SmartTradeManagerGate::HotkeyDecision::SendWithSlTp);
    EXPECT_EQ(SmartTradeManagerGate::Hotkey(false), SmartTradeManagerGate::HotkeyDecision::RefusedStmOff);
    EXPECT_FALSE(SmartTradeManagerGate::RulesMayFire(false));
    EXPECT_EQ(SmartTradeManagerGate::HotkeyOffNotice("F9"),
              "F9 hotkey ignored: HOTKEYS is off (press ENABLE beside HOTKEYS to use hotkeys)");
    EXPECT_EQ(SmartTradeManagerGate::RulesSwitchJournal(false, 1),
              "Smart rules paused (1 armed rule): HOTKEYS is off, nothing fires until it is enabled again");
    EXPECT_EQ(SmartTradeManagerGate::RulesSwitchJournal(true, 3),
              "Smart rules resumed (3 armed rules): checked against the current price from the next tick");
    // With no armed rules there is nothing to report, so the text is empty.
    EXPECT_EQ(SmartTradeManagerGate::RulesSwitchJournal(true, 0), "");
}
