/*
 * Connects the chart slots to the drawings store of the current account. Binding hands a slot the
 * store's list for its symbol and timeframe, and the single and correlation charts also ask the
 * server for its copy. An edit travels the other way: it is stamped for sync, saved, and shown on
 * the other charts that need it. Lists replaced by sync come back through the store's signals, and
 * UseChartAccount moves everything to another account.
 */
#include "app/services/ChartDrawings.h"

#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/StudiesStore.h"
#include "shared/charting/drawings/DrawingCatalog.h"

#include <QCoroCore>

namespace ondel::app {

namespace {
const QString DrawingsFile = QStringLiteral("drawings.json");

// One line per drawing, named as the objects list names it, saying how the merge settled it.
QString DrawingsMergedLine(const QString& key, const charting::DrawingConflict& c) {
    QString name = charting::DrawingCatalog::NameOf(c.Drawing.Kind());
    if (c.Drawing.Text() && !c.Drawing.Text()->isEmpty())
        name += QStringLiteral(" · ") + *c.Drawing.Text();
    using Kept = charting::DrawingConflict::Kept;
    // YourEdit leaves the switch for the general line at the end; the two cases involving a delete
    // return their own wording.
    switch (c.How) {
    case Kept::YourEdit: break;
    case Kept::YourEditOverDelete:
        return QStringLiteral("Drawings %1: kept your version of %2 deleted on another device").arg(key, name);
    case Kept::YourDelete:
        return QStringLiteral("Drawings %1: kept your delete of %2 changed on another device").arg(key, name);
    }
    return QStringLiteral("Drawings %1: kept your version of %2 changed on another device").arg(key, name);
}
}  // namespace

ChartDrawings::ChartDrawings(ServiceState& state, MarketDataService& service, ChartFeed& feed)
    : ServiceConcern(state, service), _feed(feed) {
    // The indicator, legend and studies files follow the same account as the drawings.
    charting::StudiesStore::Scope = _s.ChartScope;
    _store = std::make_unique<charting::DrawingsStore>(DrawingsFile, *_s.ChartScope, *_s.Ui);
    _store->AttachRemote(std::shared_ptr<api::IDrawingsRemote>(_s.Api->DrawingsRemote()));
    // The feed is the context object of these connections, so they end when it is destroyed.
    QObject::connect(_store.get(), &charting::DrawingsStore::SyncReplaced, &_feed,
                     [this](const QString& key) { OnDrawingsSyncReplaced(key); });
    QObject::connect(_store.get(), &charting::DrawingsStore::SyncMerged, &_feed,
                     [this](const QString& key, const charting::DrawingConflicts& decided) {
                         for (const charting::DrawingConflict& c : decided)
                             _service.Journal().Add(QStringLiteral("local"), DrawingsMergedLine(key, c));
                     });
}


// The scope is a static shared by the studies code. It is cleared only while it still points at
// this state's scope, so one set by another instance since then survives.
ChartDrawings::~ChartDrawings() {
    if (charting::StudiesStore::Scope == _s.ChartScope)
        charting::StudiesStore::Scope = nullptr;
}

// Grid charts are not hooked, so their DrawingsChanged signal starts no save here. Index -2 is the
// correlation slot, whose edits are filed under its own symbol.
void ChartDrawings::HookDrawings(ChartSlot* slot) {
    if (!slot->Chart || slot->IsGrid())
        return;
    if (slot->Index == -2)
        QObject::connect(slot->Chart, &CandleChartControl::DrawingsChanged, &_feed, [this] { OnCorrDrawingsChanged(); });
    else
        QObject::connect(slot->Chart, &CandleChartControl::DrawingsChanged, &_feed, [this] { OnDrawingsChanged(); });
}

// The correlation slot must be tested first: its index, -2, is also below zero and would otherwise
// bind the single chart to the correlation symbol.
void ChartDrawings::BindSlotDrawings(ChartSlot* slot) {
    if (slot == _feed.CorrSlot())
        BindCorrDrawings();
    else if (slot->Index < 0)
        BindDrawings(slot->Symbol, slot->Tf);
    else
        BindGridDrawings(slot);
}

// Three drawings read "(3)"; with none, or without a chart, the text is empty.
void ChartDrawings::ShowDrawingsCount() {
    const ChartSlot* single = _feed.SingleSlot();
    const qsizetype n = single && single->Chart ? single->Chart->Model().Drawings->size() : 0;
    _s.Vm->SetDrawingsCount(n > 0 ? QStringLiteral("(%1)").arg(n) : QString());
}

void ChartDrawings::PullDrawingsOnce(const QString& symbol) {
    const QString key = symbol.toUpper();
    // Without an account there is no server copy to ask for (a signed-out window still rebinds its chart).
    if (key.isEmpty() || _s.ChartScope->Key().isNull())
        return;
    // A failed pull is not repeated until the account changes.
    if (_drawingsPulled.contains(key))
        return;
    // Marked before the pull starts, so a rebind while it is still running does not ask again. The
    // upper-cased key makes "eurusd" and "EURUSD" one entry.
    _drawingsPulled.insert(key);
    QCoro::connect(_store->PullAsync(symbol), &_feed, [] {});
}

void ChartDrawings::NoteDrawingsEdit(const QString& symbol) {
    // The stamp goes into the file with the edit: saved before it, an exit or account switch inside the
    // debounce would leave the edit under the old stamp, never pushed or overwritten by an older server copy.
    if (!_store->Path().isEmpty() && _store->Sync())
        _store->Sync()->NoteChanged(symbol);
    _store->Save();
}

// A missing chart still refreshes the count and pulls the symbol, so the drawings can be there by
// the time a chart is bound.
void ChartDrawings::BindDrawings(const QString& symbol, const QString& tf) {
    ChartSlot* single = _feed.SingleSlot();
    if (!single)
        return;
    const auto& set = _store->Set();
    if (single->Chart) {
        single->Chart->SetDefaults(set->Defaults());
        single->Chart->SetDrawings(set->For(symbol, tf));
    }
    ShowDrawingsCount();
    PullDrawingsOnce(symbol);
}

void ChartDrawings::BindGridDrawings(ChartSlot* slot) {
    if (!slot || slot->Symbol.isEmpty() || !slot->Chart)
        return;
    // The list goes straight into the model, without the defaults or the server pull of the other
    // two binds, and the chart is then marked for repainting.
    slot->Chart->Model().Drawings = _store->Set()->For(slot->Symbol, slot->Tf);
    slot->Chart->MarkDirty();
}

// Slots without a series are passed over; BindGridDrawings checks the symbol and chart itself.
void ChartDrawings::RefreshGridDrawings() {
    for (int i = 0; i < 4; ++i)
        if (ChartSlot* slot = _feed.GridSlot(i); slot && slot->Series)
            BindGridDrawings(slot);
}

void ChartDrawings::BindCorrDrawings() {
    ChartSlot* corr = _feed.CorrSlot();
    if (!corr || corr->Symbol.isEmpty())
        return;
    const auto& set = _store->Set();
    if (corr->Chart) {
        corr->Chart->SetDefaults(set->Defaults());
        corr->Chart->SetDrawings(set->For(corr->Symbol, corr->Tf));
    }
    PullDrawingsOnce(corr->Symbol);
}

void ChartDrawings::OnDrawingsChanged() {
    const ChartSlot* single = _feed.SingleSlot();
    // Without a single slot, or with one that has no symbol yet, the edit is filed under the
    // feed's chart symbol.
    const QString symbol = single && !single->Symbol.isEmpty() ? single->Symbol : _feed.ChartSymbol();
    NoteDrawingsEdit(symbol);
    RefreshGridDrawings();
    if (single)
        ShowDrawingsCount();
}

void ChartDrawings::OnCorrDrawingsChanged() {
    const ChartSlot* corr = _feed.CorrSlot();
    if (!corr || corr->Symbol.isEmpty())
        return;
    NoteDrawingsEdit(corr->Symbol);
    ChartSlot* single = _feed.SingleSlot();
    // The single chart needs telling only when it shows the same symbol, in whatever case; its
    // drawings changed without an edit of its own.
    if (single && single->Chart && single->Symbol.compare(corr->Symbol, Qt::CaseInsensitive) == 0) {
        single->Chart->DrawingsReplaced();
        ShowDrawingsCount();
    }
    RefreshGridDrawings();
}

// The defaults are filed under a reserved key in place of a symbol, so they are stamped, saved and
// synced by the same path as drawings.
void ChartDrawings::NoteDefaultsChanged() { NoteDrawingsEdit(charting::DrawingSet::DefaultsKey); }

void ChartDrawings::OnDrawingsSyncReplaced(const QString& key) {
    ChartSlot* single = _feed.SingleSlot();
    if (!single)
        return;
    const auto& defaults = _store->Set()->Defaults();
    if (single->Chart)
        single->Chart->SetDefaults(defaults);
    // New defaults replace no symbol's list, so there is nothing further to redraw or count.
    if (key == charting::DrawingSet::DefaultsKey)
        return;
    RefreshGridDrawings();
    const QString upper = key.toUpper();
    ChartSlot* corr = _feed.CorrSlot();
    if (corr && _feed.CorrOpen() && corr->Chart && corr->Symbol.toUpper() == upper) {
        corr->Chart->SetDefaults(defaults);
        corr->Chart->DrawingsReplaced();
    }
    if (single->Symbol.toUpper() == upper) {
        if (single->Chart)
            single->Chart->DrawingsReplaced();
        ShowDrawingsCount();
    }
}

// The order matters: the scope is switched first so that the reload reads the new account's file,
// and the charts are bound last so that they take lists from the reloaded set. An empty host or
// account clears the scope, and then nothing is pushed or pulled.
void ChartDrawings::UseChartAccount(const QString& host, const QString& account) {
    if (!host.isEmpty() && !account.isEmpty())
        _s.ChartScope->Use(host, account);
    else
        _s.ChartScope->Clear();
    _store->Reload();
    // Has to come before the binds below, or PullDrawingsOnce would skip symbols already pulled
    // for the previous account.
    _drawingsPulled.clear();
    // Edits an earlier session of the account never got to the server go up now, whatever the charts show.
    if (!host.isEmpty() && !account.isEmpty() && !_store->Path().isEmpty() && _store->Sync())
        _store->Sync()->PushUnconfirmed();
    if (const ChartSlot* single = _feed.SingleSlot())
        BindDrawings(single->Symbol, single->Tf);
    // The other charts must not go on showing (and editing) the previous account's lists.
    RefreshGridDrawings();
    if (_feed.CorrOpen())
        BindCorrDrawings();
}

}  // namespace ondel::app
