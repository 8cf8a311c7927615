#pragma once

#include "shared/charting/ChartLineInteraction.h"
#include "shared/charting/OrderAxisPlates.h"
#include "shared/charting/PositionOverlay.h"

#include <QHash>
#include <QPointF>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::charting {

class ChartControl;

// The drag of one trade line (a position's stop-loss, take-profit or entry, a pending order's price or legs,
// the preview line a label's leg button shows) and the levels the chart holds meanwhile. A dragged position
// keeps the levels it had at the press, and a dropped line the level it was dropped at, until the owner has
// dealt with the change: the service re-feeds the old levels on every tick meanwhile. A drop is raised as the
// control's commit signal.
class ChartLineDrag {
public:
    struct LegPreviewLine {
        QString PositionId;
        bool IsStopLoss = true;
        double Price = 0;
        bool operator==(const LegPreviewLine&) const = default;
    };

    explicit ChartLineDrag(ChartControl& control) : _c(control) {}

    DragHandle Dragging() const { return _dragging; }
    bool Active() const { return _dragging != DragHandle::None; }
    const QString& DraggingId() const { return _draggingId; }
    double PreviewPrice() const { return _previewPrice; }
    const std::optional<LegPreviewLine>& LegPreview() const { return _legPreview; }

    // Held levels: the overlay as the chart shows it.
    PositionOverlay Shown(const PositionOverlay& p) const;
    PendingOverlay Shown(const PendingOverlay& p) const;
    bool HoldsLevels(const PositionOverlay& p) const;
    // Drops the holds the owner now feeds itself, and those of positions that are gone.
    void ReleaseConfirmed(const PositionOverlay* primary, const QList<PositionOverlay>* others);
    // Whether a hold of this position or order was dropped.
    bool EndChange(const QString& id);

    // Starts dragging a pressed line at its current level; false when the line has no level to drag.
    bool Start(const ChartLineInteraction::Line& line);
    // A press while the leg preview shows: true when it grabs the preview line (the caller captures and
    // repaints), else the preview goes.
    bool PressPreview(QPointF p);
    // A label's leg button: a pending order's new leg follows the pointer from its entry, a position's shows a preview.
    void StartPendingLeg(const PendingOverlay& order, bool stopLoss);
    void ShowPreview(const PositionOverlay& position, bool stopLoss);
    void ClearPreview();
    // The pointer at y while dragging: the preview price on the dragged level's tick.
    void MoveTo(double y);
    // The drop: holds the new level and raises the commit, unless the line did not move.
    void Commit();
    // The drag ends without a drop (capture lost, escape).
    void Cancel();

    static DragHandle EntryDragKind(const PositionOverlay& p, double price);
    static double PreviewPriceFor(const PositionOverlay& p, bool isStopLoss);

private:
    struct LevelHold {
        std::optional<std::optional<double>> Sl, Tp;   // set: the level shown, whatever the owner feeds
        std::optional<double> Entry;
    };

    int Digits() const;
    void HoldDraggedLevels(const QString& id);
    void HoldLevel(const QString& id, bool stopLoss, double price);

    ChartControl& _c;
    DragHandle _dragging = DragHandle::None;
    QString _draggingId;
    double _previewPrice = 0;
    bool _fromButton = false;
    std::optional<LegPreviewLine> _legPreview;
    bool _previewDrag = false;
    QHash<QString, LevelHold> _positionHolds;   // committed drops until the owner ends the change
    QHash<QString, LevelHold> _pendingHolds;
    std::optional<std::pair<QString, LevelHold>> _dragHold;   // the dragged position's levels at the press
};

}  // namespace ondel::charting
