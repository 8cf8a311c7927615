#include "shared/trading/account/AccountValuation.h"

#include <gtest/gtest.h>

#include <random>

using namespace ondel::trading;

namespace {

// Positions over symbols that differ only in case (one hedged book), a symbol without a rate and one
// whose tick has no bid; the indexed summary must give exactly the figures of the one-shot computation.
TEST(AccountValuation, GivesTheFiguresOfTheOneShotSummaryAfterEveryTick) {
    const QStringList symbols = {"EURUSD", "eurusd", "USDJPY", "XAUUSD", "NORATE", "GBPUSD"};
    std::mt19937 rng(7);
    QList<OpenPosition> positions;
    for (int i = 0; i < 300; ++i) {
        const QString& symbol = symbols[static_cast<qsizetype>(rng() % symbols.size())];
        positions.append({symbol, rng() % 2 == 0, 0.01 * (1 + rng() % 100), 1.0 + (rng() % 1000) * 0.001, i % 5 ? 100000.0 : 100.0});
    }
    const auto rateFor = [](const QString& s) -> std::optional<double> {
        if (s == "NORATE")
            return std::nullopt;
        return s == "USDJPY" ? 1 / 150.01 : 1.0;
    };
    const auto pctFor = [](const QString& s) { return s == "eurusd" ? 0.0 : s == "EURUSD" ? 50.0 : 200.0; };

    AccountValuation valuation(positions);
    AccountMath::Quotes quotes;
    EXPECT_EQ(valuation.Summary(5000, 100, 25, pctFor, rateFor), AccountMath::ComputeAccountSummary(5000, 100, positions, quotes, 25, pctFor, rateFor));
    for (int n = 0; n < 200; ++n) {
        const QString& symbol = symbols[static_cast<qsizetype>(rng() % symbols.size())];
        const double bid = n % 37 == 0 ? 0 : 1.0 + (rng() % 1000) * 0.001;
        const PriceTick tick{bid, bid + 0.0002, false, 0.00003 * (rng() % 3), n, 0.00001 * (rng() % 2)};
        quotes[symbol] = tick;
        valuation.SetTick(symbol, tick);
        SCOPED_TRACE(n);
        EXPECT_EQ(valuation.Summary(5000, 100, 25, pctFor, rateFor), AccountMath::ComputeAccountSummary(5000, 100, positions, quotes, 25, pctFor, rateFor));
        EXPECT_EQ(valuation.Summary(5000, 0), AccountMath::ComputeAccountSummary(5000, 0, positions, quotes));
    }
}

TEST(AccountValuation, IgnoresTicksOfSymbolsWithoutPositionsAndForgetsClearedTicks) {
    AccountValuation valuation({{"EURUSD", true, 1, 1.0990, 100000}});
    EXPECT_EQ(valuation.Symbols(), QStringList{"EURUSD"});
    EXPECT_EQ(valuation.IndexOf("GBPUSD"), -1);
    valuation.SetTick("GBPUSD", {1.3, 1.3002, false, 0, 0, 0});
    valuation.SetTick(-1, {1.3, 1.3002, false, 0, 0, 0});
    EXPECT_EQ(valuation.Summary(1000, 100).UnpricedPositions, 1);
    valuation.SetTick("EURUSD", {1.1000, 1.1002, false, 0, 0, 0});
    const AccountSummary priced = valuation.Summary(1000, 100);
    EXPECT_NEAR(priced.FloatingPnl, 100, 1e-9);
    EXPECT_NEAR(priced.UsedMargin, 1100, 1e-9);
    valuation.ClearTick(valuation.IndexOf("EURUSD"));
    EXPECT_EQ(valuation.Summary(1000, 100), (AccountSummary{1000, 1000, 0, 1000, 0, false, 0, 1}));
    EXPECT_EQ(AccountValuation().Summary(10, 1, 5), (AccountSummary{10, 15, 0, 15, 0, false, 0, 0}));
}

}  // namespace
