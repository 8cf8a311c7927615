/*
 * Places a row's cells from the table's shared column layout. Changes to columns, cells or
 * attached properties do not move anything at once: they call polish, and updatePolish later runs
 * Arrange, so several changes lead to one pass. Rehook ties the panel to the layout's signals,
 * Watch ties it to each cell, and _hooked records the layout whose signals are connected at
 * present, which may differ from _layout while the panel is outside a window.
 */
#include "app/views/ColumnRowPanel.h"

#include <QSet>

namespace ondel::app {

void ColumnRowPanelAttached::SetCol(const QString& value) {
    if (_col == value)
        return;
    _col = value;
    emit Changed();
}

void ColumnRowPanelAttached::SetSpan(const QString& value) {
    if (_span == value)
        return;
    _span = value;
    emit Changed();
}

namespace {

// Reads pass false, so asking a cell for its column does not create an attached object; the static
// setters pass true and create it when needed.
ColumnRowPanelAttached* AttachedOf(const QObject* child, bool create) {
    return qobject_cast<ColumnRowPanelAttached*>(qmlAttachedPropertiesObject<ColumnRowPanel>(const_cast<QObject*>(child), create));
}

}  // namespace

ColumnRowPanel::ColumnRowPanel(QQuickItem* parent) : QQuickItem(parent) {}

QString ColumnRowPanel::GetCol(const QObject* child) {
    auto* a = AttachedOf(child, false);
    return a ? a->Col() : QString();
}

void ColumnRowPanel::SetCol(QObject* child, const QString& key) { AttachedOf(child, true)->SetCol(key); }

QString ColumnRowPanel::GetSpan(const QObject* child) {
    auto* a = AttachedOf(child, false);
    return a ? a->Span() : QString();
}

void ColumnRowPanel::SetSpan(QObject* child, const QString& keys) { AttachedOf(child, true)->SetSpan(keys); }

void ColumnRowPanel::SetLayoutObject(QObject* layout) {
    // An object of another type casts to null and so clears the layout, just as passing null does.
    auto* typed = qobject_cast<TableLayout*>(layout);
    if (_layout == typed)
        return;
    _layout = typed;
    emit LayoutChanged();
    Rehook();
}

void ColumnRowPanel::Rehook() {
    for (const auto& c : _hooks)
        disconnect(c);
    _hooks.clear();
    _hooked = _layout;
    if (_hooked) {
        ObjectListModel* columns = &_hooked->Columns();
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            _hooks << connect(columns, signal, this, &QQuickItem::polish);
        _hooks << connect(columns, &QAbstractItemModel::rowsMoved, this, &QQuickItem::polish);
        _hooks << connect(columns, &QAbstractItemModel::modelReset, this, &QQuickItem::polish);
        // The cells follow width and visibility through their own bindings; the row's width follows here.
        for (int i = 0; i < _hooked->Columns().Count(); ++i)
            _hooks << connect(_hooked->Columns().Raw(i), &ColumnDef::Notified, this, &QQuickItem::polish);
    }
    polish();
}

void ColumnRowPanel::Watch(QQuickItem* child) {
    // Arrange calls this again on every pass, and the unique connection type keeps the signals
    // from piling up. The repeat matters because a cell may gain its attached object only after it
    // was added.
    for (auto signal : {&QQuickItem::widthChanged, &QQuickItem::visibleChanged, &QQuickItem::implicitHeightChanged})
        connect(child, signal, this, &QQuickItem::polish, Qt::UniqueConnection);
    if (auto* a = AttachedOf(child, false))
        connect(a, &ColumnRowPanelAttached::Changed, this, &QQuickItem::polish, Qt::UniqueConnection);
}

void ColumnRowPanel::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemChildAddedChange) {
        Watch(value.item);
        polish();
    } else if (change == ItemChildRemovedChange) {
        polish();
    } else if (change == ItemSceneChange) {
        // Leaving a window drops the column connections, so a row that is not shown does no layout
        // work for them. On return Rehook connects again and polishes, which picks up changes made
        // in between.
        if (value.window) {
            if (!_hooked && _layout)
                Rehook();
        } else if (_hooked) {
            for (const auto& c : _hooks)
                disconnect(c);
            _hooks.clear();
            _hooked = nullptr;
        }
    }
    QQuickItem::itemChange(change, value);
}

void ColumnRowPanel::Measure() {
    double height = 0;
    for (QQuickItem* child : childItems())
        if (child->isVisible())
            height = qMax(height, child->implicitHeight());
    // The width comes from the visible columns, not from the cells, so a row keeps its full width
    // even where a column has no cell.
    double width = 0;
    if (_layout)
        for (int i = 0; i < _layout->Columns().Count(); ++i)
            if (const ColumnDef* c = _layout->Columns().Raw(i); c->Visible())
                width += c->Width();
    setImplicitSize(width, height);
}

void ColumnRowPanel::updatePolish() { Arrange(); }

void ColumnRowPanel::Arrange() {
    // Measuring comes first because the cell height below falls back to the implicit height while
    // the row has no height of its own.
    Measure();
    if (!_layout)
        return;
    for (QQuickItem* child : childItems())
        Watch(child);
    QList<ColumnDef*> visible;
    for (int i = 0; i < _layout->Columns().Count(); ++i)
        if (ColumnDef* c = _layout->Columns().Raw(i); c->Visible())
            visible.append(c);
    const QList<QQuickItem*> children = childItems();
    QSet<QQuickItem*> placed;
    double x = 0;
    const double h = height() > 0 ? height() : implicitHeight();
    auto place = [&](QQuickItem* child, double w) {
        child->setClip(true);
        child->setX(x);
        child->setY(0);
        child->setWidth(w);
        child->setHeight(h);
        x += w;
    };
    int i = 0;
    // Walks the visible columns from left to right. With A 50, B 80 and C 60 wide and one cell
    // spanning "B,C", A finds no cell and leaves a gap of 50; the cell then goes to x 50 with a
    // width of 140.
    while (i < visible.size()) {
        const QString key = visible[i]->Key();
        QQuickItem* match = nullptr;
        QStringList span;
        for (QQuickItem* child : children) {
            if (!child->isVisible() || placed.contains(child))
                continue;
            const QString s = GetSpan(child);
            const QStringList parts = s.isEmpty() ? QStringList() : s.split(u',');
            if (GetCol(child) == key || parts.contains(key)) {
                match = child;
                span = parts;
                break;
            }
        }
        // A column without a cell still takes its width, so the later cells stay under their
        // headers.
        if (!match) {
            x += visible[i]->Width();
            ++i;
            continue;
        }
        // A cell is placed once per pass. If the user moves A between B and C, the cell spanning
        // them covers B only, and C is left as a gap instead of moving the cell again.
        placed.insert(match);
        if (span.isEmpty()) {
            place(match, visible[i]->Width());
            ++i;
            continue;
        }
        double w = 0;
        // Takes the run of neighbouring columns that belong to the span and stops at the first one
        // that does not.
        while (i < visible.size() && span.contains(visible[i]->Key()))
            w += visible[i++]->Width();
        place(match, w);
    }
    for (QQuickItem* child : children) {
        // Hidden cells are collapsed to nothing, so they keep no geometry from an earlier pass.
        if (child->isVisible())
            continue;
        child->setX(0);
        child->setY(0);
        child->setWidth(0);
        child->setHeight(0);
    }
    // The parent is polished last, once the cells have their new places, so a parent that draws or
    // lays out by them can follow.
    if (QQuickItem* ruled = parentItem())
        ruled->polish();
}

}  // namespace ondel::app
