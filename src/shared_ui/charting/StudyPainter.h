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
// The static layer holds every bar but the live one; a tick moves only the live bar's part and the values the
// legends show, so those are painted by the dynamic pass (Live), with the ranges the static layer kept. The
// legend's rectangles go to the frame's answer.
class StudyPainter {
public:
    static constexpr float VolumeAreaShare = 0.14f;
    static constexpr float LegendRowH = 20;
    static constexpr float LegendBtn = 18;

    static void Overlay(const ChartFrame& f, ChartCanvas& c, const charting::ActiveIndicator& study,
                        const charting::IndicatorResult& result, int first, int last);
    static void Polyline(const ChartFrame& f, ChartCanvas& c, const std::vector<double>& values, int first, int last,
                         const std::function<double(double)>& y, const ChartPaint& paint);
    // The live bar's volume grows with every tick: it counts with this much room above it, so the bars keep their
    // scale while it grows instead of repainting the static layer on every tick.
    static constexpr double LiveVolumeRoom = 1.08;
    // The highest volume of bars first … end − 1, the live bar (index live) counted with its room.
    static double VolumeHi(const charting::IndicatorResult& result, int first, int end, int live = -1);
    static void VolumeOverlay(const ChartFrame& f, ChartCanvas& c, const charting::IndicatorResult& result, int first,
                              int last, double volHi);
    // The range of a sub-pane over bars first … end − 1, as its scale shows it.
    static std::pair<double, double> SubpaneRange(const charting::ActiveIndicator& study,
                                                  const charting::IndicatorResult& result, int first, int end);
    // A sub-pane's frame, scale and levels with its range over first … end − 1, and its lines through bar
    // last − 1; the pane goes to the frame's CachedPanes.
    static void Subpane(ChartFrame& f, ChartCanvas& c, const charting::ActiveIndicator& study,
                        const charting::IndicatorResult& result, int first, int end, int last, float top,
                        float height);
    // What a tick changes: each sub-pane's live bar, the price pane's legend and the sub-panes' legend rows.
    static void Live(ChartFrame& f, ChartCanvas& c);
    // Whether the live bar's study values, when bars first … end − 1 show it, still lie inside the volume high and
    // every sub-pane's range the static layer was painted with. Like the price pane's, those ranges stand until a
    // tick leaves them; then the static layer is painted again.
    static bool RangesHold(const charting::ChartModel& m, int first, int end, const ChartFrameOutput& painted);
    static void LevelLabel(const ChartFrame& f, ChartCanvas& c, const QString& text, float axisX, float y);
    static void Legend(ChartFrame& f, ChartCanvas& c, int index);
    static float LegendRow(ChartFrame& f, ChartCanvas& c, const charting::ActiveIndicator& study, const QString& text,
                           float x, float b, const ChartPaint& textPaint);
    static void Eye(const ChartFrame& f, ChartCanvas& c, const QRectF& r, bool crossed, quint32 color);
    static void LegendToggle(ChartFrame& f, ChartCanvas& c, float x, float y, int count);
};

}  // namespace ondel::chartui
