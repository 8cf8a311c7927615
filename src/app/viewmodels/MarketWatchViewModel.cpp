/*
 * Fans list-wide settings of the market watch out to the group and row view models, and looks rows
 * up by symbol. The column, filter and stale setters return early on an unchanged value, store the
 * new one, push it down through the groups and only then emit, so a listener finds the groups and
 * rows already told. Groups inserted later get the stale state through the handler connected in
 * the constructor.
 */
#include "app/viewmodels/MarketWatchViewModel.h"

namespace ondel::app {

MarketWatchViewModel::MarketWatchViewModel(QObject* parent) : QObject(parent) {
    // Rows of a group added later take the list's stale state, even one set before they existed.
    connect(&_groups, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // Both bounds are inclusive: one group inserted at index 2 arrives as first = last = 2.
        for (int g = first; g <= last; ++g) {
            auto* group = _groups.Raw(g);
            for (int r = 0; r < group->Rows().Count(); ++r)
                group->Rows().Raw(r)->SetIsStale(_isStale);
        }
    });
}

// A linear scan that ignores case, so "eurusd" finds "EURUSD". If two groups hold the symbol, the
// earlier group wins; no match gives nullptr.
MwLiveRowViewModel* MarketWatchViewModel::Find(const QString& symbol) const {
    for (int g = 0; g < _groups.Count(); ++g) {
        const auto& rows = _groups.Raw(g)->Rows();
        for (int r = 0; r < rows.Count(); ++r)
            if (rows.Raw(r)->Symbol().compare(symbol, Qt::CaseInsensitive) == 0)
                return rows.Raw(r);
    }
    return nullptr;
}

QStringList MarketWatchViewModel::CollapsedTitles() const {
    QStringList out;
    for (int g = 0; g < _groups.Count(); ++g)
        if (_groups.Raw(g)->IsCollapsed())
            out.append(_groups.Raw(g)->Title());
    return out;
}

void MarketWatchViewModel::toggleCollapsed(MwLiveGroupViewModel* group) {
    // QML can pass null here, so it must be checked before the dereference.
    if (!group)
        return;
    group->SetIsCollapsed(!group->IsCollapsed());
    emit CollapsedChanged();
}

void MarketWatchViewModel::SetColumn(bool& field, bool value, Signal own) {
    if (field == value)
        return;
    field = value;
    PushColumns();
    emit(this->*own)();
}

// Sends all three switches whichever one changed, so one helper serves every column setter.
void MarketWatchViewModel::PushColumns() {
    for (int g = 0; g < _groups.Count(); ++g) {
        const auto& rows = _groups.Raw(g)->Rows();
        for (int r = 0; r < rows.Count(); ++r) {
            rows.Raw(r)->SetShowSpread(_showSpread);
            rows.Raw(r)->SetShowHighLow(_showHighLow);
            rows.Raw(r)->SetShowChange(_showChange);
        }
    }
}

void MarketWatchViewModel::SetFilter(const QString& v) {
    if (_filter == v)
        return;
    _filter = v;
    for (int g = 0; g < _groups.Count(); ++g)
        _groups.Raw(g)->ApplyFilter(_filter);
    emit FilterChanged();
}

void MarketWatchViewModel::SetIsStale(bool v) {
    if (_isStale == v)
        return;
    _isStale = v;
    for (int g = 0; g < _groups.Count(); ++g) {
        const auto& rows = _groups.Raw(g)->Rows();
        for (int r = 0; r < rows.Count(); ++r)
            rows.Raw(r)->SetIsStale(_isStale);
    }
    emit IsStaleChanged();
}

}  // namespace ondel::app
