#include "shared/trading/smartrules/SmartRuleBackoff.h"
#include "shared/trading/smartrules/SmartRules.h"

#include <QDateTime>
#include <QList>
#include <benchmark/benchmark.h>

using namespace ondel::trading;

namespace {

struct Armed {
    QString Id;
    SmartRules::Snapshot Snap;
    SmartRules::Config Config;
    SmartRules::State State;
};

// 1,000 armed positions of one symbol, a mix of sides and rules, as the engine holds them.
QList<Armed> MakeBook() {
    QList<Armed> book;
    for (int i = 0; i < 1000; ++i) {
        const bool buy = i % 2 == 0;
        const double open = 1.08 + (i % 50) * 0.0002;
        Armed a;
        a.Id = QString::number(100000 + i);
        a.Snap = {buy, open, 0.01 * (1 + i % 20), std::nullopt, 0, 0, 5, 0.01, 0.01};
        a.Config.BreakEvenOn = i % 3 == 0;
        a.Config.PartialOn = i % 3 == 1;
        a.Config.Tp1Price = buy ? open + 0.003 : open - 0.003;
        a.Config.TrailOn = i % 2 == 1 || i % 3 == 2;
        book.append(a);
    }
    return book;
}

// One tick: every armed position evaluated, every action passed through the back-off.
// Argument 1: the price runs through the rules' triggers (most positions act); 0: a quiet tick at the
// open prices, where nothing is due (the usual case).
void BM_SmartRulesOneTickThousandPositions(benchmark::State& state) {
    QList<Armed> book = MakeBook();
    SmartRuleBackoff backoff;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const bool moving = state.range(0) == 1;
    double bid = moving ? 1.0850 : 1.0800;
    qint64 actions = 0;
    for (auto _ : state) {
        if (moving)
            bid += 0.00001;
        for (Armed& a : book) {
            if (moving) {
                a.Snap.Bid = bid;
                a.Snap.Ask = bid + 0.00012;
            } else {
                // At the open price with the trailing stop already in place.
                a.Snap.Bid = a.Snap.OpenPrice;
                a.Snap.Ask = a.Snap.OpenPrice;
                a.Snap.SlPrice = a.Snap.IsBuy ? a.Snap.OpenPrice - 0.002 : a.Snap.OpenPrice + 0.002;
            }
            SmartRules::State st = a.State;  // keep the book armed across iterations
            const QList<SmartRules::Action> due = SmartRules::Evaluate(a.Snap, a.Config, st);
            for (const SmartRules::Action& action : due)
                actions += backoff.MaySend(a.Id, action.Rule, now) ? 1 : 0;
        }
        benchmark::DoNotOptimize(actions);
    }
    state.counters["actions/tick"] = benchmark::Counter(double(actions) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * book.size());
}
BENCHMARK(BM_SmartRulesOneTickThousandPositions)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
