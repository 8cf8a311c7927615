#pragma once

#include <QtQml/qqmlregistration.h>

#include <QAbstractListModel>
#include <QList>
#include <QVariant>

#include <algorithm>

namespace ondel::app {

// A list of value records for QML (each item read through the role "item"), changed only by single
// inserts, removals and replacements, never reset.
class ValueListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(int count READ Count NOTIFY CountChanged FINAL)
public:
    enum Roles { ItemRole = Qt::UserRole + 1 };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Count(); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        return role == ItemRole ? ItemAt(index.row()) : QVariant();
    }
    QHash<int, QByteArray> roleNames() const override { return {{ItemRole, QByteArrayLiteral("item")}}; }
    Q_INVOKABLE QVariant get(int index) const { return index >= 0 && index < Count() ? ItemAt(index) : QVariant(); }
    virtual int Count() const = 0;

signals:
    void CountChanged();

protected:
    virtual QVariant ItemAt(int index) const = 0;
};

template <typename T>
class ValueList : public ValueListModel {
public:
    using ValueListModel::ValueListModel;

    int Count() const override { return static_cast<int>(_items.size()); }
    const T& At(int index) const { return _items.at(index); }
    const QList<T>& Items() const { return _items; }
    void Insert(int index, const T& item) {
        index = std::clamp(index, 0, Count());
        beginInsertRows({}, index, index);
        _items.insert(index, item);
        endInsertRows();
        emit CountChanged();
    }
    void Append(const T& item) { Insert(Count(), item); }
    // The row's view keeps its item and shows the new record: nothing is made again or laid out anew.
    void Replace(int index, const T& item) {
        if (index < 0 || index >= Count())
            return;
        _items[index] = item;
        const QModelIndex at = this->index(index);
        emit dataChanged(at, at, {ItemRole});
    }
    void RemoveAt(int index) {
        if (index < 0 || index >= Count())
            return;
        beginRemoveRows({}, index, index);
        _items.removeAt(index);
        endRemoveRows();
        emit CountChanged();
    }
    // Empties the list one row at a time, last first.
    void Clear() {
        while (Count() > 0)
            RemoveAt(Count() - 1);
    }

protected:
    QVariant ItemAt(int index) const override { return QVariant::fromValue(_items.at(index)); }

private:
    QList<T> _items;
};

}  // namespace ondel::app
