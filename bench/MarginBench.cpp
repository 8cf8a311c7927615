// Re-valuing an account after one tick: 1,000 open positions over 50 symbols. The baseline is the same
// arithmetic written by hand over flat arrays indexed by symbol, with the rates and percentages at hand.
#include "BaselineRatio.h"

#include "shared/trading/account/AccountMath.h"
#include "shared/trading/account/AccountValuation.h"
#include "shared/trading/quotes/ClientQuote.h"
#include "shared/trading/ticket/PreTradeGate.h"

#include "shared/trading/account/HedgedMargin.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

using namespace ondel::trading;

namespace {

// 1,000 open positions over 50 symbols, both sides, with markups and a rate per symbol.
struct Account {
    QList<OpenPosition> Positions;
    AccountMath::Quotes Ticks;
    QHash<QString, double> Rates;
    QHash<QString, double> Pcts;
    QStringList Symbols;

    Account() {
        for (int s = 0; s < 50; ++s) {
            const QString symbol = QStringLiteral("SYM%1USD").arg(s, 3, 10, QChar(u'0'));
            Symbols << symbol;
            const double mid = 1.0 + s * 0.01;
            Ticks.insert(symbol, ClientQuote::TickFor(mid, mid + 0.0002, SpreadRule::Markup(0.00003), false, 0));
            Rates.insert(symbol, 1.0 + s * 0.001);
            Pcts.insert(symbol, s % 3 == 0 ? 0 : 100);
        }
        for (int i = 0; i < 1000; ++i) {
            const QString& symbol = Symbols[i % 50];
            Positions.append({symbol, i % 3 != 0, 0.01 * (1 + i % 7), 1.0 + (i % 50) * 0.01 - 0.001, 100000});
        }
    }
};

const Account& TheAccount() {
    static const Account account;
    return account;
}

void BM_AccountSummaryAfterOneTick(benchmark::State& state) {
    const Account& a = TheAccount();
    AccountMath::Quotes ticks = a.Ticks;
    const auto rateFor = [&a](const QString& s) -> std::optional<double> { return a.Rates.value(s); };
    const auto pctFor = [&a](const QString& s) { return a.Pcts.value(s, 200); };
    int n = 0;
    for (auto _ : state) {
        const QString& symbol = a.Symbols[n++ % 50];
        const double bid = 1.0 + (n % 100) * 0.0001;
        ticks[symbol] = ClientQuote::TickFor(bid, bid + 0.0002, SpreadRule::Markup(0.00003), false, n);
        const AccountSummary s = AccountMath::ComputeAccountSummary(10'000'000, 100, a.Positions, ticks, 0, pctFor, rateFor);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_AccountSummaryAfterOneTick)->Unit(benchmark::kMicrosecond);

// The hand-written baseline: positions as flat records with their symbol's index, ticks, rates and
// percentages in arrays by that index, books by symbol (no two symbols differ only in case here).
struct FlatAccount {
    struct Position {
        int Symbol;
        bool IsBuy;
        double Volume;
        double OpenPrice;
        double ContractSize;
    };
    std::vector<Position> Positions;
    std::vector<double> CloseBid, CloseAsk, Rate, Pct;

    explicit FlatAccount(const Account& a) {
        for (const OpenPosition& p : a.Positions)
            Positions.push_back({static_cast<int>(a.Symbols.indexOf(p.Symbol)), p.IsBuy, p.Volume, p.OpenPrice, p.ContractSize});
        for (const QString& s : a.Symbols) {
            CloseBid.push_back(a.Ticks[s].CloseBid());
            CloseAsk.push_back(a.Ticks[s].CloseAsk());
            Rate.push_back(a.Rates.value(s));
            Pct.push_back(a.Pcts.value(s, 200));
        }
    }

    // The n-th tick of the benchmarks on one symbol, then the full pass.
    AccountSummary AfterTick(int n) {
        const int symbol = n % 50;
        const double bid = 1.0 + (n % 100) * 0.0001;
        const PriceTick tick = ClientQuote::TickFor(bid, bid + 0.0002, SpreadRule::Markup(0.00003), false, n);
        CloseBid[static_cast<size_t>(symbol)] = tick.CloseBid();
        CloseAsk[static_cast<size_t>(symbol)] = tick.CloseAsk();
        return Summary(10'000'000, 100);
    }

    AccountSummary Summary(double balance, int leverage) const {
        struct Book {
            double BuyVolume = 0, BuyMargin = 0, SellVolume = 0, SellMargin = 0;
        };
        std::array<Book, 64> books{};
        double equity = balance;
        double floating = 0;
        for (const Position& p : Positions) {
            const double bid = CloseBid[p.Symbol];
            const double ask = CloseAsk[p.Symbol];
            const double rate = Rate[p.Symbol];
            const double pnl = rate * (((p.IsBuy ? bid - p.OpenPrice : p.OpenPrice - ask) * p.ContractSize) * p.Volume);
            equity += pnl;
            floating += pnl;
            const double margin = rate * (((p.IsBuy ? bid : ask) * (p.Volume * p.ContractSize)) / leverage);
            Book& b = books[static_cast<size_t>(p.Symbol)];
            (p.IsBuy ? b.BuyVolume : b.SellVolume) += p.Volume;
            (p.IsBuy ? b.BuyMargin : b.SellMargin) += margin;
        }
        double used = 0;
        for (size_t i = 0; i < Pct.size(); ++i) {
            const Book& b = books[i];
            used += HedgedMargin::BookMargin(b.BuyVolume, b.BuyMargin, b.SellVolume, b.SellMargin, Pct[i]);
        }
        return {balance, equity, used, equity - used, used > 0 ? equity / used * 100 : 0, used > 0, floating, 0};
    }
};

void BM_AccountValuationAfterOneTick(benchmark::State& state) {
    const Account& a = TheAccount();
    const auto rateFor = [&a](const QString& s) -> std::optional<double> { return a.Rates.value(s); };
    const auto pctFor = [&a](const QString& s) { return a.Pcts.value(s, 200); };
    AccountValuation valuation(a.Positions);
    for (const QString& s : a.Symbols)
        valuation.SetTick(s, a.Ticks[s]);
    FlatAccount flat(a);
    int n = 0;
    ondel::bench::BesideBaseline(
        state,
        [&] {
            const QString& symbol = a.Symbols[n++ % 50];
            const double bid = 1.0 + (n % 100) * 0.0001;
            valuation.SetTick(symbol, ClientQuote::TickFor(bid, bid + 0.0002, SpreadRule::Markup(0.00003), false, n));
            benchmark::DoNotOptimize(valuation.Summary(10'000'000, 100, 0, pctFor, rateFor));
        },
        [&] { benchmark::DoNotOptimize(flat.AfterTick(n)); });
}
BENCHMARK(BM_AccountValuationAfterOneTick)->Unit(benchmark::kMicrosecond);

// One tick on one of the 50 symbols re-values that symbol's 20 positions from the sums kept per symbol,
// the rates and percentages handed over once; beside the hand-written full pass. The ticks are made
// beforehand: pricing a tick costs more than either valuation and would hide both.
void BM_AccountRevalueAfterOneTick(benchmark::State& state) {
    const Account& a = TheAccount();
    AccountValuation valuation(a.Positions);
    for (const QString& s : a.Symbols) {
        const int i = valuation.IndexOf(s);
        valuation.SetTick(i, a.Ticks[s]);
        valuation.SetRate(i, a.Rates.value(s));
        valuation.SetHedgedPct(i, a.Pcts.value(s, 200));
    }
    std::vector<PriceTick> ticks;
    for (int k = 0; k < 100; ++k) {
        const double bid = 1.0 + k * 0.0001;
        ticks.push_back(ClientQuote::TickFor(bid, bid + 0.0002, SpreadRule::Markup(0.00003), false, k));
    }
    FlatAccount flat(a);
    int n = 0;
    ondel::bench::BesideBaseline(
        state,
        [&] {
            ++n;
            valuation.SetTick(n % 50, ticks[static_cast<size_t>(n % 100)]);
            benchmark::DoNotOptimize(valuation.Revalue(10'000'000, 100));
        },
        [&] {
            const PriceTick& tick = ticks[static_cast<size_t>(n % 100)];
            flat.CloseBid[static_cast<size_t>(n % 50)] = tick.CloseBid();
            flat.CloseAsk[static_cast<size_t>(n % 50)] = tick.CloseAsk();
            benchmark::DoNotOptimize(flat.Summary(10'000'000, 100));
        });
}
BENCHMARK(BM_AccountRevalueAfterOneTick)->Unit(benchmark::kMicrosecond);

void BM_PreTradeGateOneOrder(benchmark::State& state) {
    const Account& a = TheAccount();
    const auto rateFor = [&a](const QString& s) -> std::optional<double> { return a.Rates.value(s); };
    const auto pctFor = [&a](const QString& s) { return a.Pcts.value(s, 200); };
    const PreTradeGate::AccountTerms terms{10'000'000, 0, 100, 100, QStringLiteral("USD")};
    const PreTradeGate::NewOrder order{a.Symbols[7], true, 1, 100000, 1.07, 1.007, 100};
    // As the terminal keeps it: the positions indexed once, the latest ticks set.
    AccountValuation open(a.Positions);
    for (const QString& s : a.Symbols)
        open.SetTick(s, a.Ticks[s]);
    for (auto _ : state) {
        const PreTradeGate::Result r = PreTradeGate::Evaluate(terms, open, pctFor, rateFor, order);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PreTradeGateOneOrder)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
