/*
 * Folds a set of position rows into one group line with net lots, side, average entry, P/L, common
 * stop and target, and the oldest row's duration. A row change refreshes the group at once, or,
 * while a batch is open, only sets flags that are worked off when the outermost batch closes. The
 * batch counter and the list of marked groups are static and used without a lock, so all groups
 * and batches belong on one thread. Stored texts are compared first and announced only when they
 * differ.
 */
#include "app/viewmodels/PositionGroupViewModel.h"

#include "shared/api/records/Tickets.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/numbers/MoneyText.h"
#include "shared/trading/positions/GroupLevelEdit.h"
#include "shared/trading/positions/TerminalPositionMenu.h"

#include <QSet>

#include <cmath>
#include <utility>

namespace ondel::app {

using core::NumberFormat;
using core::PriceRounding;
using trading::GroupedPositions;

int PositionGroupViewModel::s_batch = 0;
// QPointer turns null when a group is deleted during a batch, and CloseBatch then skips the entry.
QList<QPointer<PositionGroupViewModel>> PositionGroupViewModel::s_dirty;

namespace {

// One empty model stands in for the rows of every group that hides them, so nothing may be added
// to it. It is held by a static pointer, so no destructor runs for it at exit.
ObjectListModel& NoRows() {
    static ObjectListModel* const none = new ObjectListModel();
    return *none;
}

}  // namespace

PositionGroupViewModel::PositionGroupViewModel(const QString& symbol, QObject* parent)
    : QObject(parent), _symbol(symbol), _layout(TableLayout::Positions()) {}

// A live listener is a plain registration on the row, which Qt does not undo when this object
// dies, so it must be removed by hand. The signal connections end with their receiver.
PositionGroupViewModel::~PositionGroupViewModel() {
    // The rows are still held here (_rows goes after this body).
    for (auto it = _listening.cbegin(); it != _listening.cend(); ++it)
        it.key()->RemoveLiveListener(this);
}

// The flag lets a scope lower the batch counter only once, however often it is disposed.
void PositionGroupViewModel::BatchScope::Dispose() {
    if (!_open)
        return;
    _open = false;
    CloseBatch();
}

PositionGroupViewModel::BatchScope PositionGroupViewModel::Batch() {
    ++s_batch;
    return BatchScope();
}

void PositionGroupViewModel::CloseBatch() {
    // Batches nest: with two open, the first close takes the counter from 2 to 1 and returns, and
    // the second reaches 0 and refreshes.
    if (--s_batch > 0)
        return;
    s_batch = 0;
    if (s_dirty.isEmpty())
        return;
    // The list is emptied before the loop, so a group marked by a slot during these refreshes
    // lands in a new list and does not alter the one being walked.
    const QList<QPointer<PositionGroupViewModel>> marked = std::exchange(s_dirty, {});
    for (const auto& g : marked) {
        if (!g)
            continue;
        // Cleared before refreshing, so that the group can be marked again from within its own
        // refresh.
        g->_inDirty = false;
        const bool full = std::exchange(g->_needFull, false);
        const bool live = std::exchange(g->_needLive, false);
        const bool duration = std::exchange(g->_needDuration, false);
        // Refresh also updates the live values and the duration, so the other two flags, already
        // reset above, need no work of their own.
        if (full) {
            g->Refresh();
            continue;
        }
        // A price tick leaves the oldest row and its duration text as they were.
        if (live)
            g->RefreshLive();
        if (duration)
            g->RefreshDuration();
    }
}

// The field is stored before the signal goes out, so a slot that reads the property gets the new
// value.
void PositionGroupViewModel::SetText(QString& field, const QString& value, void (PositionGroupViewModel::*signal)()) {
    if (field == value)
        return;
    field = value;
    emit(this->*signal)();
}

void PositionGroupViewModel::SetLayout(const std::shared_ptr<TableLayout>& layout) {
    if (!layout || _layout == layout)
        return;
    _layout = layout;
    emit LayoutChanged();
}

void PositionGroupViewModel::SetIsExpanded(bool value) {
    if (_isExpanded == value)
        return;
    _isExpanded = value;
    emit ChevronChanged();
    emit ShowRowsChanged();
    emit ShownRowsChanged();
    emit IsExpandedChanged();
}

void PositionGroupViewModel::SetIsStale(bool value) {
    if (_isStale == value)
        return;
    _isStale = value;
    // PlColor tests the stale flag before the direction, so its colour can change here without any
    // move in the P/L.
    emit PlColorChanged();
    emit IsStaleChanged();
}

void PositionGroupViewModel::SetSl(const QString& value) { SetText(_sl, value, &PositionGroupViewModel::SlChanged); }
void PositionGroupViewModel::SetTp(const QString& value) { SetText(_tp, value, &PositionGroupViewModel::TpChanged); }

void PositionGroupViewModel::SetEditNote(const QString& value) {
    if (_editNote == value)
        return;
    _editNote = value;
    emit HasEditNoteChanged();
    emit EditNoteChanged();
}

void PositionGroupViewModel::SetEditNoteBad(bool value) {
    if (_editNoteBad == value)
        return;
    _editNoteBad = value;
    emit EditNoteBadChanged();
}

void PositionGroupViewModel::SetPencils(bool sl, bool tp) {
    if (_slPencil != sl) {
        _slPencil = sl;
        emit SlPencilChanged();
    }
    if (_tpPencil != tp) {
        _tpPencil = tp;
        emit TpPencilChanged();
    }
}

// Every hook made here must be undone by SetRows when the row leaves the group: the stored
// connections and the live listener. Changes to lots, levels, open or break-even state ask for a
// full refresh, while a duration change only updates its own text.
void PositionGroupViewModel::Listen(PositionRowViewModel* row) {
    using R = PositionRowViewModel;
    // The lookup creates the entry, and its key is what tells SetRows that the row is already
    // hooked up.
    auto& c = _listening[row];
    const auto full = [this] { OnRowChanged(RowChange::Full); };
    row->AddLiveListener(this);
    c.append(connect(row, &R::CanBreakEvenChanged, this, full));
    c.append(connect(row, &R::LotsChanged, this, full));
    c.append(connect(row, &R::OpenChanged, this, full));
    c.append(connect(row, &R::SlChanged, this, full));
    c.append(connect(row, &R::TpChanged, this, full));
    c.append(connect(row, &R::DurationChanged, this, [this] { OnRowChanged(RowChange::Duration); }));
}

// Rows are compared by identity and order. The same rows in the same order only refresh the
// values; otherwise the hooks and the model are updated and the signals that depend on the row
// list go out too.
void PositionGroupViewModel::SetRows(const QList<Row>& rows) {
    bool same = rows.size() == _rows.Count();
    for (int i = 0; same && i < rows.size(); ++i)
        same = rows.at(i).get() == _rows.Raw(i);
    if (same) {
        Refresh();
        return;
    }
    QSet<PositionRowViewModel*> incoming;
    for (const Row& r : rows)
        incoming.insert(r.get());
    // Going from rows A, B to B, C unhooks A, leaves B's connections alone and hooks up C. This
    // has to come before the sync, which may release the last reference to a row that leaves.
    for (auto it = _listening.begin(); it != _listening.end();) {
        if (incoming.contains(it.key())) {
            ++it;
            continue;
        }
        for (const auto& c : std::as_const(it.value()))
            disconnect(c);
        // Still held by _rows until the sync below.
        it.key()->RemoveLiveListener(this);
        it = _listening.erase(it);
    }
    // A row listed twice is hooked up once, because the first Listen adds its key.
    for (const Row& r : rows)
        if (!_listening.contains(r.get()))
            Listen(r.get());
    // The signals follow the sync, so slots that read the rows see the new set.
    CollectionPatch::Sync(_rows, rows);
    emit TooltipChanged();
    emit LevelTipChanged();
    emit IsMultiChanged();
    emit ShowRowsChanged();
    emit ShownRowsChanged();
    Refresh();
}

void PositionGroupViewModel::OnRowChanged(RowChange change) {
    // Outside a batch a Live change takes the full path as well; the cheaper RefreshLive runs only
    // from CloseBatch.
    if (s_batch == 0) {
        if (change == RowChange::Duration)
            RefreshDuration();
        else
            Refresh();
        return;
    }
    // The flags add up, so a hundred ticks in one batch still lead to a single refresh.
    switch (change) {
    case RowChange::Full: _needFull = true; break;
    case RowChange::Live: _needLive = true; break;
    case RowChange::Duration: _needDuration = true; break;
    }
    MarkDirty();
}

// The flag keeps a group from entering the list twice, without searching it.
void PositionGroupViewModel::MarkDirty() {
    if (_inDirty)
        return;
    _inDirty = true;
    s_dirty.append(this);
}

// Leaves _legsBuf filled with the current legs, which Refresh then hands to SideText. The buffer
// is a member so that its memory is reused between calls. A row without a price passes no P/L
// instead of a zero.
trading::GroupSummary PositionGroupViewModel::Summarize() {
    _legsBuf.resize(0);
    for (int i = 0; i < _rows.Count(); ++i) {
        const PositionRowViewModel* r = _rows.Raw(i);
        _legsBuf.append({r->Info().IsBuy, r->Info().Volume, r->Info().OpenPrice,
                         r->Priced() ? std::optional<double>(r->Pnl()) : std::nullopt});
    }
    return GroupedPositions::Summarize(_legsBuf);
}

void PositionGroupViewModel::ApplyLive(double pnl, const QString& side) {
    bool anyPriced = false;
    for (int i = 0; i < _rows.Count() && !anyPriced; ++i)
        anyPriced = _rows.Raw(i)->Priced();
    // With no priced row the text is empty, so a missing price does not look like a P/L of zero.
    SetText(_plUsd, anyPriced ? trading::MoneyText::Signed(pnl, QStringLiteral("0.00")) : QString(),
            &PositionGroupViewModel::PlUsdChanged);
    const std::optional<bool> up = NumberFormat::Direction(pnl, 2);
    if (_plUp != up) {
        _plUp = up;
        emit PlColorChanged();
        emit PlUpChanged();
    }
    QString current;
    for (int i = 0; i < _rows.Count(); ++i) {
        const PositionRowViewModel* r = _rows.Raw(i);
        // The first row with a positive bid supplies the price for the whole group; if none has
        // one, the text is cleared.
        if (r->Bid() > 0) {
            current = PriceRounding::Format(GroupedPositions::CurrentPrice(side, r->Bid(), r->Ask()), Digits());
            break;
        }
    }
    SetText(_current, current, &PositionGroupViewModel::CurrentChanged);
}

// Summarize has to run first, since SideText reads the buffer it fills. Storing _netSide matters
// beyond this call, because RefreshLive uses it until the next full refresh.
void PositionGroupViewModel::Refresh() {
    const trading::GroupSummary summary = Summarize();
    const QString side = GroupedPositions::SideText(_legsBuf);
    SetText(_countText, GroupedPositions::CountText(Count()), &PositionGroupViewModel::CountTextChanged);
    // The sign is dropped here because the side text carries the direction.
    SetText(_netText, NumberFormat::Unsigned(std::abs(summary.NetLots), 2, false), &PositionGroupViewModel::NetTextChanged);
    SetText(_netSide, side, &PositionGroupViewModel::NetSideChanged);
    // A side other than BUY or SELL leaves the direction unset.
    const std::optional<bool> netUp =
        side == QLatin1String("BUY") ? std::optional<bool>(true) : side == QLatin1String("SELL") ? std::optional<bool>(false) : std::nullopt;
    if (_netUp != netUp) {
        _netUp = netUp;
        emit NetUpChanged();
    }
    SetText(_avgEntry, Count() > 0 ? PriceRounding::Format(summary.AvgEntry, Digits()) : QString(), &PositionGroupViewModel::AvgEntryChanged);
    ApplyLive(summary.Pnl, side);
    // Returns a level only when all rows show the same text: 1.0800 and 1.0800 give 1.0800, while
    // 1.0800 and 1.0850, or one row without a level, give an empty string.
    const auto common = [this](bool sl) {
        if (Count() == 0)
            return QString();
        const QString first = sl ? _rows.Raw(0)->Sl() : _rows.Raw(0)->Tp();
        if (first.isEmpty())
            return QString();
        for (int i = 1; i < Count(); ++i)
            if ((sl ? _rows.Raw(i)->Sl() : _rows.Raw(i)->Tp()) != first)
                return QString();
        return first;
    };
    const QString sl = common(true);
    const QString tp = common(false);
    // Both copies get the common level, replacing anything stored through SetSl or SetTp since the
    // last refresh. The tips look at _slText and _tpText, not at the settable copies.
    SetSl(sl);
    SetText(_slText, sl, &PositionGroupViewModel::SlTextChanged);
    SetTp(tp);
    SetText(_tpText, tp, &PositionGroupViewModel::TpTextChanged);
    // The tips and the break-even state are worked out from the rows on each read, with no stored
    // value to compare, so they are announced on every refresh.
    emit SlTipChanged();
    emit TpTipChanged();
    RefreshDuration();
    emit CanBreakEvenChanged();
    emit BreakEvenTipChanged();
}

void PositionGroupViewModel::RefreshLive() {
    // A tick moves the P/L and the price only: the side and the lots stay as the last full refresh set them
    // (a row's lots or side changing asks for one). The sum is Summarize's, in the same order.
    double pnl = 0;
    // Unpriced rows count as 0: 12.5, an unpriced row and -2.5 add up to 10.
    for (int i = 0; i < _rows.Count(); ++i) {
        const PositionRowViewModel* r = _rows.Raw(i);
        pnl += r->Priced() ? r->Pnl() : 0;
    }
    ApplyLive(pnl, _netSide);
}

// Picks the row with the earliest opening time and shows its duration. Rows without a time are
// skipped, a tie keeps the earlier row in the list, and the text is empty if no row has a time.
void PositionGroupViewModel::RefreshDuration() {
    const PositionRowViewModel* oldest = nullptr;
    QDateTime oldestAt;
    for (int i = 0; i < Count(); ++i) {
        const PositionRowViewModel* r = _rows.Raw(i);
        const auto at = r->OpenedUtc();
        if (at && (!oldest || *at < oldestAt)) {
            oldest = r;
            oldestAt = *at;
        }
    }
    SetText(_duration, oldest ? oldest->Duration() : QString(), &PositionGroupViewModel::DurationChanged);
}

ObjectListModel* PositionGroupViewModel::ShownRows() {
    return ShowRows() ? &_rows : &NoRows();
}

QString PositionGroupViewModel::Chevron() const {
    return _isExpanded ? QStringLiteral("\u25BE") : QStringLiteral("\u25B8");
}

// The first row's digits format the average entry and current price of the whole group, which
// relies on the rows sharing one precision.
int PositionGroupViewModel::Digits() const {
    return Count() > 0 ? _rows.Raw(0)->Info().Digits : 2;
}

QString PositionGroupViewModel::PlColor() const {
    // Stale wins over up and down, so an old P/L is not coloured as a current one.
    if (_isStale)
        return QStringLiteral("stale");
    if (!_plUp)
        return QStringLiteral("default");
    return *_plUp ? QStringLiteral("up") : QStringLiteral("down");
}

QString PositionGroupViewModel::LevelTip() const { return trading::GroupLevelEdit::Tip(Count()); }

// With a common stop the tip is the general one for the group. Otherwise each ticket is paired
// with its own stop, which may be empty.
QString PositionGroupViewModel::SlTip() const {
    if (!_slText.isEmpty())
        return LevelTip();
    QList<std::pair<QString, QString>> pairs;
    for (int i = 0; i < Count(); ++i)
        pairs.append({api::Tickets::Label(_rows.Raw(i)->Info().Ticket), _rows.Raw(i)->Sl()});
    return trading::GroupLevelEdit::CustomTip(pairs);
}

QString PositionGroupViewModel::TpTip() const {
    if (!_tpText.isEmpty())
        return LevelTip();
    QList<std::pair<QString, QString>> pairs;
    for (int i = 0; i < Count(); ++i)
        pairs.append({api::Tickets::Label(_rows.Raw(i)->Info().Ticket), _rows.Raw(i)->Tp()});
    return trading::GroupLevelEdit::CustomTip(pairs);
}

// One row that can break even is enough for the group action to be offered.
bool PositionGroupViewModel::CanBreakEven() const {
    for (int i = 0; i < Count(); ++i)
        if (_rows.Raw(i)->CanBreakEven())
            return true;
    return false;
}

QString PositionGroupViewModel::BreakEvenTip() const {
    if (CanBreakEven())
        return QStringLiteral("Break-even all: move every stop loss to its own open price");
    // When no row can break even, only the first row's reason is passed on.
    return trading::TerminalPositionMenu::BreakEvenTip(Count() > 0 ? _rows.Raw(0)->BreakEvenBlock() : QString());
}

QList<std::pair<double, bool>> PositionGroupViewModel::Sides() const {
    QList<std::pair<double, bool>> out;
    for (int i = 0; i < Count(); ++i)
        out.append({_rows.Raw(i)->Info().Volume, _rows.Raw(i)->Info().IsBuy});
    return out;
}

// True only for a non-empty group on one side: two buys qualify, a buy and a sell do not.
bool PositionGroupViewModel::CanShareNet() const {
    if (Count() == 0)
        return false;
    const bool side = _rows.Raw(0)->IsBuy();
    for (int i = 1; i < Count(); ++i)
        if (_rows.Raw(i)->IsBuy() != side)
            return false;
    return true;
}

QString PositionGroupViewModel::ShareNetTip() const {
    return CanShareNet() ? QStringLiteral("Share the net as one trade (P/L card)")
                         : QStringLiteral("Share: the positions are on both sides; share one position from its own row");
}

}  // namespace ondel::app
