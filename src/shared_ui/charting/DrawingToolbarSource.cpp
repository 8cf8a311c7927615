/*
 * Bridges one chart to QML toolbar buttons: state flows out through properties, and clicks come
 * back as invokable calls. SetChart builds a DrawingToolbarModel on the chart's control and relays
 * its Changed signal, so QML re-reads the properties. Group, tool, cursor and crosshair presses go
 * to that model, while magnet, lock, hide, undo, redo, clear and zoom go straight to the control.
 * An event filter on the chart tracks hovering for the navigation buttons. With no chart attached,
 * the actions do nothing.
 */
#include "shared_ui/charting/DrawingToolbarSource.h"

#include "shared/charting/ChartControl.h"
#include "shared/charting/drawings/DrawingEnums.h"
#include "shared_ui/charting/ChartControlItem.h"

#include <QEvent>
#include <QVariantMap>

#include <utility>

namespace ondel::chartui {

DrawingToolbarSource::DrawingToolbarSource(QObject* parent) : QObject(parent) {}

DrawingToolbarSource::~DrawingToolbarSource() = default;

void DrawingToolbarSource::SetChart(ChartControlItem* chart) {
    if (_chart == chart)
        return;
    // The model was built on the old chart's control, so it goes before _chart is switched.
    // Setting the same chart again returns above and keeps the model with its state.
    _model.reset();
    if (_chart)
        _chart->removeEventFilter(this);
    _chart = chart;
    // Hover state belongs to the previous chart. If the pointer is already over the new one, the
    // next HoverMove sets the flag again.
    _chartHovered = false;
    if (chart) {
        chart->installEventFilter(this);
        _model = std::make_unique<charting::DrawingToolbarModel>(chart->Control());
        connect(_model.get(), &charting::DrawingToolbarModel::Changed, this, &DrawingToolbarSource::Changed);
        connect(&chart->Control().Model(), &charting::ChartModel::VisualChanged, this,
                &DrawingToolbarSource::NavButtonsChanged);
        // The model lives as long as the chart it watches.
        connect(chart, &QObject::destroyed, this, [this] {
            _model.reset();
            emit Changed();
        });
    }
    // These fire for a null chart too, so bindings drop to the getters' fallback values.
    emit ChartChanged();
    emit Changed();
    emit NavButtonsChanged();
}

QString DrawingToolbarSource::NavButtons() const {
    const auto* c = Control();
    return c ? c->Model().Visual().Canvas.NavButtons : QStringLiteral("always");
}

bool DrawingToolbarSource::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _chart) {
        const QEvent::Type t = event->type();
        // HoverMove counts as inside as well as HoverEnter, which catches a pointer that was over
        // the chart before the filter was installed. Other event types keep the current value.
        const bool inside = t == QEvent::HoverEnter || t == QEvent::HoverMove ? true
                            : t == QEvent::HoverLeave                         ? false
                                                                               : _chartHovered;
        // exchange stores the new state and returns the old one, so a run of HoverMove events
        // signals once, on the first.
        if (std::exchange(_chartHovered, inside) != inside)
            emit NavButtonsChanged();
    }
    // The base implementation returns false, so the chart still receives the events watched here.
    return QObject::eventFilter(watched, event);
}

void DrawingToolbarSource::zoomIn() {
    if (auto* c = Control())
        c->ZoomStep(true);
}

void DrawingToolbarSource::zoomOut() {
    if (auto* c = Control())
        c->ZoomStep(false);
}

charting::ChartControl* DrawingToolbarSource::Control() const {
    // A non-null result means that both the chart and the model exist, which lets callers use
    // _model without testing it again.
    return _chart && _model ? &_chart->Control() : nullptr;
}

QVariantList DrawingToolbarSource::GroupList() const {
    QVariantList out;
    if (!_model)
        return out;
    for (const auto& b : _model->Groups) {
        QVariantList tools;
        for (const auto& t : *b.Group.Tools)
            tools.append(QVariantMap{{QStringLiteral("kind"), int(t.Kind)},
                                     {QStringLiteral("icon"), charting::DrawingEnums::KindName(t.Kind)},
                                     {QStringLiteral("name"), t.Name},
                                     {QStringLiteral("shortcut"), t.Shortcut},
                                     {QStringLiteral("current"), t.Kind == b.LastTool}});
        // Find may give nothing for the last used tool; toolName is then an empty string while the
        // group itself is still listed.
        const auto last = charting::DrawingCatalog::Find(b.LastTool);
        out.append(QVariantMap{{QStringLiteral("key"), b.Group.Key},
                               {QStringLiteral("title"), b.Group.Title},
                               {QStringLiteral("icon"), b.Icon},
                               {QStringLiteral("toolName"), last ? last->Name : QString()},
                               {QStringLiteral("tip"), b.Tip},
                               {QStringLiteral("on"), b.On},
                               {QStringLiteral("tools"), tools}});
    }
    return out;
}

void DrawingToolbarSource::armGroup(const QString& key) {
    if (_model)
        _model->ArmGroup(key);
}

void DrawingToolbarSource::pickTool(const QString& key, int kind) {
    if (_model)
        _model->PickTool(key, charting::DrawingKind(kind));
}

void DrawingToolbarSource::pressCursor() {
    if (_model)
        _model->PressCursor();
}

void DrawingToolbarSource::pressCrosshair() {
    if (_model)
        _model->PressCrosshair();
}

void DrawingToolbarSource::toggleMagnet() {
    if (auto* c = Control())
        c->SetMagnet(!c->Magnet());
}

void DrawingToolbarSource::toggleStay() {
    if (auto* c = Control()) {
        c->StayInDrawingMode = !c->StayInDrawingMode;
        // StayInDrawingMode is written as a plain field, so the model is told to refresh by hand.
        // Control() has already proved that _model is set.
        _model->Refresh();
    }
}

void DrawingToolbarSource::toggleLockAll() {
    if (auto* c = Control())
        c->ToggleLockAll();
}

void DrawingToolbarSource::toggleHideAll() {
    if (auto* c = Control())
        c->ToggleHideAll();
}

void DrawingToolbarSource::removeAll() {
    if (auto* c = Control())
        c->ClearDrawings();
}

void DrawingToolbarSource::undo() {
    if (auto* c = Control())
        c->Undo();
}

void DrawingToolbarSource::redo() {
    if (auto* c = Control())
        c->Redo();
}

}  // namespace ondel::chartui
