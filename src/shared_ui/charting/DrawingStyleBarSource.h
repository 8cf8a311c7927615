#pragma once

#include "shared/charting/DrawingStyleBarModel.h"

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace ondel::chartui {

class ChartControlItem;

// The style bar's model as QML reads it: what the bar shows for the chart's selected drawing, where the
// drawing is (in the coordinates of the chart's parent, where the bar sits) and the restyles its buttons
// make, each one undo step.
class DrawingStyleBarSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ondel::chartui::ChartControlItem* chart READ Chart WRITE SetChart NOTIFY ChartChanged FINAL)
    Q_PROPERTY(bool shown READ Shown NOTIFY Changed FINAL)
    Q_PROPERTY(QPointF anchor READ Anchor NOTIFY Changed FINAL)
    Q_PROPERTY(double roomAbove READ RoomAbove NOTIFY Changed FINAL)   // from the chart's top to the anchor
    Q_PROPERTY(QString kindName READ KindName NOTIFY Changed FINAL)
    Q_PROPERTY(QColor color READ Color NOTIFY Changed FINAL)   // invalid: the theme's colour
    Q_PROPERTY(double widthOn READ WidthOn NOTIFY Changed FINAL)
    Q_PROPERTY(int lineStyle READ LineStyle NOTIFY Changed FINAL)
    Q_PROPERTY(bool lockOn READ LockOn NOTIFY Changed FINAL)
    Q_PROPERTY(QString lockTip READ LockTip NOTIFY Changed FINAL)
public:
    explicit DrawingStyleBarSource(QObject* parent = nullptr);

    ChartControlItem* Chart() const { return _chart; }
    void SetChart(ChartControlItem* chart);

    bool Shown() const { return _shown; }
    QPointF Anchor() const;
    double RoomAbove() const { return _anchor.y(); }
    QString KindName() const { return _kindName; }
    QColor Color() const;
    double WidthOn() const { return _view.WidthOn; }
    int LineStyle() const { return int(_view.Style); }
    bool LockOn() const { return _view.LockOn; }
    QString LockTip() const { return _view.LockTip; }

    Q_INVOKABLE void setColor(const QColor& color);
    Q_INVOKABLE void setWidth(double width);
    Q_INVOKABLE void setLineStyle(int style);
    Q_INVOKABLE void toggleLock();
    Q_INVOKABLE void remove();

signals:
    void ChartChanged();
    void Changed();

private:
    void Refresh();
    charting::ChartControl* Control() const;

    QPointer<ChartControlItem> _chart;
    QList<QMetaObject::Connection> _links;
    charting::DrawingStyleBarModel::View _view;
    bool _shown = false;
    QPointF _anchor;
    QString _kindName;
};

}  // namespace ondel::chartui
