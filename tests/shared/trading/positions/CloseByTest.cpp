/*
 * Covers closing one position by an opposite one, and reversing a position with a new order. The
 * first half picks the candidates, nets the two volumes and words the confirmation from that net.
 * The second half checks that a reversal keeps the exact volume or is refused, with the reason put
 * into the message.
 */
#include "shared/trading/positions/CloseBy.h"

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::PositionInfo;

namespace {
PositionInfo Pos(const QString& id, const QString& symbol, bool buy, double volume, qint64 ticket = 0,
                 const QString& openedAt = {}) {
    PositionInfo p;
    p.Id = id;
    p.Symbol = symbol;
    p.IsBuy = buy;
    p.Volume = volume;
    p.Ticket = ticket;
    p.OpenedAt = openedAt;
    p.OpenPrice = 1.08514;
    p.Digits = 5;
    return p;
}

QStringList Ids(const QList<PositionInfo>& list) {
    QStringList ids;
    for (const auto& p : list)
        ids << p.Id;
    return ids;
}
}  // namespace

TEST(CloseBy, OffersOppositePositionsOfTheSameSymbolByTicket) {
    const PositionInfo buy = Pos("b1", "EURUSD", true, 1.0, 5);
    PositionInfo pending = Pos("s3", "EURUSD", false, 0.1, 1);
    // A position that already has a close order pending must not be offered. Its ticket 1 would
    // otherwise put it first in the result.
    pending.ClosePendingOrderId = "o9";
    // The list also holds a position of the same side and one of another symbol, and both must
    // drop out. Symbols match ignoring case.
    const QList<PositionInfo> book{
        buy,
        Pos("s20", "eurusd", false, 0.4, 20),
        Pos("s10", "EurUsd", false, 0.6, 10),
        Pos("b2", "EURUSD", true, 0.3, 2),
        Pos("g1", "GBPUSD", false, 0.3, 3),
        pending,
        Pos("s10b", "EURUSD", false, 0.2, 10, "2024-01-01"),
        Pos("s10a", "EURUSD", false, 0.2, 10, "2023-12-31"),
    };
    // Three sells share ticket 10, so the open time decides between them: the empty text sorts
    // before 2023, and 2023 before 2024.
    EXPECT_EQ(Ids(CloseBy::Candidates(book, buy)), (QStringList{"s10", "s10a", "s10b", "s20"}));
}

TEST(CloseBy, NetsVolumesAndWordsTheConfirmation) {
    const PositionInfo buy = Pos("b", "EURUSD", true, 1.0, 12);
    const PositionInfo sell = Pos("s", "EURUSD", false, 0.4);
    const auto net = CloseBy::Net(buy, sell);
    // The smaller volume closes, and 1.0 - 0.4 = 0.6 stays open on the larger side.
    EXPECT_DOUBLE_EQ(net.Closing, 0.4);
    EXPECT_DOUBLE_EQ(net.Remaining, 0.6);
    ASSERT_TRUE(net.StaysOpen.has_value());
    EXPECT_EQ(net.StaysOpen->Id, "b");
    EXPECT_EQ(CloseBy::Describe(buy, sell),
              "Close EURUSD #12 BUY 1.00 by SELL 0.40? 0.40 lots close on both at one price (mid), the spread is paid "
              "once. 0.60 BUY stays open.");
    EXPECT_EQ(CloseBy::Leg(sell), "SELL 0.40");
    EXPECT_EQ(CloseBy::MenuLabel(buy), "#12 BUY 1.00 @ 1.08514");

    const PositionInfo a = Pos("a", "EURUSD", true, 0.10);
    // A difference of 1e-12 is floating-point noise. It must not leave a tiny remainder that keeps
    // one side open.
    const PositionInfo b = Pos("b", "EURUSD", false, 0.1 + 1e-12);
    EXPECT_FALSE(CloseBy::Net(a, b).StaysOpen.has_value());
    EXPECT_TRUE(CloseBy::Describe(a, b).endsWith(" Both positions close fully."));
    // The larger volume stays open even when it is the second argument.
    EXPECT_EQ(CloseBy::Net(Pos("x", "E", false, 0.3), Pos("y", "E", true, 0.5)).StaysOpen->Id, "y");
}

TEST(ReverseVolume, KeepsThePositionsVolumeAndChecksTheNewOrderTerms) {
    struct Case { double volume, minLot, maxLot, step; QString wire; bool refused; };
    // The wire text has at least two decimals and more when the volume needs them, so 0.1 + 0.2
    // goes out as "0.30" and 0.125 keeps its third digit. Terms of 0 switch the checks off.
    const Case cases[] = {
        // Off the lot grid: the new order could only differ from what was closed, so it is refused.
        {0.285, 0.01, 100, 0.01, "0.285", true},
        {0.125, 0.01, 100, 0.01, "0.125", true},
        {0.005, 0.01, 100, 0.01, "0.005", true},
        {1.0, 0.01, 100, 0.01, "1.00", false},
        {0.1 + 0.2, 0.01, 100, 0.01, "0.30", false},
        {150, 0.01, 100, 0.01, "150.00", true},
        {0.125, 0.001, 100, 0.001, "0.125", false},  // a finer step is not rounded away
        {0.00123, 0.00001, 10, 0.00001, "0.00123", false},
        {0.3, 0, 0, 0, "0.30", false},  // unknown symbol: no terms to check
        {0.125, 0, 0, 0, "0.125", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wire.toStdString());
        const auto plan = ReverseVolume::For(c.volume, c.minLot, c.maxLot, c.step);
        EXPECT_EQ(plan.Wire, c.wire);
        // The numeric volume must be the one that the wire text states, or the check and the order
        // could disagree.
        EXPECT_DOUBLE_EQ(plan.Volume, c.wire.toDouble());
        EXPECT_EQ(plan.Refusal.has_value(), c.refused);
    }
    const auto offGrid = ReverseVolume::For(0.125, 0.01, 100, 0.01);
    EXPECT_EQ(ReverseVolume::NotReversed(*offGrid.Refusal, "SELL", offGrid.Wire),
              "Not reversed: Lot size must be a multiple of 0.01 (new SELL 0.125)");
    const auto refused = ReverseVolume::For(150, 0.01, 100, 0.01);
    // The reason is taken from the plan, so this line fixes only the wording around it.
    EXPECT_EQ(ReverseVolume::NotReversed(*refused.Refusal, "SELL", refused.Wire),
              "Not reversed: " + *refused.Refusal + " (new SELL 150.00)");
    // This only formats its arguments: the raw 0.285 and the sent "0.29" stand side by side as
    // given.
    EXPECT_EQ(ReverseVolume::RawLine("#7", 0.285, "SELL", "0.29", 0.01, 0.01, 100),
              "reverse #7: position volume raw=0.285; close sends no volume (full close); opposite SELL volume sent "
              "\"0.29\" (new-order terms min 0.01 step 0.01 max 100)");
}

