// Dealing desk: a live grid kept in line with fresh lists.
// Goals: LiveRowSync.Apply of 5,000 rows with 1 % moved ≤ 1 ms; 10,000 rows reversed (a reset) ≤ 5 ms.
// The live book of 5,000 positions over 1,000 accounts: a merge with 2 % changed ≤ 2 ms; a reprice and the
// margin rows ≤ 5 ms per update (20 updates a second); LiveBookPnl.Apply of 100 symbols × 50 positions ≤ 2 ms.
#include "shared/backoffice/dealing/LiveBook.h"
#include "shared/backoffice/dealing/LiveRowSync.h"

#include <QSharedPointer>

#include <benchmark/benchmark.h>

namespace {

using ondel::backoffice::LiveRowSync;
using DealRow = QSharedPointer<int>;

QList<DealRow> DealRows(int n) {
    QList<DealRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.append(DealRow::create(i));
    return rows;
}

// 50 of 5,000 rows move 40 places up.
void LiveRowSyncFewMoved(benchmark::State& state) {
    const QList<DealRow> rows = DealRows(5'000);
    QList<DealRow> moved = rows;
    for (int k = 0; k < 50; ++k)
        moved.move(100 * k + 60, 100 * k + 20);
    for (auto _ : state) {
        state.PauseTiming();
        QList<DealRow> view = rows;
        view.detach();
        state.ResumeTiming();
        benchmark::DoNotOptimize(LiveRowSync::Apply(view, moved));
    }
}
BENCHMARK(LiveRowSyncFewMoved)->Unit(benchmark::kMillisecond);

void LiveRowSyncReversed(benchmark::State& state) {
    const QList<DealRow> rows = DealRows(10'000);
    const QList<DealRow> reversed(rows.crbegin(), rows.crend());
    for (auto _ : state) {
        state.PauseTiming();
        QList<DealRow> view = rows;
        view.detach();
        state.ResumeTiming();
        benchmark::DoNotOptimize(LiveRowSync::Apply(view, reversed));
    }
}
BENCHMARK(LiveRowSyncReversed)->Unit(benchmark::kMillisecond);

using ondel::backoffice::LiveBook;
using ondel::backoffice::LiveBookPnl;
using ondel::backoffice::ManageAccount;
using ondel::backoffice::ManagePosition;

constexpr int BookSymbols = 40;

QList<ManagePosition> BookPositions() {
    QList<ManagePosition> rows;
    rows.reserve(5'000);
    for (int i = 0; i < 5'000; ++i) {
        ManagePosition p;
        p.Id = QStringLiteral("p%1").arg(i);
        p.AccountId = QStringLiteral("a%1").arg(i % 1'000);
        p.SymbolName = QStringLiteral("SYM%1").arg(i % BookSymbols);
        p.Side = i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY");
        p.Volume = 0.1 * (1 + i % 7);
        p.OpenPrice = 1.1 + 0.0001 * (i % 13);
        p.ContractSize = 100'000;
        p.CurrentPrice = 1.1;
        p.FloatingPnl = 0;
        rows.append(p);
    }
    return rows;
}

QList<ManageAccount> BookAccounts() {
    QList<ManageAccount> rows;
    for (int i = 0; i < 1'000; ++i) {
        ManageAccount a;
        a.Id = QStringLiteral("a%1").arg(i);
        a.AccountNumber = QString::number(10'000 + i);
        a.Balance = 10'000;
        a.Leverage = 100;
        rows.append(a);
    }
    return rows;
}

// 100 of 5,000 rows get a new stop-loss; the fresh list carries no live prices.
void LiveBookMerge(benchmark::State& state) {
    const QList<ManagePosition> seed = BookPositions();
    QList<ManagePosition> fresh = seed;
    for (ManagePosition& p : fresh) {
        p.CurrentPrice.reset();
        p.FloatingPnl.reset();
    }
    for (int k = 0; k < 100; ++k)
        fresh[k * 50].SlPrice = 1.0;
    for (auto _ : state) {
        state.PauseTiming();
        LiveBook book;
        book.SeedPositions(seed);
        state.ResumeTiming();
        benchmark::DoNotOptimize(book.MergePositions(fresh));
    }
}
BENCHMARK(LiveBookMerge)->Unit(benchmark::kMillisecond);

// Every symbol moves by one point per update.
void LiveBookRepriceAndMargin(benchmark::State& state) {
    LiveBook book;
    book.SeedPositions(BookPositions());
    book.SeedAccounts(BookAccounts());
    const ondel::trading::FxRateBook fx;
    int step = 0;
    for (auto _ : state) {
        const double bid = 1.1 + 0.00001 * (++step % 50);
        const LiveBook::TickFor tick = [bid](const QString&) { return std::optional<std::pair<double, double>>({bid, bid + 0.0002}); };
        benchmark::DoNotOptimize(book.Reprice(tick, fx, 0));
        benchmark::DoNotOptimize(book.MarginRows(tick, fx, 0));
    }
}
BENCHMARK(LiveBookRepriceAndMargin)->Unit(benchmark::kMillisecond);

void LiveBookPnlApply(benchmark::State& state) {
    using namespace ondel::backoffice;
    CoverageBook book;
    QHash<QString, std::optional<double>> base;
    for (int s = 0; s < 100; ++s) {
        BookSymbol symbol;
        symbol.Symbol = QStringLiteral("SYM%1").arg(s);
        symbol.BookFloating = {{QStringLiteral("USD"), QStringLiteral("-120.00")}};
        for (int i = 0; i < 50; ++i) {
            BookClientPosition c;
            c.PositionId = QStringLiteral("p%1_%2").arg(s).arg(i);
            c.Currency = QStringLiteral("USD");
            c.FloatingPnl = QStringLiteral("12.40");
            symbol.ClientPositions.append(c);
            base.insert(c.PositionId, 12.4);
        }
        book.Symbols.append(symbol);
    }
    DealerPnl dealer;
    dealer.ByCurrency = {{QStringLiteral("USD"), QStringLiteral("10.00"), QStringLiteral("10.00"), QStringLiteral("0.00"), 0}};
    book.Dealer = dealer;
    const LiveBookPnl::NowFloat now = [](const QString&) { return std::optional<double>(13.15); };
    for (auto _ : state)
        benchmark::DoNotOptimize(LiveBookPnl::Apply(book, base, now));
}
BENCHMARK(LiveBookPnlApply)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
