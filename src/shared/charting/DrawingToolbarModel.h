#pragma once

#include "shared/charting/drawings/DrawingCatalog.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ondel::charting {

class ChartControl;

// What the drawing toolbar shows for its chart and what its buttons do: the on states, icons, tips and
// opacities that mirror the chart after every change it announces. The toolbar itself is a view over this.
class DrawingToolbarModel : public QObject {
    Q_OBJECT
public:
    struct GroupButton {
        DrawingCatalog::Group Group;
        DrawingKind LastTool = DrawingKind::Unknown;
        bool On = false;
        QString Icon;   // the last tool's kind name
        QString Tip;
    };

    explicit DrawingToolbarModel(ChartControl& chart, QObject* parent = nullptr);

    // "Trend line (Alt+T) · the arrow: all lines".
    static QString GroupTip(const DrawingCatalog::Group& g, DrawingKind last);

    void Refresh();
    // A press on a group button away from its arrow: the group's tool off when armed, else its last tool armed.
    void ArmGroup(const QString& key);
    // A tool row of a group's flyout.
    void PickTool(const QString& key, DrawingKind kind);
    void PressCursor();
    void PressCrosshair();

    QList<GroupButton> Groups;
    bool CursorOn = false, CrosshairOn = false, MagnetOn = false, StayOn = false, LockAllOn = false, HideAllOn = false;
    QString LockIcon, LockTip, HideIcon, HideTip;
    double RemoveAllOpacity = 1, UndoOpacity = 1, RedoOpacity = 1;

signals:
    void Changed();

private:
    GroupButton* Find(const QString& key);

    ChartControl& _chart;
};

}  // namespace ondel::charting
