// The drawings of every chart: one document per account, handed to the charts by symbol, saved and synced
// with the server on every edit, and pushed back to the charts when the server's copy replaces it.
#include "app/services/ChartFeed.h"

#include "app/services/ServiceState.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/StudiesStore.h"

#include <QCoroCore>

namespace ondel::app {

namespace {
const QString DrawingsFile = QStringLiteral("drawings.json");
}

void ChartFeed::InitDrawings() {
    // The indicator, legend and studies files follow the same account as the drawings.
    charting::StudiesStore::Scope = _s.ChartScope;
    _drawings = std::make_unique<charting::DrawingsStore>(DrawingsFile, *_s.ChartScope, *_s.Ui);
    _drawings->AttachRemote(std::shared_ptr<api::IDrawingsRemote>(_s.Api->DrawingsRemote()));
    connect(_drawings.get(), &charting::DrawingsStore::SyncReplaced, this, &ChartFeed::OnDrawingsSyncReplaced);
}

void ChartFeed::HookDrawings(ChartSlot* slot) {
    if (!slot->Chart || slot->IsGrid())
        return;
    if (slot->Index == -2)
        connect(slot->Chart, &CandleChartControl::DrawingsChanged, this, &ChartFeed::OnCorrDrawingsChanged);
    else
        connect(slot->Chart, &CandleChartControl::DrawingsChanged, this, &ChartFeed::OnDrawingsChanged);
}

void ChartFeed::BindSlotDrawings(ChartSlot* slot) {
    if (slot == _corr.get())
        BindCorrDrawings();
    else if (slot->Index < 0)
        BindDrawings(slot->Symbol, slot->Tf);
    else
        BindGridDrawings(slot);
}

void ChartFeed::ShowDrawingsCount() {
    const qsizetype n = _single && _single->Chart ? _single->Chart->Model().Drawings->size() : 0;
    _s.Vm->SetDrawingsCount(n > 0 ? QStringLiteral("(%1)").arg(n) : QString());
}

void ChartFeed::PullDrawingsOnce(const QString& symbol) {
    const QString key = symbol.toUpper();
    // Without an account there is no server copy to ask for (a signed-out window still rebinds its chart).
    if (key.isEmpty() || _s.ChartScope->Key().isNull())
        return;
    // A failed pull is not repeated until the account changes.
    if (_drawingsPulled.contains(key))
        return;
    _drawingsPulled.insert(key);
    QCoro::connect(_drawings->PullAsync(symbol), this, [] {});
}

void ChartFeed::NoteDrawingsEdit(const QString& symbol) {
    // The stamp goes into the file with the edit: saved before it, an exit or account switch inside the
    // debounce would leave the edit under the old stamp, never pushed or overwritten by an older server copy.
    if (!_drawings->Path().isEmpty() && _drawings->Sync())
        _drawings->Sync()->NoteChanged(symbol);
    _drawings->Save();
}

void ChartFeed::BindDrawings(const QString& symbol, const QString& tf) {
    if (!_single)
        return;
    const auto& set = _drawings->Set();
    if (_single->Chart) {
        _single->Chart->SetDefaults(set->Defaults());
        _single->Chart->SetDrawings(set->For(symbol, tf));
    }
    ShowDrawingsCount();
    PullDrawingsOnce(symbol);
}

void ChartFeed::BindGridDrawings(ChartSlot* slot) {
    if (!slot || slot->Symbol.isEmpty() || !slot->Chart)
        return;
    slot->Chart->Model().Drawings = _drawings->Set()->For(slot->Symbol, slot->Tf);
    slot->Chart->MarkDirty();
}

void ChartFeed::RefreshGridDrawings() {
    for (const auto& slot : _grid)
        if (slot && slot->Series)
            BindGridDrawings(slot.get());
}

void ChartFeed::BindCorrDrawings() {
    if (!_corr || _corr->Symbol.isEmpty())
        return;
    const auto& set = _drawings->Set();
    if (_corr->Chart) {
        _corr->Chart->SetDefaults(set->Defaults());
        _corr->Chart->SetDrawings(set->For(_corr->Symbol, _corr->Tf));
    }
    PullDrawingsOnce(_corr->Symbol);
}

void ChartFeed::OnDrawingsChanged() {
    const QString symbol = _single && !_single->Symbol.isEmpty() ? _single->Symbol : ChartSymbol();
    NoteDrawingsEdit(symbol);
    RefreshGridDrawings();
    if (_single)
        ShowDrawingsCount();
}

void ChartFeed::OnCorrDrawingsChanged() {
    if (!_corr || _corr->Symbol.isEmpty())
        return;
    NoteDrawingsEdit(_corr->Symbol);
    if (_single && _single->Chart && _single->Symbol.compare(_corr->Symbol, Qt::CaseInsensitive) == 0) {
        _single->Chart->DrawingsReplaced();
        ShowDrawingsCount();
    }
    RefreshGridDrawings();
}

void ChartFeed::NoteDefaultsChanged() { NoteDrawingsEdit(charting::DrawingSet::DefaultsKey); }

void ChartFeed::OnDrawingsSyncReplaced(const QString& key) {
    if (!_single)
        return;
    const auto& defaults = _drawings->Set()->Defaults();
    if (_single->Chart)
        _single->Chart->SetDefaults(defaults);
    if (key == charting::DrawingSet::DefaultsKey)
        return;
    RefreshGridDrawings();
    const QString upper = key.toUpper();
    if (_corr && _corrOpen && _corr->Chart && _corr->Symbol.toUpper() == upper) {
        _corr->Chart->SetDefaults(defaults);
        _corr->Chart->DrawingsReplaced();
    }
    if (_single->Symbol.toUpper() == upper) {
        if (_single->Chart)
            _single->Chart->DrawingsReplaced();
        ShowDrawingsCount();
    }
}

void ChartFeed::UseChartAccount(const QString& host, const QString& account) {
    if (!host.isEmpty() && !account.isEmpty())
        _s.ChartScope->Use(host, account);
    else
        _s.ChartScope->Clear();
    _drawings->Reload();
    _drawingsPulled.clear();
    if (_single)
        BindDrawings(_single->Symbol, _single->Tf);
    // The other charts must not go on showing (and editing) the previous account's lists.
    RefreshGridDrawings();
    if (_corrOpen)
        BindCorrDrawings();
}

}  // namespace ondel::app
