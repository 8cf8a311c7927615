// Money and price texts are written again for every position row on every tick. The baseline is what
// one would write by hand: std::to_chars, the same decimal rounding (15 significant digits, then half
// away from zero at the last decimal), the true minus, and one sized QString.
#include "BaselineRatio.h"

#include "shared/core/NumberFormat.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <vector>

using namespace ondel::trading;

namespace {

const std::vector<double>& Values() {
    static const std::vector<double> values = [] {
        std::vector<double> v;
        for (int i = 0; i < 1000; ++i)
            v.push_back((i % 2 ? -1 : 1) * (i * 123.456789 + 0.005 * i));
        return v;
    }();
    return values;
}

// The baseline: digits from to_chars, rounded as a decimal, written once into a sized QString.
QString ToCharsText(double value, int decimals, bool grouping, bool trimZeros) {
    char sci[40];
    const char* end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* p = sci;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[24];
    int count = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.')
            digits[count++] = *p;
    }
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+'), end, exp);
    exp -= count - 1;  // value = digits × 10^exp
    // Half away from zero at 15 significant digits, then at the last decimal shown.
    const auto roundAt = [&](int keep) {
        if (keep >= count)
            return;
        const bool up = keep >= 0 && digits[keep] >= '5';
        exp += count - std::max(keep, 0);
        count = std::max(keep, 0);
        if (up) {
            int i = count - 1;
            for (; i >= 0 && digits[i] == '9'; --i)
                digits[i] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                std::memmove(digits + 1, digits, static_cast<size_t>(count));
                digits[0] = '1';
                ++count;
            }
        }
    };
    roundAt(15);
    roundAt(count + exp + decimals);
    while (count > 0 && digits[count - 1] == '0') {
        --count;
        ++exp;
    }
    char16_t out[64];
    int n = 0;
    if (count > 0 && negative)
        out[n++] = u'\u2212';
    const int intDigits = std::max(count + exp, 1);
    for (int k = intDigits - 1; k >= 0; --k) {
        const int idx = count - 1 + exp - k;
        out[n++] = static_cast<char16_t>(idx >= 0 && idx < count ? digits[idx] : '0');
        if (grouping && k > 0 && k % 3 == 0)
            out[n++] = u',';
    }
    const int shown = trimZeros ? std::min(std::max(0, -exp), decimals) : decimals;
    if (shown > 0) {
        out[n++] = u'.';
        for (int k = 1; k <= shown; ++k) {
            const int idx = count - 1 + exp + k;
            out[n++] = static_cast<char16_t>(idx >= 0 && idx < count ? digits[idx] : '0');
        }
    }
    return QString(reinterpret_cast<const QChar*>(out), n);
}

void MoneyTexts() {
    for (double v : Values())
        benchmark::DoNotOptimize(NumberFormat::Money(v, 2));
}

void PriceTexts() {
    for (double v : Values())
        benchmark::DoNotOptimize(NumberFormat::Price(v / 1000, 5));
}

void BM_MoneyText(benchmark::State& state) {
    for (auto _ : state)
        MoneyTexts();
    state.SetItemsProcessed(state.iterations() * Values().size());
}
BENCHMARK(BM_MoneyText);

void BM_PriceText(benchmark::State& state) {
    for (auto _ : state)
        PriceTexts();
    state.SetItemsProcessed(state.iterations() * Values().size());
}
BENCHMARK(BM_PriceText);

// Both texts beside the baseline, a thousand values a turn.
void BM_MoneyTextBesideToChars(benchmark::State& state) {
    ondel::bench::BesideBaseline(state, MoneyTexts, [] {
        for (double v : Values())
            benchmark::DoNotOptimize(ToCharsText(v, 2, true, false));
    });
}
BENCHMARK(BM_MoneyTextBesideToChars);

void BM_PriceTextBesideToChars(benchmark::State& state) {
    ondel::bench::BesideBaseline(state, PriceTexts, [] {
        for (double v : Values())
            benchmark::DoNotOptimize(ToCharsText(v / 1000, 5, false, false));
    });
}
BENCHMARK(BM_PriceTextBesideToChars);

void BM_CallersPatternBesideToChars(benchmark::State& state) {
    const bool money = state.range(0) != 0;
    const QString pattern = money ? QStringLiteral("#,##0.00") : QStringLiteral("0.##");
    ondel::bench::BesideBaseline(
        state,
        [&] {
            for (double v : Values())
                benchmark::DoNotOptimize(NumberFormat::Pattern(v, pattern));
        },
        [&] {
            for (double v : Values())
                benchmark::DoNotOptimize(ToCharsText(v, 2, money, !money));
        });
    state.SetLabel(pattern.toStdString());
}
BENCHMARK(BM_CallersPatternBesideToChars)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
