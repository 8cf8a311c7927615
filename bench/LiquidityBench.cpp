// Liquidity screen: the key tiles and the statistics of every provider over the hedge log.
// Goal: LpStats.Tiles plus ForProviderStat for 20 providers over 10,000 hedge rows ≤ 10 ms.
#include "shared/backoffice/hedging/LpStats.h"

#include <QTimeZone>

#include <benchmark/benchmark.h>

namespace {

using namespace ondel::backoffice;

// 10,000 orders over the last two days, each with one or two of 20 providers.
HedgeBook LiquidityBook(const QDateTime& now) {
    static const char* outcomes[] = {"HEDGED", "HEDGED", "HEDGED", "WAITING", "PART_HEDGED", "NOT_HEDGED"};
    HedgeBook book;
    book.Hedges.reserve(10'000);
    for (int i = 0; i < 10'000; ++i) {
        HedgeRow r;
        r.CreatedAt = now.addSecs(-qint64(i) * 17).toString(Qt::ISODateWithMs);
        r.Outcome = QString::fromLatin1(outcomes[i % 6]);
        r.FilledVolume = QString::number(0.01 * (i % 100 + 1), 'f', 2);
        r.Providers = {QStringLiteral("LP-%1").arg(i % 20)};
        if (i % 3 == 0)
            r.Providers.append(QStringLiteral("lp-%1").arg((i + 7) % 20));
        book.Hedges.append(r);
    }
    for (int s = 0; s < 30; ++s)
        book.Exposure.append({QStringLiteral("SYM%1").arg(s), "0", "0", QString::number(s % 2 ? -0.5 : 0.75)});
    return book;
}

void LpStatsTilesAndProviders(benchmark::State& state) {
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), QTimeZone::utc());
    const HedgeBook book = LiquidityBook(now);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LpStats::Tiles(book, 20, now, 0));
        for (int p = 0; p < 20; ++p)
            benchmark::DoNotOptimize(LpStats::ForProviderStat(book, QStringLiteral("LP-%1").arg(p), now));
    }
}
BENCHMARK(LpStatsTilesAndProviders)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
