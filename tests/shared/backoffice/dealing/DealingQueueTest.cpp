/*
 * Checks the display logic of the dealing queue on hand-built orders, positions and symbols, with
 * no broker behind it: column and status wording, requote prices, context menus, confirmation
 * rows, the watchlist and the expiry countdown. Each test builds its own inputs and compares the
 * exact strings, flags and positions that come back, so a change of wording or of item order fails
 * here. QueueOrder gives the tests a common EURUSD order, which they alter where a case needs it.
 */
#include "shared/backoffice/dealing/DealingQueue.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Live prices stay unset, so a test that needs them fills them in. Five digits make a point
// 0.00001, and the 10-point step of the requote tests 0.00010.
DealingOrder QueueOrder(const char* side, const char* kind = "OPEN", const char* requested = "") {
    DealingOrder o;
    o.AccountNumber = QStringLiteral("50012");
    o.Symbol = QStringLiteral("EURUSD");
    o.Digits = 5;
    o.Side = QString::fromLatin1(side);
    o.Kind = QString::fromLatin1(kind);
    o.Volume = 0.5;
    o.RequestedPrice = QString::fromLatin1(requested);
    return o;
}

QStringList QueueNotes(const PickerModel& m) {
    QStringList notes;
    for (const PickerItem& i : m.Items)
        notes << i.Note;
    return notes;
}

TEST(DealingQueueTest, WordsAndColumns) {
    EXPECT_EQ(DealingText::QueueColumns().size(), 9);
    EXPECT_TRUE(DealingText::QueueColumns()[6].Numeric);
    EXPECT_FALSE(DealingText::QueueColumns()[8].Numeric);
    EXPECT_EQ(DealingText::ShortHead(QStringLiteral("REQUESTED PRICE")), QStringLiteral("PRICE"));
    EXPECT_EQ(DealingText::ShortHead(QStringLiteral("Symbol")), QStringLiteral("Symbol"));
    // An empty queue has no oldest order, so the age passed in is dropped; with one waiting it is
    // shown in capitals.
    EXPECT_EQ(DealingText::QueueStat(0, QStringLiteral("5m")), QStringLiteral("0 WAITING FOR DEALER"));
    EXPECT_EQ(DealingText::QueueStat(1, QStringLiteral("12s")), QStringLiteral("1 WAITING \u00B7 OLDEST 12S"));
    EXPECT_EQ(DealingText::ViewChip(QStringLiteral("HISTORY")), QStringLiteral("CLOSED TRADES"));
}

// Every step moves the price against the client; without any price only a custom price is offered.
TEST(DealingQueueTest, RequoteSteps) {
    // An opening sell starts from the bid: 1.27150 less one, two and three steps of 0.00010 gives
    // 1.27140, 1.27130 and 1.27120. The ask plays no part.
    DealingOrder sell = QueueOrder("SELL");
    sell.LiveBid = QStringLiteral("1.27150");
    sell.LiveAsk = QStringLiteral(" 1.27170 ");
    EXPECT_EQ(QueueNotes(RequoteSteps::Items(sell, 10)), (QStringList{"1.27140", "1.27130", "1.27120", ""}));
    // Without live prices the requested price is the base, and a step of 0 counts as 10 points:
    // 1.10250 becomes 1.10260.
    EXPECT_EQ(QueueNotes(RequoteSteps::Items(QueueOrder("BUY", "OPEN", "1.10250"), 0)), (QStringList{"1.10260", "1.10270", "1.10280", ""}));
    // A close trades the other way, so the direction flips: closing a sell goes up one step, and
    // closing a buy goes down two, 1.10250 - 0.00020 = 1.10230.
    EXPECT_EQ(RequoteSteps::Price(QueueOrder("SELL", "CLOSE", "1.10250"), 1, 10), QStringLiteral("1.10260"));
    EXPECT_EQ(RequoteSteps::Price(QueueOrder("BUY", "CLOSE", "1.10250"), 2, 10), QStringLiteral("1.10230"));
    EXPECT_EQ(RequoteSteps::Items(sell, -5).Footer, QStringLiteral("Step 10 points (10 points = 1 pip)"));
    // The steps stay in the list, disabled and with a reason, so the custom entry keeps its fourth
    // place.
    const PickerModel bare = RequoteSteps::Items(QueueOrder("BUY"), 10);
    ASSERT_EQ(bare.Items.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(bare.Items[i].Enabled);
        EXPECT_EQ(bare.Items[i].Reason, QStringLiteral("no price"));
    }
    EXPECT_EQ(bare.Items[1].Label, QStringLiteral("+2 steps"));
    EXPECT_EQ(bare.Items[3].Id, RequoteSteps::CustomId);
    EXPECT_TRUE(bare.Items[3].Enabled);
}

TEST(DealingQueueTest, QueueMenusFollowRoleAndMenu) {
    DealingOrder close = QueueOrder("SELL", "CLOSE");
    close.ClosesTicket = 1042;
    EXPECT_EQ(QueueMenu::Header(close), QStringLiteral("CLOSE #1042 EURUSD SELL 0.50 \u00B7 50012"));
    const auto noExp = [](const QString& code) { return code != u"EXP"; };
    const EntityMenuDef waiting = QueueMenu::Waiting(close, true, noExp);
    QStringList ids;
    for (const EntityMenuItem& i : waiting.Items)
        ids << i.Id;
    EXPECT_EQ(ids, (QStringList{"acceptRequested", "acceptMarket", "requote", "reject", "client", "exposure"}));
    EXPECT_EQ(waiting.Items[0].Label, QStringLiteral("Close at requested price \u00B7 requested"));
    EXPECT_EQ(waiting.Items[1].Label, QStringLiteral("Close at current price \u00B7 live"));
    // A read-only role loses the first four items but can still open the client; exposure is off
    // for another reason, the page missing from the menu.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(waiting.Items[i].Reason, QStringLiteral("read-only role")) << i;
    EXPECT_TRUE(waiting.Items[2].HasSubmenu);
    EXPECT_TRUE(waiting.Items[3].Danger);
    EXPECT_TRUE(waiting.Items[4].Enabled);
    EXPECT_EQ(waiting.Items[5].Reason, QStringLiteral("not in your menu"));
    EXPECT_EQ(waiting.Items[5].Section, MenuSection::Account);

    DealingOrder offered = QueueOrder("BUY");
    offered.RequotedPrice = QStringLiteral("1.10300");
    // A buy fills at the ask, so the label below takes 1.10020 and not the bid.
    offered.LiveBid = QStringLiteral("1.1");
    offered.LiveAsk = QStringLiteral("1.10020");
    EXPECT_EQ(QueueMenu::Waiting(offered, false, noExp).Items[1].Label, QStringLiteral("Accept at current price \u00B7 1.10020"));
    EXPECT_EQ(QueueMenu::Offered(offered, false, noExp).Header, QStringLiteral("EURUSD BUY 0.50 \u00B7 50012 \u00B7 offered 1.10300"));

    RestingOrder resting;
    resting.OrderType = QStringLiteral("BUY_LIMIT");
    resting.Symbol = QStringLiteral("XAUUSD");
    resting.Side = QStringLiteral("BUY");
    resting.Volume = 1;
    resting.AccountNumber = QStringLiteral("7");
    const EntityMenuDef rest = QueueMenu::Resting(resting, false, noExp);
    EXPECT_EQ(rest.Header, QStringLiteral("BUY_LIMIT XAUUSD BUY 1.00 \u00B7 7"));
    EXPECT_EQ(rest.Items[0].Label, QStringLiteral("Cancel pending order\u2026"));
    EXPECT_TRUE(rest.Items[0].Enabled);
}

TEST(DealingQueueTest, HedgeAndSymbolMenus) {
    ManagePosition p;
    p.Ticket = 55;
    p.SymbolName = QStringLiteral("EURUSD");
    p.Side = QStringLiteral("BUY");
    p.Volume = 2;
    p.AccountNumber = QStringLiteral("9");
    p.Covered = true;
    // The base has no items, so Items[0] below is the one WithHedge adds.
    const EntityMenuDef base{QStringLiteral("H"), {}};
    // A covered position whose hedge leg was not passed in keeps its item, disabled with the
    // reason; passing a leg enables it. An uncovered one gets the hedge item instead.
    EXPECT_EQ(HedgeMenu::WithHedge(base, p, std::nullopt, false).Items[0].Reason, QStringLiteral("hedge not found"));
    EXPECT_TRUE(HedgeMenu::WithHedge(base, p, p, false).Items[0].Enabled);
    p.Covered = false;
    const EntityMenuItem hedge = HedgeMenu::WithHedge(base, p, std::nullopt, false).Items[0];
    EXPECT_EQ(hedge.Id, QStringLiteral("hedge"));
    EXPECT_TRUE(hedge.Enabled);
    EXPECT_EQ(hedge.Section, MenuSection::Trading);
    EXPECT_EQ(HedgeMenu::WithHedge(base, p, std::nullopt, true).Items[0].Reason, QStringLiteral("read-only role"));
    EXPECT_EQ(HedgeMenu::LegHeader(p), QStringLiteral("#55 EURUSD BUY 2.00 \u00B7 hedge"));
    const EntityMenuDef leg = HedgeMenu::Leg(p, true);
    EXPECT_FALSE(leg.Items[0].Enabled);
    EXPECT_TRUE(leg.Items[1].Enabled);
    EXPECT_EQ(leg.Items[2].Reason, QStringLiteral("read-only role"));
    // Turns the earlier predicate round: EXP is the one page allowed, so the item after it is
    // refused.
    const EntityMenuDef sym = DealingSymbolMenu::Build(QStringLiteral("EURUSD"), [](const QString& c) { return c == u"EXP"; });
    EXPECT_TRUE(sym.Items[0].Primary);
    EXPECT_TRUE(sym.Items[1].Enabled);
    EXPECT_EQ(sym.Items[2].Reason, QStringLiteral("not in your menu"));
}

TEST(DealingQueueTest, ImpactRows) {
    // Two accounts over five orders: the repeats collapse and the numbers keep the order in which
    // they first appear.
    QList<DealingOrder> five;
    for (const char* acc : {"1", "2", "1", "2", "1"}) {
        DealingOrder o = QueueOrder("BUY");
        o.AccountNumber = QString::fromLatin1(acc);
        five.append(o);
    }
    EXPECT_EQ(DealingImpact::Who(five), QStringLiteral("1, 2"));
    // Five different accounts exceed the four that are listed, hence "+1 more". Making the last
    // one a close gives the 4 / 1 split further down.
    for (int i = 0; i < 5; ++i)
        five[i].AccountNumber = QString::number(i + 1);
    five[4].Kind = QStringLiteral("CLOSE");
    EXPECT_EQ(DealingImpact::Who(five), QStringLiteral("1, 2, 3, 4 +1 more"));
    const QList<ImpactRow> accept = DealingImpact::Accept(five);
    EXPECT_EQ(accept[1].Value, QStringLiteral("2.5"));
    EXPECT_EQ(accept[3], (ImpactRow{"Opens / closes", "4 / 1", "mu"}));
    const QList<ImpactRow> one = DealingImpact::Reject({QueueOrder("SELL")});
    EXPECT_EQ(one[1], (ImpactRow{"Requested price", "market", "mu"}));
    EXPECT_EQ(DealingImpact::Reject(five).size(), 4);

    ManagePosition leg;
    leg.SymbolName = QStringLiteral("EURUSD");
    leg.Side = QStringLiteral("SELL");
    leg.Volume = 1;
    leg.FloatingPnl = -1234.5;
    leg.AccountCurrency = QStringLiteral("EUR");
    const QList<ImpactRow> closeLeg = DealingImpact::CloseLeg(leg, std::nullopt);
    ASSERT_EQ(closeLeg.size(), 3);
    EXPECT_EQ(closeLeg[1], (ImpactRow{"Floating P/L now", "\u22121,234.50 EUR", "dn"}));
    ManagePosition client = leg;
    client.AccountNumber = QStringLiteral("9");
    client.Ticket = 7;
    EXPECT_EQ(DealingImpact::CloseLeg(leg, client).last().Value, QStringLiteral("#7 EURUSD SELL 1.00 \u00B7 9 \u00B7 stays open, no longer hedged"));
    EXPECT_EQ(DealingImpact::Hedge({client}, QString())[0].Value, QStringLiteral("#7 EURUSD SELL 1.00 \u00B7 9"));
    EXPECT_EQ(DealingImpact::Hedge({client, client}, QString())[2], (ImpactRow{"Hedge on", "a new hedge account (created now)", "am"}));
}

TEST(DealingQueueTest, WatchlistColumnAndExpiry) {
    BrokerSymbol eur, gold, off;
    eur.SymbolName = QStringLiteral("EURUSD");
    eur.Enabled = true;
    gold.SymbolName = QStringLiteral("XAUUSD");
    gold.Enabled = true;
    off.SymbolName = QStringLiteral("GBPUSD");
    // GBPUSD is dropped as not enabled and USDJPY as unknown, while AUDUSD, equally unknown, is
    // kept because it comes from the third list. Matching ignores case, so EURUSD does not repeat
    // eurusd, and the added symbols come out as AUDUSD, xauusd although given the other way round.
    EXPECT_EQ(WatchlistRows::Shown({"eurusd", "GBPUSD", "USDJPY"}, {eur, gold, off}, QStringList{"xauusd", "", "EURUSD", "AUDUSD"}),
              (QStringList{"eurusd", "AUDUSD", "xauusd"}));
    EXPECT_EQ(DealingRightColumn::CloseButtons(false, 100), std::pair(false, false));
    // 380 is the boundary: at that width the second flag is off, just below it on. Without the
    // first flag both stay off, even at 100.
    EXPECT_EQ(DealingRightColumn::CloseButtons(true, 380), std::pair(true, false));
    EXPECT_EQ(DealingRightColumn::CloseButtons(true, 379.9), std::pair(true, true));

    const QDateTime now(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);
    const auto at = [&now](int ms) { return std::optional<QDateTime>(now.addMSecs(ms)); };
    EXPECT_EQ(QueueExpiry::Text(at(61000), now), QStringLiteral("1:01"));
    // Part seconds round up, so 9.5 s shows 0:10 and 10.2 s shows 0:11. The first is urgent and
    // the second is not.
    EXPECT_EQ(QueueExpiry::Text(at(9500), now), QStringLiteral("0:10"));
    EXPECT_TRUE(QueueExpiry::IsUrgent(at(9500), now));
    EXPECT_EQ(QueueExpiry::Text(at(10200), now), QStringLiteral("0:11"));
    EXPECT_FALSE(QueueExpiry::IsUrgent(at(10200), now));
    EXPECT_EQ(QueueExpiry::Text(at(-1), now), QStringLiteral("Expired"));
    EXPECT_EQ(QueueExpiry::Tone(at(0), now), QStringLiteral("dn"));
    // An order without an expiry shows no text and does not count as expired.
    EXPECT_EQ(QueueExpiry::Text(std::nullopt, now), QString());
    EXPECT_FALSE(QueueExpiry::IsExpired(std::nullopt, now));
    EXPECT_EQ(QueueExpiry::Text(at(125000), now), QStringLiteral("2:05"));
}

}  // namespace
}  // namespace ondel::backoffice
