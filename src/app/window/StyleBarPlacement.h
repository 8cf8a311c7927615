#pragma once

#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/drawings/ChartDrawing.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>

#include <functional>
#include <optional>

namespace ondel::charting {
class ChartControl;
}

namespace ondel::app {

// Places the drawing style bar over its chart: for a newly selected drawing at the user's saved place relative to
// the top centre (else top centre, bottom centre, bottom left: the first clear of the drawing), clear of the
// one-click strip; kept where it was while the same drawing stays selected; moved by its grip, whose drop is saved
// in "drawing-toolbar.json" in the data folder for the next run.
class StyleBarPlacement : public QObject {
    Q_OBJECT
public:
    StyleBarPlacement(QQuickItem* bar, charting::ChartControl& chart, QObject* parent = nullptr);

    // The room the one-click strip takes at the chart's top left (0 when none).
    std::function<double()> Inset;

    static QString File();
    static charting::ToolbarPlacement::Offset Load();
    static void Save(const charting::ToolbarPlacement::Offset& offset);

    // The chart's selection changed: a new drawing gets a fresh place, the one already shown keeps its place.
    void Show(const std::optional<charting::ChartDrawing>& drawing, QPointF at);
    void Place();
    charting::ToolbarPlacement::Offset Offset() const { return _offset; }

private slots:
    void GripPressed(QPointF at);
    void GripMoved(QPointF at);
    void GripReleased();

private:
    QPointer<QQuickItem> _bar;
    QPointer<charting::ChartControl> _chart;
    charting::ToolbarPlacement::Offset _offset;
    bool _dragging = false;
    QPointF _dragFrom, _dragStart;
    QString _for;
    std::optional<QPointF> _at;
    bool _placeQueued = false;
    bool _autoPlaced = false;   // placed by the rules since the drawing was selected, not by a drag
};

}  // namespace ondel::app
