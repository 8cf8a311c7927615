#pragma once

#include "shared/charting/ChartMenu.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ondel::chartui {

class ChartControlItem;

// The chart's context menus as QML reads them: each MenuRequested is kept and announced; its items are maps
// of kind (0 item, 1 check, 2 separator, 3 header, 4 submenu), text, checked, path ("2" or "4/1") and
// children. trigger(path) runs the kept menu's own action, so a click acts on what the menu showed.
class ChartMenuSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ondel::chartui::ChartControlItem* chart READ Chart WRITE SetChart NOTIFY ChartChanged FINAL)
    Q_PROPERTY(QVariantList items READ Items NOTIFY menuRequested FINAL)
    Q_PROPERTY(QPointF at READ At NOTIFY menuRequested FINAL)
public:
    explicit ChartMenuSource(QObject* parent = nullptr);

    ChartControlItem* Chart() const { return _chart; }
    void SetChart(ChartControlItem* chart);
    QVariantList Items() const;
    QPointF At() const { return _menu.At; }

    Q_INVOKABLE void trigger(const QString& path);

signals:
    void ChartChanged();
    void menuRequested();   // lower case: QML handles it as onMenuRequested

private:
    QPointer<ChartControlItem> _chart;
    QMetaObject::Connection _link;
    charting::ChartMenu _menu;
};

}  // namespace ondel::chartui
