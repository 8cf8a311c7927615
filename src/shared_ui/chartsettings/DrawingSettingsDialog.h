#pragma once

#include "shared_ui/chartsettings/DrawingSettingsViewModel.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace ondel::chartsettings {

// The drawing settings window's flow over its view model: every edit previews the drawing it would make (nothing
// while a value is invalid), OK hands the edited drawing out once and closes, every close drops the preview, and
// the tool's saved style is read and written through the opener's hooks.
class DrawingSettingsDialog : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the chart")
    Q_PROPERTY(ondel::chartsettings::DrawingSettingsViewModel* vm READ Vm CONSTANT FINAL)
    Q_PROPERTY(QString kindName READ KindName CONSTANT FINAL)
public:
    using TemplateLookup = std::function<std::optional<charting::DrawingDefaults>(charting::DrawingKind)>;
    using TemplateStore = std::function<void(charting::DrawingKind, const charting::DrawingDefaults&)>;

    explicit DrawingSettingsDialog(const charting::ChartDrawing& drawing, QObject* parent = nullptr);

    DrawingSettingsViewModel* Vm() { return &_vm; }
    // The kind's own name, for the window's title ("TrendLine settings").
    QString KindName() const;
    TemplateLookup GetTemplate;
    TemplateStore SaveTemplate;

    // Limits the tab to the four there are.
    Q_INVOKABLE void selectTab(int tab);
    // OK and Enter: true when the values were valid and the dialog applied; the error line shows otherwise.
    Q_INVOKABLE bool apply();
    // "Save as the default for this tool"; invalid values show their error and save nothing.
    Q_INVOKABLE bool saveTemplate();
    Q_INVOKABLE bool templateSaved() const;
    Q_INVOKABLE void loadTemplate();
    // The five element colours by the tag of their box: "fill", "center", "label", "stop", "target".
    Q_INVOKABLE quint32 elementColor(const QString& target) const;
    Q_INVOKABLE void setElementColor(const QString& target, quint32 argb);
    // A colour box's fill; 0 gives none (the box shows what stands for it).
    Q_INVOKABLE static QColor colorOf(quint32 argb) { return QColor::fromRgb(argb | 0xFF000000u); }
    // The window was shown, or closed however it closed.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void closed();

signals:
    // The drawing to show as the preview; none drops the preview.
    void Preview(const std::optional<ondel::charting::ChartDrawing>& drawing);
    void Applied(const ondel::charting::ChartDrawing& drawing);
    void closeRequested();   // lower case: QML handles it as onCloseRequested

private:
    void EmitPreview();

    DrawingSettingsViewModel _vm;
    bool _applied = false;
    bool _closed = false;
};

}  // namespace ondel::chartsettings
