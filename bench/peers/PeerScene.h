// The scene both sides of the chart zoom comparison draw: plain C++, so that the Qt 5 peer program and our
// benchmark read the same candles, size, visible ranges, zoom steps and studies.
#pragma once

#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <vector>

namespace ondel::peers {

constexpr int Width = 1600;
constexpr int Height = 900;
constexpr int CandleCount = 10000;
constexpr int Zooms = 200;          // timed zoom steps (after one untimed frame)
constexpr double PlotWidth = 1538;  // our chart's plot left of its price axis
constexpr std::int64_t FirstBarMs = 1772409600000;   // 2026-03-02 00:00 UTC
constexpr std::int64_t BarMs = 3600000;               // hourly bars

struct Bar {
    std::int64_t StartMs;
    double O, H, L, C;
};

// n hourly candles waving around 1.1 (the chart tests' model).
inline std::vector<Bar> MakeBars(int n = CandleCount) {
    std::vector<Bar> bars;
    bars.reserve(n);
    const double price = 1.1, unit = price * 0.002;
    for (int i = 0; i < n; ++i) {
        const double o = price + unit * std::sin(i * 0.21);
        const double c = price + unit * std::sin((i + 1) * 0.21);
        bars.push_back({FirstBarMs + std::int64_t(i) * BarMs, o, std::max(o, c) + unit * 0.3, std::min(o, c) - unit * 0.3, c});
    }
    return bars;
}

// The scene's two studies over the closes, as the chart defines them by default: EMA 9 (seeded with the first
// close) and Bollinger bands 20 with 2 standard deviations (middle, upper, lower; none before the 20th bar). The
// chart computes its own when its studies are set; the peer, which has none, draws these lines. Both do it once,
// before the zooms.
constexpr int EmaPeriod = 9;
constexpr int BollPeriod = 20;
constexpr double BollDeviations = 2;

struct StudyLines {
    std::vector<double> Ema, Mid, Upper, Lower;
};

inline StudyLines MakeStudies(const std::vector<Bar>& bars) {
    StudyLines s;
    const size_t n = bars.size();
    const double none = std::numeric_limits<double>::quiet_NaN();
    s.Ema.resize(n);
    s.Mid.assign(n, none);
    s.Upper.assign(n, none);
    s.Lower.assign(n, none);
    const double k = 2.0 / (EmaPeriod + 1);
    for (size_t i = 0; i < n; ++i)
        s.Ema[i] = i == 0 ? bars[0].C : k * bars[i].C + (1 - k) * s.Ema[i - 1];
    for (size_t i = BollPeriod - 1; i < n; ++i) {
        double sum = 0, squares = 0;
        for (size_t j = i + 1 - BollPeriod; j <= i; ++j)
            sum += bars[j].C;
        const double mid = sum / BollPeriod;
        for (size_t j = i + 1 - BollPeriod; j <= i; ++j)
            squares += (bars[j].C - mid) * (bars[j].C - mid);
        const double d = std::sqrt(squares / BollPeriod);
        s.Mid[i] = mid;
        s.Upper[i] = mid + BollDeviations * d;
        s.Lower[i] = mid - BollDeviations * d;
    }
    return s;
}

// The bar pitch in pixels of zoom step i: in and out by 10 % in turn, the latest bar kept at the right edge.
inline double PitchAt(int i) { return i % 2 ? 7.0 : 7.7; }
// How many bars the plot shows at that pitch.
inline double BarsInView(int i) { return PlotWidth / PitchAt(i); }

// The timing both sides print: this thread's CPU time, and the q-quantile of a run's figures.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double At(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * v.size()))];
}

// Runs `zoomTo(0 … zooms - 1)` with callgrind counting only these calls, and times each by wall and by this
// thread's CPU, in milliseconds.
struct ZoomTimes {
    std::vector<double> Wall, Cpu;
};

template <class ZoomTo>
ZoomTimes TimeZooms(int zooms, const ZoomTo& zoomTo) {
    ZoomTimes t;
    CALLGRIND_START_INSTRUMENTATION;
    for (int i = 0; i < zooms; ++i) {
        const double c0 = ThreadCpuMs();
        const auto w0 = std::chrono::steady_clock::now();
        zoomTo(i);
        t.Wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - w0).count());
        t.Cpu.push_back(ThreadCpuMs() - c0);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    return t;
}

}  // namespace ondel::peers
