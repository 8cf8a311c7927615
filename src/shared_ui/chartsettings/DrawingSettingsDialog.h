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
    // The colour boxes; transparent where no colour is set (the box shows what stands for it).
    Q_PROPERTY(QColor mainColor READ MainColor NOTIFY ColoursChanged FINAL)
    Q_PROPERTY(QColor fillColor READ FillColor NOTIFY ColoursChanged FINAL)
    Q_PROPERTY(QColor centerColor READ CenterColor NOTIFY ColoursChanged FINAL)
    Q_PROPERTY(QColor labelColor READ LabelColor NOTIFY ColoursChanged FINAL)
    Q_PROPERTY(QColor stopColor READ StopColor NOTIFY ColoursChanged FINAL)
    Q_PROPERTY(QColor targetColor READ TargetColor NOTIFY ColoursChanged FINAL)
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
    // The colours by the tag of their box: "main", or the element colours "fill", "center", "label", "stop",
    // "target"; 0 is no colour of its own.
    Q_INVOKABLE double argbOf(const QString& target) const;
    Q_INVOKABLE void pick(const QString& target, double argb);
    QColor MainColor() const { return BoxColor(_vm.Color()); }
    QColor FillColor() const { return BoxColor(_vm.FillColor()); }
    QColor CenterColor() const { return BoxColor(_vm.CenterColor()); }
    QColor LabelColor() const { return BoxColor(_vm.LabelColor()); }
    QColor StopColor() const { return BoxColor(_vm.StopColor()); }
    QColor TargetColor() const { return BoxColor(_vm.TargetColor()); }
    // The window was shown, or closed however it closed.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void closed();

signals:
    // The drawing to show as the preview; none drops the preview.
    void Preview(const std::optional<ondel::charting::ChartDrawing>& drawing);
    void Applied(const ondel::charting::ChartDrawing& drawing);
    void closeRequested();   // lower case: QML handles it as onCloseRequested
    void ColoursChanged();

private:
    static QColor BoxColor(quint32 argb) {
        return argb == 0 ? QColor(Qt::transparent) : QColor::fromRgb(argb | 0xFF000000u);
    }
    void EmitPreview();

    DrawingSettingsViewModel _vm;
    bool _applied = false;
    bool _closed = false;
};

}  // namespace ondel::chartsettings
