/*
 * Checks a ledger that pairs the user's own trade requests with the events reporting them, so that
 * a fill or close is applied once. The Begin calls open an action, the Match calls find it again
 * from an event's data, and EventArrived and ResponseArrived each record one half: the half that
 * comes first gets true, the second gets false and ends the action. A separate table of string
 * keys, fed by MarkFirst and Remember, catches repeats that no longer pair with an open action.
 * Times are plain millisecond numbers passed in by the tests, so expiry can be checked without
 * waiting.
 */
#include "shared/trading/journal/TradeActionLedger.h"

#include <gtest/gtest.h>

using namespace ondel::trading;

TEST(TradeActionLedger, MarkFirstIsFalseWhenAnyKeyIsKnownAndStillRecordsTheNewOnes) {
    TradeActionLedger ledger;
    EXPECT_TRUE(ledger.MarkFirst(100, {"fill:o1"}));
    // One known key is enough for false, but fillpos:p1 is still stored with time 200. The known
    // key keeps its first time, 100.
    EXPECT_FALSE(ledger.MarkFirst(200, {"fill:o1", "fillpos:p1"}));
    EXPECT_EQ(ledger.FirstSeenMs("fill:o1"), 100);
    EXPECT_EQ(ledger.FirstSeenMs("fillpos:p1"), 200);
    // With no keys there is nothing already known, so the answer is true.
    EXPECT_TRUE(ledger.MarkFirst(300, {}));
    EXPECT_FALSE(ledger.FirstSeenMs("other").has_value());
}

TEST(TradeActionLedger, ForgetsOldKeysOnlyOnceTheTableHoldsMoreThan256) {
    TradeActionLedger ledger;
    for (int i = 0; i < 256; ++i)
        ledger.Remember(0, {QString("k%1").arg(i)});
    // The keys are 500000 ms old here, far beyond the age limit, but a table of exactly 256 is
    // left alone.
    EXPECT_TRUE(ledger.MarkFirst(500000, {}));
    EXPECT_TRUE(ledger.Seen("k0")) << "256 keys are never pruned";

    ledger.Remember(380000, {"edge"});  // exactly 120000 ms old at 500000
    // The table now holds 258 keys, so the next MarkFirst removes what is older than 120000 ms. k0
    // and k256 are 500000 ms old and go; edge lies exactly on the limit and stays.
    ledger.Remember(0, {"k256"});
    EXPECT_TRUE(ledger.MarkFirst(500000, {}));
    EXPECT_FALSE(ledger.Seen("k0"));
    EXPECT_FALSE(ledger.Seen("k256"));
    EXPECT_TRUE(ledger.Seen("edge"));
}

TEST(TradeActionLedger, AnswerBeforeEventAppliesOnceAndClosesTheAction) {
    TradeActionLedger ledger;
    auto fill = ledger.BeginFill("EURUSD", true, 0.1, 1000);
    EXPECT_FALSE(fill->DoneInMs().has_value());
    EXPECT_TRUE(ledger.ResponseArrived(fill, 1250));
    // The duration runs from the start to the half that arrives first: 1250 - 1000 = 250. The
    // event at 1300 does not stretch it to 300.
    EXPECT_EQ(fill->DoneInMs(), 250);

    // An answered action can still be found, because its event is outstanding. Symbols are
    // compared without regard to case.
    auto matched = ledger.MatchFill("eurusd", true, 0.1, 1300);
    ASSERT_EQ(matched, fill);
    EXPECT_FALSE(ledger.EventArrived(matched, 1300)) << "the answer applied it already";
    EXPECT_TRUE(fill->Ended);
    EXPECT_EQ(ledger.OpenActions(), 0);
    EXPECT_EQ(fill->DoneInMs(), 250);
}

TEST(TradeActionLedger, EventBeforeAnswerAppliesOnceAndClosesTheAction) {
    TradeActionLedger ledger;
    auto close = ledger.BeginClose("p1", 0.5, 1000);
    auto matched = ledger.MatchClose("p1", 0.5, 1100);
    ASSERT_EQ(matched, close);
    EXPECT_TRUE(ledger.EventArrived(matched, 1100));
    // The action stays open after its event, so that the late answer is recognised as the second
    // half and not applied again.
    EXPECT_EQ(ledger.OpenActions(), 1);
    EXPECT_FALSE(ledger.ResponseArrived(close, 1200));
    EXPECT_TRUE(close->Ended);
    EXPECT_EQ(ledger.OpenActions(), 0);
    // 1100 - 1000: the event stopped the clock, not the answer at 1200.
    EXPECT_EQ(close->DoneInMs(), 100);
}

TEST(TradeActionLedger, EventTwiceIsPairedWithTheActionOnlyOnce) {
    TradeActionLedger ledger;
    auto fill = ledger.BeginFill("EURUSD", false, 1.0, 0);
    ASSERT_EQ(ledger.MatchFill("EURUSD", false, 1.0, 10), fill);
    EXPECT_TRUE(ledger.EventArrived(fill, 10));
    // The action is still waiting for its answer, but having had its event it is no longer offered
    // to a lookup.
    EXPECT_EQ(ledger.MatchFill("EURUSD", false, 1.0, 20), nullptr) << "a repeated event is not our fill again";

    // The stream's second copy is caught by the arrival keys.
    EXPECT_TRUE(ledger.MarkFirst(10, {"fill:o1", "fillpos:p1"}));
    EXPECT_FALSE(ledger.MarkFirst(20, {"fill:o1", "fillpos:p1"}));
}

TEST(TradeActionLedger, AnswerNeverComingKeepsTheActionForTwoMinutesThenForgetsIt) {
    TradeActionLedger ledger;
    auto fill = ledger.BeginFill("EURUSD", true, 0.1, 1000);
    // 121000 is exactly 120000 ms after the start and still matches; one millisecond later the
    // lookup itself removes the action, which is why OpenActions is 0 straight after it.
    EXPECT_EQ(ledger.MatchFill("EURUSD", true, 0.1, 121000), fill);
    EXPECT_EQ(ledger.MatchFill("EURUSD", true, 0.1, 121001), nullptr);
    EXPECT_EQ(ledger.OpenActions(), 0);
    EXPECT_FALSE(fill->Ended) << "pruning does not end it";
}

TEST(TradeActionLedger, AnAnsweredActionStaysOpenFifteenSecondsForItsEvent) {
    TradeActionLedger ledger;
    auto close = ledger.BeginClose("p1", std::nullopt, 0);
    ledger.ResponseArrived(close, 5000);
    // The fifteen seconds count from the answer at 5000, not from the start at 0, so 20000 is the
    // last moment that matches. The close was begun without a volume and therefore accepts the
    // event's 1.0.
    EXPECT_EQ(ledger.MatchClose("p1", 1.0, 20000), close);
    EXPECT_EQ(ledger.MatchClose("p1", 1.0, 20001), nullptr);
}

TEST(TradeActionLedger, EqualFillsAndClosesMatchTheOldestFirstAndModifiesTheNewest) {
    TradeActionLedger ledger;
    auto f1 = ledger.BeginFill("XAUUSD", true, 0.2, 0);
    auto f2 = ledger.BeginFill("XAUUSD", true, 0.2, 5);
    auto m1 = ledger.BeginModify("p1", true, 1.1, false, std::nullopt, 0);
    auto m2 = ledger.BeginModify("p1", true, 1.1, false, std::nullopt, 5);

    auto first = ledger.MatchFill("XAUUSD", true, 0.2, 10);
    EXPECT_EQ(first, f1);
    // f1 must receive its event before f2 can be found; without this call the same lookup would
    // return f1 again.
    ledger.EventArrived(first, 10);
    EXPECT_EQ(ledger.MatchFill("XAUUSD", true, 0.2, 11), f2);
    EXPECT_EQ(ledger.MatchFill("XAUUSD", false, 0.2, 11), nullptr);
    EXPECT_EQ(ledger.MatchFill("XAUUSD", true, 0.3, 11), nullptr);

    // The request did not touch the take profit (its flag is false), so the event's 2.0 plays no
    // part in the match.
    EXPECT_EQ(ledger.MatchModify("p1", 1.1, 2.0, 12), m2);
    ledger.EventArrived(m2, 12);
    EXPECT_EQ(ledger.MatchModify("p1", 1.1, 2.0, 13), m1);
}

TEST(TradeActionLedger, MatchesClosesAndModifiesByTheirOwnRules) {
    TradeActionLedger ledger;
    auto close = ledger.BeginClose("p7", 0.3, 0);
    EXPECT_EQ(ledger.MatchClose("p7", std::nullopt, 1), close) << "no close volume: any volume";
    EXPECT_EQ(ledger.MatchClose("p7", 0.5, 1), nullptr);
    EXPECT_EQ(ledger.MatchClose("P7", 0.3, 1), nullptr) << "position ids are case-sensitive";

    // Each flag says whether the request changes that level. Here it is the take profit alone, so
    // a stop loss of 1.05 in the event is ignored.
    auto tpOnly = ledger.BeginModify("p8", false, std::nullopt, true, 1.2, 0);
    EXPECT_EQ(ledger.MatchModify("p8", 1.05, 1.2, 1), tpOnly);
    // Prices are compared with a tolerance: a difference of 0.00000001 passes, 0.0001 does not.
    EXPECT_EQ(ledger.MatchModify("p8", std::nullopt, 1.20000001, 1), tpOnly);
    EXPECT_EQ(ledger.MatchModify("p8", std::nullopt, 1.2001, 1), nullptr);

    // A set flag without a price means that the level is taken away.
    auto removeSl = ledger.BeginModify("p9", true, std::nullopt, false, std::nullopt, 0);
    EXPECT_EQ(ledger.MatchModify("p9", std::nullopt, 3.0, 1), removeSl);
    EXPECT_EQ(ledger.MatchModify("p9", 1.0, 3.0, 1), nullptr) << "a removed level matches only an absent one";
}

TEST(TradeActionLedger, DropTellsWhetherTheActionWasStillOpen) {
    TradeActionLedger ledger;
    auto fill = ledger.BeginFill("EURUSD", true, 0.1, 0);
    // Drop ends an action although neither half has arrived; a second Drop finds nothing open and
    // returns false.
    EXPECT_TRUE(ledger.Drop(fill));
    EXPECT_TRUE(fill->Ended);
    EXPECT_FALSE(ledger.Drop(fill));
    EXPECT_EQ(ledger.MatchFill("EURUSD", true, 0.1, 1), nullptr);
}

// The trading service's close flow: the answer records the event's key, so whichever copy comes
// second changes nothing, and a close made elsewhere applies once however often its event repeats.
TEST(TradeActionLedger, AppliesEachCloseOnceWhicheverCopyComesFirst) {
    const QString eventKey = "closeev:p1:0.5:-12.3";
    int applied = 0;
    // Looks for an open action first and falls back to the key when there is none. The key is
    // remembered in the first branch too, because the action is matched by one event only: a
    // repeat lands in MarkFirst and must find the key there.
    auto onEvent = [&](TradeActionLedger& ledger, qint64 now) {
        if (auto own = ledger.MatchClose("p1", 0.5, now)) {
            ledger.Remember(now, {eventKey});
            applied += ledger.EventArrived(own, now) ? 1 : 0;
        } else if (ledger.MarkFirst(now, {eventKey})) {
            ++applied;
        }
    };
    // Stores the event's key along with its own, so an event that comes after the action has ended
    // is still recognised.
    auto onAnswer = [&](TradeActionLedger& ledger, const OwnTradeActionPtr& action, qint64 now) {
        const bool first = ledger.ResponseArrived(action, now);
        ledger.Remember(now, {"close:p1:0.5", eventKey});
        applied += first ? 1 : 0;
    };

    {
        SCOPED_TRACE("answer, then event");
        TradeActionLedger ledger;
        applied = 0;
        auto close = ledger.BeginClose("p1", 0.5, 0);
        onAnswer(ledger, close, 100);
        onEvent(ledger, 150);
        // The event at 150 was the second half and ended the action, so this repeat finds no
        // action and is stopped by the key.
        onEvent(ledger, 160);
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(ledger.OpenActions(), 0);
    }
    {
        SCOPED_TRACE("event, then answer");
        TradeActionLedger ledger;
        applied = 0;
        auto close = ledger.BeginClose("p1", 0.5, 0);
        onEvent(ledger, 80);
        onAnswer(ledger, close, 100);
        onEvent(ledger, 120);
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(close->DoneInMs(), 80);
    }
    {
        SCOPED_TRACE("event, answer never");
        TradeActionLedger ledger;
        applied = 0;
        auto close = ledger.BeginClose("p1", 0.5, 0);
        onEvent(ledger, 80);
        onEvent(ledger, 90);
        EXPECT_EQ(applied, 1);
        EXPECT_EQ(ledger.OpenActions(), 1) << "waits for its answer";
        EXPECT_EQ(ledger.MatchClose("p1", 0.5, 120001), nullptr);
        EXPECT_EQ(ledger.OpenActions(), 0) << "forgotten two minutes after the click";
    }
    {
        SCOPED_TRACE("closed on another device, event twice");
        TradeActionLedger ledger;
        applied = 0;
        // No action was begun, so both calls take the MarkFirst branch: the first stores the key,
        // the second finds it.
        onEvent(ledger, 10);
        onEvent(ledger, 20);
        EXPECT_EQ(applied, 1);
    }
}
