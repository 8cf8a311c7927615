/*
 * Decides whether an answer may be used, by its source, its newest row and a reference time. Judge
 * runs its checks in a fixed order, and the first that applies gives the verdict: page kind,
 * source, age of the rows, then emptiness.
 */
#include "shared/charting/CandleAnswerRule.h"

#include "shared/charting/Timeframe.h"

#include <algorithm>
#include <limits>

namespace ondel::charting {

// Three buckets, but at least one hour: one-minute buckets get an hour instead of three minutes,
// four-hour buckets get twelve hours.
std::chrono::milliseconds CandleAnswerRule::Tolerance(const QString& tf) {
    return std::chrono::milliseconds(std::max<qint64>(3 * Timeframe::BucketMs(tf), 3'600'000));
}

// An empty list gives the smallest qint64, so Judge calls this after its check for rows.
qint64 CandleAnswerRule::NewestMs(const QList<api::CandleRow>& rows) {
    qint64 newest = std::numeric_limits<qint64>::min();
    for (const auto& r : rows)
        newest = std::max(newest, r.BucketStartMs);
    return newest;
}

CandleAnswerRule::Verdict CandleAnswerRule::Judge(bool newestPage, const QString& source,
                                                  const QList<api::CandleRow>& rows, qint64 referenceMs,
                                                  const QString& tf, qint64 nowMs) {
    if (!newestPage)
        return Verdict::Accept;
    if (source.trimmed().compare(FallbackSource, Qt::CaseInsensitive) == 0)
        return Verdict::RejectFallbackSource;
    if (!rows.isEmpty()) {
        const qint64 newest = NewestMs(rows);
        // Without a reference the clock decides, with at least ten days of slack; weekly buckets
        // widen that to 21 days. A row exactly at the limit still passes.
        if (referenceMs < 1) {
            const double limit = std::max(double(WallClockLimit.count()), 3.0 * double(Timeframe::BucketMs(tf)));
            if (newest < nowMs - qint64(limit))
                return Verdict::RejectTooOld;
        } else if (newest < referenceMs - Tolerance(tf).count()) {
            return Verdict::RejectTooOld;
        }
        return Verdict::Accept;
    }
    // No rows contradict a known reference time; without one, an empty history is a valid answer.
    return referenceMs > 0 ? Verdict::RejectEmpty : Verdict::Accept;
}

QString CandleAnswerRule::Name(Verdict v) {
    switch (v) {
    case Verdict::Accept: return QStringLiteral("Accept");
    case Verdict::RejectFallbackSource: return QStringLiteral("RejectFallbackSource");
    case Verdict::RejectTooOld: return QStringLiteral("RejectTooOld");
    case Verdict::RejectEmpty: return QStringLiteral("RejectEmpty");
    }
    return {};
}

}  // namespace ondel::charting
