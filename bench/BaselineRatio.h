// A case measured beside its baseline in one benchmark: the two run in turns, so that a changing load
// on the machine falls on both alike, and the counter "ratio" prints case time / baseline time. On a busy
// machine the thread's own CPU time ("cpu_ratio") is the steadier figure: waits for a core count in neither.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace ondel::bench {

template <typename Case, typename Baseline>
void BesideBaseline(benchmark::State& state, Case&& subject, Baseline&& baseline) {
    using Clock = std::chrono::steady_clock;
    const auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
    };
    Clock::duration caseTime{};
    Clock::duration baselineTime{};
    double caseCpu = 0;
    double baselineCpu = 0;
    bool caseFirst = true;
    for (auto _ : state) {
        // Turns change order so that neither always runs on the other's warm caches.
        const double c0 = cpuNow();
        const auto t0 = Clock::now();
        if (caseFirst)
            subject();
        else
            baseline();
        const auto t1 = Clock::now();
        const double c1 = cpuNow();
        if (caseFirst)
            baseline();
        else
            subject();
        const auto t2 = Clock::now();
        const double c2 = cpuNow();
        caseTime += caseFirst ? t1 - t0 : t2 - t1;
        baselineTime += caseFirst ? t2 - t1 : t1 - t0;
        caseCpu += caseFirst ? c1 - c0 : c2 - c1;
        baselineCpu += caseFirst ? c2 - c1 : c1 - c0;
        caseFirst = !caseFirst;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["case_us"] = std::chrono::duration<double, std::micro>(caseTime).count() / iterations;
    state.counters["baseline_us"] = std::chrono::duration<double, std::micro>(baselineTime).count() / iterations;
    state.counters["ratio"] = baselineTime.count() > 0 ? static_cast<double>(caseTime.count()) / static_cast<double>(baselineTime.count()) : 0;
    state.counters["cpu_ratio"] = baselineCpu > 0 ? caseCpu / baselineCpu : 0;
}

}  // namespace ondel::bench
