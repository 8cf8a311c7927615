/*
 * Carries out the dock changes that reach beyond a single field. Position rows are gathered into
 * per-symbol groups, history rows are flattened into display lines with children after an open
 * group, and tab, sort and stale-price changes are pushed into tabs, columns and rows. SyncGroups
 * and RebuildHistoryLines read the current row lists, so they have to run after those lists
 * change. Both patch the displayed lists rather than refilling them.
 */
#include "app/viewmodels/DockViewModel.h"

#include "app/viewmodels/CollectionPatch.h"
#include "shared/trading/account/AccountPanelText.h"
#include "shared/trading/history/HistoryFooterCells.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistorySort.h"
#include "shared/trading/positions/GroupedPositions.h"

#include <QVariantMap>

namespace ondel::app {

using trading::GroupedPositions;
using trading::HistoryFooterCells;

DockViewModel::DockViewModel(QObject* parent)
    : QObject(parent), _positionsLayout(TableLayout::Positions()), _pendingLayout(TableLayout::Pending()),
      _ordersLayout(TableLayout::Orders()), _historyLayout(TableLayout::History()), _logLayout(TableLayout::Log()),
      _balanceLayout(TableLayout::Balance()) {
    // The model's tab order follows this list, and SetCount and SetActiveTab find tabs by these
    // keys.
    for (const char* key : {"POS", "PENDING", "ORDERS", "HISTORY", "BALANCE", "LOG"})
        _tabs.Append(std::make_shared<DockTabViewModel>(QString::fromLatin1(key)));
    _historySymbols.Append(QStringLiteral("ALL"));
}

void DockViewModel::SetActiveTab(const QString& value) {
    if (_activeTab == value)
        return;
    _activeTab = value;
    // A value that matches no key switches off each tab and leaves no page showing.
    for (int i = 0; i < _tabs.Count(); ++i)
        _tabs.Raw(i)->SetIsOn(_tabs.Raw(i)->Key() == value);
    // The derived getters read _activeTab directly, so they need their own notifications;
    // ActiveTabChanged comes last, once they have been announced.
    emit ShowPositionsChanged();
    emit ShowPendingChanged();
    emit ShowOrdersChanged();
    emit ShowHistoryChanged();
    emit ShowBalanceChanged();
    emit ShowLogChanged();
    emit HasFooterChanged();
    emit ShowCloseButtonsChanged();
    emit ShowCloseMenuChanged();
    emit ActiveTabChanged();
}

void DockViewModel::SetHistorySort(const QString& value) {
    if (_historySort == value)
        return;
    _historySort = value;
    for (int i = 0; i < _historyLayout->Columns().Count(); ++i) {
        ColumnDef* c = _historyLayout->Columns().Raw(i);
        // Each column is asked again, not just the new one, so that a mark left by the previous
        // sort is replaced.
        c->SetSortMark(trading::HistorySort::Mark(value, c->Key()));
    }
    emit HistorySortChanged();
}

void DockViewModel::SetPricesStale(bool value) {
    if (_pricesStale == value)
        return;
    _pricesStale = value;
    emit FooterPnlColorChanged();
    // Rows and groups hold their own copy of the flag; groups created later receive it in
    // SyncGroups.
    for (int i = 0; i < _positions.Count(); ++i)
        _positions.Raw(i)->SetIsStale(value);
    for (int i = 0; i < _groups.Count(); ++i)
        _groups.Raw(i)->SetIsStale(value);
    emit PricesStaleChanged();
}

QStringList DockViewModel::ViewLabels() const { return GroupedPositions::Labels(); }
QString DockViewModel::PositionsViewLabel() const { return GroupedPositions::LabelOf(_positionsView); }

void DockViewModel::SetPositionsViewLabel(const QString& label) {
    const QString mode = GroupedPositions::FromLabel(label);
    if (mode != _positionsView)
        SetPositionsView(mode);
}

QList<trading::FooterCell> DockViewModel::HistoryTradeCells() const { return HistoryFooterCells::Trades(_historyParts); }
QList<trading::FooterCell> DockViewModel::HistoryResultCells() const { return HistoryFooterCells::Result(_historyParts); }
QList<trading::FooterCell> DockViewModel::HistoryFundsCells() const { return HistoryFooterCells::Funds(_historyFundsParts); }
QList<trading::FooterCell> DockViewModel::HistoryCells() const { return HistoryFooterCells::Ordered(_historyParts, _historyFundsParts); }

QString DockViewModel::FooterPnlColor() const { return trading::AccountPanelText::FooterPnlKey(_pricesStale, _footerPnlUp); }

QVariantList DockViewModel::ToVariant(const QList<trading::FooterCell>& cells) {
    QVariantList out;
    for (const trading::FooterCell& c : cells) {
        QVariantList segments;
        // Flattened to plain maps so bindings can read the cells by these key names.
        for (const trading::FooterSeg& s : c.Segments())
            segments.append(QVariantMap{{QStringLiteral("text"), s.Text}, {QStringLiteral("colorKey"), s.ColorKey}});
        out.append(QVariantMap{{QStringLiteral("label"), c.Label},
                               {QStringLiteral("value"), c.Value},
                               {QStringLiteral("tone"), c.Tone},
                               {QStringLiteral("divider"), c.Divider},
                               {QStringLiteral("segments"), segments}});
    }
    return out;
}

void DockViewModel::SyncGroups() {
    // Symbols compare ordinally ignoring case; a group takes the symbol text of its first row.
    QList<QString> keys;
    // Example: rows EURUSD, gbpusd, eurusd give the folded keys eurusd and gbpusd, with two rows
    // under the first and EURUSD as its text.
    QHash<QString, QList<PositionRow>> rowsByKey;
    QHash<QString, QString> keyText;
    for (int i = 0; i < _positions.Count(); ++i) {
        const PositionRow row = _positions.At(i);
        const QString folded = row->Info().Symbol.toCaseFolded();
        if (!rowsByKey.contains(folded)) {
            keys.append(folded);
            keyText.insert(folded, row->Info().Symbol);
        }
        rowsByKey[folded].append(row);
    }
    std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
        return keyText.value(a).compare(keyText.value(b), Qt::CaseInsensitive) < 0;
    });
    QList<std::shared_ptr<PositionGroupViewModel>> ordered;
    for (const QString& key : keys) {
        std::shared_ptr<PositionGroupViewModel> group;
        // An existing group is reused so that its object, and whatever state it holds, outlives
        // the update; only a new symbol gets a fresh one.
        for (int i = 0; i < _groups.Count() && !group; ++i)
            if (_groups.Raw(i)->Symbol().compare(keyText.value(key), Qt::CaseInsensitive) == 0)
                group = _groups.At(i);
        if (!group) {
            group = std::make_shared<PositionGroupViewModel>(keyText.value(key));
            group->SetLayout(_positionsLayout);
            group->SetIsStale(_pricesStale);
        }
        group->SetRows(rowsByKey.value(key));
        ordered.append(group);
    }
    // After step j the first j + 1 groups match the target. With EURUSD, GBPUSD, USDJPY and no
    // GBPUSD rows left, USDJPY moves from 2 to 1 and GBPUSD ends up last.
    for (int j = 0; j < ordered.size(); ++j) {
        const int at = _groups.IndexOf(ordered.at(j).get());
        if (at < 0)
            _groups.Insert(j, ordered.at(j));
        else if (at != j)
            _groups.Move(at, j);
    }
    // Groups without rows have been pushed behind the wanted ones, so cutting the tail removes
    // exactly them.
    while (_groups.Count() > ordered.size())
        _groups.RemoveAt(_groups.Count() - 1);
}

void DockViewModel::RebuildHistoryLines() {
    QList<HistoryLine> lines;
    for (int i = 0; i < _history.Count(); ++i) {
        const HistoryLine row = _history.At(i);
        row->SetGrouped(trading::HistoryGroups::IsGroup(row->Info()));
        // Expansion is looked up by record id, so it survives when the row objects are replaced; a
        // row that is no longer a group closes.
        row->SetIsExpanded(row->Grouped() && _openHistoryGroups.contains(row->Info().Id));
        lines.append(row);
        if (row->IsExpanded())
            lines.append(row->Children());
    }
    // Child lines may be new objects after a rebuild, so equal legs of the same record count as
    // the same line. Lines without a leg match only as the same object.
    CollectionPatch::Sync(_historyLines, lines, [](const HistoryLine& have, const HistoryLine& fresh) {
        if (have == fresh)
            return true;
        return have->Leg() && fresh->Leg() && have->RecordObject() == fresh->RecordObject() && *have->Leg() == *fresh->Leg();
    });
}

void DockViewModel::ToggleHistoryGroup(HistoryRowViewModel* line) {
    if (!line || !line->Grouped())
        return;
    // The lookup comes before any change, so a line that isn't displayed leaves the flag and the
    // open set untouched.
    const int at = _historyLines.IndexOf(line);
    if (at < 0)
        return;
    if (line->IsExpanded()) {
        line->SetIsExpanded(false);
        _openHistoryGroups.remove(line->Info().Id);
        // Removal repeats at the same index because later lines move up; the first line that isn't
        // a child ends it. A group at 2 with three children loses index 3 three times.
        while (at + 1 < _historyLines.Count() && _historyLines.Raw(at + 1)->IsChild())
            _historyLines.RemoveAt(at + 1);
        return;
    }
    line->SetIsExpanded(true);
    _openHistoryGroups.insert(line->Info().Id);
    int next = at + 1;
    for (const HistoryLine& child : line->Children())
        _historyLines.Insert(next++, child);
}

void DockViewModel::SetCount(const QString& key, int count) {
    if (key == QLatin1String("HISTORY"))
        Set(_historyCount, count, &DockViewModel::HistoryCountChanged);
    else if (key == QLatin1String("BALANCE"))
        Set(_balanceCount, count, &DockViewModel::BalanceCountChanged);
    if (key == QLatin1String("LOG"))
        return;
    for (int i = 0; i < _tabs.Count(); ++i) {
        if (_tabs.Raw(i)->Key() == key) {
            _tabs.Raw(i)->SetNumber(count);
            return;
        }
    }
}

std::shared_ptr<TableLayout> DockViewModel::LayoutByName(const QString& name) const {
    if (name == QLatin1String("PendingLayout"))
        return _pendingLayout;
    if (name == QLatin1String("OrdersLayout"))
        return _ordersLayout;
    if (name == QLatin1String("HistoryLayout"))
        return _historyLayout;
    if (name == QLatin1String("BalanceLayout"))
        return _balanceLayout;
    if (name == QLatin1String("LogLayout"))
        return _logLayout;
    return _positionsLayout;
}

QList<std::shared_ptr<TableLayout>> DockViewModel::Layouts() const {
    // DockLayouts walks this list, so a layout left out would be neither saved nor restored.
    return {_positionsLayout, _pendingLayout, _ordersLayout, _historyLayout, _balanceLayout, _logLayout};
}

}  // namespace ondel::app
