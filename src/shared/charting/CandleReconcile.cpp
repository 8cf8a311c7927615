/*
 * Chooses how many rows to request and runs the delayed fetch that brings a live series in line
 * with the server. RunAsync hands each good answer to CandleSeries::Reconcile and lets its effect
 * decide whether a second fetch follows.
 */
#include "shared/charting/CandleReconcile.h"

#include "shared/api/GatewayExec.h"

#include <algorithm>

namespace ondel::charting {

// In an open market, 5 buckets ahead asks for 7 rows and 400 for 300; otherwise the usual three
// are enough.
int CandleReconcile::RollLimit(int bucketsAhead, bool marketOpen) {
    return marketOpen && bucketsAhead > 1 ? std::min(bucketsAhead + 2, MaxGapRows) : Rows;
}

bool CandleReconcile::IsTicking(const CandleSeries* series, qint64 nowMs) {
    return series && series->LastTickMs > 0 && nowMs - series->LastTickMs < 120'000;
}

// The series is a plain pointer, touched just after stillCurrent has returned true, so that
// callback must turn false before the series is destroyed.
QCoro::Task<CandleSeries::ReconcileEffect> CandleReconcile::RunAsync(CandleSeries* series, Fetch fetch,
                                                                    std::function<bool()> stillCurrent, int delayMs,
                                                                    std::stop_token ct, int retryDelayMs, Delay delay) {
    using Effect = CandleSeries::ReconcileEffect;
    if (!delay)
        delay = &api::GatewayExec::PlainDelay;
    int attempt = 0;
    for (;;) {
        co_await delay(std::chrono::milliseconds(attempt > 0 ? retryDelayMs : delayMs), ct);
        if (ct.stop_requested() || !stillCurrent())
            co_return Effect::None;
        const Answer answer = co_await fetch(ct);
        // The chart may have changed during the fetch, so the check is repeated before the series
        // is modified. A failed answer ends the run without a retry.
        if (ct.stop_requested() || !stillCurrent() || !answer.Ok())
            co_return Effect::None;
        const Effect effect = series->Reconcile(answer.Value());
        if (effect != Effect::ServerBehind)
            co_return effect;
        // ServerBehind leads to one more fetch after retryDelayMs; a second one ends as None.
        if (++attempt >= 2)
            co_return Effect::None;
    }
}

}  // namespace ondel::charting
