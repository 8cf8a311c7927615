#pragma once

#include "shared/charting/DrawingObjectListModel.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace ondel::chartui {

class ChartControlItem;

// The object list's model as QML reads it: its title and rows for a ChartControlView, refreshed while the
// list is shown, and the row buttons' actions.
class DrawingObjectListSource : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ondel::chartui::ChartControlItem* chart READ Chart WRITE SetChart NOTIFY ChartChanged FINAL)
    Q_PROPERTY(bool shown READ Shown WRITE SetShown NOTIFY ShownChanged FINAL)
    Q_PROPERTY(QString title READ Title NOTIFY Changed FINAL)
    Q_PROPERTY(QString emptyText READ EmptyText CONSTANT FINAL)
    // One map per row: id, name, dimmed, hideOn, hideTip, lockOn, lockTip, selected.
    Q_PROPERTY(QVariantList rows READ Rows NOTIFY Changed FINAL)
public:
    explicit DrawingObjectListSource(QObject* parent = nullptr);
    ~DrawingObjectListSource() override;

    ChartControlItem* Chart() const { return _chart; }
    void SetChart(ChartControlItem* chart);
    bool Shown() const { return _shown; }
    void SetShown(bool shown);
    QString Title() const { return _model ? _model->Title : QString(); }
    static QString EmptyText() { return charting::DrawingObjectListModel::EmptyText; }
    QVariantList Rows() const;

    Q_INVOKABLE void toggleHidden(const QString& id);
    Q_INVOKABLE void toggleLocked(const QString& id);
    Q_INVOKABLE void remove(const QString& id);
    Q_INVOKABLE void press(const QString& id);

signals:
    void ChartChanged();
    void ShownChanged();
    void Changed();

private:
    QPointer<ChartControlItem> _chart;
    std::unique_ptr<charting::DrawingObjectListModel> _model;
    bool _shown = false;
};

}  // namespace ondel::chartui
