#include "shared/trading/account/AccountValuation.h"

#include "shared/trading/quotes/FxMoney.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace ondel::trading;

namespace {

// The valuation adds the figures up symbol by symbol, a full pass position by position: the same money
// to the cent, and within a hair of each other.
void ExpectSameToTheCent(const AccountSummary& got, const AccountSummary& want) {
    const auto cents = [](double money) { return std::llround(money * 100); };
    EXPECT_EQ(got.Balance, want.Balance);
    for (const auto& [name, a, b] : {std::tuple{"equity", got.Equity, want.Equity}, std::tuple{"used", got.UsedMargin, want.UsedMargin},
                                     std::tuple{"free", got.FreeMargin, want.FreeMargin},
                                     std::tuple{"floating", got.FloatingPnl, want.FloatingPnl}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cents(a), cents(b));
        EXPECT_NEAR(a, b, 1e-6);
    }
    EXPECT_NEAR(got.MarginLevel, want.MarginLevel, 1e-9 * std::abs(want.MarginLevel));
    EXPECT_EQ(got.HasMarginLevel, want.HasMarginLevel);
    EXPECT_EQ(got.UnpricedPositions, want.UnpricedPositions);
}

// Positions over symbols that differ only in case (one hedged book), a symbol without a rate and one
// whose tick has no bid; the indexed summary must give the figures of the one-shot computation.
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
    ExpectSameToTheCent(valuation.Summary(5000, 100, 25, pctFor, rateFor), AccountMath::ComputeAccountSummary(5000, 100, positions, quotes, 25, pctFor, rateFor));
    for (int n = 0; n < 200; ++n) {
        const QString& symbol = symbols[static_cast<qsizetype>(rng() % symbols.size())];
        const double bid = n % 37 == 0 ? 0 : 1.0 + (rng() % 1000) * 0.001;
        const PriceTick tick{bid, bid + 0.0002, false, 0.00003 * (rng() % 3), n, 0.00001 * (rng() % 2)};
        quotes[symbol] = tick;
        valuation.SetTick(symbol, tick);
        SCOPED_TRACE(n);
        ExpectSameToTheCent(valuation.Summary(5000, 100, 25, pctFor, rateFor), AccountMath::ComputeAccountSummary(5000, 100, positions, quotes, 25, pctFor, rateFor));
        ExpectSameToTheCent(valuation.Summary(5000, 0), AccountMath::ComputeAccountSummary(5000, 0, positions, quotes));
    }
}

// Per tick only the changed symbol is re-valued from kept sums; after thousands of ticks, rate and
// percentage changes, leverage changes and closes (which index the rest again, as the account panel does),
// the figures are still those of a full pass: nothing drifts.
TEST(AccountValuation, KeptSumsEqualAFullPassAfterManyTicksClosesAndRateChanges) {
    std::mt19937 rng(11);
    QStringList symbols;
    for (int s = 0; s < 50; ++s)
        symbols << QStringLiteral("SYM%1").arg(s);
    symbols << "sym7";  // shares the book of SYM7
    QList<OpenPosition> positions;
    for (int i = 0; i < 1000; ++i)
        positions.append({symbols[static_cast<qsizetype>(rng() % symbols.size())], rng() % 2 == 0, 0.01 * (1 + rng() % 500),
                          0.5 + (rng() % 100000) * 0.00001, i % 7 ? 100000.0 : 100.0});
    QHash<QString, std::optional<double>> rates;
    QHash<QString, double> pcts;
    AccountMath::Quotes quotes;
    for (const QString& s : symbols) {
        rates[s] = 0.5 + (rng() % 1000) * 0.001;
        pcts[s] = double(rng() % 3) * 100;
        const double bid = 0.5 + (rng() % 100000) * 0.00001;
        quotes[s] = PriceTick{bid, bid + 0.0002, false, 0, 0, 0};
    }
    int leverage = 100;

    AccountValuation valuation;
    // Indexes the open positions and hands every term over, as the account panel does after a list change.
    const auto index = [&] {
        valuation = AccountValuation(positions);
        for (int i = 0; i < valuation.Symbols().size(); ++i) {
            const QString& s = valuation.Symbols()[i];
            valuation.SetTick(i, quotes[s]);
            valuation.SetRate(i, rates[s]);
            valuation.SetHedgedPct(i, pcts[s]);
        }
    };
    index();
    const auto rateFor = [&](const QString& s) { return rates.value(s); };
    const auto pctFor = [&](const QString& s) { return pcts.value(s); };
    for (int n = 0; n < 20000; ++n) {
        const QString& s = symbols[static_cast<qsizetype>(rng() % symbols.size())];
        const int i = valuation.IndexOf(s);
        const unsigned roll = rng() % 1000;
        if (roll < 900) {
            const double bid = roll < 5 ? 0 : 0.5 + (rng() % 100000) * 0.00001;
            quotes[s] = PriceTick{bid, bid + 0.0001 * (rng() % 5), false, 0.00001 * (rng() % 3), n, 0.00001 * (rng() % 2)};
            valuation.SetTick(i, quotes[s]);
        } else if (roll < 960) {
            rates[s] = roll < 905 ? std::nullopt : std::optional<double>(0.5 + (rng() % 1000) * 0.001);
            valuation.SetRate(i, rates[s]);
        } else if (roll < 980) {
            pcts[s] = double(rng() % 3) * 100;
            valuation.SetHedgedPct(i, pcts[s]);
        } else if (roll < 985) {
            leverage = int(rng() % 500);
        } else if (!positions.isEmpty()) {
            positions.removeAt(static_cast<qsizetype>(rng() % positions.size()));
            index();
        }
        const double balance = 100000 + n;
        const AccountSummary full = AccountMath::ComputeAccountSummary(balance, leverage, positions, quotes, 12.5, pctFor, rateFor);
        const AccountSummary kept = valuation.Revalue(balance, leverage, 12.5);
        SCOPED_TRACE(n);
        ExpectSameToTheCent(kept, full);
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_LT(positions.size(), 1000);
}

// Each book keeps its sums and margin until one of its symbols changes: after any run of ticks, rates,
// percentages and order previews the figures are exactly those of a valuation indexed afresh with the same
// terms, and so is the used margin with a new order's leg, in a book of its own or in a kept one.
TEST(AccountValuation, KeptBooksGiveExactlyTheFiguresOfAFreshIndex) {
    std::mt19937 rng(23);
    const QStringList symbols = {"EURUSD", "eurusd", "GBPUSD", "USDJPY", "XAUUSD", "gbpusd", "AUDUSD", "NZDUSD"};
    QList<OpenPosition> positions;
    for (int i = 0; i < 160; ++i)
        positions.append({symbols[static_cast<qsizetype>(rng() % (symbols.size() - 1))], rng() % 2 == 0, 0.01 * (1 + rng() % 300),
                          0.5 + (rng() % 100000) * 0.00001, 100000.0});
    QHash<QString, PriceTick> ticks;
    QHash<QString, std::optional<double>> rates;
    QHash<QString, double> pcts;
    for (const QString& s : symbols) {
        ticks[s] = PriceTick{1.1, 1.1002, false, 0, 0, 0};
        rates[s] = 1.0;
        pcts[s] = 50;
    }
    AccountValuation kept(positions);
    const auto fill = [&](AccountValuation& v) {
        for (int i = 0; i < v.Symbols().size(); ++i) {
            const QString& s = v.Symbols()[i];
            v.SetTick(i, ticks[s]);
            v.SetRate(i, rates[s]);
            v.SetHedgedPct(i, pcts[s]);
        }
    };
    fill(kept);
    const auto rateFor = [&](const QString& s) { return rates.value(s); };
    const auto pctFor = [&](const QString& s) { return pcts.value(s); };
    for (int n = 0; n < 3000; ++n) {
        const QString& s = symbols[static_cast<qsizetype>(rng() % symbols.size())];
        const unsigned roll = rng() % 100;
        if (roll < 70) {
            const double bid = roll < 3 ? 0 : 0.5 + (rng() % 100000) * 0.00001;
            ticks[s] = PriceTick{bid, bid + 0.0001 * (rng() % 5), false, 0, n, 0};
        } else if (roll < 85) {
            rates[s] = roll < 73 ? std::nullopt : std::optional<double>(0.5 + (rng() % 1000) * 0.001);
        } else {
            pcts[s] = double(rng() % 3) * 100;
        }
        fill(kept);
        AccountValuation fresh(positions);
        fill(fresh);
        SCOPED_TRACE(n);
        EXPECT_EQ(kept.Revalue(10000, 100, 5), fresh.Revalue(10000, 100, 5));
        if (n % 3 == 0) {
            const HedgedMargin::Leg leg{symbols[static_cast<qsizetype>(rng() % symbols.size())], rng() % 2 == 0, 0.5, 550.0 * (1 + n % 4), 25};
            double keptAfter = 0, freshAfter = 0;
            AccountValuation again(positions);
            fill(again);
            EXPECT_EQ(kept.Summary(10000, 100, 5, pctFor, rateFor, leg, keptAfter), again.Summary(10000, 100, 5, pctFor, rateFor, leg, freshAfter));
            EXPECT_EQ(keptAfter, freshAfter);
        }
        if (::testing::Test::HasFailure())
            return;
    }
}

// The account panel hands over every symbol that moved since its last step, then re-values once: with one,
// a few, many or every symbol moved per step (prices, a lost tick, a lost rate, a percentage, the leverage),
// positions opened and closed between steps, and with a new order's leg joining a book, each step gives a
// full pass's figures.
TEST(AccountValuation, StepsOfManyMovesEachGiveAFullPassFigures) {
    QStringList symbols;
    for (int s = 0; s < 50; ++s)
        symbols << QStringLiteral("SYM%1").arg(s);
    symbols << "sym3" << "Sym3";  // three symbols, one book
    for (const int movesPerStep : {1, 7, 40, 200}) {
        SCOPED_TRACE(movesPerStep);
        std::mt19937 rng(static_cast<unsigned>(movesPerStep));
        QList<OpenPosition> positions;
        for (int i = 0; i < 1000; ++i)
            positions.append({symbols[static_cast<qsizetype>(rng() % symbols.size())], rng() % 2 == 0, 0.01 * (1 + rng() % 500),
                              0.5 + (rng() % 100000) * 0.00001, i % 7 ? 100000.0 : 100.0});
        QHash<QString, std::optional<double>> rates;
        QHash<QString, double> pcts;
        AccountMath::Quotes quotes;
        for (int i = 0; i < symbols.size(); ++i) {
            rates[symbols[i]] = 1.0;
            pcts[symbols[i]] = 200;
            if (i % 5)  // a fifth of the symbols start without a tick
                quotes[symbols[i]] = PriceTick{1.1, 1.1002, false, 0, 0, 0};
        }
        AccountValuation valuation;
        // A position opened or closed indexes the list again with every term handed over, as the panel does.
        const auto index = [&] {
            valuation = AccountValuation(positions);
            for (int i = 0; i < valuation.Symbols().size(); ++i) {
                const QString& s = valuation.Symbols()[i];
                if (quotes.contains(s))
                    valuation.SetTick(i, quotes[s]);
                valuation.SetRate(i, rates.value(s, 1.0));
                valuation.SetHedgedPct(i, pcts.value(s, 200.0));
            }
        };
        index();
        const auto rateFor = [&](const QString& s) { return rates.value(s, 1.0); };
        const auto pctFor = [&](const QString& s) { return pcts.value(s, 200.0); };
        int leverage = 100;
        for (int step = 0; step < 400; ++step) {
            for (int m = 0; m < movesPerStep; ++m) {
                const int i = static_cast<int>(rng() % static_cast<unsigned>(valuation.Symbols().size()));
                const QString& s = valuation.Symbols()[i];
                const unsigned roll = rng() % 1000;
                if (roll < 940) {
                    const double bid = 0.5 + (rng() % 100000) * 0.00001;
                    quotes[s] = PriceTick{bid, bid + 0.0001 * (rng() % 5), false, 0.00001 * (rng() % 3), step, 0.00001 * (rng() % 2)};
                    valuation.SetTick(i, quotes[s]);
                } else if (roll < 955) {
                    quotes.remove(s);
                    valuation.ClearTick(i);
                } else if (roll < 975) {
                    rates[s] = roll < 960 ? std::nullopt : std::optional<double>(0.5 + (rng() % 1000) * 0.001);
                    valuation.SetRate(i, rates[s]);
                } else if (roll < 995) {
                    pcts[s] = double(rng() % 3) * 100;
                    valuation.SetHedgedPct(i, pcts[s]);
                } else {
                    leverage = int(rng() % 500);
                }
            }
            if (step % 25 == 12) {
                // Opened in a symbol of its own (then priced), or in a kept one; or one closed.
                const QString symbol = step % 50 == 12 ? QStringLiteral("OPENED%1").arg(step) : symbols[step % 52];
                if (step % 75 == 37 && !positions.isEmpty()) {
                    positions.removeAt(static_cast<qsizetype>(rng() % positions.size()));
                } else {
                    positions.append({symbol, step % 2 == 0, 0.3, 1.05, 100000.0});
                    if (symbol.startsWith(u"OPENED"))
                        quotes[symbol] = PriceTick{1.2, 1.2003, false, 0, step, 0};
                }
                index();
            }
            SCOPED_TRACE(step);
            const double balance = 100000 + step;
            ExpectSameToTheCent(valuation.Revalue(balance, leverage, 7.5),
                                AccountMath::ComputeAccountSummary(balance, leverage, positions, quotes, 7.5, pctFor, rateFor));
            if (step % 10 == 0) {
                // A leg in a kept book (the case-insensitive one included) or in a book of its own.
                const QString legSymbol = step % 30 == 0 ? QStringLiteral("NEWSYM") : step % 20 == 0 ? QStringLiteral("SYM3") : symbols[step % 50];
                const HedgedMargin::Leg leg{legSymbol, step % 4 == 0, 0.7, 900.0 + step, pcts.value(legSymbol, 50.0)};
                QList<HedgedMargin::Leg> legs;
                for (const OpenPosition& p : positions) {
                    const auto q = quotes.constFind(p.Symbol);
                    const std::optional<double> rate = rateFor(p.Symbol);
                    if (q == quotes.constEnd() || !(q->Bid > 0) || !rate)
                        continue;
                    legs.append({p.Symbol, p.IsBuy, p.Volume,
                                 *FxMoney::Margin(p.IsBuy, p.Volume, p.ContractSize, q->CloseBid(), q->CloseAsk(), leverage, rate), pctFor(p.Symbol)});
                }
                legs.append(leg);
                double after = 0;
                valuation.Summary(balance, leverage, 7.5, pctFor, rateFor, leg, after);
                const double want = HedgedMargin::UsedMargin(legs);
                EXPECT_EQ(std::llround(after * 100), std::llround(want * 100));
                EXPECT_NEAR(after, want, 1e-6);
            }
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

TEST(AccountValuation, IgnoresTicksOfSymbolsWithoutPositionsAndForgetsClearedTicks) {
    AccountValuation valuation({{"EURUSD", true, 1, 1.0990, 100000}});
    EXPECT_EQ(valuation.Symbols(), QStringList{"EURUSD"});
    EXPECT_EQ(valuation.IndexOf("GBPUSD"), -1);
    valuation.SetTick("GBPUSD", {1.3, 1.3002, false, 0, 0, 0});
    valuation.SetTick(-1, {1.3, 1.3002, false, 0, 0, 0});
    valuation.SetRate(3, 2.0);
    EXPECT_EQ(valuation.Summary(1000, 100).UnpricedPositions, 1);
    valuation.SetTick("EURUSD", {1.1000, 1.1002, false, 0, 0, 0});
    const AccountSummary priced = valuation.Summary(1000, 100);
    EXPECT_NEAR(priced.FloatingPnl, 100, 1e-9);
    EXPECT_NEAR(priced.UsedMargin, 1100, 1e-9);
    valuation.SetRate(0, std::nullopt);
    EXPECT_EQ(valuation.Revalue(1000, 100), (AccountSummary{1000, 1000, 0, 1000, 0, false, 0, 1}));
    valuation.SetRate(0, 1.0);
    EXPECT_NEAR(valuation.Revalue(1000, 100).FloatingPnl, 100, 1e-9);
    valuation.ClearTick(valuation.IndexOf("EURUSD"));
    EXPECT_EQ(valuation.Summary(1000, 100), (AccountSummary{1000, 1000, 0, 1000, 0, false, 0, 1}));
    EXPECT_EQ(AccountValuation().Summary(10, 1, 5), (AccountSummary{10, 15, 0, 15, 0, false, 0, 0}));
}

}  // namespace
