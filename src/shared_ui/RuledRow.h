#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace ondel::ui {

// Around a row of table cells: a crisp 1 px vertical rule after each visible cell.
class RuledRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor ruleColor READ RuleColor WRITE SetRuleColor NOTIFY RuleColorChanged FINAL)
public:
    struct Cell {
        double X = 0;
        double Width = 0;
        bool Visible = true;
    };
    // Where the rules go for cells laid out from a panel at panelX.
    static QList<double> RulePositions(double panelX, const QList<Cell>& cells);

    explicit RuledRow(QQuickItem* parent = nullptr);
    QColor RuleColor() const { return _ruleColor; }
    void SetRuleColor(const QColor& color);
    QList<double> Rules() const { return _rules; }

signals:
    void RuleColorChanged();

protected:
    void componentComplete() override;
    void updatePolish() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    QQuickItem* Panel() const;
    void Watch(QQuickItem* item);

    QColor _ruleColor;
    QList<double> _rules;
    QSet<QQuickItem*> _watched;
    QPointer<QQuickPaintedItem> _painter;
};

}  // namespace ondel::ui
