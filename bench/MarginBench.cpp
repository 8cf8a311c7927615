#include "shared/trading/AccountMath.h"
#include "shared/trading/ClientQuote.h"
#include "shared/trading/PreTradeGate.h"

#include <benchmark/benchmark.h>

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

void BM_PreTradeGateOneOrder(benchmark::State& state) {
    const Account& a = TheAccount();
    const auto rateFor = [&a](const QString& s) -> std::optional<double> { return a.Rates.value(s); };
    const auto pctFor = [&a](const QString& s) { return a.Pcts.value(s, 200); };
    const PreTradeGate::AccountTerms terms{10'000'000, 0, 100, 100, QStringLiteral("USD")};
    const PreTradeGate::NewOrder order{a.Symbols[7], true, 1, 100000, 1.07, 1.007, 100};
    for (auto _ : state) {
        const PreTradeGate::Result r = PreTradeGate::Evaluate(terms, a.Positions, a.Ticks, pctFor, rateFor, order);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PreTradeGateOneOrder)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
