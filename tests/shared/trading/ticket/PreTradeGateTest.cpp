/*
 * Works the margin gate for a new order through small accounts whose figures can be checked by
 * hand. GateOver turns positions and ticks into an AccountValuation and passes it to Evaluate, so
 * valuation, hedged margin and verdict are tested together. One test rebuilds the same totals leg
 * by leg and compares them. The rest pin the refusal wording, which the text helpers recognise by
 * its exact form, and the time window that keeps repeated refusals out of the journal.
 */
#include "shared/trading/ticket/PreTradeGate.h"

#include "shared/trading/account/AccountValuation.h"
#include "shared/trading/account/HedgedMargin.h"
#include "shared/trading/quotes/FxMoney.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ondel::trading;

namespace {

const AccountMath::Quotes Ticks = {{"EURUSD", {1.1000, 1.1002, false, 0, 0, 0}}, {"DEAD", {0, 1, false, 0, 0, 0}}};

// At one lot and a leverage of 100 this order needs 100,000 × 1.1 / 100 = 1,100 of margin, the
// figure the balances below are set around.
PreTradeGate::NewOrder GateBuy(double lots = 1, double pct = 200) {
    return {"EURUSD", true, lots, 100000, 1.1, 1.0, pct};
}

// The gate over positions valued at the given ticks, as the terminal keeps them.
PreTradeGate::Result GateOver(const PreTradeGate::AccountTerms& terms, const QList<OpenPosition>& positions,
                              const AccountMath::Quotes& ticks, const AccountMath::PctFor& pctFor,
                              const AccountMath::RateFor& rateFor, const PreTradeGate::NewOrder& order) {
    // The positions go in first, then one tick per symbol; Evaluate has to come last because it
    // reads the valued account.
    AccountValuation open(positions);
    for (auto it = ticks.constBegin(); it != ticks.constEnd(); ++it)
        open.SetTick(it.key(), it.value());
    return PreTradeGate::Evaluate(terms, open, pctFor, rateFor, order);
}

TEST(PreTradeGate, BlocksWhenTheLevelAfterIsNotAboveTheMarginCallLevel) {
    // With nothing open, equity is the balance, so the level after the order is 1,000 / 1,100,
    // about 90.9 %. The blank currency is written as USD.
    const auto blocked = GateOver({1000, 0, 100, 100, ""}, {}, Ticks, {}, {}, GateBuy());
    EXPECT_TRUE(blocked.Blocked);
    EXPECT_TRUE(blocked.Priced);
    EXPECT_NEAR(blocked.UsedMarginAfter, 1100, 1e-9);
    EXPECT_NEAR(blocked.Required, 1100, 1e-9);
    EXPECT_NEAR(blocked.LevelAfter, 1000 / 1100.0 * 100, 1e-9);
    EXPECT_EQ(blocked.Message, "Margin (live): need 1,100.00 · free 1,000.00 USD");

    const auto passes = GateOver({2000, 0, 100, 100, "eur"}, {}, Ticks, {}, {}, GateBuy());
    EXPECT_FALSE(passes.Blocked);
    EXPECT_TRUE(passes.Priced);
    EXPECT_EQ(passes.Message, "");

    // Exactly at the threshold blocks; a margin-call level of 0 means 100; leverage 0 divides by 1.
    EXPECT_TRUE(GateOver({1100, 0, 100, 0, ""}, {}, Ticks, {}, {}, GateBuy()).Blocked);
    EXPECT_FALSE(GateOver({1100.01, 0, 100, 0, ""}, {}, Ticks, {}, {}, GateBuy()).Blocked);
    // A negative leverage is handled like 0, so the margin is the full 100,000 × 1.1 = 110,000.
    EXPECT_NEAR(GateOver({1e9, 0, -5, 0, ""}, {}, Ticks, {}, {}, GateBuy()).Required, 110000, 1e-6);
    EXPECT_TRUE(GateOver({500, 700, 100, 150, ""}, {}, Ticks, {}, {}, GateBuy()).Blocked);  // credit counts: 1200 / 1100 < 150 %
}

TEST(PreTradeGate, NeverBlocksAHedgeThatNetsAway) {
    // The open sell closes at the ask of 1.1002, which loses 0.0002 × 100,000 = 20 and ties up
    // 100,000 × 1.1002 / 100 = 1,100.2.
    const QList<OpenPosition> open = {{"EURUSD", false, 1, 1.1000, 100000}};
    const auto pct0 = [](const QString&) { return 0.0; };
    const auto r = GateOver({100, 0, 100, 100, ""}, open, Ticks, pct0, {}, {"EURUSD", true, 1, 100000, 1.1, 1.0, 0});
    // The level is 80 / 1,100.2, about 7.3 %, far under the margin call, yet the order passes
    // because it needs no further margin.
    EXPECT_FALSE(r.Blocked);
    EXPECT_EQ(r.Required, 0);
    EXPECT_NEAR(r.LevelAfter, (100 - 20) / 1100.2 * 100, 1e-9);
    EXPECT_NEAR(r.Available, 100 - 20 - 1100.2, 1e-9);
    // A conversion rate of 0 leaves LevelAfter at 0, and that 0 must not be taken for a level
    // under the threshold.
    const auto free = GateOver({100, 0, 100, 100, ""}, {}, Ticks, {}, {}, {"EURUSD", true, 1, 100000, 1.1, 0.0, 0});
    EXPECT_FALSE(free.Blocked);
    EXPECT_EQ(free.LevelAfter, 0);
}

TEST(PreTradeGate, ProjectsTheOrderIntoItsSymbolsBookAsALegAfterThePositions) {
    // Books joined ignoring case, each with its own percentage; the order joins an existing book or opens one.
    const AccountMath::Quotes ticks = {{"EURUSD", {1.1000, 1.1002, false, 0, 0, 0}},
                                       {"eurusd", {1.1000, 1.1002, false, 0, 0, 0}},
                                       {"USDJPY", {150.10, 150.13, false, 0, 0, 0}},
                                       {"GBPUSD", {1.2500, 1.2503, false, 0, 0, 0}}};
    // Both spellings of EURUSD need a tick of their own, because the loop below looks ticks up by
    // the position's exact spelling.
    const QList<OpenPosition> open = {{"EURUSD", false, 1.5, 1.0950, 100000}, {"USDJPY", true, 0.7, 149.00, 100000},
                                      {"eurusd", true, 0.4, 1.1010, 100000}, {"USDJPY", false, 0.2, 150.50, 100000}};
    const auto pctFor = [](const QString& s) { return s.startsWith(u"USD") ? 50.0 : 100.0; };
    const auto rateFor = [](const QString& s) -> std::optional<double> { return s == u"USDJPY" ? 1 / 150.13 : 1.0; };
    const struct { const char* symbol; bool buy; double lots; double fill; double rate; } orders[] = {
        {"EURUSD", true, 1.1, 1.1002, 1.0}, {"eurUSD", false, 0.3, 1.1000, 1.0},
        {"USDJPY", false, 2.0, 150.10, 1 / 150.13}, {"GBPUSD", true, 0.5, 1.2503, 1.0},
    };
    const PreTradeGate::AccountTerms terms{5000, 250, 100, 100, "USD"};
    for (const auto& o : orders) {
        SCOPED_TRACE(o.symbol);
        const PreTradeGate::NewOrder order{o.symbol, o.buy, o.lots, 100000, o.fill, o.rate, 40};
        // The same figures written out leg by leg.
        double equity = terms.Balance + terms.Credit;
        QList<HedgedMargin::Leg> legs;
        for (const OpenPosition& p : open) {
            const PriceTick& t = ticks[p.Symbol];
            // The USDJPY buy, for example, gains 150.10 - 149.00 = 1.10 on 70,000 units: 77,000
            // yen, or about 512.89 USD at 1 / 150.13.
            equity += *FxMoney::Pnl(p.IsBuy, p.OpenPrice, t.CloseBid(), t.CloseAsk(), p.ContractSize, p.Volume, rateFor(p.Symbol));
            legs.append({p.Symbol, p.IsBuy, p.Volume,
                         *FxMoney::Margin(p.IsBuy, p.Volume, p.ContractSize, t.CloseBid(), t.CloseAsk(), 100, rateFor(p.Symbol)),
                         pctFor(p.Symbol)});
        }
        const double used = HedgedMargin::UsedMargin(legs);
        // Added only after used is taken, so one list gives the margin before and after. The order
        // is margined at its fill price: 110,000 × 1.1002 / 100 = 1,210.22 for the first one.
        legs.append({order.Symbol, order.IsBuy, order.Volume, 100000 * order.Volume * order.FillPrice / 100 * o.rate, 40});
        const auto r = GateOver(terms, open, ticks, pctFor, rateFor, order);
        ASSERT_TRUE(r.Priced);
        // The open positions' profit is summed per symbol from their kept sums: within a hair of the legs'.
        EXPECT_NEAR(r.Equity, equity, 1e-9);
        EXPECT_DOUBLE_EQ(r.UsedMargin, used);
        EXPECT_DOUBLE_EQ(r.UsedMarginAfter, HedgedMargin::UsedMargin(legs));
    }
}

TEST(PreTradeGate, GivesNoVerdictWhenAnythingIsUnpriced) {
    const QList<OpenPosition> unknown = {{"GBPUSD", true, 1, 1.2, 100000}};
    const QList<OpenPosition> dead = {{"DEAD", true, 1, 1.2, 1}};
    const QList<OpenPosition> eurusd = {{"EURUSD", true, 1, 1.2, 100000}};
    const auto noRate = [](const QString&) -> std::optional<double> { return std::nullopt; };
    auto noOrderRate = GateBuy();
    noOrderRate.Rate.reset();
    // Once priced, this order would need 110,000 against a balance of 1 and be blocked. NotPriced
    // therefore shows that missing data is told apart from missing money.
    EXPECT_EQ(GateOver({1, 0, 1, 0, ""}, {}, Ticks, {}, {}, noOrderRate), PreTradeGate::Result::NotPriced);
    EXPECT_EQ(GateOver({1, 0, 1, 0, ""}, {}, Ticks, {}, {}, GateBuy(0)), PreTradeGate::Result::NotPriced);
    // One open position without a usable tick or conversion rate withholds the verdict, even
    // though the order itself is priced.
    EXPECT_EQ(GateOver({1, 0, 1, 0, ""}, unknown, Ticks, {}, {}, GateBuy()), PreTradeGate::Result::NotPriced);
    EXPECT_EQ(GateOver({1, 0, 1, 0, ""}, dead, Ticks, {}, {}, GateBuy()), PreTradeGate::Result::NotPriced);
    EXPECT_EQ(GateOver({1, 0, 1, 0, ""}, eurusd, Ticks, {}, noRate, GateBuy()), PreTradeGate::Result::NotPriced);
}

TEST(PreTradeGate, WordsMoneyAndMarginRefusals) {
    // Negative amounts carry the typographic minus U+2212, not a hyphen, and an amount that rounds
    // to zero loses its sign.
    EXPECT_EQ(PreTradeGate::Money(-1234.567), "\u22121,234.57");
    EXPECT_EQ(PreTradeGate::Money(-0.004), "0.00");
    EXPECT_EQ(PreTradeGate::Money(0.005), "0.01");
    EXPECT_EQ(PreTradeGate::Message(1250, -40.1, ""), "Margin (live): need 1,250.00 · free \u221240.10 USD");
    EXPECT_EQ(PreTradeGate::Cur("  "), "USD");
    EXPECT_EQ(PreTradeGate::Cur(" eur "), "EUR");

    // The match is case-sensitive, and a status or side may stand in front of the margin text.
    const struct { const char* text; bool margin; } cases[] = {
        {"No margin", true}, {"REJECTED · BUY: Margin (live): need", true}, {"no margin", false}, {"Market closed", false},
        // Both sides of the ticket blocked by different texts: a margin refusal only when each side's is.
        {"SELL · Margin (live): need 2.00 · free 1.00\nBUY · Margin (live): need 3.00 · free 1.00", true},
        {"SELL · Margin (live): need 2.00 · free 1.00\nBUY · No margin", true},
        {"SELL · Sell is closing only\nBUY · Margin (live): need 3.00 · free 1.00", false},
        {"SELL · Margin (live): need 2.00 · free 1.00\nBUY · Market closed", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreTradeGate::IsMarginRefusal(c.text), c.margin) << c.text;
    EXPECT_FALSE(PreTradeGate::IsMarginRefusal(QString()));

    // The ending is cut only when it is exactly three capital letters and the text is a margin
    // refusal, so US, USDT, Usd and the market message stay whole.
    EXPECT_EQ(PreTradeGate::WithoutCurrency("Margin (live): need 1.00 · free 0.00 USD"), "Margin (live): need 1.00 · free 0.00");
    EXPECT_EQ(PreTradeGate::WithoutCurrency("Margin (live): need 1.00 · free 0.00 US"), "Margin (live): need 1.00 · free 0.00 US");
    EXPECT_EQ(PreTradeGate::WithoutCurrency("Margin (live): need 1.00 · free 0.00 USDT"), "Margin (live): need 1.00 · free 0.00 USDT");
    EXPECT_EQ(PreTradeGate::WithoutCurrency("Margin (live): need 1.00 · free 0.00 Usd"), "Margin (live): need 1.00 · free 0.00 Usd");
    EXPECT_EQ(PreTradeGate::WithoutCurrency("Market closed EUR"), "Market closed EUR");
    EXPECT_EQ(PreTradeGate::StripNotice("Market closed"), "Market closed");
    EXPECT_EQ(PreTradeGate::StripNotice("FAILED · No margin"), "");
    EXPECT_EQ(PreTradeGate::RefusedLine("BUY", 0.1, "EURUSD", PreTradeGate::Message(50, 20, "")),
              "REJECTED · BUY 0.10 EURUSD · Margin (live): need 50.00 · free 20.00 USD");
}

TEST(PreTradeGate, KeepsARepeatedRefusalOutOfTheJournalForTwoMinutes) {
    PreTradeGate::RefusalLog log;
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    EXPECT_TRUE(log.ShouldLog("x", t0));
    EXPECT_FALSE(log.ShouldLog("x", t0.addMSecs(119'900)));
    EXPECT_TRUE(log.ShouldLog("X", t0.addMSecs(1)));  // keys are case-sensitive
    // The two minutes run from the last logged entry: the suppressed try at 119.9 s did not
    // restart them. The entry logged here does, so 239.999 s is again one millisecond short.
    EXPECT_TRUE(log.ShouldLog("x", t0.addMSecs(120'000)));
    EXPECT_FALSE(log.ShouldLog("x", t0.addMSecs(239'999)));
}

}  // namespace
