#include "app/viewmodels/ObjectListModel.h"

#include <QJSEngine>

#include <utility>

namespace ondel::app {

int ObjectListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant ObjectListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == ItemRole)
        return QVariant::fromValue(_items.at(index.row()).get());
    return {};
}

QHash<int, QByteArray> ObjectListModel::roleNames() const {
    return {{ItemRole, QByteArrayLiteral("item")}};
}

QObject* ObjectListModel::get(int index) const {
    QObject* item = index >= 0 && index < Count() ? _items.at(index).get() : nullptr;
    // The list owns its items: a script that asks for one must not collect it.
    if (item)
        QJSEngine::setObjectOwnership(item, QJSEngine::CppOwnership);
    return item;
}

int ObjectListModel::IndexOf(const QObject* item) const {
    for (int i = 0; i < Count(); ++i)
        if (_items.at(i).get() == item)
            return i;
    return -1;
}

void ObjectListModel::InsertObject(int index, std::shared_ptr<QObject> item) {
    index = std::clamp(index, 0, Count());
    beginInsertRows({}, index, index);
    _items.insert(index, std::move(item));
    ++_revision;
    endInsertRows();
    emit CountChanged();
}

void ObjectListModel::RemoveAt(int index) {
    if (index < 0 || index >= Count())
        return;
    beginRemoveRows({}, index, index);
    // The row may still be read by a delegate while it goes; release it after the notification.
    std::shared_ptr<QObject> gone = _items.takeAt(index);
    ++_revision;
    endRemoveRows();
    emit CountChanged();
}

void ObjectListModel::Clear() {
    if (_items.isEmpty())
        return;
    beginRemoveRows({}, 0, Count() - 1);
    QList<std::shared_ptr<QObject>> gone = std::exchange(_items, {});
    ++_revision;
    endRemoveRows();
    emit CountChanged();
}

void ObjectListModel::Move(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    // Qt's destination is the row before which the item lands, counted before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    _items.move(from, to);
    ++_revision;
    endMoveRows();
}

}  // namespace ondel::app
