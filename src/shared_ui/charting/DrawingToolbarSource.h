/*
 * Declares the QObject that QML instantiates to drive a drawing toolbar. The inline state getters
 * read fields of _model directly and fall back to neutral values while it is null, so bindings
 * stay valid before a chart is set and after it is destroyed. Two notify signals split the work:
 * Changed covers the toolbar state, and NavButtonsChanged covers the navigation setting and the
 * hover flag. The invokable methods carry user actions the other way, towards the model or the
 * chart's control.
 */
#pragma once

#include "shared/charting/DrawingToolbarModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ondel::chartui {

class ChartControlItem;

// The drawing toolbar's model as QML reads it: set chart to a ChartControlView and the toolbar's buttons
// bind to these properties, which follow every change the chart announces.
class DrawingToolbarSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ondel::chartui::ChartControlItem* chart READ Chart WRITE SetChart NOTIFY ChartChanged FINAL)
    // One map per group: key, title, icon (the last tool's kind name), tip, on, tools
    // (maps of kind, name, shortcut, current).
    Q_PROPERTY(QVariantList groups READ GroupList NOTIFY Changed FINAL)
    Q_PROPERTY(bool cursorOn READ CursorOn NOTIFY Changed FINAL)
    Q_PROPERTY(bool crosshairOn READ CrosshairOn NOTIFY Changed FINAL)
    Q_PROPERTY(bool magnetOn READ MagnetOn NOTIFY Changed FINAL)
    Q_PROPERTY(bool stayOn READ StayOn NOTIFY Changed FINAL)
    Q_PROPERTY(bool lockAllOn READ LockAllOn NOTIFY Changed FINAL)
    Q_PROPERTY(bool hideAllOn READ HideAllOn NOTIFY Changed FINAL)
    Q_PROPERTY(QString lockIcon READ LockIcon NOTIFY Changed FINAL)
    Q_PROPERTY(QString hideIcon READ HideIcon NOTIFY Changed FINAL)
    Q_PROPERTY(QString lockTip READ LockTip NOTIFY Changed FINAL)
    Q_PROPERTY(QString hideTip READ HideTip NOTIFY Changed FINAL)
    Q_PROPERTY(double removeAllOpacity READ RemoveAllOpacity NOTIFY Changed FINAL)
    Q_PROPERTY(double undoOpacity READ UndoOpacity NOTIFY Changed FINAL)
    Q_PROPERTY(double redoOpacity READ RedoOpacity NOTIFY Changed FINAL)
    // The chart's navigation-buttons setting: "always", "hover" or "never".
    Q_PROPERTY(QString navButtons READ NavButtons NOTIFY NavButtonsChanged FINAL)
    // The pointer is over the chart.
    Q_PROPERTY(bool chartHovered READ ChartHovered NOTIFY NavButtonsChanged FINAL)
public:
    explicit DrawingToolbarSource(QObject* parent = nullptr);
    ~DrawingToolbarSource() override;

    // Returns null once the chart has been destroyed, because _chart is a QPointer.
    ChartControlItem* Chart() const { return _chart; }
    void SetChart(ChartControlItem* chart);

    // Builds a fresh list of maps on each read, so QML gets a snapshot and has to read again after
    // Changed. Groups also carry toolName, and tools also carry icon.
    QVariantList GroupList() const;
    // The flag getters report false without a model, so such a toolbar shows no button as on.
    bool CursorOn() const { return _model && _model->CursorOn; }
    bool CrosshairOn() const { return _model && _model->CrosshairOn; }
    bool MagnetOn() const { return _model && _model->MagnetOn; }
    bool StayOn() const { return _model && _model->StayOn; }
    bool LockAllOn() const { return _model && _model->LockAllOn; }
    bool HideAllOn() const { return _model && _model->HideAllOn; }
    // The fallback icons stand for the unlocked and visible states, in line with LockAllOn and
    // HideAllOn being false.
    QString LockIcon() const { return _model ? _model->LockIcon : QStringLiteral("unlock"); }
    QString HideIcon() const { return _model ? _model->HideIcon : QStringLiteral("eye"); }
    QString LockTip() const { return _model ? _model->LockTip : QString(); }
    QString HideTip() const { return _model ? _model->HideTip : QString(); }
    // Without a model the opacity getters return 1, so these buttons are drawn at full strength.
    double RemoveAllOpacity() const { return _model ? _model->RemoveAllOpacity : 1; }
    double UndoOpacity() const { return _model ? _model->UndoOpacity : 1; }
    double RedoOpacity() const { return _model ? _model->RedoOpacity : 1; }

    Q_INVOKABLE void armGroup(const QString& key);
    // kind is the integer that GroupList put in the tool's map; it is cast back to DrawingKind
    // without a range check, so pass on a value taken from there.
    Q_INVOKABLE void pickTool(const QString& key, int kind);
    Q_INVOKABLE void pressCursor();
    Q_INVOKABLE void pressCrosshair();
    Q_INVOKABLE void toggleMagnet();
    Q_INVOKABLE void toggleStay();
    Q_INVOKABLE void toggleLockAll();
    Q_INVOKABLE void toggleHideAll();
    Q_INVOKABLE void removeAll();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    QString NavButtons() const;
    bool ChartHovered() const { return _chartHovered; }
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Emitted when a different chart is set; Changed and NavButtonsChanged follow it.
    void ChartChanged();
    void Changed();
    void NavButtonsChanged();

private:
    charting::ChartControl* Control() const;

    // Does not own the chart. The pointer clears itself when the chart is destroyed.
    QPointer<ChartControlItem> _chart;
    // Owned here and tied to one chart: replaced in SetChart and dropped when the chart goes.
    std::unique_ptr<charting::DrawingToolbarModel> _model;
    // Written by eventFilter and reset by SetChart.
    bool _chartHovered = false;
};

}  // namespace ondel::chartui
