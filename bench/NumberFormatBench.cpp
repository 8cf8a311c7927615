// Money and price texts are written again for every position row on every tick.
#include "shared/trading/NumberFormat.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace ondel::trading;

namespace {

const std::vector<double>& Values() {
    static const std::vector<double> values = [] {
        std::vector<double> v;
        for (int i = 0; i < 1000; ++i)
            v.push_back((i % 2 ? -1 : 1) * (i * 123.456789 + 0.005 * i));
        return v;
    }();
    return values;
}

void BM_MoneyText(benchmark::State& state) {
    for (auto _ : state) {
        for (double v : Values())
            benchmark::DoNotOptimize(NumberFormat::Money(v, 2));
    }
    state.SetItemsProcessed(state.iterations() * Values().size());
}
BENCHMARK(BM_MoneyText);

void BM_PriceText(benchmark::State& state) {
    for (auto _ : state) {
        for (double v : Values())
            benchmark::DoNotOptimize(NumberFormat::Price(v / 1000, 5));
    }
    state.SetItemsProcessed(state.iterations() * Values().size());
}
BENCHMARK(BM_PriceText);

void BM_CallersPattern(benchmark::State& state) {
    const QString pattern = state.range(0) ? QStringLiteral("#,##0.00") : QStringLiteral("0.##");
    for (auto _ : state) {
        for (double v : Values())
            benchmark::DoNotOptimize(NumberFormat::Pattern(v, pattern));
    }
    state.SetLabel(pattern.toStdString());
    state.SetItemsProcessed(state.iterations() * Values().size());
}
BENCHMARK(BM_CallersPattern)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
