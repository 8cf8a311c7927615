/*
 * Flattens the groups and their visible rows into one list model. Signals from the source and its
 * groups lead to Rebuild, either directly or through Schedule, which joins a burst of changes into
 * one run. Rebuild compares the new list with the old and resets the model only if they differ.
 */
#include "app/viewmodels/MwDisplayRows.h"

#include <QTimer>

namespace ondel::app {

void MwDisplayRows::SetSource(MarketWatchViewModel* list) {
    if (_list == list)
        return;
    for (const auto& link : _links)
        disconnect(link);
    _links.clear();
    _list = list;
    if (_list) {
        auto& groups = _list->Groups();
        // New groups must be watched as they arrive, or their later changes would go unseen.
        _links << connect(&groups, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
            for (int g = first; g <= last; ++g)
                Watch(_list->Groups().Raw(g));
            Schedule();
        });
        // Entries hold raw pointers, so a removal rebuilds at once; waiting for a turn of the
        // event loop would leave removed objects in the list.
        _links << connect(&groups, &QAbstractItemModel::rowsRemoved, this, &MwDisplayRows::Rebuild);
        _links << connect(&groups, &QAbstractItemModel::rowsMoved, this, &MwDisplayRows::Schedule);
        for (int g = 0; g < groups.Count(); ++g)
            Watch(groups.Raw(g));
    }
    Rebuild();
    emit SourceChanged();
}

// The unique connections make it harmless to watch the same group twice. Visibility of single rows
// is not watched; the group's ShowRowsChanged covers it after a filter run.
void MwDisplayRows::Watch(MwLiveGroupViewModel* group) {
    connect(group, &MwLiveGroupViewModel::IsVisibleChanged, this, &MwDisplayRows::Schedule, Qt::UniqueConnection);
    connect(group, &MwLiveGroupViewModel::ShowRowsChanged, this, &MwDisplayRows::Schedule, Qt::UniqueConnection);
    connect(group->RowsModel(), &QAbstractItemModel::rowsInserted, this, &MwDisplayRows::Schedule, Qt::UniqueConnection);
    connect(group->RowsModel(), &QAbstractItemModel::rowsRemoved, this, &MwDisplayRows::Rebuild, Qt::UniqueConnection);
}

void MwDisplayRows::Schedule() {
    if (_pending)
        return;
    _pending = true;
    QTimer::singleShot(0, this, &MwDisplayRows::Rebuild);
}

void MwDisplayRows::Rebuild() {
    // Cleared first so that later changes can schedule again. If a direct call got ahead of the
    // timer, the timer's run finds equal lists and stops.
    _pending = false;
    QList<Entry> next;
    if (!_list) {
        if (!_entries.isEmpty()) {
            beginResetModel();
            _entries.clear();
            endResetModel();
        }
        return;
    }
    auto& groups = _list->Groups();
    for (int g = 0; g < groups.Count(); ++g) {
        auto* group = groups.Raw(g);
        if (!group->IsVisible())
            continue;
        // An entry without a row is the group's header. A collapsed group adds just this one; a
        // hidden group adds nothing.
        next.append({group, nullptr});
        if (!group->ShowRows())
            continue;
        for (int r = 0; r < group->Rows().Count(); ++r)
            if (group->Rows().Raw(r)->IsVisible())
                next.append({group, group->Rows().Raw(r)});
    }
    if (next == _entries)
        return;
    beginResetModel();
    _entries = std::move(next);
    endResetModel();
}

int MwDisplayRows::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : static_cast<int>(_entries.size()); }

QVariant MwDisplayRows::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& e = _entries.at(index.row());
    switch (role) {
    case IsHeaderRole:
        return e.Row == nullptr;
    case GroupRole:
        return QVariant::fromValue(e.Group);
    case RowRole:
        return QVariant::fromValue(e.Row);
    default:
        return {};
    }
}

QHash<int, QByteArray> MwDisplayRows::roleNames() const {
    return {{IsHeaderRole, QByteArrayLiteral("isHeader")}, {GroupRole, QByteArrayLiteral("group")}, {RowRole, QByteArrayLiteral("row")}};
}

}  // namespace ondel::app
