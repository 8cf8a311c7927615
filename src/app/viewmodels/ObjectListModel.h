#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <algorithm>
#include <memory>

namespace ondel::app {

// A list of view-model objects for QML: changed only by single inserts, removals and moves, never reset,
// so a bound table keeps its delegates and scroll position. Rows publish their own property changes;
// the list itself says nothing when a row's figures change.
class ObjectListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(int count READ Count NOTIFY CountChanged FINAL)
public:
    enum Roles { ItemRole = Qt::UserRole + 1 };

    explicit ObjectListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int Count() const { return static_cast<int>(_items.size()); }
    // Grows with every insert, removal and move: an index kept beside the list is stale once it differs.
    quint64 Revision() const { return _revision; }
    Q_INVOKABLE QObject* get(int index) const;
    int IndexOf(const QObject* item) const;

    void InsertObject(int index, std::shared_ptr<QObject> item);
    void RemoveAt(int index);
    // Empties the list with one removal notification (never a reset).
    void Clear();
    // Moves one item so that it ends at the index `to`.
    void Move(int from, int to);

signals:
    void CountChanged();

protected:
    const std::shared_ptr<QObject>& ObjectAt(int index) const { return _items.at(index); }

private:
    QList<std::shared_ptr<QObject>> _items;
    quint64 _revision = 0;
};

// The typed face of the list for C++ callers.
template <typename T>
class ObjectList : public ObjectListModel {
public:
    using Item = std::shared_ptr<T>;
    using ObjectListModel::ObjectListModel;

    Item At(int index) const { return std::static_pointer_cast<T>(ObjectAt(index)); }
    T* Raw(int index) const { return static_cast<T*>(ObjectAt(index).get()); }
    void Insert(int index, const Item& item) { InsertObject(index, item); }
    void Append(const Item& item) { InsertObject(Count(), item); }
    QList<Item> Items() const {
        QList<Item> out;
        out.reserve(Count());
        for (int i = 0; i < Count(); ++i)
            out.append(At(i));
        return out;
    }
};

}  // namespace ondel::app
