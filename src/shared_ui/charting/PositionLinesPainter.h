#pragma once

#include "shared/charting/PositionGrouping.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"
#include "shared_ui/charting/LabelPlacer.h"

#include <QList>
#include <QString>

#include <utility>

namespace ondel::chartui {

// The open positions on the price pane: entry lines of each position or group, stop-loss and take-profit
// legs, the preview of a leg about to be added and the line of a drag. Texts go to the frame's labels.
class PositionLinesPainter {
public:
    static constexpr int MaxTagsPerSide = 20;
    static constexpr int MaxMemberRows = 40;

    // `tagsOnly`: only the position tags and the groups, with no call on the canvas.
    static void Paint(ChartFrame& f, ChartCanvas& c, DynamicPass& pass, bool tagsOnly = false);
    struct Rows {
        QList<std::pair<QString, bool>> Texts;
        QList<QList<charting::LabelRun>> Runs;
    };
    static Rows MemberRows(const QList<charting::PositionGrouping::Entry>& members, int digits, const QString& currency);
};

}  // namespace ondel::chartui
