/*
 * Drives an OrderTicketViewModel through its setters, as an order form would, and reads back the
 * texts, side blocks and prepared orders it derives. Most tests start by loading a EURUSD quote
 * through the local Eurusd helper, since an unquoted ticket has nothing to compute from. Volume,
 * stop-loss and risk percentage feed one another, so the order of the setter calls is often part
 * of what is checked. PrepareOrder ends the path: it returns an order, or nothing plus a text in
 * Error. RateSource and OpenGate are callbacks that tests replace to stand for a missing rate or a
 * refusal.
 */
#include "app/views/TicketTerms.h"

#include "app/viewmodels/OrderTicketViewModel.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::trading::PreparedOrder;
using ondel::trading::SlTpUnit;
using ondel::trading::TradingState;

namespace {

// The loss readouts carry the typographic minus U+2212, so comparing them with an ASCII hyphen
// would fail.
const QString Minus = QString(QChar(0x2212));

// EURUSD on 5 digits, contract 100,000, leverage 100, balance 10,000 USD.
void Eurusd(OrderTicketViewModel& t, double bid = 1.1, double ask = 1.1001, double markup = 0) {
    // Passes on to the shared test helper with USD as the account currency, which is also EURUSD's
    // quote currency, so the worked figures below need no conversion.
    ondel::app::test::Eurusd(t, bid, ask, markup, QStringLiteral("USD"));
}

}  // namespace

TEST(OrderTicket, ANewTicketComputesNothingBeforeTheFirstQuote) {
    OrderTicketViewModel t;
    EXPECT_EQ(t.Symbol(), "XAUUSD");
    EXPECT_EQ(t.Digits(), 2);
    EXPECT_EQ(t.Volume(), "0.01");
    EXPECT_EQ(t.OrderType(), "MARKET");
    EXPECT_EQ(t.SellText(), "");
    EXPECT_EQ(t.ButtonBuyText(), "");
    EXPECT_EQ(t.PipValueText(), "");
    // An ask without a bid is not a usable quote: with the bid at 0 the ticket still reports no
    // price and its texts stay blank.
    t.SetPrices(0, 1.2, 0, false, std::nullopt);
    EXPECT_FALSE(t.HasPrice());
    EXPECT_EQ(t.SellText(), "");
    t.SetLeverage(500);
    EXPECT_EQ(t.LeverageText(), "1:500");
}

TEST(OrderTicket, FacesShowBidAndAskPlusMarkup) {
    OrderTicketViewModel t;
    // The markup is added to the ask alone: 1.1001 + 0.00002 gives 1.10012 for the buyer, while
    // the seller still sees the raw bid.
    Eurusd(t, 1.1, 1.1001, 0.00002);
    EXPECT_EQ(t.SellFace(), "1.10000");
    EXPECT_EQ(t.BuyFace(), "1.10012");
    EXPECT_EQ(t.BuyText(), "1.10012");
    // Sending replaces the face text and blocks the ticket's own buy, but the one-click buy stays
    // available.
    t.SetSendingBuy(true);
    EXPECT_EQ(t.BuyFace(), QString::fromUtf8("SENDING\u2026"));
    EXPECT_FALSE(t.CanBuy());
    EXPECT_TRUE(t.OneClickCanBuy());
}

// Covers both orders of events: a pending type chosen before a quote waits with an empty price,
// and the first quote then fills it.
TEST(OrderTicket, TypeSwitchSeedsThePendingPriceOnceAndMarketKeepsTexts) {
    OrderTicketViewModel t;
    t.SetSymbol("EURUSD");
    t.SetDigits(5);
    t.SetOrderType("LIMIT");
    EXPECT_EQ(t.Price(), "");  // no quote yet
    t.SetPrices(1.1, 1.1002, 0, false, std::nullopt);
    const QString seeded = t.Price();
    EXPECT_FALSE(seeded.isEmpty());
    t.SetPrices(1.2, 1.2002, 0, false, std::nullopt);
    EXPECT_EQ(t.Price(), seeded);  // later ticks never move it
    t.SetSl("1.0");
    t.SetOrderType("MARKET");
    EXPECT_EQ(t.Price(), seeded);
    EXPECT_EQ(t.Sl(), "1.0");
    // Going from MARKET to STOP clears the stop-loss, although going from LIMIT to MARKET kept it.
    // The label follows the new type at once.
    t.SetOrderType("STOP");
    EXPECT_EQ(t.Sl(), "");
    EXPECT_EQ(t.SellLabel(), "SELL STOP");
}

// A price level means nothing on another symbol, so those legs are dropped, while lots and pip
// distances carry over. Hence the hotkey stop of 20 pips survives and the hotkey target, switched
// to a price of 1.2, does not.
TEST(OrderTicket, SymbolSwitchKeepsVolumeAndPipsHotkeyLegs) {
    OrderTicketViewModel t;
    Eurusd(t);
    t.SetVolume("0.5");
    t.SetSl("1.09");
    t.SetStmSl("20");
    t.SetStmTpPips(false);
    t.SetStmTp("1.2");
    t.SetError("x");
    t.SetSymbol("GBPUSD");
    EXPECT_EQ(t.Volume(), "0.5");
    EXPECT_EQ(t.Sl(), "");
    EXPECT_EQ(t.RiskPct(), "");
    EXPECT_EQ(t.Error(), "");
    EXPECT_EQ(t.StmSl(), "20");
    EXPECT_EQ(t.StmTp(), "");
}

// A dir of 0 runs FitVolume, any other value runs StepVolume in that direction. Fitting pulls the
// text into the range (250 becomes 100.00) but leaves an off-step 0.015 as typed. Stepping moves
// to the neighbouring grid value instead of adding a whole step: 0.015 goes up to 0.02 or down to
// 0.01. Unreadable text steps from the minimum, so "x" gives 0.02, and a minimum of 0 falls back
// to the step, giving 0.10.
TEST(OrderTicket, FitsAndStepsVolumesInTheLotStepsDecimals) {
    struct Case { double min, max, step; QString typed; int dir; QString expected; };
    const Case fits[] = {
        {0.01, 100, 0.01, "", 0, "0.01"},     {0.01, 100, 0.01, "abc", 0, "0.01"}, {0.01, 100, 0.01, "250", 0, "100.00"},
        {0.01, 100, 0.01, "0.005", 0, "0.01"}, {0.01, 100, 0.01, "0.015", 0, "0.015"}, {0, 100, 0.1, "", 0, "0.10"},
        {0.01, 100, 0.01, "0.015", 1, "0.02"}, {0.01, 100, 0.01, "0.015", -1, "0.01"}, {0.01, 100, 0.01, "0.01", -1, "0.01"},
        {0.01, 100, 0.01, "100", 1, "100.00"}, {0.01, 100, 0.01, "x", 1, "0.02"},   {0.001, 100, 0.001, "0.01", 1, "0.011"},
        // A 0.0001 step keeps its fourth decimal, so the stepper never sticks.
        {0.0001, 100, 0.0001, "0.0101", 1, "0.0102"}, {0.0001, 100, 0.0001, "0.0102", 1, "0.0103"},
    };
    for (const auto& c : fits) {
        SCOPED_TRACE((c.typed + " " + QString::number(c.dir)).toStdString());
        // A fresh ticket for each case keeps one case's limits and volume out of the next.
        OrderTicketViewModel t;
        t.SetMinLot(c.min);
        t.SetMaxLot(c.max);
        t.SetLotStep(c.step);
        t.SetVolume(c.typed);
        if (c.dir == 0)
            t.FitVolume();
        else
            t.StepVolume(c.dir);
        EXPECT_EQ(t.Volume(), c.expected);
    }
}

// The lot step does not depend on the side or on the way of sending, so one bad volume must stop
// buy, sell and one-click alike, with the same text on both sides.
TEST(OrderTicket, AnOffStepVolumeBlocksBothSidesEverywhere) {
    OrderTicketViewModel t;
    Eurusd(t);
    t.SetVolume("0.015");
    EXPECT_EQ(t.BuyBlock(), "Lots in steps of 0.01");
    EXPECT_EQ(t.SellBlock(), t.BuyBlock());
    EXPECT_FALSE(t.OneClickCanSell());
    EXPECT_FALSE(t.BuyClickable());
}

TEST(OrderTicket, RiskPercentSizesTheVolumeAndVolumeRewritesTheRisk) {
    OrderTicketViewModel t;
    Eurusd(t);
    t.SetSlUnit(SlTpUnit::Pips);
    t.SetSl("50");
    t.SetRiskPct("1");
    EXPECT_EQ(t.Volume(), "0.20");  // 10,000 × 1 % / (0.0050 × 100,000)
    EXPECT_EQ(t.RiskPct(), "1");    // the write back does not feed itself
    EXPECT_EQ(t.RiskText(), "");    // a pips stop gives no risk readout
    // The reverse direction: 1 lot over 50 pips loses 500, which is 5.00 % of the 10,000 balance.
    t.SetVolume("1");
    EXPECT_EQ(t.RiskPct(), "5.00");
    // 0.001 % of 10,000 is 0.10, and at 500 per lot that is 0.0002 lots. The volume is raised to
    // the minimum of 0.01, and the note tells the trader that the risk is larger than asked for.
    t.SetRiskPct("0.001");
    EXPECT_EQ(t.Volume(), "0.01");
    EXPECT_TRUE(t.RiskNote().startsWith("Even the minimum lot ("));
    // Changing the stop's unit drops the percentage together with its note, since both were worked
    // out from a distance in pips.
    t.SetSlUnit(SlTpUnit::Amount);
    EXPECT_EQ(t.RiskPct(), "");
    EXPECT_EQ(t.RiskNote(), "");
}

// A stop-loss typed key by key: the first key derives a risk percentage, and the keys after it re-derive that
// percentage, never the volume the trader chose; a percentage the trader typed sizes the volume from the whole stop.
TEST(OrderTicket, AStopLossTypedKeyByKeyResizesOnlyWhatTheTraderDoesNotSteer) {
    // Calls SetSl with every prefix of the text, so the ticket also sees the half-typed levels
    // "1", "1." and "1.0" that a single call would hide.
    const auto typeSl = [](OrderTicketViewModel& t, const QString& text) {
        for (qsizetype n = 1; n <= text.size(); ++n)
            t.SetSl(text.left(n));
    };
    OrderTicketViewModel byVolume;
    Eurusd(byVolume, 1.1015, 1.1016);  // mid 1.10155
    typeSl(byVolume, "1.09990");
    // The first key, "1", is read as a stop 0.10155 away and derives about 1.02 %. If that
    // percentage then steered the volume, the finished stop would leave about 0.61 lots instead of
    // the trader's 0.01.
    EXPECT_EQ(byVolume.Volume(), "0.01");
    EXPECT_EQ(byVolume.RiskPct(), "0.02");  // 1.65 of 10,000
    EXPECT_EQ(byVolume.RiskText(), Minus + "1.65");

    OrderTicketViewModel byRisk;
    Eurusd(byRisk, 1.1015, 1.1016);
    // Setting the percentage before the stop makes it the trader's own figure, so here the volume
    // follows each key.
    byRisk.SetRiskPct("1");
    typeSl(byRisk, "1.09990");
    // The size is cut down to the lot step, not rounded to the nearest: 0.60 lots lose 99, within
    // the 100 allowed, where 0.61 would lose more.
    EXPECT_EQ(byRisk.Volume(), "0.60");  // 100 / (0.00165 × 100,000) = 0.606…
    EXPECT_EQ(byRisk.RiskPct(), "1");
}

TEST(OrderTicket, RiskSizingKeepsAFineLotStepOnTheGrid) {
    OrderTicketViewModel t;
    Eurusd(t);
    t.SetLotTerms(0.0001, 100, 0.0001);
    t.SetSlUnit(SlTpUnit::Pips);
    t.SetSl("30");
    t.SetRiskPct("0.1");  // 10 / (0.003 × 100,000) = 0.0333…
    EXPECT_EQ(t.Volume(), "0.0333");
    // The sized volume must pass the ticket's own step check. 0.0333 is 333 steps of 0.0001, a
    // product that floating point may miss by a hair, so the check has to tolerate that.
    EXPECT_EQ(t.VolumeBlock(), "");
}

TEST(OrderTicket, WithoutARateNothingIsSizedOrValued) {
    OrderTicketViewModel t;
    // Answers that no rate is known for any currency. The ticket then leaves its money readouts
    // blank and the volume untouched, rather than assume a rate of 1.
    t.RateSource = [](const QString&) { return std::optional<double>(); };
    Eurusd(t);
    t.SetSlUnit(SlTpUnit::Pips);
    t.SetSl("50");
    t.SetRiskPct("1");
    EXPECT_EQ(t.Volume(), "0.01");
    EXPECT_EQ(t.PipValueText(), "");
    EXPECT_EQ(t.MarginReqText(), "");
}

TEST(OrderTicket, ReadoutsWithWorkedValues) {
    OrderTicketViewModel t;
    Eurusd(t, 1.0999, 1.1001);  // mid 1.1000
    t.SetVolume("1");
    // The figure is the worth of one step of the fifth digit: 1 × 100,000 × 0.00001 = 1.00.
    EXPECT_EQ(t.PipValueText(), "1.00");
    EXPECT_EQ(t.MarginReqText(), "1100.10");  // buy side 1 × 100,000 × 1.1001 / 100
    t.SetSl("1.0950");
    t.SetTp("1.1100");
    // Risk and reward are measured from the mid price: 0.0050 down is 500 and 0.0100 up is 1000 on
    // 100,000 units, hence the ratio 1:2.0.
    EXPECT_EQ(t.RiskText(), Minus + "500.00");
    EXPECT_EQ(t.RewardText(), "1000.00");
    EXPECT_EQ(t.RrText(), "1:2.0");
    t.SetContractSize(1000);
    t.SetVolume("0.01");
    // 0.01 × 1000 × 0.00001 = 0.0001. Small values get extra decimals, as two would show 0.00.
    EXPECT_EQ(t.PipValueText(), "0.0001");
}

// Contrasts two kinds of refusal. A bad pending price is a side block and disables the face. A
// gate answer about margin leaves the face clickable, so that a press can explain itself, yet
// still sends nothing.
TEST(OrderTicket, SideBlocksAndGatesDecideTheFaces) {
    OrderTicketViewModel t;
    Eurusd(t, 1.1, 1.1001);
    t.SetOrderType("LIMIT");
    t.SetPrice("1.1001");  // a buy limit at the ask
    EXPECT_EQ(t.BuyBlock(), "Invalid price for Buy Limit");
    EXPECT_EQ(t.GateNotice(), "");
    EXPECT_FALSE(t.BuyClickable());
    EXPECT_EQ(t.BuyTip(), t.BuyBlock());

    OrderTicketViewModel m;
    // Stands in for the account's check: an empty string lets the side through, any other text
    // refuses it.
    m.OpenGate = [](const QString&, bool isBuy, double, double) { return isBuy ? QString("No margin: need 10 USD") : QString(); };
    Eurusd(m);
    EXPECT_TRUE(m.BuyMarginOnly());
    EXPECT_TRUE(m.BuyClickable());
    EXPECT_FALSE(m.CanBuy());
    // RefuseClick returns true when the press must go no further, and stores the reason in Error.
    EXPECT_TRUE(m.RefuseClick(true));
    EXPECT_EQ(m.Error(), "No margin: need 10 USD");
    // Error and GateNotice now hold the same sentence, so ShownError stays empty to keep it from
    // appearing twice.
    EXPECT_EQ(m.ShownError(), "");
    EXPECT_EQ(m.GateNotice(), "No margin: need 10 USD");
    EXPECT_FALSE(m.RefuseClick(false));
}

TEST(OrderTicket, StaleAndClosedStatesDimTheFacesDifferently) {
    OrderTicketViewModel t;
    Eurusd(t);
    t.SetStaleNotice("Price feed stale");
    EXPECT_DOUBLE_EQ(t.BuyOpacity(), 0.9);
    EXPECT_EQ(t.SellTip(), "Price feed stale");
    EXPECT_EQ(t.OneClickNotice(), "Price feed stale");
    // Close-only outranks the stale feed: the faces dim further, from 0.9 to 0.4, and the
    // one-click notice switches from the stale text to the trading notice.
    t.SetTradingState(TradingState::CloseOnly);
    EXPECT_DOUBLE_EQ(t.SellOpacity(), 0.4);
    EXPECT_EQ(t.GateNotice(), "");
    EXPECT_EQ(t.OneClickNotice(), t.TradingNotice());
    t.SetError(t.TradingNotice());
    // An error that merely repeated the old state's notice is cleared when the state changes, as
    // it would otherwise outlive its cause.
    t.SetTradingState(TradingState::Halted);
    EXPECT_EQ(t.Error(), "");
}

TEST(OrderTicket, LegsResolveInPriceOrPipsOrMoney) {
    OrderTicketViewModel t;
    Eurusd(t);
    t.SetSlUnit(SlTpUnit::Pips);
    t.SetSl("20");
    // The first argument is the buy side and the second the entry price. 20 pips are 0.0020 here,
    // taken off the entry for a buy and added for a sell.
    auto legs = t.ResolveLegs(true, 1.1);
    // Fatal on purpose, because the next line dereferences the optional level.
    ASSERT_TRUE(legs.Ok);
    EXPECT_NEAR(*legs.Sl, 1.098, 1e-9);
    legs = t.ResolveLegs(false, 1.1);
    EXPECT_NEAR(*legs.Sl, 1.102, 1e-9);

    // With no decimals the smallest price step is 1, and 0.1 pips is less than that. The call
    // fails with a message that names the leg.
    t.SetDigits(0);
    t.SetSl("0.1");
    EXPECT_FALSE(t.ResolveLegs(true, 2000).Ok);
    EXPECT_EQ(t.Error(), "SL: 0.1 pips is under one tick");
}

// PrefillLeg takes true for the stop-loss and false for the take-profit. It returns the text it
// put in, or nothing when it left the leg alone because the leg holds text or is not in price
// units.
TEST(OrderTicket, PrefillPutsTheBidIntoAnEmptyPriceLegOnly) {
    OrderTicketViewModel t;
    Eurusd(t, 1.23456, 1.2346);
    EXPECT_EQ(t.PrefillLeg(true), QString("1.23456"));
    EXPECT_EQ(t.Sl(), "1.23456");
    EXPECT_EQ(t.PrefillLeg(true), std::nullopt);  // already holds text
    t.SetTpUnit(SlTpUnit::Pips);
    EXPECT_EQ(t.PrefillLeg(false), std::nullopt);
}

// A level one side refuses is said as it is typed, in the words a press of that side would get, and blocks that side
// only; levels that no side takes count for no risk.
TEST(OrderTicket, TheLegHintNamesTheSideThatRefusesTheLevelsAsTheyAreTyped) {
    OrderTicketViewModel t;
    Eurusd(t, 1.08932, 1.08944);  // mid 1.08938
    t.SetSl("1.0950");             // wrong for a buy, fine for a sell
    EXPECT_EQ(t.LegHint(), "BUY SL must be below Ask 1.08944");
    EXPECT_TRUE(t.LegHintIsError());
    EXPECT_EQ(t.BuyBlock(), t.LegHint());
    EXPECT_FALSE(t.BuyClickable());
    EXPECT_TRUE(t.SellClickable());
    EXPECT_TRUE(t.OneClickCanBuy());  // the strip sends no ticket legs
    EXPECT_EQ(t.GateNotice(), "");    // said once, by the hint
    // The risk follows the side that accepts the level: 1.0950 − 1.08938 = 0.00562, times 100,000
    // and 0.01 lots, is 5.62.
    EXPECT_EQ(t.RiskText(), Minus + "5.62");  // the stop the sell would take
    EXPECT_FALSE(t.PrepareOrder("BUY", false, false));
    EXPECT_EQ(t.Error(), t.LegHint());
    // The hint already shows this sentence, so the error line stays empty although Error is set.
    EXPECT_EQ(t.ShownError(), "");
    ASSERT_TRUE(t.PrepareOrder("SELL", false, false));

    t.SetTp("1.0990");  // above both prices: the sell refuses too
    // Now the stop is wrong for the buy and the target wrong for the sell, so one joint text
    // replaces the single-side one.
    EXPECT_EQ(t.LegHint(), "SL/TP on the wrong side for BUY and SELL");
    EXPECT_FALSE(t.SellClickable());
    EXPECT_EQ(t.RiskText(), "");
    EXPECT_EQ(t.RewardText(), "");
    EXPECT_TRUE(t.RiskZero());
    t.SetSl("");
    t.SetTp("");
    EXPECT_EQ(t.LegHint(), "");
    EXPECT_TRUE(t.BuyClickable());
}

// The bid the focus puts into an empty leg is no level of the trader's: every reader of the leg passes it over. The
// first edit makes it the trader's for every reader, even when the typing ends on the fill's own text.
TEST(OrderTicket, AFillCountsNowhereUntilAnEditMakesItTheTradersThenEverywhere) {
    // Each entry is one consumer of a leg, with a probe that returns true when that consumer takes
    // the leg into account. A new reader of the legs belongs in this table.
    const struct {
        const char* reader;
        bool takeProfit;
        std::function<bool(OrderTicketViewModel&)> counts;
    } readers[] = {
        {"the risk readout", false, [](OrderTicketViewModel& t) { return !t.RiskText().isEmpty(); }},
        {"the leg hint", false, [](OrderTicketViewModel& t) { return !t.LegHint().isEmpty(); }},
        {"the leg hint for a take-profit", true, [](OrderTicketViewModel& t) { return !t.LegHint().isEmpty(); }},
        {"the sell side's block", false, [](OrderTicketViewModel& t) { return !t.SellBlock().isEmpty(); }},
        {"the derived risk percentage", false, [](OrderTicketViewModel& t) { return !t.RiskPct().isEmpty(); }},
        {"risk sizing", false, [](OrderTicketViewModel& t) { t.SetRiskPct("1"); return t.Volume() != "0.01"; }},
        {"a buy press", false, [](OrderTicketViewModel& t) {
             const auto order = t.PrepareOrder("BUY", false, false);
             return order && order->Sl.has_value();
         }},
        {"leaving the box", false, [](OrderTicketViewModel& t) { t.leaveLeg(true); return !t.Sl().isEmpty(); }},
    };
    for (const auto& r : readers) {
        for (const bool edited : {false, true}) {
            SCOPED_TRACE(std::string(r.reader) + (edited ? ", edited back to the fill" : ", untouched"));
            OrderTicketViewModel t;
            // The fill of 1.10000 is picked to be noticeable once it counts: as a stop it suits a
            // buy but is wrong for a sell at that bid, and as a target it is wrong for a buy.
            // Sizing 1 % on it would give about 20 lots, far from 0.01.
            Eurusd(t, 1.1, 1.1001);
            const auto fill = t.PrefillLeg(!r.takeProfit);
            ASSERT_EQ(fill, QString("1.10000"));
            if (edited) {
                // Typed over the selected fill, key by key, ending on the same text.
                for (qsizetype n = 1; n <= fill->size(); ++n)
                    r.takeProfit ? t.SetTp(fill->left(n)) : t.SetSl(fill->left(n));
            }
            // One comparison covers both directions: an untouched fill must not count, and an
            // edited one must.
            EXPECT_EQ(r.counts(t), edited);
        }
    }
}

TEST(OrderTicket, ManualTypeTurnsMoneyLegsIntoPriceLegs) {
    auto& support = ondel::trading::AmountSupport::Shared();
    OrderTicketViewModel t;
    Eurusd(t);
    // Money legs depend on support held in a shared object, so this part runs only when no reason
    // against them is reported.
    if (support.UnavailableReason("me").isEmpty()) {
        ASSERT_TRUE(t.SetUnit("sl", SlTpUnit::Amount));
        t.SetSl("25");
        // An amount of 25 cannot be read as a price, so the switch to MANUAL changes the unit and
        // empties the leg as well.
        t.SetOrderType("MANUAL");
        EXPECT_TRUE(t.SlIsPrice());
        EXPECT_EQ(t.Sl(), "");
    }
    t.SetOrderType("MANUAL");
    EXPECT_EQ(t.AmountReason(), "Not available on a manual position");
    // SetUnit returns false when it refuses the unit.
    EXPECT_FALSE(t.SetUnit("tp", SlTpUnit::Amount));
}

// One way to spoil a ready ticket: setup applies the fault, side is the button pressed, and error
// is the exact text expected.
struct PrepareCase {
    const char* name;
    std::function<void(OrderTicketViewModel&)> setup;
    QString side;
    QString error;
};

// Several cases carry two faults to pin the order: halted wins over stale, stale over an
// unreadable volume, and the staff check for MANUAL over the halt. Moving a check in PrepareOrder
// changes which message the trader sees.
TEST(OrderTicketPrepare, ChecksInTheirOrderAndStopsAtTheFirstFailure) {
    const PrepareCase cases[] = {
        {"halted", [](auto& t) { t.SetTradingState(TradingState::Halted); t.SetStaleNotice("stale"); }, "BUY",
         "Trading halted: the broker has stopped new trades."},
        {"stale", [](auto& t) { t.SetStaleNotice("stale"); t.SetVolume("x"); }, "BUY", "stale"},
        {"closed", [](auto& t) { t.SetPrices(1.1, 1.1001, 0, true, std::nullopt); }, "BUY", "Market closed"},
        {"no price", [](auto& t) { t.SetPrices(0, 0, 0, false, std::nullopt); }, "BUY", "No live price for EURUSD yet"},
        {"volume unreadable", [](auto& t) { t.SetVolume("x"); }, "BUY", "Enter a valid lot size"},
        {"volume zero", [](auto& t) { t.SetVolume("0"); }, "BUY", "Enter a valid lot size"},
        {"off step", [](auto& t) { t.SetVolume("0.015"); }, "BUY", "Lot size must be a multiple of 0.01"},
        {"above max", [](auto& t) { t.SetVolume("150"); }, "BUY", "Maximum lot is 100"},
        {"no pending price", [](auto& t) { t.SetOrderType("LIMIT"); t.SetPrice(""); }, "BUY", "Enter a price"},
        {"sell limit below bid", [](auto& t) { t.SetOrderType("LIMIT"); t.SetPrice("1.09"); }, "SELL",
         "SELL LIMIT price must be above 1.10000"},
        // Checked against the buy price with markup, as the face shows it, not against the raw ask.
        {"buy stop inside markup", [](auto& t) { t.SetPrices(1.1, 1.1001, 0.0001, false, std::nullopt); t.SetOrderType("STOP"); t.SetPrice("1.10015"); },
         "BUY", "BUY STOP price must be above 1.10020"},
        {"manual without staff", [](auto& t) { t.SetOrderType("MANUAL"); t.SetTradingState(TradingState::Halted); }, "BUY",
         "Only a broker admin can add a manual position"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrderTicketViewModel t;
        Eurusd(t);
        // Runs after the helper, so that the fault overrides the good quote and state.
        c.setup(t);
        EXPECT_EQ(t.PrepareOrder(c.side, false, false), std::nullopt);
        EXPECT_EQ(t.Error(), c.error);
    }
}

// The second argument of PrepareOrder asks for a one-click order. Such an order goes at market
// with no stop, even though the ticket holds a limit at 1.09 and a stop at 1.08.
TEST(OrderTicketPrepare, OneClickIgnoresTheTicketsTypeAndLegs) {
    OrderTicketViewModel t;
    Eurusd(t, 1.1, 1.1001, 0.00002);
    t.SetVolume("0.1");
    t.SetOrderType("LIMIT");
    t.SetPrice("1.09");
    t.SetSl("1.08");
    const auto o = t.PrepareOrder("BUY", true, false);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->Type, "MARKET");
    EXPECT_EQ(o->Sl, std::nullopt);
    EXPECT_NEAR(o->Price, 1.10012, 1e-12);
    EXPECT_EQ(o->Summary, "BUY 0.10 EURUSD @ market (ref 1.10012)");
}

TEST(OrderTicketPrepare, HotkeyLegsResolveAgainstTheMarket) {
    OrderTicketViewModel t;
    Eurusd(t, 1.1, 1.1001, 0.00002);
    t.SetStmSl("20");
    // The third argument adds the hotkey legs. The 20 pips count from the buy price with markup:
    // 1.10012 − 0.0020 = 1.09812.
    const auto o = t.PrepareOrder("BUY", true, true);
    ASSERT_TRUE(o);
    EXPECT_NEAR(*o->Sl, 1.09812, 1e-12);
    EXPECT_TRUE(o->Summary.endsWith(QString::fromUtf8(" \u00B7 SL 1.09812")));
    t.SetStmSl("x");
    // An unreadable hotkey stop refuses the whole order, so it never goes out unprotected.
    EXPECT_FALSE(t.PrepareOrder("BUY", true, true));
    EXPECT_EQ(t.Error(), "SL: enter a number");
}

TEST(OrderTicketPrepare, PendingAndMoneyLegOrders) {
    OrderTicketViewModel t;
    Eurusd(t, 1.1, 1.1001, 0.00002);
    t.SetVolume("0.1");
    t.SetOrderType("LIMIT");
    t.SetPrice("1.0999");
    auto o = t.PrepareOrder("BUY", false, false);
    ASSERT_TRUE(o);
    // A pending order keeps the typed price in Price and the current market, markup included, in
    // Reference.
    EXPECT_DOUBLE_EQ(o->Price, 1.0999);
    EXPECT_NEAR(o->Reference, 1.10012, 1e-12);
    EXPECT_EQ(o->Summary, "BUY LIMIT 0.10 EURUSD @ 1.09990");

    if (ondel::trading::AmountSupport::Shared().UnavailableReason("me").isEmpty()) {
        t.SetOrderType("MARKET");
        ASSERT_TRUE(t.SetUnit("sl", SlTpUnit::Amount));
        t.SetSl("25");
        o = t.PrepareOrder("BUY", false, false);
        ASSERT_TRUE(o);
        // A money leg travels as text with two decimals in SlAmount, and the price field Sl stays
        // empty, so a consumer has to look at both.
        EXPECT_EQ(o->SlAmount, QString("25.00"));
        EXPECT_EQ(o->Sl, std::nullopt);
        EXPECT_TRUE(o->Summary.endsWith(QString::fromUtf8(" \u00B7 SL 25.00 USD")));
    }
}

TEST(OrderTicketPrepare, AGateRefusalRaisesOrderRefusedOnce) {
    OrderTicketViewModel t;
    Eurusd(t);
    t.SetVolume("0.2");
    t.OpenGate = [](const QString&, bool, double, double) { return QString("Buying EURUSD is disabled"); };
    QSignalSpy spy(&t, &OrderTicketViewModel::OrderRefused);
    EXPECT_FALSE(t.PrepareOrder("BUY", false, false));
    EXPECT_EQ(t.Error(), "Buying EURUSD is disabled");
    // Fatal, since the lines below index the first recorded signal. Its arguments are side, lots
    // and symbol, in that order.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][0].toString(), "BUY");
    EXPECT_DOUBLE_EQ(spy[0][1].toDouble(), 0.2);
    EXPECT_EQ(spy[0][2].toString(), "EURUSD");
}
