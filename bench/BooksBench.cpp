// The books' UI-thread work: a 10,000-row history set, merged and shown in the dock, and the account panel
// recomputed with 1,000 open positions, as one price tick asks for it.
#include "HistoryAnswer.h"

#include "app/services/Books.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/io/Json.h"
#include "shared/trading/history/HistoryMerge.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace ondel;

struct Chart : app::ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

QList<api::HistoryRow> Rows(const QByteArray& text) {
    const io::JsonElement rows = io::ParseJson(text).Get(u"rows");
    QList<api::HistoryRow> out;
    for (int i = 0, n = rows.Size(); i < n; ++i)
        out.append(api::HistoryRow::FromJson(rows.At(i)));
    return out;
}

// The member order matters: the view model is built on the chart and the service on the view
// model, so each is made before its user and destroyed after it.
struct Window {
    Chart chart;
    app::MainViewModel vm{chart, app::MainViewModel::BrandFacts{"Ondel", "OND> ", "Ondel", false},
                          QDateTime::currentDateTimeUtc()};
    app::MarketDataService service{vm, {.Settings = settings::TerminalSettings{}}};
    Window() {
        // No server: the period figures are not asked for.
        service.State().PeriodsBusy = true;
        vm.Dock()->SetHistoryRange(QStringLiteral("ALL"));
    }
};

// The whole book replaced and the dock's history view rebuilt from nothing.
void BM_HistoryFullSetAndShow(benchmark::State& state) {
    Window w;
    // Parsed once, ahead of the loop, so the reading of the JSON stays out of the figure.
    const trading::HistoryRows rows = Rows(HistoryAnswer(10000));
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied while the clock stands, so each round fills an empty view instead of meeting the
        // rows of the round before.
        w.vm.Dock()->History().Clear();
        state.ResumeTiming();
        w.service.Book().SetHistory(rows);
    }
}

// The refresh step: a page of newer rows merged into 10,000 held rows and shown.
void BM_HistoryRefreshStep(benchmark::State& state) {
    Window w;
    w.service.Book().SetHistory(Rows(HistoryAnswer(10000)));
    QByteArray page = HistoryAnswer(10020);
    const trading::HistoryRows all = Rows(page);
    trading::HistoryRows newer;
    // Indexes 10,000 to 10,019 of the longer answer: a page of 20 rows.
    for (int i = 10000; i < 10020; ++i)
        newer.append(all.SharedAt(i));
    for (auto _ : state) {
        state.PauseTiming();
        // The round before left its merged set in the book. Without this step, from the second
        // round on, the merge would meet a page that is already held.
        w.service.Book().SetHistory(Rows(HistoryAnswer(10000)));
        state.ResumeTiming();
        w.service.Book().SetHistory(trading::HistoryMerge::Merge(w.service.State().HistoryAll, newer));
    }
}

// The positions are spread evenly: 200 for each of the five symbols, half of them buys. Only
// EURUSD gets a new price in a round, but the panel is recomputed for the whole account.
void BM_AccountPanel1000Positions(benchmark::State& state) {
    Window w;
    auto& s = w.service.State();
    const QString answer = QStringLiteral(R"({"accountNumber":"100200","currency":"USD","balance":100000,"leverage":100})");
    s.Account = api::AccountInfo::FromJson(io::ParseJson(answer.toUtf8()));
    const char* symbols[] = {"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "AUDUSD"};
    for (int i = 0; i < 1000; ++i) {
        api::PositionInfo p;
        p.Id = QStringLiteral("p-%1").arg(i);
        p.Symbol = QString::fromLatin1(symbols[i % 5]);
        p.IsBuy = i % 2 == 0;
        p.Volume = 0.1;
        p.OpenPrice = 1.1;
        p.ContractSize = 100000;
        s.Positions.append(p);
    }
    for (const char* sym : symbols)
        s.Quotes.insert(QString::fromLatin1(sym), {1.1010, 1.1012});
    double bid = 1.1010;
    for (auto _ : state) {
        // A new price each round, 1.10101 in the first, with the spread held at 0.0002.
        bid += 0.00001;
        s.Quotes.insert(QStringLiteral("EURUSD"), {bid, bid + 0.0002});
        w.service.Book().RecomputeAccountPanel();
    }
}

// The count is fixed because the library otherwise picks it from the timed part alone, and the
// paused setup would stretch the run.
BENCHMARK(BM_HistoryFullSetAndShow)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRefreshStep)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountPanel1000Positions)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the application object, which loads its platform plugin as it is
    // constructed; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
