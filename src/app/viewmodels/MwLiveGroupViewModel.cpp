/*
 * Setters signal only real changes, while ApplyFilter pushes the search text down to the rows and
 * derives the group's own visibility from them.
 */
#include "app/viewmodels/MwLiveGroupViewModel.h"

#include "shared/trading/market/WatchSearch.h"

namespace ondel::app {

void MwLiveGroupViewModel::SetIsVisible(bool v) {
    if (_isVisible == v)
        return;
    _isVisible = v;
    emit IsVisibleChanged();
}

void MwLiveGroupViewModel::SetIsCollapsed(bool v) {
    if (_isCollapsed == v)
        return;
    _isCollapsed = v;
    emit ShowRowsChanged();
    emit ChevronChanged();
    emit IsCollapsedChanged();
}

void MwLiveGroupViewModel::ApplyFilter(const QString& text) {
    _filtering = !text.trimmed().isEmpty();
    bool any = false;
    for (int i = 0; i < _rows.Count(); ++i) {
        auto* row = _rows.Raw(i);
        const bool visible = trading::WatchSearch::Matches(row->Symbol(), text);
        row->SetIsVisible(visible);
        any = any || visible;
    }
    // Without a search the group stays visible even if it has no rows. The signal below is sent
    // every time, because MwDisplayRows relies on it to notice changed row visibility.
    SetIsVisible(any || !_filtering);
    // A collapsed group opens its matches while searching without changing its collapsed state.
    emit ShowRowsChanged();
}

}  // namespace ondel::app
