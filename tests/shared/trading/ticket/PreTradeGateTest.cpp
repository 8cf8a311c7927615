#include "shared/trading/ticket/PreTradeGate.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace ondel::trading;

namespace {

const AccountMath::Quotes Ticks = {{"EURUSD", {1.1000, 1.1002, false, 0, 0, 0}}, {"DEAD", {0, 1, false, 0, 0, 0}}};

PreTradeGate::NewOrder GateBuy(double lots = 1, double pct = 200) {
    return {"EURUSD", true, lots, 100000, 1.1, 1.0, pct};
}

TEST(PreTradeGate, BlocksWhenTheLevelAfterIsNotAboveTheMarginCallLevel) {
    const auto blocked = PreTradeGate::Evaluate({1000, 0, 100, 100, ""}, {}, Ticks, {}, {}, GateBuy());
    EXPECT_TRUE(blocked.Blocked);
    EXPECT_TRUE(blocked.Priced);
    EXPECT_NEAR(blocked.UsedMarginAfter, 1100, 1e-9);
    EXPECT_NEAR(blocked.Required, 1100, 1e-9);
    EXPECT_NEAR(blocked.LevelAfter, 1000 / 1100.0 * 100, 1e-9);
    EXPECT_EQ(blocked.Message, "Margin (live): need 1,100.00 · free 1,000.00 USD");

    const auto passes = PreTradeGate::Evaluate({2000, 0, 100, 100, "eur"}, {}, Ticks, {}, {}, GateBuy());
    EXPECT_FALSE(passes.Blocked);
    EXPECT_TRUE(passes.Priced);
    EXPECT_EQ(passes.Message, "");

    // Exactly at the threshold blocks; a margin-call level of 0 means 100; leverage 0 divides by 1.
    EXPECT_TRUE(PreTradeGate::Evaluate({1100, 0, 100, 0, ""}, {}, Ticks, {}, {}, GateBuy()).Blocked);
    EXPECT_FALSE(PreTradeGate::Evaluate({1100.01, 0, 100, 0, ""}, {}, Ticks, {}, {}, GateBuy()).Blocked);
    EXPECT_NEAR(PreTradeGate::Evaluate({1e9, 0, -5, 0, ""}, {}, Ticks, {}, {}, GateBuy()).Required, 110000, 1e-6);
    EXPECT_TRUE(PreTradeGate::Evaluate({500, 700, 100, 150, ""}, {}, Ticks, {}, {}, GateBuy()).Blocked);  // credit counts: 1200 / 1100 < 150 %
}

TEST(PreTradeGate, NeverBlocksAHedgeThatNetsAway) {
    const QList<OpenPosition> open = {{"EURUSD", false, 1, 1.1000, 100000}};
    const auto pct0 = [](const QString&) { return 0.0; };
    const auto r = PreTradeGate::Evaluate({100, 0, 100, 100, ""}, open, Ticks, pct0, {}, {"EURUSD", true, 1, 100000, 1.1, 1.0, 0});
    EXPECT_FALSE(r.Blocked);
    EXPECT_EQ(r.Required, 0);
    EXPECT_NEAR(r.LevelAfter, (100 - 20) / 1100.2 * 100, 1e-9);
    EXPECT_NEAR(r.Available, 100 - 20 - 1100.2, 1e-9);
    const auto free = PreTradeGate::Evaluate({100, 0, 100, 100, ""}, {}, Ticks, {}, {}, {"EURUSD", true, 1, 100000, 1.1, 0.0, 0});
    EXPECT_FALSE(free.Blocked);
    EXPECT_EQ(free.LevelAfter, 0);
}

TEST(PreTradeGate, GivesNoVerdictWhenAnythingIsUnpriced) {
    const QList<OpenPosition> unknown = {{"GBPUSD", true, 1, 1.2, 100000}};
    const QList<OpenPosition> dead = {{"DEAD", true, 1, 1.2, 1}};
    const QList<OpenPosition> eurusd = {{"EURUSD", true, 1, 1.2, 100000}};
    const auto noRate = [](const QString&) -> std::optional<double> { return std::nullopt; };
    auto noOrderRate = GateBuy();
    noOrderRate.Rate.reset();
    EXPECT_EQ(PreTradeGate::Evaluate({1, 0, 1, 0, ""}, {}, Ticks, {}, {}, noOrderRate), PreTradeGate::Result::NotPriced);
    EXPECT_EQ(PreTradeGate::Evaluate({1, 0, 1, 0, ""}, {}, Ticks, {}, {}, GateBuy(0)), PreTradeGate::Result::NotPriced);
    EXPECT_EQ(PreTradeGate::Evaluate({1, 0, 1, 0, ""}, unknown, Ticks, {}, {}, GateBuy()), PreTradeGate::Result::NotPriced);
    EXPECT_EQ(PreTradeGate::Evaluate({1, 0, 1, 0, ""}, dead, Ticks, {}, {}, GateBuy()), PreTradeGate::Result::NotPriced);
    EXPECT_EQ(PreTradeGate::Evaluate({1, 0, 1, 0, ""}, eurusd, Ticks, {}, noRate, GateBuy()), PreTradeGate::Result::NotPriced);
}

TEST(PreTradeGate, WordsMoneyAndMarginRefusals) {
    EXPECT_EQ(PreTradeGate::Money(-1234.567), "\u22121,234.57");
    EXPECT_EQ(PreTradeGate::Money(-0.004), "0.00");
    EXPECT_EQ(PreTradeGate::Money(0.005), "0.01");
    EXPECT_EQ(PreTradeGate::Message(1250, -40.1, ""), "Margin (live): need 1,250.00 · free \u221240.10 USD");
    EXPECT_EQ(PreTradeGate::Cur("  "), "USD");
    EXPECT_EQ(PreTradeGate::Cur(" eur "), "EUR");

    const struct { const char* text; bool margin; } cases[] = {
        {"No margin", true}, {"REJECTED · BUY: Margin (live): need", true}, {"no margin", false}, {"Market closed", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreTradeGate::IsMarginRefusal(c.text), c.margin) << c.text;
    EXPECT_FALSE(PreTradeGate::IsMarginRefusal(QString()));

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
    EXPECT_TRUE(log.ShouldLog("x", t0.addMSecs(120'000)));
    EXPECT_FALSE(log.ShouldLog("x", t0.addMSecs(239'999)));
}

}  // namespace
