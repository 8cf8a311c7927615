#pragma once

#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"
#include "shared_ui/charting/ChartRenderer.h"

#include <QList>

namespace ondel::chartui {

// The crosshair under the pointer with its price and time plates, the line mirrored from another chart,
// the EMA tails of the live bar, and the crosshair overlay: small pieces laid over the composed frame, so
// a pointer move repaints a few thousand pixels and no layer.
class CrosshairPainter {
public:
    // The centre of the device pixel that holds v.
    static double Snap(double v, double scale) { return (std::floor(v * scale) + 0.5) / scale; }
    // The crosshair's point for the hover point, its bar (none outside the candles) and its line positions.
    struct Cross {
        QPointF Point;
        std::optional<int> Bar;
        double X = 0, Y = 0;
    };
    static std::optional<Cross> At(const ChartFrame& f, double scale);
    static void Lines(const ChartFrame& f, ChartCanvas& c);
    static void Plates(ChartFrame& f, ChartCanvas& c);
    static void Synced(const ChartFrame& f, ChartCanvas& c);
    // The mirrored line's x: the bar nearest the other chart's time (ties to the earlier); none off the plot.
    static std::optional<double> SyncedX(const ChartFrame& f);
    static void EmaTail(const ChartFrame& f, ChartCanvas& c, const std::vector<double>& values, int index,
                        const ChartPaint& paint);
    static QRectF PlotClip(const ChartFrame& f) { return {0, 0, f.PlotRight(), f.PlotBottom()}; }
    // The overlay as pieces: the two lines (cut around the placed labels), the plates and the hover note.
    static QList<ChartOverlayPiece> Overlay(ChartFrame& f);
};

}  // namespace ondel::chartui
