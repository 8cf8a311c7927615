/*
 * Presents one chart's drawing list to QML and passes the row actions on to it. SetChart builds a
 * model on the chart's control, SetShown tells that model whether it is visible, and Rows copies
 * its rows into maps. Without a model the list is empty and the actions do nothing.
 */
#include "shared_ui/charting/DrawingObjectListSource.h"

#include "shared_ui/charting/ChartControlItem.h"

#include <QVariantMap>

namespace ondel::chartui {

DrawingObjectListSource::DrawingObjectListSource(QObject* parent) : QObject(parent) {}

DrawingObjectListSource::~DrawingObjectListSource() = default;

void DrawingObjectListSource::SetChart(ChartControlItem* chart) {
    if (_chart == chart)
        return;
    // The old model was built on the previous chart's control, so it goes before the new chart is
    // taken; its connection to Changed ends with it.
    _model.reset();
    _chart = chart;
    if (chart) {
        _model = std::make_unique<charting::DrawingObjectListModel>(chart->Control());
        connect(_model.get(), &charting::DrawingObjectListModel::Changed, this, &DrawingObjectListSource::Changed);
        connect(chart, &QObject::destroyed, this, [this] {
            _model.reset();
            emit Changed();
        });
        // The list may have been shown before it had a chart, so the new model is given the
        // remembered state.
        _model->SetVisible(_shown);
    }
    emit ChartChanged();
    emit Changed();
}

void DrawingObjectListSource::SetShown(bool shown) {
    if (_shown == shown)
        return;
    _shown = shown;
    if (_model)
        _model->SetVisible(shown);
    emit ShownChanged();
}

QVariantList DrawingObjectListSource::Rows() const {
    QVariantList out;
    if (!_model)
        return out;
    // The keys are the names QML reads from a row, so renaming one here breaks its readers without
    // a compile error.
    for (const auto& r : _model->Rows)
        out.append(QVariantMap{{QStringLiteral("id"), r.Id},
                               {QStringLiteral("name"), r.Name},
                               {QStringLiteral("icon"), r.Icon},
                               {QStringLiteral("hideIcon"), r.HideIcon},
                               {QStringLiteral("lockIcon"), r.LockIcon},
                               {QStringLiteral("dimmed"), r.Dimmed},
                               {QStringLiteral("hideOn"), r.HideOn},
                               {QStringLiteral("hideTip"), r.HideTip},
                               {QStringLiteral("lockOn"), r.LockOn},
                               {QStringLiteral("lockTip"), r.LockTip},
                               {QStringLiteral("selected"), r.Selected}});
    return out;
}

void DrawingObjectListSource::toggleHidden(const QString& id) {
    if (_model)
        _model->ToggleHidden(id);
}

void DrawingObjectListSource::toggleLocked(const QString& id) {
    if (_model)
        _model->ToggleLocked(id);
}

void DrawingObjectListSource::remove(const QString& id) {
    if (_model)
        _model->Delete(id);
}

void DrawingObjectListSource::press(const QString& id) {
    if (_model)
        _model->Press(id);
}

}  // namespace ondel::chartui
