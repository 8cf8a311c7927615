#include "shared_ui/charting/DrawingStyleBarSource.h"

#include "shared/charting/ChartControl.h"
#include "shared/charting/drawings/DrawingCatalog.h"
#include "shared_ui/charting/ChartControlItem.h"

#include <cmath>

namespace ondel::chartui {

DrawingStyleBarSource::DrawingStyleBarSource(QObject* parent) : QObject(parent) {}

void DrawingStyleBarSource::SetChart(ChartControlItem* chart) {
    if (_chart == chart)
        return;
    for (const auto& link : _links)
        disconnect(link);
    _links.clear();
    _chart = chart;
    if (chart) {
        auto& c = chart->Control();
        _links.append(connect(chart, &QQuickItem::xChanged, this, &DrawingStyleBarSource::Changed));
        _links.append(connect(chart, &QQuickItem::yChanged, this, &DrawingStyleBarSource::Changed));
        _links.append(connect(&c, &charting::ChartControl::DrawingSelectionChanged, this, [this] { Refresh(); }));
        _links.append(connect(&c, &charting::ChartControl::DrawingsChanged, this, [this] { Refresh(); }));
        // A pan or zoom moves the drawing: the bar follows it (only its anchor, and only while shown).
        _links.append(connect(&c, &charting::ChartControl::RepaintRequested, this, [this] {
            if (!_shown)
                return;
            const QPointF a = Control()->SelectionAnchor();
            if (std::isfinite(a.x()) && std::isfinite(a.y()) && a != _anchor) {
                _anchor = a;
                emit Changed();
            }
        }));
    }
    emit ChartChanged();
    Refresh();
}

charting::ChartControl* DrawingStyleBarSource::Control() const { return _chart ? &_chart->Control() : nullptr; }

void DrawingStyleBarSource::Refresh() {
    auto* c = Control();
    const auto selected = c ? c->SelectedDrawing() : std::nullopt;
    _shown = selected && !selected->Hidden();
    if (selected) {
        _view = charting::DrawingStyleBarModel::Refresh(*selected, false);
        _kindName = charting::DrawingCatalog::NameOf(selected->Kind());
        const QPointF a = c->SelectionAnchor();
        if (std::isfinite(a.x()) && std::isfinite(a.y()))
            _anchor = a;
    }
    emit Changed();
}

QPointF DrawingStyleBarSource::Anchor() const {
    return _chart ? _chart->position() + _anchor : _anchor;
}

QColor DrawingStyleBarSource::Color() const {
    return _view.Color == 0 ? QColor() : QColor::fromRgba(_view.Color);
}

void DrawingStyleBarSource::setColor(const QColor& color) {
    if (auto* c = Control(); c && color.isValid())
        c->RecolorSelectedDrawing(color.rgba());
}

void DrawingStyleBarSource::setWidth(double width) {
    if (auto* c = Control())
        c->StyleSelected([width](const charting::ChartDrawing& d) { return d.WithWidth(width); });
}

void DrawingStyleBarSource::setLineStyle(int style) {
    if (style < 0 || style > int(charting::DrawingLineStyle::Dotted))
        return;
    if (auto* c = Control())
        c->StyleSelected([style](const charting::ChartDrawing& d) { return d.WithStyle(charting::DrawingLineStyle(style)); });
}

void DrawingStyleBarSource::toggleLock() {
    if (auto* c = Control(); c && !c->SelectedDrawingId().isEmpty())
        c->ToggleFlag(c->SelectedDrawingId(), true);
}

void DrawingStyleBarSource::remove() {
    if (auto* c = Control())
        c->RemoveSelectedDrawing();
}

}  // namespace ondel::chartui
