/*
 * Carries edits from the view model to the chart. Each Changed signal refreshes the colour boxes
 * and sends a fresh preview, built by TryBuild so that half-typed input raises no error. apply and
 * saveTemplate go through Build instead, which does set the error text. The flags _applied and
 * _closed make the hand-over and the final preview drop happen once each.
 */
#include "shared_ui/chartsettings/DrawingSettingsDialog.h"

#include "shared/charting/drawings/DrawingEnums.h"

#include <algorithm>

namespace ondel::chartsettings {

DrawingSettingsDialog::DrawingSettingsDialog(const charting::ChartDrawing& drawing, QObject* parent)
    : QObject(parent), _vm(drawing) {
    connect(&_vm, &DrawingSettingsViewModel::Changed, this, &DrawingSettingsDialog::ColoursChanged);
    connect(&_vm, &DrawingSettingsViewModel::Changed, this, &DrawingSettingsDialog::EmitPreview);
}

QString DrawingSettingsDialog::KindName() const { return charting::DrawingEnums::KindName(_vm.Original().Kind()); }

void DrawingSettingsDialog::selectTab(int tab) { _vm.SelectTab(std::clamp(tab, 0, 3)); }

void DrawingSettingsDialog::EmitPreview() {
    // An edit that arrives after closing must not bring the dropped preview back.
    if (_closed)
        return;
    QString ignored;
    emit Preview(_vm.TryBuild(ignored));
}

bool DrawingSettingsDialog::apply() {
    if (_applied || _closed)
        return false;
    const auto built = _vm.Build();
    if (!built)
        return false;
    // Set before the signals go out, so a handler that calls apply again gets false instead of a
    // second Applied.
    _applied = true;
    emit Applied(*built);
    emit closeRequested();
    return true;
}

bool DrawingSettingsDialog::saveTemplate() {
    const auto built = _vm.Build();
    if (!built)
        return false;
    if (SaveTemplate)
        SaveTemplate(built->Kind(), charting::DrawingDefaults::From(*built));
    return true;
}

// An unset hook counts as no saved style; calling an empty std::function would throw.
bool DrawingSettingsDialog::templateSaved() const {
    return GetTemplate && GetTemplate(_vm.Original().Kind()).has_value();
}

void DrawingSettingsDialog::loadTemplate() {
    if (!GetTemplate)
        return;
    if (const auto saved = GetTemplate(_vm.Original().Kind()))
        _vm.LoadTemplate(*saved);
}

double DrawingSettingsDialog::argbOf(const QString& target) const {
    if (target == QLatin1String("main"))
        return _vm.Color();
    if (target == QLatin1String("fill"))
        return _vm.FillColor();
    if (target == QLatin1String("center"))
        return _vm.CenterColor();
    if (target == QLatin1String("stop"))
        return _vm.StopColor();
    if (target == QLatin1String("target"))
        return _vm.TargetColor();
    // An unknown tag reads as the label colour here, whereas pick ignores it.
    return _vm.LabelColor();
}

void DrawingSettingsDialog::pick(const QString& target, double value) {
    const auto argb = quint32(value);
    if (target == QLatin1String("main"))
        _vm.SetColor(argb);
    else if (target == QLatin1String("fill"))
        _vm.SetFillColor(argb);
    else if (target == QLatin1String("center"))
        _vm.SetCenterColor(argb);
    else if (target == QLatin1String("label"))
        _vm.SetLabelColor(argb);
    else if (target == QLatin1String("stop"))
        _vm.SetStopColor(argb);
    else if (target == QLatin1String("target"))
        _vm.SetTargetColor(argb);
}

void DrawingSettingsDialog::opened() { EmitPreview(); }

void DrawingSettingsDialog::closed() {
    if (_closed)
        return;
    _closed = true;
    // Covers OK and cancel alike, since apply itself does not drop the preview.
    emit Preview(std::nullopt);
}

}  // namespace ondel::chartsettings
