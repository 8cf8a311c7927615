/*
 * Holds a snapshot of the selected drawing's style for the bar and turns the bar's input into
 * calls on the chart's control. SetChart connects the signals; a change of selection, drawings or
 * defaults runs Refresh, which reloads the snapshot and emits Changed. The actions do not write
 * the snapshot themselves: it follows when the control signals. Ink and anchor have lighter paths
 * of their own that emit only when the value differs.
 */
#include "shared_ui/charting/DrawingStyleBarSource.h"

#include "shared/charting/ChartControl.h"
#include "shared/charting/drawings/DrawingCatalog.h"
#include "shared_ui/charting/ChartControlItem.h"

#include <algorithm>
#include <cmath>

namespace ondel::chartui {

DrawingStyleBarSource::DrawingStyleBarSource(QObject* parent) : QObject(parent) {}

void DrawingStyleBarSource::SetChart(ChartControlItem* chart) {
    if (_chart == chart)
        return;
    // The links cover both the old item and its control; left in place, the previous chart would
    // go on refreshing this bar.
    for (const auto& link : _links)
        disconnect(link);
    _links.clear();
    _chart = chart;
    if (chart) {
        auto& c = chart->Control();
        // Moving the chart changes the result of Anchor, which adds the chart's position, though
        // the drawing itself has not moved.
        _links.append(connect(chart, &QQuickItem::xChanged, this, &DrawingStyleBarSource::Changed));
        _links.append(connect(chart, &QQuickItem::yChanged, this, &DrawingStyleBarSource::Changed));
        _links.append(connect(chart, &QQuickItem::widthChanged, this, &DrawingStyleBarSource::MaxWidthChanged));
        _links.append(connect(&c, &charting::ChartControl::DrawingSelectionChanged, this, [this] { Refresh(); }));
        _links.append(connect(&c, &charting::ChartControl::DrawingsChanged, this, [this] { Refresh(); }));
        _links.append(connect(&c, &charting::ChartControl::DefaultsChanged, this, [this] { Refresh(); }));
        // Frames are painted often, so Changed is emitted only for a different ink; otherwise
        // every frame would make QML read the properties again.
        _links.append(connect(chart, &ChartHostItem::FramePainted, this, [this] {
            const auto out = _chart ? _chart->LastOutput() : nullptr;
            if (out && out->DrawingInk != _ink) {
                _ink = out->DrawingInk;
                emit Changed();
            }
        }));
        // Picks up the ink of a frame that is already painted, so the swatch need not wait for the
        // next one.
        if (const auto out = chart->LastOutput())
            _ink = out->DrawingInk;
        _links.append(connect(&c, &charting::ChartControl::TextEditRequested, this,
                              &DrawingStyleBarSource::focusTextRequested));
        // A pan or zoom moves the drawing: the bar follows it (only its anchor, and only while shown).
        _links.append(connect(&c, &charting::ChartControl::RepaintRequested, this, [this] {
            if (!_shown)
                return;
            const QPointF a = Control()->SelectionAnchor();
            // An anchor that is not finite leaves the bar at its last place.
            if (std::isfinite(a.x()) && std::isfinite(a.y()) && a != _anchor) {
                _anchor = a;
                emit Changed();
            }
        }));
    }
    emit ChartChanged();
    emit MaxWidthChanged();
    // Runs for a null chart too, which is what turns the bar off then.
    Refresh();
}

charting::ChartControl* DrawingStyleBarSource::Control() const { return _chart ? &_chart->Control() : nullptr; }

void DrawingStyleBarSource::Refresh() {
    auto* c = Control();
    const auto selected = c ? c->SelectedDrawing() : std::nullopt;
    // A hidden drawing can still be selected; its style is loaded below, but the bar stays away.
    _shown = selected && !selected->Hidden();
    // Without a selection the old view, name and anchor remain, so they mean something only while
    // a drawing is selected.
    if (selected) {
        _view = charting::DrawingStyleBarModel::Refresh(*selected, c->PositionToTicketOffered);
        _hasDefault = c->DefaultFor(selected->Kind()).has_value();
        _kindName = charting::DrawingCatalog::NameOf(selected->Kind());
        const QPointF a = c->SelectionAnchor();
        if (std::isfinite(a.x()) && std::isfinite(a.y()))
            _anchor = a;
    }
    emit Changed();
}

// A chart 800 wide gives 728. One 350 wide would give 278 and gets 300, as does a missing chart.
double DrawingStyleBarSource::MaxWidth() const {
    // The chart's plot less a margin, never below 300.
    return std::max(300.0, (_chart ? _chart->width() : 0.0) - 62 - 10);
}

// Adds the chart's position to an anchor kept in chart coordinates: a chart at (200, 50) with the
// anchor (30, 40) gives (230, 90), while RoomAbove stays 40.
QPointF DrawingStyleBarSource::Anchor() const {
    return _chart ? _chart->position() + _anchor : _anchor;
}

QColor DrawingStyleBarSource::Color() const {
    return _view.Color == 0 ? QColor() : QColor::fromRgba(_view.Color);
}

// Rebuilding the colour from red, green and blue drops the alpha: 0x80FF0000 shows as opaque red.
QColor DrawingStyleBarSource::SwatchColor() const {
    const QColor c = QColor::fromRgba(_view.Color != 0 ? _view.Color : _ink);
    return QColor(c.red(), c.green(), c.blue());
}

void DrawingStyleBarSource::escape() {
    // The palette's Escape is the drawing's: its selection ends (the bar goes with it), a selected order line stays.
    if (auto* c = Control())
        c->SelectDrawing(std::nullopt);
}

// A double holds each 32-bit ARGB value exactly, whereas an opaque colour such as 0xFF000000 does
// not fit a signed int.
void DrawingStyleBarSource::setArgb(double argb) {
    if (auto* c = Control())
        c->RecolorSelectedDrawing(quint32(argb));
}

void DrawingStyleBarSource::setOpacity(double percent) {
    // Zero and negative percentages are ignored; 50 is passed on as 0.5.
    if (auto* c = Control(); c && percent > 0)
        c->StyleSelected([percent](const charting::ChartDrawing& d) { return d.WithOpacity(percent / 100); });
}

void DrawingStyleBarSource::setWidth(double width) {
    if (auto* c = Control())
        c->StyleSelected([width](const charting::ChartDrawing& d) { return d.WithWidth(width); });
}

void DrawingStyleBarSource::setLineStyle(int style) {
    // Checked before the cast to the enum; the upper bound relies on Dotted being its highest
    // value.
    if (style < 0 || style > int(charting::DrawingLineStyle::Dotted))
        return;
    if (auto* c = Control())
        c->StyleSelected([style](const charting::ChartDrawing& d) { return d.WithStyle(charting::DrawingLineStyle(style)); });
}

// Flips the state of the drawing handed to the callback, not the one in the bar's snapshot.
void DrawingStyleBarSource::toggleExtend(bool left) {
    if (auto* c = Control())
        c->StyleSelected([left](const charting::ChartDrawing& d) {
            return left ? d.WithExtendLeft(!d.ExtendLeft()) : d.WithExtendRight(!d.ExtendRight());
        });
}

void DrawingStyleBarSource::setText(const QString& text) {
    if (auto* c = Control())
        c->SetSelectedText(text);
}

void DrawingStyleBarSource::applyLots(const QString& text) {
    if (auto* c = Control())
        charting::DrawingStyleBarModel::ApplyLots(*c, text);
}

void DrawingStyleBarSource::toggleLock() {
    // The flag argument chooses what is toggled: true here for the lock, false in hide. An empty
    // id means nothing is selected.
    if (auto* c = Control(); c && !c->SelectedDrawingId().isEmpty())
        c->ToggleFlag(c->SelectedDrawingId(), true);
}

void DrawingStyleBarSource::clone() {
    if (auto* c = Control())
        c->CloneSelected();
}

void DrawingStyleBarSource::remove() {
    if (auto* c = Control())
        c->RemoveSelectedDrawing();
}

void DrawingStyleBarSource::saveDefault() {
    if (auto* c = Control())
        c->SaveSelectedAsDefault();
}

void DrawingStyleBarSource::applyDefault() {
    auto* c = Control();
    const auto selected = c ? c->SelectedDrawing() : std::nullopt;
    if (!selected)
        return;
    // Looks up the style saved for this drawing's kind; with none saved the drawing is left alone.
    // The callback refers to the local saved, so it is valid only during this call.
    if (const auto saved = c->DefaultFor(selected->Kind()))
        c->StyleSelected([&saved](const charting::ChartDrawing& d) { return saved->Apply(d); });
}

void DrawingStyleBarSource::hide() {
    if (auto* c = Control(); c && !c->SelectedDrawingId().isEmpty())
        c->ToggleFlag(c->SelectedDrawingId(), false);
}

void DrawingStyleBarSource::requestSettings() {
    if (auto* c = Control(); c && c->SelectedDrawing())
        emit SettingsRequested();
}

// The signal carries the drawing as it is now, so the receiver need not ask for the selection;
// without one nothing is emitted. placeOrder works the same way.
void DrawingStyleBarSource::sendToTicket() {
    if (auto* c = Control())
        if (const auto d = c->SelectedDrawing())
            emit SendToTicketRequested(*d);
}

void DrawingStyleBarSource::placeOrder() {
    if (auto* c = Control())
        if (const auto d = c->SelectedDrawing())
            emit PlaceOrderRequested(*d);
}

}  // namespace ondel::chartui
