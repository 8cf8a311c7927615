#include "app/viewmodels/MwLiveGroupViewModel.h"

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
    const QString needle = text.trimmed();
    bool any = false;
    for (int i = 0; i < _rows.Count(); ++i) {
        auto* row = _rows.Raw(i);
        const bool visible = !_filtering || row->Symbol().contains(needle, Qt::CaseInsensitive);
        row->SetIsVisible(visible);
        any = any || visible;
    }
    SetIsVisible(any || !_filtering);
    // A collapsed group opens its matches while searching without changing its collapsed state.
    emit ShowRowsChanged();
}

}  // namespace ondel::app
