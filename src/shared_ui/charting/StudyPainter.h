#pragma once

#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/IndicatorResult.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"

#include <functional>
#include <vector>

namespace ondel::chartui {

// Studies: overlays over the candles (moving averages, bands, SAR, volume), one sub-pane per visible
// oscillator with its scale, levels and legend row, and the legend of the price pane with its buttons.
// Painted into the static layer; the legend's rectangles go to the frame's answer.
class StudyPainter {
public:
    static constexpr float VolumeAreaShare = 0.14f;
    static constexpr float LegendRowH = 20;
    static constexpr float LegendBtn = 18;

    static void Overlay(const ChartFrame& f, ChartCanvas& c, const charting::ActiveIndicator& study,
                        const charting::IndicatorResult& result, int first, int last);
    static void Polyline(const ChartFrame& f, ChartCanvas& c, const std::vector<double>& values, int first, int last,
                         const std::function<double(double)>& y, const ChartPaint& paint);
    static double VolumeHi(const charting::IndicatorResult& result, int first, int end);
    static void VolumeOverlay(const ChartFrame& f, ChartCanvas& c, const charting::IndicatorResult& result, int first,
                              int last, double volHi);
    static float Subpane(ChartFrame& f, ChartCanvas& c, const charting::ActiveIndicator& study,
                         const charting::IndicatorResult& result, int first, int end, float top, float height);
    static void LevelLabel(const ChartFrame& f, ChartCanvas& c, const QString& text, float axisX, float y);
    static void Legend(ChartFrame& f, ChartCanvas& c, int index);
    static float LegendRow(ChartFrame& f, ChartCanvas& c, const charting::ActiveIndicator& study, const QString& text,
                           float x, float b, const ChartPaint& textPaint);
    static void Eye(const ChartFrame& f, ChartCanvas& c, const QRectF& r, bool crossed, quint32 color);
    static void LegendToggle(ChartFrame& f, ChartCanvas& c, float x, float y, int count);
};

}  // namespace ondel::chartui
