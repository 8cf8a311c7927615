#pragma once

#include "shared/charting/ChartLineInteraction.h"
#include "shared/charting/ChartModel.h"
#include "shared/charting/ChartViewport.h"
#include "shared/charting/OrderAxisPlates.h"
#include "shared/charting/PositionOverlay.h"
#include "shared/charting/TradeMarker.h"
#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/IDrawingMap.h"
#include "shared/theme/Palette.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::chartui {

// Everything one chart frame is painted from, taken by the chart control when the host item asks for a
// frame. The host paints it on a worker while the UI thread runs no event (the UI thread's next event waits for
// the paint), or inside the scene graph's synchronisation step while the UI thread waits, so the pointers and
// callbacks below are read only during that paint, on the painting thread, and never kept; values are copies.
// A signal a callback raises there reaches the UI thread's receivers queued.
// Nothing here is changed by the painter: what it works out travels back in ChartFrameOutput.
struct ChartFrameInput {
    // A new version whenever anything the dynamic pass shows changed (a tick, a hover, an overlay). A frame
    // whose version, size, scale and palette equal the last painted one is served from the retained layers.
    qint64 FrameVersion = 0;
    // Rebuild the static layer (candles other than the last, range, studies, settings, viewport, size).
    bool StaticDirty = false;

    // The chart's model: candles, bar starts, symbol, timeframe, digits, EMA, studies, visual settings and
    // drawings. Required; a frame without one paints nothing.
    const charting::ChartModel* Model = nullptr;
    // The series' grid offset, for the bar countdown.
    qint64 GridOffsetMs = 0;

    // The horizontal view and the price scale.
    charting::ChartViewport Viewport;
    bool PriceScaleManual = false;
    double PriceZoom = 1;
    double PriceShift = 0;
    // The range actually shown for this frame's auto range (the control's easing); none shows the auto range.
    std::function<std::pair<double, double>(double autoLo, double autoHi)> EasedRange;
    double SubpaneHeight = 90;

    // The look: the theme palette (compared by identity; none takes the current one) and the chart's faces.
    theme::Palette::Ptr Palette;
    QString TextFamily = QStringLiteral("IBM Plex Mono");
    QString TagFamily = QStringLiteral("IBM Plex Sans");

    // Chart state of the control.
    bool ShowEma = true;
    bool Compact = false;
    bool ShowCountdown = true;
    bool MarketClosed = false;
    qint64 NowMs = 0;   // the clock of the countdown (UTC ms)
    qint64 HistoryGapFromMs = 0;
    QString HistoryGapText;
    double PrevDayHigh = 0;
    double PrevDayLow = 0;
    // A bar time (UTC ms) turned into the display zone for axis and crosshair texts; none shows UTC.
    std::function<QDateTime(qint64 utcMs)> DisplayTime;

    // Trading overlays.
    std::optional<charting::PositionOverlay> Position;
    QList<charting::PositionOverlay> OtherPositions;
    QList<charting::PendingOverlay> PendingOrders;
    charting::DragHandle Dragging = charting::DragHandle::None;
    QString DraggingPositionId;
    double DragPreviewPrice = 0;
    charting::ChartLineInteraction Lines;
    QString HoverPendingLabelId;
    std::optional<charting::ChartLineInteraction::Line> HoverLegLabel;
    bool PendingCancelOffered = false;   // someone takes pending-order cancels and the chart is not compact
    bool LegRemoveOffered = false;       // someone takes stop-loss / take-profit removals
    bool TagsOffered = false;            // someone takes closes and the chart is not compact
    struct LegPreviewState {
        QString PositionId;
        bool IsStopLoss = false;
        double Price = 0;
    };
    std::optional<LegPreviewState> LegPreview;

    // Markers.
    QList<charting::AlertMarker> AlertMarkers;
    QList<charting::TradeHistoryMark> TradeHistory;
    QString TradeHistoryCurrency;
    std::optional<charting::TradeMarker> TradeMark;
    struct TradeHover {
        charting::TradeHistoryMark Mark;
        bool IsExit = false;
        double X = 0;
        double Y = 0;
    };
    std::optional<TradeHover> HoverTrade;

    // Legend and the one-click panel.
    float TopLeftInset = 0;
    float LegendTop = 0;
    bool LegendCollapsed = false;
    QString LegendHoverId;
    QString LegendHoverPart;   // "eye", "gear", "close", "toggle" or empty
    QRectF TopRightLegend;     // empty unless set

    // Pointer and crosshair.
    std::optional<QPointF> Hover;
    bool CrosshairVisible = true;
    std::optional<qint64> SyncedCrosshairMs;
    // The crosshair point for a pointer point (magnet snapping); none uses the pointer itself.
    std::function<QPointF(QPointF)> CrosshairAt;

    // Drawings (the list itself is Model->Drawings).
    QString SelectedDrawingId;
    QString HoverDrawingId;
    QString HoverNoteId;
    std::optional<charting::ChartDrawing> LiveDrawing;
    std::optional<charting::ChartDrawing> MeasureDrawing;
    std::optional<charting::ChartDrawing> PreviewDrawing;
    std::optional<double> PointValuePerLot;
    std::optional<double> DefaultLots;
    // Handle points of a drawing in pixels; none paints no handles.
    std::function<QList<QPointF>(const charting::ChartDrawing&)> HandlePixels;
    // The control's drawing map; none lets the painter map drawings with this frame's view.
    const charting::IDrawingMap* DrawingMap = nullptr;
};

}  // namespace ondel::chartui
