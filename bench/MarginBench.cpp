// Re-valuing an account after one tick: 1,000 open positions over 50 symbols. The baseline is the same
// arithmetic written by hand over flat arrays indexed by symbol, with the rates and percentages at hand.
// Goal: the terminal's own panel step (Books::RecomputeAccountPanel after ticks through the tick pipeline) within
// half a hand-written full pass after one tick and within one after every symbol moved, by instructions and time;
// a whole flush at 1, 8 and 32 ticks within 1.5 times the floor beside it, at the median and the 99th percentile.
#include "BaselineRatio.h"

#include "app/services/Books.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/async/Clock.h"
#include "shared/core/PriceRounding.h"
#include "shared/io/Json.h"

#include "shared/trading/account/AccountMath.h"
#include "shared/trading/account/AccountValuation.h"
#include "shared/trading/quotes/ClientQuote.h"
#include "shared/trading/ticket/PreTradeGate.h"

#include "shared/trading/account/HedgedMargin.h"

#include <QDateTime>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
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

    FlatAccount() = default;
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

    // Not inlined, so that callgrind counts the full pass on its own beside the product's call.
    [[gnu::noinline]] AccountSummary Summary(double balance, int leverage) const { return Summary(balance, leverage, Positions.size()); }
    // The pass over the first `count` positions only (a part of a pass, for a floor of a given length).
    AccountSummary Summary(double balance, int leverage, size_t count) const {
        struct Book {
            double BuyVolume = 0, BuyMargin = 0, SellVolume = 0, SellMargin = 0;
        };
        std::array<Book, 64> books{};
        double equity = balance;
        double floating = 0;
        for (size_t k = 0; k < count; ++k) {
            const Position& p = Positions[k];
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

// The terminal's re-valuation: 1,000 positions on 50 symbols quoted in five currencies (rates from the FX
// book of a prices snapshot, spread rules and hedged percentages from the symbol list), one tick through the
// tick pipeline and then the account panel recomputed; only the recompute is timed. Beside it the hand-written
// full pass over the same positions at the same ticks, rates and percentages.
struct PanelChart : ondel::app::ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

// The service reads its clock through its dispatcher: a virtual one lets the benchmark hand it the product's own
// cadence without sleeping.
struct PanelWindow {
    PanelChart chart;
    ondel::async::VirtualDispatcher ui;
    ondel::app::MainViewModel vm{chart, ondel::app::MainViewModel::BrandFacts{"Ondel", "OND> ", "Ondel", false},
                                 QDateTime::currentDateTimeUtc()};
    ondel::app::MarketDataService service{vm, {.Ui = &ui, .Settings = ondel::settings::TerminalSettings{}}};
};

constexpr int PanelSymbols = 50;
const char* const PanelCurrencies[] = {"USD", "JPY", "GBP", "CHF", "CAD"};

double PanelMid(int symbol) { return PanelCurrencies[symbol % 5] == QStringLiteral("JPY") ? 150.0 + symbol * 0.1 : 1.0 + symbol * 0.01; }

// The service of one window with 1,000 positions over the 50 symbols, quoted through a prices snapshot.
struct PanelAccount {
    PanelWindow w;
    QList<ondel::api::SymbolInfo> symbols;
    qint64 now = 0;

    PanelAccount() {
        using namespace ondel;
        app::ServiceState& s = w.service.State();
        s.PeriodsBusy = true;  // no server: the period figures are not asked for
        s.IsLive = true;
        s.Account = api::AccountInfo::FromJson(
            io::ParseJson(QByteArray(R"({"accountNumber":"100200","currency":"USD","balance":10000000,"leverage":100})")));
        QString rows;
        for (int i = 0; i < PanelSymbols; ++i) {
            api::SymbolInfo info;
            info.Name = QStringLiteral("SYM%1").arg(i, 2, 10, QChar(u'0'));
            info.QuoteCurrency = QString::fromLatin1(PanelCurrencies[i % 5]);
            info.ContractSize = 100000;
            info.HedgedMarginPct = i % 3 == 0 ? 0 : 100;
            symbols.append(info);
            rows += QStringLiteral(R"(%1{"symbol":"%2","bid":%3,"ask":%4,"askMarkup":0.00003,"bidMarkup":0.00001})")
                        .arg(i ? "," : "")
                        .arg(info.Name)
                        .arg(PanelMid(i), 0, 'f', 5)
                        .arg(PanelMid(i) + 0.0002, 0, 'f', 5);
        }
        w.service.Session().RebuildSymbols(symbols);
        now = QDateTime::currentMSecsSinceEpoch();
        w.service.Ticks().ApplyPricesSnapshot(io::ParseJson(QStringLiteral(R"({"prices":[%1],"fx":{"accountCurrency":"USD","quotes":[
            {"symbol":"USDJPY","bid":150.1,"ask":150.12,"tickAt":%2},{"symbol":"GBPUSD","bid":1.27,"ask":1.2702,"tickAt":%2},
            {"symbol":"USDCHF","bid":0.88,"ask":0.8802,"tickAt":%2},{"symbol":"USDCAD","bid":1.36,"ask":1.3602,"tickAt":%2}]}})")
                                                                 .arg(rows)
                                                                 .arg(now)
                                                                 .toUtf8()));
        for (int i = 0; i < 1000; ++i) {
            const int symbol = i % PanelSymbols;
            api::PositionInfo p;
            p.Id = QStringLiteral("p-%1").arg(i);
            p.Ticket = 1000 + i;
            p.Symbol = symbols[symbol].Name;
            p.IsBuy = i % 3 != 0;
            p.Volume = 0.01 * (1 + i % 7);
            p.OpenPrice = PanelMid(symbol) - 0.001;
            p.ContractSize = 100000;
            p.Digits = 5;
            s.Positions.append(p);
        }
    }
};

// The argument is how many symbols move between two steps: 1 (one tick, a quiet market) or all 50 (a busy one,
// as at 8 ticks a flush with the step every seventh flush). Beside the step, the hand-written full pass after the
// same ticks. Under callgrind (ONDEL_BENCH_ITERATIONS=n runs n steps exactly) the step is
// Books::RecomputeAccountPanel and the full pass FlatAccount::Summary, each called once a step.
void BM_RecomputeAccountPanelAfterTicks(benchmark::State& state) {
    using namespace ondel;
    const int moved = int(state.range(0));
    PanelAccount account;
    PanelWindow& w = account.w;
    app::ServiceState& s = w.service.State();
    const QList<api::SymbolInfo>& symbols = account.symbols;
    const qint64 now = account.now;
    w.service.Book().RecomputeAccountPanel();
    const qint64 panels = s.PanelRecomputes;

    // The hand-written pass at the terminal's own terms.
    FlatAccount flat;
    for (const api::PositionInfo& p : s.Positions)
        flat.Positions.push_back({p.Symbol.mid(3).toInt(), p.IsBuy, p.Volume, p.OpenPrice, p.ContractSize});
    for (const api::SymbolInfo& info : symbols) {
        const trading::PriceTick tick = w.service.Ticks().ValuationTick(info.Name, PanelMid(int(flat.Rate.size())),
                                                                        PanelMid(int(flat.Rate.size())) + 0.0002);
        flat.CloseBid.push_back(tick.CloseBid());
        flat.CloseAsk.push_back(tick.CloseAsk());
        flat.Rate.push_back(w.service.Ticks().RateFor(info.Name).value_or(0));
        flat.Pct.push_back(info.HedgedMarginPct);
    }
    const AccountSummary start = flat.Summary(10'000'000, 100);
    if (std::abs(start.Equity - s.LastSummary->Equity) > 0.005 || std::abs(start.UsedMargin - s.LastSummary->UsedMargin) > 0.005)
        state.SkipWithError("the panel and the hand-written pass disagree");

    using Clock = std::chrono::steady_clock;
    Clock::duration caseTime{}, baselineTime{};
    std::vector<double> caseUs, baselineUs;
    int n = 0;
    bool caseFirst = true;
    for (auto _ : state) {
        // The ticks as the stream thread hands them in and the flush applies them; the service's clock stands
        // still, so the flush never runs the step itself.
        for (int k = 0; k < moved; ++k) {
            ++n;
            const int symbol = n % PanelSymbols;
            const double bid = PanelMid(symbol) + (n % 100) * 0.00001;
            w.service.Ticks().EnqueueTick(
                {.Symbol = symbols[symbol].Name, .Bid = bid, .Ask = bid + 0.0002, .ReceivedAtMs = now, .TickMs = now + n});
            const trading::PriceTick tick = w.service.Ticks().ValuationTick(symbols[symbol].Name, bid, bid + 0.0002);
            flat.CloseBid[size_t(symbol)] = tick.CloseBid();
            flat.CloseAsk[size_t(symbol)] = tick.CloseAsk();
        }
        w.service.Ticks().FlushTicks();
        // In turns, so that neither always runs on the other's warm caches.
        Clock::duration stepTime{}, passTime{};
        for (int side = 0; side < 2; ++side) {
            const auto t0 = Clock::now();
            if ((side == 0) == caseFirst)
                w.service.Book().RecomputeAccountPanel();
            else
                benchmark::DoNotOptimize(flat.Summary(10'000'000, 100));
            ((side == 0) == caseFirst ? stepTime : passTime) += Clock::now() - t0;
        }
        caseFirst = !caseFirst;
        caseTime += stepTime;
        baselineTime += passTime;
        caseUs.push_back(std::chrono::duration<double, std::micro>(stepTime).count());
        baselineUs.push_back(std::chrono::duration<double, std::micro>(passTime).count());
    }
    const AccountSummary end = flat.Summary(10'000'000, 100);
    if (std::abs(end.Equity - s.LastSummary->Equity) > 0.005 || std::abs(end.UsedMargin - s.LastSummary->UsedMargin) > 0.005)
        state.SkipWithError("the panel and the hand-written pass disagree after the ticks");
    if (s.PanelRecomputes != panels + qint64(state.iterations()))
        state.SkipWithError("a flush ran the panel step");
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double iterations = double(state.iterations());
    state.counters["case_us"] = std::chrono::duration<double, std::micro>(caseTime).count() / iterations;
    state.counters["baseline_us"] = std::chrono::duration<double, std::micro>(baselineTime).count() / iterations;
    state.counters["ratio"] = baselineTime.count() > 0 ? double(caseTime.count()) / double(baselineTime.count()) : 0;
    state.counters["median_ratio"] = median(baselineUs) > 0 ? median(caseUs) / median(baselineUs) : 0;
}
BENCHMARK(BM_RecomputeAccountPanelAfterTicks)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// The whole UI-thread tick with the positions in the dock, at the product's cadence: the positions answer applied
// as the books apply it (Books::PositionsApplied binds the dock's 1,000 rows and their 50 symbol groups), then per
// iteration the argument's ticks (1, 8 or 32: a quiet market, and 500 and 2,000 ticks a second), each of the next
// symbol in turn, handed in as the stream thread hands them (TickPipeline::EnqueueTick), the service's clock moved
// on by the 16 ms of the flush timer (TickPipeline::StartFlush) and the flush that applies them
// (TickPipeline::FlushTicks: OnTick on the quotes, the ticket, each symbol's 20 rows and their group, then the dock
// footer and account panel step, Books::RefreshDockFooter and Books::RecomputeAccountPanel, which the product runs
// at most every TickPipeline::PanelMinGapMs: one flush in seven); the first 30 rows read their texts on each notify,
// as the rows on screen do. Only the flush is timed; median, 99th percentile and mean of every flush, and of the
// flushes with and without the panel step.
// Beside it, in turns in the same loop, the machine's own tail: the hand-written pass over the same 1,000
// positions, repeated to the panel flush's median as a warm-up of the same flushes measures it ("floor_*").
// It allocates nothing and reads 33 KB, so what it shows above its median is the core's (interrupts, another
// process's turn emptying the caches), not ours. "*_floor_ratio" sets each flush's median and p99 beside the floor's.
void BM_TickWithDockBound(benchmark::State& state) {
    using namespace ondel;
    const int perFlush = int(state.range(0));
    PanelAccount account;
    PanelWindow& w = account.w;
    w.service.Book().PositionsApplied();
    auto& rows = w.vm.Dock()->Positions();
    if (rows.Count() != 1000)
        state.SkipWithError("the dock did not bind the positions");
    // The rows on screen: each is marked shown and its bound delegate reads both live texts again on their
    // notify, as the dock's row does; a full-height dock shows about 30 of the 1,000.
    for (int i = 0; i < std::min(30, rows.Count()); ++i) {
        app::PositionRowViewModel* row = rows.Raw(i);
        row->setShown(true);
        QObject::connect(row, &app::PositionRowViewModel::LiveTextsChanged, row, [row] {
            benchmark::DoNotOptimize(row->Current());
            benchmark::DoNotOptimize(row->PlUsd());
        });
    }
    constexpr qint64 FlushMs = 16;
    using Clock = std::chrono::steady_clock;
    std::vector<double> flushUs, panelUs, plainUs, floorUs;
    flushUs.reserve(1 << 20);
    floorUs.reserve(1 << 20);
    FlatAccount flat;
    for (const api::PositionInfo& p : std::as_const(w.service.State().Positions))
        flat.Positions.push_back({p.Symbol.mid(3).toInt(), p.IsBuy, p.Volume, p.OpenPrice, p.ContractSize});
    for (int i = 0; i < PanelSymbols; ++i) {
        flat.CloseBid.push_back(PanelMid(i));
        flat.CloseAsk.push_back(PanelMid(i) + 0.0002);
        flat.Rate.push_back(1);
        flat.Pct.push_back(account.symbols[i].HedgedMarginPct);
    }
    int n = 0;
    int flushes = 0;
    qint64 panels = w.service.State().PanelRecomputes;
    // One flush of the product's; its time, and whether it ran the panel step.
    const auto flush = [&](bool& panel) {
        ++flushes;
        for (int k = 0; k < perFlush; ++k) {
            ++n;
            const int symbol = n % PanelSymbols;
            const double bid = PanelMid(symbol) + (n % 100) * 0.00001;
            const qint64 at = account.now + qint64(flushes) * FlushMs;
            w.service.Ticks().EnqueueTick(
                {.Symbol = account.symbols[symbol].Name, .Bid = bid, .Ask = bid + 0.0002, .ReceivedAtMs = at, .TickMs = at});
        }
        w.ui.Advance(FlushMs);
        const auto t0 = Clock::now();
        w.service.Ticks().FlushTicks();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        const qint64 nowPanels = w.service.State().PanelRecomputes;
        panel = nowPanels != panels;
        panels = nowPanels;
        return us;
    };
    const auto median = [](std::vector<double>& v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    // Passes of the floor to the panel flush's median, measured in a warm-up before the run: whole passes and a
    // part of one over the first positions.
    int floorPasses = 1;
    size_t floorPart = 0;
    {
        std::vector<double> warmPanels;
        for (int k = 0; k < 700; ++k) {
            bool panel = false;
            const double us = flush(panel);
            if (panel)
                warmPanels.push_back(us);
        }
        const auto t0 = Clock::now();
        for (int k = 0; k < 1000; ++k)
            benchmark::DoNotOptimize(flat.Summary(10'000'000, 100));
        const double passUs = std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / 1000;
        const double passes = median(warmPanels) / std::max(passUs, 0.01);
        floorPasses = std::max(1, int(passes));
        floorPart = passes > 1 ? size_t((passes - floorPasses) * double(flat.Positions.size())) : 0;
    }
    const auto timeFloor = [&] {
        const auto f0 = Clock::now();
        for (int k = 0; k < floorPasses; ++k) {
            flat.CloseBid[size_t(k % PanelSymbols)] += 1e-9;
            benchmark::DoNotOptimize(flat.Summary(10'000'000, 100));
        }
        if (floorPart > 0)
            benchmark::DoNotOptimize(flat.Summary(10'000'000, 100, floorPart));
        floorUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - f0).count());
    };
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        if (turn % 2 == 0)
            timeFloor();
        bool panel = false;
        const double us = flush(panel);
        if (turn % 2 == 1)
            timeFloor();
        flushUs.push_back(us);
        (panel ? panelUs : plainUs).push_back(us);
    }
    // The last tick reached its rows.
    const int last = n % PanelSymbols;
    const QString lastBid = core::PriceRounding::Format(w.service.Ticks().LatestCloseTick(account.symbols[last].Name).Sell, 5);
    bool reached = false;
    for (int i = 0; i < rows.Count(); ++i)
        if (rows.Raw(i)->Symbol() == account.symbols[last].Name && rows.Raw(i)->IsBuy())
            reached = rows.Raw(i)->Current() == lastBid;
    if (n > 0 && !reached)
        state.SkipWithError("the tick did not reach its rows");
    if (turn > 100 && panelUs.empty())
        state.SkipWithError("no flush ran the panel step");
    const auto p99 = [](const std::vector<double>& v) { return v.empty() ? 0.0 : v[std::min(v.size() - 1, v.size() * 99 / 100)]; };
    double sum = 0;
    for (double us : flushUs)
        sum += us;
    // Each median sorts its list, which the p99 beside it then reads.
    state.counters["median_us"] = median(flushUs);
    state.counters["p99_us"] = p99(flushUs);
    state.counters["mean_us"] = flushUs.empty() ? 0 : sum / double(flushUs.size());
    state.counters["panel_median_us"] = median(panelUs);
    state.counters["panel_p99_us"] = p99(panelUs);
    state.counters["plain_median_us"] = median(plainUs);
    state.counters["plain_p99_us"] = p99(plainUs);
    state.counters["panel_share"] = flushUs.empty() ? 0 : double(panelUs.size()) / double(flushUs.size());
    // The flush with the panel step beside the flush without it.
    state.counters["panel_ratio"] = plainUs.empty() ? 0 : median(panelUs) / median(plainUs);
    const double floorMedian = median(floorUs), floorP99 = p99(floorUs);
    state.counters["floor_median_us"] = floorMedian;
    state.counters["floor_p99_us"] = floorP99;
    state.counters["floor_passes"] = floorPasses + double(floorPart) / double(std::max<size_t>(1, flat.Positions.size()));
    state.counters["panel_median_floor_ratio"] = floorMedian > 0 ? median(panelUs) / floorMedian : 0;
    state.counters["panel_p99_floor_ratio"] = floorP99 > 0 ? p99(panelUs) / floorP99 : 0;
    state.counters["p99_floor_ratio"] = floorP99 > 0 ? p99(flushUs) / floorP99 : 0;
}
BENCHMARK(BM_TickWithDockBound)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // ONDEL_BENCH_ITERATIONS=n: the panel steps run n steps exactly (for callgrind).
    // The flushes too (TickPipeline::FlushTicks, after a warm-up of 700).
    if (const int n = qEnvironmentVariableIntValue("ONDEL_BENCH_ITERATIONS"); n > 0) {
        benchmark::RegisterBenchmark("Counted/BM_RecomputeAccountPanelAfterTicks", BM_RecomputeAccountPanelAfterTicks)
            ->Arg(1)
            ->Arg(50)
            ->Iterations(n)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("Counted/BM_TickWithDockBound", BM_TickWithDockBound)
            ->Arg(1)
            ->Arg(8)
            ->Arg(32)
            ->Iterations(n)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
