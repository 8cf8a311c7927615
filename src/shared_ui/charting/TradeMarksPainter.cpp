#include "shared_ui/charting/TradeMarksPainter.h"

namespace ondel::chartui {

void TradeMarksPainter::Alerts(const ChartFrame&, ChartCanvas&) {}
void TradeMarksPainter::History(ChartFrame& f, ChartCanvas&) { f.Out.TradeHistoryHits.clear(); }
void TradeMarksPainter::Marker(const ChartFrame&, ChartCanvas&) {}

}  // namespace ondel::chartui
