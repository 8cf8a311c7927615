/*
 * Measures named stages of work and keeps the results in one process-wide store. Begin gives a
 * start stamp, and End turns it into a duration that is added to the stage's totals and to a
 * bounded queue of events. Dump reports from the totals and Timeline from the queue. The switch
 * and the counter are atomics read without the lock, while totals and events share one mutex.
 */
#include "app/services/OrderProf.h"

#include "shared/core/Decimal.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <chrono>
#include <deque>
#include <mutex>

namespace ondel::app {

namespace {

struct Stat {
    int Count = 0;
    double TotalMs = 0;
    double MaxMs = 0;
};

struct Event {
    QString Stage;
    qint64 Start = 0;
    qint64 End = 0;
};

qint64 SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Store {
    std::atomic<bool> on{qgetenv("ONDEL_ORDERPROF") == "1"};
    std::atomic<OrderProf::Counter> counter{nullptr};
    std::mutex lock;
    QHash<QString, Stat> stats;
    std::deque<Event> events;
};

Store& TheStore() {
    // Built on first use, which the language makes thread-safe, so the environment variable is
    // read at that moment.
    static Store store;
    return store;
}

// With Frequency at one tick per nanosecond, a span of 2,500,000 ticks gives 2.5 ms.
double Ms(qint64 from, qint64 to) { return double(to - from) * 1000.0 / double(OrderProf::Frequency); }

QString ProfFixed(double value, QStringView pattern, int width) {
    return core::Decimal::Format(value, pattern).rightJustified(width);
}

}  // namespace

bool OrderProf::On() { return TheStore().on.load(std::memory_order_relaxed); }

void OrderProf::Switch(bool on) { TheStore().on.store(on); }

void OrderProf::SetCounter(Counter counter) { TheStore().counter.store(counter); }

qint64 OrderProf::Now() {
    const Counter c = TheStore().counter.load();
    return c ? c() : SteadyNs();
}

qint64 OrderProf::Begin() {
    if (!On())
        return 0;
    // 0 means "not measured": a counter that happens to read 0 is moved by one tick.
    const qint64 now = Now();
    return now == 0 ? 1 : now;
}

void OrderProf::End(const QString& stage, qint64 start) {
    // The start stamp decides, not the switch: a stage begun while the profiler was on is still
    // recorded if it has been switched off since.
    if (start == 0)
        return;
    // Read before the lock is taken, so a wait for the mutex is not counted as part of the stage.
    const qint64 now = Now();
    const double ms = Ms(start, now);
    Store& s = TheStore();
    const std::lock_guard guard(s.lock);
    auto it = s.stats.find(stage);
    if (it == s.stats.end())
        s.stats.insert(stage, {1, ms, ms});
    else {
        ++it->Count;
        it->TotalMs += ms;
        it->MaxMs = std::max(it->MaxMs, ms);
    }
    // One event in and at most one out keeps the queue within MaxEvents. The totals above still
    // count the events that were dropped.
    s.events.push_back({stage, start, now});
    if (s.events.size() > size_t(MaxEvents))
        s.events.pop_front();
}

void OrderProf::Reset() {
    Store& s = TheStore();
    const std::lock_guard guard(s.lock);
    s.stats.clear();
    s.events.clear();
}

int OrderProf::EventCount() {
    Store& s = TheStore();
    const std::lock_guard guard(s.lock);
    return int(s.events.size());
}

QString OrderProf::Dump() {
    // The rows are copied under the lock, then sorted and formatted outside it, so stages that end
    // meanwhile wait only for the copy.
    QList<std::pair<QString, Stat>> rows;
    {
        Store& s = TheStore();
        const std::lock_guard guard(s.lock);
        for (auto it = s.stats.cbegin(); it != s.stats.cend(); ++it)
            rows.append({it.key(), it.value()});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.TotalMs > b.second.TotalMs; });
    QString out;
    // A stage enters the table with a count of 1, so the mean never divides by zero.
    for (const auto& [stage, st] : rows)
        out += QStringLiteral("  ") + stage.leftJustified(28) + QStringLiteral(" n=") + QString::number(st.Count).rightJustified(4) +
               QStringLiteral(" total=") + ProfFixed(st.TotalMs, u"0.0", 8) + QStringLiteral(" ms  mean=") +
               ProfFixed(st.TotalMs / st.Count, u"0.00", 7) + QStringLiteral("  max=") + ProfFixed(st.MaxMs, u"0.0", 7) +
               QStringLiteral("\r\n");
    return out;
}

QString OrderProf::Timeline(qint64 fromTs, qint64 toTs) {
    QList<Event> picked;
    {
        Store& s = TheStore();
        const std::lock_guard guard(s.lock);
        // An event that began before the window counts if it reaches into it. For a window from 10
        // to 20 ms, a stage from 5 to 12 ms is picked and its offset is -5 ms.
        for (const Event& e : s.events)
            if (e.End >= fromTs && e.Start <= toTs && Ms(e.Start, e.End) >= 1.0)
                picked.append(e);
    }
    std::stable_sort(picked.begin(), picked.end(), [](const Event& a, const Event& b) { return a.Start < b.Start; });
    QString out;
    for (const Event& e : picked)
        out += QStringLiteral("    +") + ProfFixed(Ms(fromTs, e.Start), u"0.0", 7) + QStringLiteral(" ms  ") + e.Stage.leftJustified(28) +
               u' ' + core::Decimal::Format(Ms(e.Start, e.End), u"0.0") + QStringLiteral(" ms\r\n");
    return out;
}

}  // namespace ondel::app
