// A case measured beside its baseline in one benchmark: the two run in turns, so that a changing load
// on the machine falls on both alike, and the counter "ratio" prints case time / baseline time.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace ondel::bench {

template <typename Case, typename Baseline>
void BesideBaseline(benchmark::State& state, Case&& subject, Baseline&& baseline) {
    using Clock = std::chrono::steady_clock;
    Clock::duration caseTime{};
    Clock::duration baselineTime{};
    bool caseFirst = true;
    for (auto _ : state) {
        // Turns change order so that neither always runs on the other's warm caches.
        const auto t0 = Clock::now();
        if (caseFirst)
            subject();
        else
            baseline();
        const auto t1 = Clock::now();
        if (caseFirst)
            baseline();
        else
            subject();
        const auto t2 = Clock::now();
        caseTime += caseFirst ? t1 - t0 : t2 - t1;
        baselineTime += caseFirst ? t2 - t1 : t1 - t0;
        caseFirst = !caseFirst;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["case_us"] = std::chrono::duration<double, std::micro>(caseTime).count() / iterations;
    state.counters["baseline_us"] = std::chrono::duration<double, std::micro>(baselineTime).count() / iterations;
    state.counters["ratio"] = baselineTime.count() > 0 ? static_cast<double>(caseTime.count()) / static_cast<double>(baselineTime.count()) : 0;
}

}  // namespace ondel::bench
