#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/records/CandleRow.h"
#include "shared/charting/CandleSeries.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <stop_token>

namespace ondel::charting {

// One asynchronous reconcile of a series with a fresh answer: wait, fetch, check that the chart still shows
// the series, reconcile, and fetch once more when the server has not yet seen the live candle.
class CandleReconcile {
public:
    static constexpr int AfterRollDelayMs = 1500;
    static constexpr int RetryDelayMs = 2500;
    static constexpr int PeriodicMs = 60000;
    static constexpr int Rows = 3;
    static constexpr int ReconnectRows = 10;
    static constexpr int MaxGapRows = 300;

    using Answer = api::ApiResult<QList<api::CandleRow>>;
    using Fetch = std::function<QCoro::Task<Answer>(std::stop_token)>;
    // A cancellable wait; it throws api::RequestCancelled when the token is cancelled.
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

    static int RollLimit(int bucketsAhead, bool marketOpen);
    static bool IsTicking(const CandleSeries* series, qint64 nowMs);

    // Throws api::RequestCancelled when cancelled during a wait; an error of fetch passes through.
    static QCoro::Task<CandleSeries::ReconcileEffect> RunAsync(CandleSeries* series, Fetch fetch,
                                                               std::function<bool()> stillCurrent, int delayMs,
                                                               std::stop_token ct, int retryDelayMs, Delay delay = {});
};

}  // namespace ondel::charting
