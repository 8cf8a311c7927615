#pragma once

#include "shared/charting/PaneScale.h"
#include "shared_ui/charting/ChartFrameInput.h"
#include "shared_ui/charting/ChartFrameOutput.h"
#include "shared_ui/charting/ChartPaints.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ondel::chartui {

// One frame as every painter sees it: the input, the paints, the view (visible bars, price range, pixel
// mapping) and the answer being written. Frame geometry: the price axis is the 62 px strip at the right,
// the time axis the 20 px strip below the price pane.
struct ChartFrame {
    static constexpr float AxisW = 62;
    static constexpr float TimeAxisH = 20;

    const ChartFrameInput& In;
    const charting::ChartModel& M;
    ChartPaints& Paints;
    ChartFrameOutput& Out;
    float W = 0;        // control width
    float H = 0;        // control height
    float MainH = 0;    // price pane height
    qreal Dpr = 1;
    int First = 0, End = 0, LastStatic = 0;
    // The drawings layer this frame lays over the static one (device pixels), when it is painted before the
    // dynamic pass: what that pass paints below the drawings gets the drawings' pixels over it again. Its revision
    // names its pixels; `DrawingsTiles` marks the tiles (TileW × TileH) that hold any.
    const QImage* DrawingsLayer = nullptr;
    qint64 DrawingsRevision = 0;
    const std::vector<quint8>* DrawingsTiles = nullptr;
    int DrawingsTileW = 0, DrawingsTileH = 0;

    ChartFrame(const ChartFrameInput& in, ChartPaints& paints, ChartFrameOutput& out)
        : In(in), M(*in.Model), Paints(paints), Out(out) {}

    float PlotRight() const { return W - AxisW; }
    float PlotBottom() const { return MainH - TimeAxisH; }
    int Bars() const { return int(M.Candles->size()); }
    // The mapping of a pane paneH tall with this frame's range and bars.
    charting::PaneScale Scale(double paneH) const {
        return {Out.CachedHi, Out.CachedLo, paneH, Out.CachedLeftGlobal, Out.CachedPitch};
    }
    charting::PaneScale Scale() const { return Scale(MainH); }
    double X(double i) const { return Scale().X(i); }
    double Y(double p, double paneH) const { return Scale(paneH).Y(p); }
    double Y(double p) const { return Y(p, MainH); }
    double PriceAtY(double y) const { return Scale().PriceAt(y); }
    bool InRange(double p) const { return Out.CachedLo < p && p < Out.CachedHi; }
    // The last bar whose start is at or before t; none before the first bar.
    std::optional<int> BarOf(qint64 t) const;
    QDateTime Display(qint64 utcMs) const;
    // "05 MAR 14:30" in the display zone.
    QString CrossTime(qint64 utcMs) const;

    // The price range every painter maps with: finite and positive whatever the candles hold. A flat
    // series spans a few ticks around its price; an empty one 0 … 1.
    static std::pair<double, double> SafeRange(double lo, double hi, int digits);
};

}  // namespace ondel::chartui
