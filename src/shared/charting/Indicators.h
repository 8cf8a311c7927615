#pragma once

#include "shared/charting/Candle.h"
#include "shared/charting/IndicatorKind.h"
#include "shared/charting/IndicatorResult.h"

#include <QList>
#include <QString>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace ondel::charting {

struct ActiveIndicator;

// The technical indicators: defaults, fields, levels and the computations, as pure functions.
class Indicators {
public:
    using CandleListPtr = std::shared_ptr<const QList<Candle>>;

    // The running state a full computation leaves behind at the last-but-one candle, so that a tick on the
    // last candle can update Bollinger bands and RSI without a pass over the whole series.
    struct Tail {
        qsizetype Count = 0;   // candles the state was taken on
        double AvgGain = std::numeric_limits<double>::quiet_NaN();
        double AvgLoss = std::numeric_limits<double>::quiet_NaN();
    };

    static bool IsOverlay(IndicatorKind kind);
    static QString Name(IndicatorKind kind);
    static IndicatorParamsPtr DefaultParams(IndicatorKind kind);
    static QList<std::pair<QString, QString>> ParamFields(IndicatorKind kind);
    static bool IsLevelKey(const QString& key);
    static std::vector<double> Levels(IndicatorKind kind, const IndicatorParams& params);
    static bool UsesSource(IndicatorKind kind);
    static double SourceValue(const Candle& candle, const QString& source);
    // The same list object for the close, else a copy whose closes are the source's values.
    static CandleListPtr WithSource(const CandleListPtr& candles, const QString& source);
    static IndicatorResult Compute(IndicatorKind kind, const QList<Candle>& candles, const IndicatorParams& params,
                                   Tail* tail = nullptr);
    // Updates the newest value of an MA or EMA in place; false when a full computation is needed.
    static bool TryPatchLast(const ActiveIndicator& indicator, const QList<Candle>& candles,
                             const IndicatorResult& previous);
    // TryPatchLast, and for BOLL and RSI the same in-place update of the newest values from the tail of their
    // last full computation. The values match a full computation up to rounding.
    static bool TryPatchTail(const ActiveIndicator& indicator, const QList<Candle>& candles,
                             const IndicatorResult& previous, const Tail& tail);

    // The series functions behind the computations.
    static std::vector<double> Sma(const std::vector<double>& x, int p);
    static std::vector<double> Ema(const std::vector<double>& x, int p);
    static std::vector<double> WilderSmooth(const std::vector<double>& x, int p);
};

}  // namespace ondel::charting
