/*
 * Loads a chart control with the same fixed data on each run, so figures from different runs can
 * be compared. The candles come from sine waves, and the studies, series, positions, pending
 * orders and drawings are then handed to the control in that order. The caller picks prices that
 * suit the range it shows, and gets the primary position back, for example to find its stop-loss
 * line.
 */
#pragma once

#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/ChartControl.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <memory>

namespace ondel::bench {

// The busy chart of the chart control's benchmarks: 10,000 one-minute candles swinging around 1.1, EMA, BOLL and
// RSI, 50 positions (the first one primary, opened at `base`, each 0.0001 above the last) with stop-loss and
// take-profit, 20 pending orders from just below `base`, and 300 drawings between `lo` and `hi`.
inline std::shared_ptr<charting::PositionOverlay> FeedBusyChart(charting::ChartControl& chart, double base, double lo,
                                                               double hi) {
    using namespace charting;
    constexpr int candles = 10'000;
    constexpr qint64 minute = 60'000;
    const qint64 t0 = QDateTime(QDate(2024, 7, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    auto series = std::make_shared<CandleSeries>("EURUSD", "M1");
    CandleSeries::Rows rows;
    for (int i = 0; i < candles; ++i) {
        // The slow wave takes about 251 candles a turn and the ripple under 4; opens stay between
        // 1.0977 and 1.1023.
        const double p = 1.1 + 0.002 * std::sin(i / 40.0) + 0.0003 * std::sin(i * 1.7);
        rows.append({t0 + i * minute, p, p + 0.0002, p - 0.0002, p + 0.00005, t0 + i * minute + 59'000, 20});
    }
    series->Load(rows);
    chart.SetStudies({ActiveIndicator::WithDefaults(IndicatorKind::EMA), ActiveIndicator::WithDefaults(IndicatorKind::BOLL),
                      ActiveIndicator::WithDefaults(IndicatorKind::RSI)});
    chart.SetSeries(series, 5);
    auto others = std::make_shared<QList<PositionOverlay>>();
    for (int i = 0; i < 50; ++i) {
        PositionOverlay p;
        p.PositionId = QStringLiteral("p%1").arg(i);
        p.IsBuy = i % 2 == 0;
        p.Volume = 0.1;
        p.OpenPrice = base + 0.0001 * i;
        // A buy has its stop below the open price and a sell above it: with `base` 1.1005 the
        // first, a buy, gets 1.0996 and its target 1.1016.
        p.SlPrice = p.OpenPrice + (p.IsBuy ? -0.0009 : 0.0009);
        p.TpPrice = p.OpenPrice + (p.IsBuy ? 0.0011 : -0.0011);
        p.Digits = 5;
        p.ContractSize = 100000;
        others->append(p);
    }
    // Taken out of the list, not copied, so the primary is not also among the others; 49 remain
    // there.
    auto primary = std::make_shared<PositionOverlay>(others->takeFirst());
    chart.SetPositions(primary, others);
    QList<PendingOverlay> orders;
    for (int i = 0; i < 20; ++i) {
        PendingOverlay o;
        o.OrderId = QStringLiteral("o%1").arg(i);
        o.EntryPrice = base - 0.0005 + 0.0002 * i;
        o.SlPrice = o.EntryPrice - 0.0005;
        o.Digits = 5;
        orders.append(o);
    }
    chart.SetPendingOrders(orders);
    auto drawings = std::make_shared<DrawingList>();
    // Drawings start at candle 9,800 or later and end at 9,969 at the latest, so they all lie over
    // the newest 200 candles.
    const qint64 first = t0 + qint64(candles - 200) * minute;
    for (int i = 0; i < 300; ++i) {
        const auto kind = i % 3 == 0 ? DrawingKind::TrendLine : i % 3 == 1 ? DrawingKind::Rectangle : DrawingKind::Fibonacci;
        const double y = lo + (hi - lo) * (i % 60) / 60.0;
        drawings->append(ChartDrawing::New(kind, first + (i % 150) * minute, y, first + (i % 150 + 20) * minute, y + 0.0004));
    }
    chart.SetDrawings(drawings);
    return primary;
}

}  // namespace ondel::bench
