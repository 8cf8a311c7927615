/*
 * Draws the column rules of a table row from the cells' current geometry. Changes to the row, its
 * panel or a watched cell call polish(), and the next updatePolish() collects the cells, works out
 * the positions and passes them to a RulePainter child lying over the panel. Because the work
 * waits for the polish step, several changes before a frame cost one recomputation.
 */
#include "shared_ui/RuledRow.h"

#include <QPainter>
#include <QPen>

#include <cmath>
#include <mutex>

namespace ondel::ui {
namespace {

// Paints the rules above the cells; positions are handed over from the GUI thread.
class RulePainter : public QQuickPaintedItem {
public:
    explicit RulePainter(QQuickItem* parent) : QQuickPaintedItem(parent) { setZ(1e6); }
    void Set(const QList<double>& rules, const QColor& colour) {
        {
            // With the threaded render loop, paint() runs on the render thread, so the list and
            // the colour change together under the lock.
            std::lock_guard lock(_lock);
            _rules = rules;
            _colour = colour;
        }
        update();
    }
    void paint(QPainter* painter) override {
        std::lock_guard lock(_lock);
        if (!_colour.isValid() || height() <= 0)
            return;
        QPen pen(_colour, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter->setPen(pen);
        for (double x : _rules)
            painter->drawLine(QPointF(x, 0), QPointF(x, height()));
    }

private:
    std::mutex _lock;
    QList<double> _rules;
    QColor _colour;
};

}  // namespace

// The half-pixel offset puts the 1-wide line on a whole pixel column: a right edge of 60.3 rounds
// to 60, and the line centred on 59.5 covers 59 to 60.
QList<double> RuledRow::RulePositions(double panelX, const QList<Cell>& cells) {
    QList<double> out;
    for (const auto& c : cells)
        if (c.Visible)
            out.append(std::round(panelX + c.X + c.Width) - 0.5);
    return out;
}

RuledRow::RuledRow(QQuickItem* parent) : QQuickItem(parent) {}

void RuledRow::SetRuleColor(const QColor& color) {
    if (_ruleColor == color)
        return;
    _ruleColor = color;
    emit RuleColorChanged();
    polish();
}

void RuledRow::componentComplete() {
    QQuickItem::componentComplete();
    auto* painter = new RulePainter(this);
    painter->setSize(size());
    _painter = painter;
    polish();
}

void RuledRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (_painter)
        _painter->setSize(newGeometry.size());
    polish();
}

void RuledRow::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange)
        polish();
}

QQuickItem* RuledRow::Panel() const {
    // The painter is a child too, and must not be taken for the panel.
    for (auto* child : childItems())
        if (child != _painter)
            return child;
    return nullptr;
}

void RuledRow::Watch(QQuickItem* item) {
    if (_watched.contains(item))
        return;
    _watched.insert(item);
    for (auto signal : {&QQuickItem::xChanged, &QQuickItem::widthChanged, &QQuickItem::visibleChanged})
        connect(item, signal, this, &QQuickItem::polish);
    // The pointer serves only as a key here; removing it lets a later item at the same address be
    // watched.
    connect(item, &QObject::destroyed, this, [this, item] { _watched.remove(item); });
}

void RuledRow::updatePolish() {
    QList<double> rules;
    if (QQuickItem* panel = Panel(); panel && _ruleColor.isValid()) {
        Watch(panel);
        QList<Cell> cells;
        for (auto* cell : panel->childItems()) {
            // A Repeater is a child item beside its delegates and would get a rule of its own.
            if (cell->inherits("QQuickRepeater"))
                continue;
            Watch(cell);
            cells.append({cell->x(), cell->width(), cell->isVisible()});
        }
        rules = RulePositions(panel->x(), cells);
    }
    _rules = rules;
    if (_painter)
        static_cast<RulePainter*>(_painter.data())->Set(_rules, _ruleColor);
}

}  // namespace ondel::ui
