#pragma once

#include <QString>
#include <QStringList>

namespace ondel::charting {

// The eight chart timeframes and their bucket arithmetic. Times are Unix milliseconds in UTC.
class Timeframe {
public:
    static const QStringList& All();
    static inline const QString MarketClosedLabel = QStringLiteral("Market closed");

    // Throws std::out_of_range ("tf: unknown timeframe") for a code outside the table; codes are case-sensitive.
    static qint64 BucketMs(const QString& tf);
    static qint64 BucketStart(qint64 unixMs, const QString& tf, qint64 gridOffsetMs = 0);
    static qint64 GridOffset(qint64 bucketStartMs, const QString& tf);
    static qint64 MsToClose(qint64 unixMs, const QString& tf, qint64 gridOffsetMs = 0);
    static QString Countdown(qint64 msLeft);
    static QString CountdownText(qint64 nowMs, const QString& tf, bool marketClosed, qint64 gridOffsetMs = 0);
    // Any other code comes back unchanged.
    static QString Label(const QString& tf);

    // Never negative: ((a mod b) + b) mod b.
    static qint64 Mod(qint64 a, qint64 b) { return ((a % b) + b) % b; }
};

}  // namespace ondel::charting
