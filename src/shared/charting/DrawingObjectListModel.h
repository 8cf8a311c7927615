#pragma once

#include "shared/charting/drawings/DrawingKind.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ondel::charting {

class ChartControl;

// The rows of the floating list of a chart's drawings, newest first, and what its buttons do; the list's view
// is built over this. It keeps nothing of its own: every refresh reads the chart's list again.
class DrawingObjectListModel : public QObject {
    Q_OBJECT
public:
    static inline const QString EmptyText = QStringLiteral("No drawings on this symbol");

    struct Row {
        QString Id;
        QString Icon;        // the kind's name
        QString Name;        // "Text · Breakout"
        bool Dimmed = false;  // hidden drawings at half opacity
        QString HideIcon, HideTip;
        bool HideOn = false;
        QString LockIcon, LockTip;
        bool LockOn = false;
        bool Selected = false;
    };

    explicit DrawingObjectListModel(ChartControl& chart, QObject* parent = nullptr);

    // A hidden list is refreshed when it is shown.
    void SetVisible(bool visible);
    void Refresh();
    void ToggleHidden(const QString& id);
    void ToggleLocked(const QString& id);
    void Delete(const QString& id);
    // A press on a row: selects its drawing unless it is hidden.
    void Press(const QString& id);

    QString Title;
    QList<Row> Rows;     // empty: the view shows EmptyText

signals:
    void Changed();

private:
    ChartControl& _chart;
    bool _visible = false;
};

}  // namespace ondel::charting
