#pragma once

#include "shared/charting/Candle.h"
#include "shared/charting/TimeAxisLabels.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"

#include <vector>

namespace ondel::chartui {

// The price pane's unmoving part: background, session map, watermark, grids, axis texts, the candles of
// every bar but the last, and the EMA lines. Painted once per static-layer rebuild, never per tick.
class StaticLayerPainter {
public:
    // At most this many price rows, whatever the range and the digits say.
    static constexpr int MaxPriceRows = 200;

    static void Background(const ChartFrame& f, ChartCanvas& c);
    static void Watermark(const ChartFrame& f, ChartCanvas& c);
    static void VerticalGrid(const ChartFrame& f, ChartCanvas& c, const QList<charting::TimeAxisLabels::Label>& labels);
    static void PriceGrid(const ChartFrame& f, ChartCanvas& c);
    static void TimeAxis(const ChartFrame& f, ChartCanvas& c, const QList<charting::TimeAxisLabels::Label>& labels);
    static void ScaleLines(const ChartFrame& f, ChartCanvas& c);
    static QString Style(const charting::ChartModel& m);
    static void Candle(const ChartFrame& f, ChartCanvas& c, const charting::Candle& k, double x);
    static void Line(const ChartFrame& f, ChartCanvas& c);
    static void SessionMap(const ChartFrame& f, ChartCanvas& c);
    static void Ema(const ChartFrame& f, ChartCanvas& c, const std::vector<double>& series, int first, int last,
                    const ChartPaint& paint);
    // The whole layer in the order of the frame pipeline; studies and legend come from StudyPainter.
    static void Paint(ChartFrame& f, ChartCanvas& c);
};

}  // namespace ondel::chartui
