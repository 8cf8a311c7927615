#pragma once

#include "app/viewmodels/TableLayout.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// The column and the span of columns one cell of a ColumnRowPanel covers.
class ColumnRowPanelAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString col READ Col WRITE SetCol NOTIFY Changed FINAL)
    Q_PROPERTY(QString span READ Span WRITE SetSpan NOTIFY Changed FINAL)
public:
    explicit ColumnRowPanelAttached(QObject* parent) : QObject(parent) {}
    QString Col() const { return _col; }
    void SetCol(const QString& value);
    QString Span() const { return _span; }
    void SetSpan(const QString& value);
signals:
    void Changed();

private:
    QString _col;
    QString _span;
};

// Lays the cells of one table row side by side by the table's column layout: order, widths and visibility
// follow the columns as the user arranges them in the header. A cell names its column, or a span of
// adjacent columns it covers.
class ColumnRowPanel : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Qualified so that the type registration names the attached type the tooling can resolve.
    QML_ATTACHED(ondel::app::ColumnRowPanelAttached)
    Q_PROPERTY(QObject* layout READ LayoutObject WRITE SetLayoutObject NOTIFY LayoutChanged FINAL)
public:
    explicit ColumnRowPanel(QQuickItem* parent = nullptr);

    static ColumnRowPanelAttached* qmlAttachedProperties(QObject* object) { return new ColumnRowPanelAttached(object); }
    static QString GetCol(const QObject* child);
    static void SetCol(QObject* child, const QString& key);
    static QString GetSpan(const QObject* child);
    static void SetSpan(QObject* child, const QString& keys);

    TableLayout* Layout() const { return _layout; }
    QObject* LayoutObject() const { return _layout; }
    void SetLayoutObject(QObject* layout);
    // Lays the cells out now (the scene graph does it before the next frame).
    void Arrange();

signals:
    void LayoutChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void Rehook();
    void Measure();
    void Watch(QQuickItem* child);

    QPointer<TableLayout> _layout;
    QPointer<TableLayout> _hooked;
    QList<QMetaObject::Connection> _hooks;
};

}  // namespace ondel::app
