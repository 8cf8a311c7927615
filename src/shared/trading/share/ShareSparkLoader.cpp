/*
 * Loads the candles that cover a trade's life and has them built into the points of a price line.
 * The open time is parsed first, the span picks the timeframe, and the fetched bars go to
 * ShareSpark::Build. Bad times, a refused request and an exception all end as nullopt, so the
 * caller has one failure case to handle.
 */
#include "shared/trading/share/ShareSparkLoader.h"

#include "shared/api/ApiClient.h"
#include "shared/async/Cancel.h"
#include "shared/core/TimeText.h"
#include "shared/trading/history/ShareSpark.h"

namespace ondel::trading {

std::optional<qint64> ShareSparkLoader::ParseMs(const QString& text) { return core::TimeText::ParseUtcMs(text.trimmed()); }

// The strings are taken by value because the coroutine outlives the call expression; `api` is a
// reference and must live until the task ends.
QCoro::Task<std::optional<QList<double>>> ShareSparkLoader::LoadAsync(api::ApiClient& api, QString symbol, QString openIso,
                                                                      qint64 endMs, double entry, double exit, bool isBuy,
                                                                      bool closed) {
    const auto openMs = ParseMs(openIso);
    // An unreadable open time or a span of zero or less leaves nothing to draw, so no request is
    // sent.
    if (!openMs || *openMs >= endMs)
        co_return std::nullopt;
    const auto [timeframe, barMs] = ShareSpark::PickTimeframe(endMs - *openMs);
    try {
        async::CancelScope limit(async::QtDispatcher::Instance(), TimeoutMs);
        // One bar is added so the bar in which the trade closed is not cut off: with 60000 ms bars
        // the limit is endMs + 60000.
        const std::optional<qint64> before = closed ? std::optional<qint64>(endMs + barMs) : std::nullopt;
        const auto answer = co_await api.FetchCandlesAsync(symbol, timeframe, MaxCandles, before, limit.Token());
        if (!answer.Result.Ok())
            co_return std::nullopt;
        co_return ShareSpark::Build(answer.Result.Value(), *openMs, endMs, barMs, entry, exit, isBuy);
    } catch (...) {
        co_return std::nullopt;
    }
}

}  // namespace ondel::trading
