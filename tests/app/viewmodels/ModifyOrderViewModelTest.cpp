/*
 * Tests two order dialogs: one that edits a waiting order and one that places a new order. The
 * edit model starts from an order, takes quotes through Tick and user text through setters, and
 * Prepare returns the changes or nothing with the reason in Error. The new-order model wraps a
 * ticket it owns and words the prefilled side.
 */
#include "app/viewmodels/ModifyOrderViewModel.h"
#include "app/viewmodels/NewOrderViewModel.h"

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::api::OrderInfo;
using ondel::api::SlTpChange;

namespace {

OrderInfo Order(const QString& type, bool buy = true, double price = 1.08) {
    OrderInfo o;
    o.Id = "o1";
    o.Ticket = 77;
    o.Symbol = "EURUSD";
    o.IsBuy = buy;
    o.Type = type;
    o.Status = "PENDING";
    o.Volume = 0.5;
    o.Price = price;
    o.Digits = 5;
    return o;
}

}  // namespace

TEST(ModifyOrder, HintsWhichSideOfTheMarketTheEntryKeeps) {
    struct Case { QString type; bool buy; QString word; };
    // A limit order waits for a better price and a stop order for a worse one, so the side flips
    // with both the type and the direction.
    const Case cases[] = {{"LIMIT", true, "below"}, {"STOP", true, "above"}, {"LIMIT", false, "above"}, {"STOP", false, "below"}};
    for (const auto& c : cases) {
        const ModifyOrderViewModel m(Order(c.type, c.buy), std::nullopt);
        EXPECT_TRUE(m.Hint().contains(": the entry must stay " + c.word + " the market")) << m.Hint().toStdString();
    }
    // A queued market order carries price 0, which shows as an empty entry.
    const ModifyOrderViewModel market(Order("MARKET", true, 0), 15);
    EXPECT_FALSE(market.CanMoveEntry());
    EXPECT_EQ(market.Hint(), "A queued market order has no entry price to move; only its SL / TP. Empty = none.");
    EXPECT_EQ(market.StopLevelText(), "15 pts");
    EXPECT_EQ(market.Entry(), "");
    EXPECT_EQ(ModifyOrderViewModel(Order("LIMIT"), 0).StopLevelText(), "none");
    EXPECT_EQ(ModifyOrderViewModel(Order("LIMIT"), std::nullopt).Header(), "#77 \u00B7 BUY LIMIT 0.50 EURUSD @ 1.08000");
}

TEST(ModifyOrder, AnEntryWithinHalfATickIsUnchanged) {
    ModifyOrderViewModel m(Order("LIMIT"), std::nullopt);
    // One tick is 0.00001, so the 0.000004 difference is under half a tick and rounds away.
    m.SetEntry("1.080004");
    EXPECT_EQ(m.Prepare(), std::nullopt);
    EXPECT_EQ(m.Error(), "Nothing changed");
    m.SetEntry(" ");
    m.SetSl("1.07");
    // A cleared entry is an error even though the stop loss did change; it doesn't mean keep the
    // old price.
    EXPECT_EQ(m.Prepare(), std::nullopt);
    EXPECT_EQ(m.Error(), "Enter an entry price");
}

TEST(ModifyOrder, MovingTheEntryNeedsALivePrice) {
    ModifyOrderViewModel m(Order("LIMIT"), std::nullopt);
    m.SetEntry("1.079");
    EXPECT_EQ(m.Prepare(), std::nullopt);
    EXPECT_EQ(m.Error(), "No live price for EURUSD yet");
    // The side of the market can't be checked without a quote, so the same edit passes once one
    // arrives.
    m.Tick(1.0850, 1.0852);
    EXPECT_EQ(m.MarketText(), "1.08500 / 1.08520");
    const auto edit = m.Prepare();
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->NewEntry, 1.079);
    // A level left alone is sent as Keep, which is distinct from removing it.
    EXPECT_EQ(edit->Sl, SlTpChange::Keep);
    EXPECT_EQ(edit->Summary, "entry 1.08000 \u2192 1.07900");
    m.SetEntry("1.09");  // a buy limit above the ask
    EXPECT_EQ(m.Prepare(), std::nullopt);
    EXPECT_FALSE(m.Error().isEmpty());
}

TEST(ModifyOrder, AQueuedMarketOrderChangesOnlyItsLevelsWithoutAPrice) {
    OrderInfo o = Order("MARKET", true, 0);
    o.TpAmount = "40";
    ModifyOrderViewModel m(o, std::nullopt);
    EXPECT_EQ(m.Tp(), "40");
    EXPECT_EQ(m.TpUnit()->Unit(), ondel::trading::SlTpUnit::Amount);
    // The entry text is ignored for a market order, so it neither fails the edit nor appears in
    // it, and no quote is needed.
    m.SetEntry("garbage");
    m.SetTp("");
    const auto edit = m.Prepare();
    ASSERT_TRUE(edit) << m.Error().toStdString();
    EXPECT_EQ(edit->NewEntry, std::nullopt);
    // The removal matches how the level was set: a take profit held as money is removed as an
    // amount, not as a price.
    EXPECT_EQ(edit->Tp, SlTpChange::RemoveAmount);
    EXPECT_EQ(edit->Summary, "TP removed");
}

TEST(NewOrder, OwnsItsTicketAndWordsAPrefilledSide) {
    auto ticket = std::make_unique<OrderTicketViewModel>();
    // Taken before the move. Moving a unique_ptr hands over ownership but leaves the object at its
    // address, so this pointer stays valid while the model lives.
    OrderTicketViewModel* raw = ticket.get();
    NewOrderViewModel m(std::move(ticket));
    EXPECT_EQ(m.Ticket(), raw);
    EXPECT_EQ(m.PrefillText(), "");
    EXPECT_FALSE(m.HasPrefillSide());
    EXPECT_TRUE(m.ResultOk());
    m.SetPrefillSide("SELL");
    EXPECT_EQ(m.PrefillText(), "SELL \u00B7 press Enter to place it");
    EXPECT_TRUE(m.HasPrefillSide());
}
