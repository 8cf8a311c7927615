#include "shared_ui/charting/PositionLinesPainter.h"

namespace ondel::chartui {

void PositionLinesPainter::Paint(ChartFrame&, ChartCanvas&, DynamicPass&) {}

PositionLinesPainter::Rows PositionLinesPainter::MemberRows(const QList<charting::PositionGrouping::Entry>&, int,
                                                            const QString&) {
    return {};
}

}  // namespace ondel::chartui
