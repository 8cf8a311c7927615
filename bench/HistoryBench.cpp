// Merging, grouping and re-sorting the history tab of a busy account: 10,000 rows, a third of them
// closed in several steps. The baseline is one plain copy of the held rows into a sized list: the
// least a view that owns copies of its rows would cost (the lists share their rows instead).
#include "BaselineRatio.h"

#include "shared/trading/history/HistoryDeals.h"
#include "shared/trading/history/HistoryMerge.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistorySort.h"

#include <QDateTime>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace ondel::trading;
using ondel::api::HistoryClose;
using ondel::api::HistoryRow;

namespace {

constexpr int Rows = 10000;

QString TimeAt(qint64 minutes) {
    static const QDateTime start(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    return start.addSecs(minutes * 60).toString(Qt::ISODate);
}

HistoryRow MakeRow(int i) {
    HistoryRow r;
    r.Id = QStringLiteral("h%1").arg(i);
    r.Ticket = 100000 + i;
    r.Symbol = i % 3 == 0 ? QStringLiteral("EURUSD") : i % 3 == 1 ? QStringLiteral("xauusd") : QStringLiteral("GBPJPY");
    r.IsBuy = i % 2 == 0;
    r.Volume = 0.01 * (1 + i % 50);
    r.OpenPrice = 1.1 + (i % 97) * 0.0001;
    r.Digits = 5;
    r.Commission = -0.5 * (i % 4);
    r.Swap = (i % 7) - 3;
    r.OpenedAt = TimeAt(i * 3);
    r.ClosedAt = TimeAt(i * 3 + 1 + i % 200);
    r.Status = i % 17 == 0 ? QStringLiteral("open") : i % 29 == 0 ? QStringLiteral("VOIDED") : QStringLiteral("CLOSED");
    r.RealizedPnl = (i % 11) - 5.5;
    if (i % 5 != 0)
        r.ClosePrice = r.OpenPrice + 0.001;
    if (i % 4 == 0)
        r.SlPrice = r.OpenPrice - 0.002;
    if (i % 6 == 0)
        r.TpPrice = r.OpenPrice + 0.004;
    r.EventReason = i % 13 == 0 ? QStringLiteral("stop_loss") : QString();
    if (i % 3 == 0) {
        // Partial closes, the last one final unless the position still runs.
        const int closes = 2 + i % 3;
        for (int c = 0; c < closes; ++c) {
            const bool last = c == closes - 1;
            r.Closes.append(HistoryClose{TimeAt(i * 3 + 1 + c), r.Volume / closes, r.OpenPrice + 0.0005 * c, 1.5 * c - 1,
                                         c == 1 && i % 9 == 0 ? 900000 + i : 0, last && !r.IsOpen()});
        }
        r.LastCloseAt = r.Closes.last().At;
    }
    return r;
}

const QList<HistoryRow>& HeldList() {
    static const QList<HistoryRow> rows = [] {
        QList<HistoryRow> list;
        list.reserve(Rows);
        for (int i = 0; i < Rows; ++i)
            list.append(MakeRow(i));
        return list;
    }();
    return rows;
}

// A refreshed page: the newest thousand rows again, plus a hundred new ones.
const QList<HistoryRow>& PageList() {
    static const QList<HistoryRow> rows = [] {
        QList<HistoryRow> list;
        for (int i = Rows - 1000; i < Rows + 100; ++i)
            list.append(MakeRow(i));
        return list;
    }();
    return rows;
}

const HistoryRows& Held() {
    static const HistoryRows rows(HeldList());
    return rows;
}

const HistoryRows& Page() {
    static const HistoryRows rows(PageList());
    return rows;
}

void CopyRowsOnce() {
    QList<HistoryRow> copy;
    copy.reserve(HeldList().size());
    for (const HistoryRow& r : HeldList())
        copy.append(r);
    benchmark::DoNotOptimize(copy);
}

void MergeAndGroup() {
    const auto merged = HistoryMerge::Merge(Held(), Page());
    const auto view = HistoryDeals::SingleView(merged, HistoryDeals::Lowest(), HistoryDeals::Highest());
    benchmark::DoNotOptimize(HistoryGroups::Build(view, false));
}

void BM_MergePageIntoHistory(benchmark::State& state) {
    Held();
    Page();
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryMerge::Merge(Held(), Page()));
    state.SetItemsProcessed(state.iterations() * (Rows + 1100));
}
BENCHMARK(BM_MergePageIntoHistory)->Unit(benchmark::kMillisecond);

// Every step copies: the held list and the page stay with the caller, the view is kept apart.
void BM_MergeAndGroupHistory(benchmark::State& state) {
    Held();
    Page();
    for (auto _ : state)
        MergeAndGroup();
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_MergeAndGroupHistory)->Unit(benchmark::kMillisecond);

void BM_MergeAndGroupBesideOneCopy(benchmark::State& state) {
    Held();
    Page();
    ondel::bench::BesideBaseline(state, MergeAndGroup, CopyRowsOnce);
}
BENCHMARK(BM_MergeAndGroupBesideOneCopy)->Unit(benchmark::kMillisecond);

// As the history tab does it with a page just fetched: the page's rows are taken over (moved, held once),
// merged into the held rows, and the view and its groups are built.
void BM_MergeFetchedPageAndGroupHistory(benchmark::State& state) {
    Held();
    for (auto _ : state) {
        state.PauseTiming();
        QList<HistoryRow> fetched = PageList();
        fetched.detach();
        state.ResumeTiming();
        const auto merged = HistoryMerge::Merge(Held(), HistoryRows(std::move(fetched)));
        const auto view = HistoryDeals::SingleView(merged, HistoryDeals::Lowest(), HistoryDeals::Highest());
        benchmark::DoNotOptimize(HistoryGroups::Build(view, false));
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_MergeFetchedPageAndGroupHistory)->Unit(benchmark::kMillisecond);

void BM_SingleViewOfHistory(benchmark::State& state) {
    Held();
    for (auto _ : state)
        benchmark::DoNotOptimize(HistoryDeals::SingleView(Held(), HistoryDeals::Lowest(), HistoryDeals::Highest()));
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_SingleViewOfHistory)->Unit(benchmark::kMillisecond);

void BM_GroupFigures(benchmark::State& state) {
    const auto view = HistoryDeals::SingleView(Held(), HistoryDeals::Lowest(), HistoryDeals::Highest());
    for (auto _ : state) {
        double sum = 0;
        for (const HistoryRow& r : view) {
            sum += HistoryGroups::OriginalVolume(r) + HistoryGroups::NetPnl(r);
            if (const auto avg = HistoryGroups::AverageClosePrice(r))
                sum += *avg;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * view.size());
}
BENCHMARK(BM_GroupFigures)->Unit(benchmark::kMillisecond);

void BM_SortHistoryByColumn(benchmark::State& state) {
    const QString column = HistorySort::Keys().at(static_cast<int>(state.range(0)));
    const QString key = column + (state.range(1) ? QStringLiteral(":desc") : QStringLiteral(":asc"));
    const auto view = HistoryDeals::SingleView(Held(), HistoryDeals::Lowest(), HistoryDeals::Highest());
    for (auto _ : state)
        benchmark::DoNotOptimize(HistorySort::Apply(view, key));
    state.SetLabel(key.toStdString());
    state.SetItemsProcessed(state.iterations() * view.size());
}
BENCHMARK(BM_SortHistoryByColumn)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 14, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
