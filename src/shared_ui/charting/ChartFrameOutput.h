#pragma once

#include "shared/charting/ChartLabelHit.h"
#include "shared/charting/EdgeMarkers.h"
#include "shared/charting/PositionGrouping.h"
#include "shared/charting/TradeMarker.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ondel::chartui {

// What a painted frame hands back to the chart control: the view it was painted in (for pointer mapping)
// and the hit lists of what it drew. A new object for every frame, never changed after it is published, so
// the UI thread reads a whole frame's answer or the previous one.
struct ChartFrameOutput {
    // The view: the price range shown, the auto range before easing and manual scaling, the fractional
    // index of the leftmost bar, the pitch, the price pane's height and the volume overlay's high.
    double CachedHi = 1;
    double CachedLo = 0;
    double CachedAutoHi = 1;
    double CachedAutoLo = 0;
    double CachedLeftGlobal = 0;
    double CachedPitch = 7;
    float CachedMainH = 0;
    double CachedVolHi = 0;
    // Each sub-pane as the static layer painted it: its rows and value range. The dynamic pass draws the live
    // bar's part and the legend rows with the same mapping.
    struct Pane {
        float Top = 0, Height = 0;
        double Lo = 0, Hi = 1;
        bool operator==(const Pane&) const = default;
    };
    QList<Pane> CachedPanes;

    // Legend (rectangles in control units).
    struct LegendRow {
        QString StudyId;
        QRectF Row, Eye, Gear, Close;
    };
    struct LegendHit {
        QRectF Rect;
        QString StudyId;
    };
    QList<LegendRow> LegendRows;
    QList<LegendHit> LegendHits;
    QRectF LegendToggle;

    // Trading labels.
    QList<charting::ChartLabelHit> LabelHits;
    struct LeftLabel {
        float Wanted = 0;
        float Drawn = 0;
        QString Text;
    };
    QList<LeftLabel> LastLeftLabels;
    std::optional<QRectF> LastSelectedTagRect;
    bool LastCrossHover = false;
    // Set when this frame's pointer hovers a group label (the key may be empty); none leaves it as it was.
    std::optional<QString> ExpandedPositionGroup;
    bool ExpandedPositionGroupCleared = false;
    std::optional<QRectF> LastExpandedPanel;
    struct EdgeMarkerShown {
        charting::EdgeMarkers::Edge Edge = charting::EdgeMarkers::Edge::None;
        float X = 0, Y = 0;
        QString PriceText, Text;
    };
    struct EdgeSummaryShown {
        charting::EdgeMarkers::Edge Edge = charting::EdgeMarkers::Edge::None;
        int Count = 0;
        QString Text;
        float X = 0, Y = 0;
    };
    QList<EdgeMarkerShown> LastEdgeMarkers;
    QList<EdgeSummaryShown> LastEdgeSummaries;
    QList<charting::PositionGrouping::Group> PositionLabelGroups;
    bool PnlAlways = false;

    // Trade history arrows (centre points).
    struct TradeHit {
        charting::TradeHistoryMark Mark;
        bool IsExit = false;
        double X = 0, Y = 0;
    };
    QList<TradeHit> TradeHistoryHits;

    // The colour a drawing of the theme's colour (0) is painted in on this frame's background: its swatch shows it.
    quint32 DrawingInk = 0xFF000000u;

    // Crosshair plates of the last overlay paint.
    QString LastCrossPrice;
    QString LastCrossTime;

    // Probe values for diagnostics and tests.
    QStringList LastTimeAxisLabels;
    int LastBidAskLinesDrawn = 0;
    int LastOrderAxisPlates = 0;
    QList<float> LastAxisPlateYs;
    int LastTradeHistoryMarks = 0;
    int PositionToolAxisPlates = 0;
};

using ChartFrameOutputPtr = std::shared_ptr<const ChartFrameOutput>;

}  // namespace ondel::chartui
