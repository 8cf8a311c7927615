#pragma once

#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"

namespace ondel::chartui {

// Triggered alerts, the symbol's trade history (entry and exit arrows, a tooltip for the hovered one) and
// the trade marker the terminal asked to reveal. None on compact charts. The history changes with the view
// and its list, not with ticks: the static layer paints it (and its hit list), the dynamic pass only the
// hovered trade over it.
class TradeMarksPainter {
public:
    static void Alerts(const ChartFrame& f, ChartCanvas& c);
    static void History(ChartFrame& f, ChartCanvas& c);
    static void HistoryHover(const ChartFrame& f, ChartCanvas& c);
    // Changes whenever the painted history would.
    static quint32 HistorySignature(const ChartFrameInput& in, bool shown);
    static void Marker(const ChartFrame& f, ChartCanvas& c);
};

}  // namespace ondel::chartui
