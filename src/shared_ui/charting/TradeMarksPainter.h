#pragma once

#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"

namespace ondel::chartui {

// Triggered alerts, the symbol's trade history (entry and exit arrows, a tooltip for the hovered one) and
// the trade marker the terminal asked to reveal. None on compact charts.
class TradeMarksPainter {
public:
    static void Alerts(const ChartFrame& f, ChartCanvas& c);
    static void History(ChartFrame& f, ChartCanvas& c);
    static void Marker(const ChartFrame& f, ChartCanvas& c);
};

}  // namespace ondel::chartui
