#pragma once

#include "shared/charting/ChartLineInteraction.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"
#include "shared_ui/charting/LabelPlacer.h"

namespace ondel::chartui {

// Everything that changes from tick to tick, painted over the retained layers: the live bar, the axis
// plates of orders and positions, last-price and ask plates, the countdown, the history gap, previous-day
// lines, the live drawings, markers, position and pending-order lines, and the placed labels.
class DynamicPainter {
public:
    static void Paint(ChartFrame& f, ChartCanvas& c);
    static void LiveBar(const ChartFrame& f, ChartCanvas& c);
    static void PricePlates(ChartFrame& f, ChartCanvas& c);
    static void OrderAxisPlates(ChartFrame& f, ChartCanvas& c);
    static void HistoryGap(const ChartFrame& f, ChartCanvas& c);
    static void PdhPdl(const ChartFrame& f, ChartCanvas& c);
    static void PendingOrders(ChartFrame& f, ChartCanvas& c, DynamicPass& pass);
    // The paint of a line by its state: selected, else highlighted, else normal.
    static const ChartPaint& LinePaint(const ChartFrame& f, const charting::ChartLineInteraction::Line& line,
                                       const ChartPaint& normal, const ChartPaint& hi, const ChartPaint& sel);
    // The countdown's text ("Market closed" while closed).
    static QString CountdownText(const ChartFrame& f);
    static QString CountdownText(bool marketClosed, qint64 nowMs, const QString& tf, qint64 gridOffsetMs);
};

}  // namespace ondel::chartui
