#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/records/CandleRow.h"

#include <QList>
#include <QString>

#include <chrono>

namespace ondel::charting {

// Judges a server answer to a candle request before it becomes the newest page of a chart.
class CandleAnswerRule {
public:
    enum class Verdict { Accept = 0, RejectFallbackSource = 1, RejectTooOld = 2, RejectEmpty = 3 };

    static inline const QString SourceHeader = QStringLiteral("x-market-data-source");
    static inline const QString FallbackSource = QStringLiteral("ruze-fallback");
    static constexpr std::chrono::milliseconds WallClockLimit = std::chrono::hours(24 * 10);

    // Null when the answer carries no such header.
    template <typename T>
    static QString SourceOf(const api::ApiResult<T>& r) {
        const auto it = r.Headers().constFind(SourceHeader);
        return it == r.Headers().cend() ? QString() : *it;
    }

    static Verdict Judge(bool newestPage, const QString& source, const QList<api::CandleRow>& rows, qint64 referenceMs,
                         const QString& tf, qint64 nowMs);
    static bool Accepted(Verdict v) { return v == Verdict::Accept; }
    static std::chrono::milliseconds Tolerance(const QString& tf);
    static qint64 NewestMs(const QList<api::CandleRow>& rows);
    static QString Name(Verdict v);
};

}  // namespace ondel::charting
