/*
 * Looks timeframes up in one table and computes from their length where a bucket starts and how
 * long it still runs. CountdownText chains the steps: BucketStart, MsToClose, then Countdown. The
 * grid offset shifts the bucket boundaries and has to be the same in each call about one chart.
 */
#include "shared/charting/Timeframe.h"

#include <stdexcept>

namespace ondel::charting {

namespace {
struct Row {
    const char16_t* Code;
    qint64 Ms;
    const char16_t* Label;
};
// The order here is also the order of All().
constexpr Row Table[] = {
    {u"M1", 60'000, u"1M"},          {u"M5", 300'000, u"5M"},         {u"M15", 900'000, u"15M"},
    {u"M30", 1'800'000, u"30M"},     {u"H1", 3'600'000, u"1H"},       {u"H4", 14'400'000, u"4H"},
    {u"D1", 86'400'000, u"1D"},      {u"W1", 604'800'000, u"W"},
};

const Row* FindRow(const QString& tf) {
    if (tf.isNull())
        return nullptr;
    for (const Row& r : Table)
        if (tf == QStringView(r.Code))
            return &r;
    return nullptr;
}

QString Two(qint64 v) { return QString::number(v).rightJustified(2, u'0'); }
}  // namespace

const QStringList& Timeframe::All() {
    static const QStringList all = [] {
        QStringList l;
        for (const Row& r : Table)
            l << QString::fromUtf16(r.Code);
        return l;
    }();
    return all;
}

qint64 Timeframe::BucketMs(const QString& tf) {
    const Row* r = FindRow(tf);
    if (!r)
        throw std::out_of_range("tf: unknown timeframe");
    return r->Ms;
}

qint64 Timeframe::BucketStart(qint64 unixMs, const QString& tf, qint64 gridOffsetMs) {
    const qint64 b = BucketMs(tf);
    // Mod keeps the remainder non-negative when the time lies before the offset. For H4 with an
    // offset of 7200000, time 5400000 gives Mod(-1800000) = 12600000 and the start -7200000.
    return unixMs - Mod(unixMs - gridOffsetMs, b);
}

// Takes the offset from a known bucket start. It matters for W1, whose buckets start on Thursdays
// at offset 0, as the Unix epoch does.
qint64 Timeframe::GridOffset(qint64 bucketStartMs, const QString& tf) { return Mod(bucketStartMs, BucketMs(tf)); }

qint64 Timeframe::MsToClose(qint64 unixMs, const QString& tf, qint64 gridOffsetMs) {
    // Ranges from 1 to the full bucket; exactly on a boundary the new bucket's whole length is
    // left, not 0.
    return BucketStart(unixMs, tf, gridOffsetMs) + BucketMs(tf) - unixMs;
}

QString Timeframe::Countdown(qint64 msLeft) {
    // Rounds up, so 1 ms left still shows 0:01; zero or negative input shows 0:00.
    qint64 s = (msLeft + 999) / 1000;
    if (s < 1)
        s = 0;
    // 90061000 ms is 90061 s and reads "1d 01:01"; seconds are left out once there are days.
    // 3725000 ms reads "1:02:05".
    const qint64 d = s / 86'400, h = (s / 3'600) % 24, m = (s / 60) % 60, sec = s % 60;
    if (d > 0)
        return QString::number(d) + QStringLiteral("d ") + Two(h) + u':' + Two(m);
    if (h > 0)
        return QString::number(h) + u':' + Two(m) + u':' + Two(sec);
    return QString::number(m) + u':' + Two(sec);
}

QString Timeframe::CountdownText(qint64 nowMs, const QString& tf, bool marketClosed, qint64 gridOffsetMs) {
    if (marketClosed)
        return MarketClosedLabel;
    return Countdown(MsToClose(nowMs, tf, gridOffsetMs));
}

QString Timeframe::Label(const QString& tf) {
    const Row* r = FindRow(tf);
    return r ? QString::fromUtf16(r->Label) : tf;
}

}  // namespace ondel::charting
