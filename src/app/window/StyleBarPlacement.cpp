/*
 * Holds a drawing's style bar at its place over the chart and remembers where the user dragged it.
 * A selection change goes through Show, which forgets the old place for a new drawing and queues
 * one Place; a width change and a grip move end in Place too. Place hands the chart's room, the
 * bar's size and the saved offset to ChartPanelLayout and writes the answer to the bar's "place"
 * property. Releasing the grip stores the offset, which the constructor reads back on the next
 * run.
 */
#include "app/window/StyleBarPlacement.h"

#include "app/views/ChartPanelLayout.h"
#include "shared/charting/ChartControl.h"
#include "shared/io/SafeJsonFile.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>

#include <cmath>

namespace ondel::app {

using charting::ToolbarPlacement;

StyleBarPlacement::StyleBarPlacement(QQuickItem* bar, charting::ChartControl& chart, QObject* parent)
    : QObject(parent), _bar(bar), _chart(&chart), _offset(Load()) {
    if (!bar)
        return;
    bar->setProperty("ownerPlaces", true);
    connect(&chart, &charting::ChartControl::DrawingSelectionChanged, this,
            [this](const std::optional<charting::ChartDrawing>& d, QPointF at) { Show(d, at); });
    // The grip signals are looked up by name at run time, since QQuickItem declares none of them;
    // the signatures in the text must match the bar's signals and these slots exactly.
    connect(bar, SIGNAL(gripPressed(QPointF)), this, SLOT(GripPressed(QPointF)));
    connect(bar, SIGNAL(gripMoved(QPointF)), this, SLOT(GripMoved(QPointF)));
    connect(bar, SIGNAL(gripReleased()), this, SLOT(GripReleased()));
    // The bar's width follows its content once it has refreshed for the drawing: a bar not moved by hand since the
    // drawing was selected is placed afresh for its new size, else kept where it is, clamped.
    connect(bar, &QQuickItem::widthChanged, this, [this] {
        if (!_at || _dragging)
            return;
        if (_autoPlaced)
            _at.reset();
        Place();
    });
}

QString StyleBarPlacement::File() {
    return QDir(charting::ChartAccountScope::DefaultDirectory()).filePath(QStringLiteral("drawing-toolbar.json"));
}

ToolbarPlacement::Offset StyleBarPlacement::Load() {
    QFile f(File());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ToolbarPlacement::FromJson(f.readAll());
}

void StyleBarPlacement::Save(const ToolbarPlacement::Offset& offset) {
    // A failed save leaves the place for this run only.
    QDir().mkpath(charting::ChartAccountScope::DefaultDirectory());
    io::SafeJsonFile::Save(File(), QString::fromUtf8(ToolbarPlacement::ToJson(offset)), false);
}

void StyleBarPlacement::Show(const std::optional<charting::ChartDrawing>& drawing, QPointF at) {
    // An x that is not a number counts as no selection. Clearing _for too gives the same drawing a
    // fresh place when it is selected again.
    if (!drawing || std::isnan(at.x())) {
        _for.clear();
        _at.reset();
        return;
    }
    if (drawing->Id() != _for) {
        _for = drawing->Id();
        _at.reset();
        _autoPlaced = true;
    }
    // The bar refreshes for the drawing on the same signal: measure it once that has run.
    if (std::exchange(_placeQueued, true))
        return;
    QMetaObject::invokeMethod(this, [this] {
        _placeQueued = false;
        Place();
    }, Qt::QueuedConnection);
}

void StyleBarPlacement::Place() {
    if (!_bar || !_chart || (!_bar->isVisible() && !_chart->SelectedDrawing()))
        return;
    ChartPanelLayout::StyleBarRoom room;
    room.PlotW = _chart->Width() - 62;
    room.PlotH = _chart->MainHeight() - 20;
    room.BarW = std::max(0.0, _bar->width());
    room.BarH = std::max(0.0, _bar->height());
    room.Saved = _offset;
    if (const auto box = _chart->SelectionBox())
        room.Box = ToolbarPlacement::Rect{box->Left, box->Top, box->Right, box->Bottom};
    room.Dragging = _dragging;
    // During a drag the kept place is withheld, so the bar follows the offset set by GripMoved
    // instead of staying where it was.
    room.At = _dragging ? std::nullopt : _at;
    room.Inset = Inset ? Inset() : 0;
    const QPointF p = ChartPanelLayout::PlaceStyleBar(room);
    _at = p;
    _bar->setProperty("place", p);
}

void StyleBarPlacement::GripPressed(QPointF at) {
    if (!_bar)
        return;
    _dragging = true;
    _autoPlaced = false;
    _dragFrom = at;
    _dragStart = _bar->property("place").toPointF();
}

void StyleBarPlacement::GripMoved(QPointF at) {
    if (!_dragging || !_bar || !_chart)
        return;
    // The bar's start plus the pointer's travel: a bar at x 100, gripped at 5 and moved to 25,
    // goes to 120. The offset below is measured against the same plot width that Place uses, so
    // the two must change together.
    const double x = _dragStart.x() + (at.x() - _dragFrom.x());
    const double y = _dragStart.y() + (at.y() - _dragFrom.y());
    _offset = ToolbarPlacement::OffsetFor(_chart->Width() - 62, _bar->width(), x, y);
    Place();
}

void StyleBarPlacement::GripReleased() {
    // A release without a press before it saves nothing.
    if (!std::exchange(_dragging, false))
        return;
    Save(_offset);
}

}  // namespace ondel::app
