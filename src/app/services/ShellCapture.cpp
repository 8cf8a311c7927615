/*
 * Copies what a live window shows into a snapshot stored per host, and paints that snapshot back
 * while no session is live. Saving runs either at once on the caller's thread or throttled on a
 * pool worker, and both routes take a capture number that decides which picture may be written.
 * Showing a snapshot sets _lastKnown, and while that is set nothing is captured, so old values
 * can't be saved again as new ones. Clearing it hands the saved quotes and candles to the service
 * state as a starting point before the display is emptied.
 */
#include "app/services/ShellCapture.h"

#include "app/services/CalendarFeed.h"
#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/client/LastKnownText.h"

#include <QHash>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace ondel::app {

namespace {

// Saves of one host's file, from any window and thread, one at a time and in capture order: a periodic
// save that finishes after the closing save must not put its older picture back.
struct SaveOrder {
    std::mutex Lock;
    // One counter serves every host, so the numbers of a single host may have gaps; only their
    // order matters. Counting starts at 1, which keeps the 0 that Written gives for an unknown
    // host from blocking a first save.
    quint64 LastCapture = 0;
    QHash<QString, quint64> Written;  // normalised host -> newest capture written

    // The lock is held across the file write as well as the check, since two writers that both
    // passed the check could otherwise finish in the wrong order. False means either that a newer
    // capture is already written or that the write failed.
    bool SaveInOrder(const QString& folder, const client::ShellSnapshot& snapshot, quint64 capture) {
        std::lock_guard guard(Lock);
        const QString host = client::ShellCache::Safe(snapshot.Host);
        // If the closing save wrote capture 7 and a worker then arrives with capture 5, 7 > 5 and
        // the worker's picture is dropped.
        if (Written.value(host) > capture)
            return false;
        const bool saved = client::ShellCache::Save(folder, snapshot, client::ShellCache::MaxBytes);
        // A failed write leaves the old number in place, so an earlier capture still waiting may
        // be written after all.
        if (saved)
            Written.insert(host, capture);
        return saved;
    }
    quint64 NextCapture() {
        std::lock_guard guard(Lock);
        return ++LastCapture;
    }
};

// The one order object for the whole process. A function-local static is initialised once even
// when several threads get here together.
SaveOrder& Saves() {
    static SaveOrder order;
    return order;
}

}  // namespace

ShellCapture::~ShellCapture() {
    // A background save holds only its own copies; it may outlive the window.
}

QString ShellCapture::ShellCacheDir() const { return _service.Session().CacheFolder(); }

// Gives nothing unless the values on screen are current: SavedAt is set to the present time, so a
// stale or last known picture would be stored as if it were fresh.
std::optional<client::ShellSnapshot> ShellCapture::CaptureShell() const {
    if (!_s.IsLive.load() || _s.LiveHost.isEmpty() || _lastKnown || _s.Staleness.Stale)
        return std::nullopt;
    client::ShellSnapshot snap;
    snap.Host = _s.LiveHost;
    snap.SavedAt = _s.Ui->Time().UtcNow();
    const TickPipeline& ticks = _service.Ticks();
    MarketWatchViewModel& watch = *_s.Vm->MarketWatch();
    for (int g = 0; g < watch.Groups().Count(); ++g) {
        const MwLiveGroupViewModel& group = *watch.Groups().Raw(g);
        for (int r = 0; r < group.Rows().Count(); ++r) {
            const MwLiveRowViewModel& row = *group.Rows().Raw(r);
            client::CachedQuote q;
            q.Symbol = row.Symbol();
            q.SymbolId = row.SymbolId();
            q.Category = group.Title();
            q.Digits = row.Digits();
            q.Bid = row.BidValue();
            q.Ask = row.AskValue();
            q.High = row.DayHigh();
            q.Low = row.DayLow();
            // The raw quote is kept beside the row's shown bid and ask, because ClearLastKnown
            // seeds the service with raw prices, not with displayed ones.
            const TickPipeline::RawQuote raw = ticks.TickFor(row.Symbol());
            q.RawBid = raw.Bid;
            q.RawAsk = raw.Ask;
            // The change is measured from the day's open with the raw bid: an open of 1.1000 and a
            // bid of 1.1110 give 1 percent. Without a positive bid and open the field keeps its
            // default, which also avoids a division by zero.
            if (raw.Bid > 0 && row.DayOpen() > 0)
                q.ChangePct = (raw.Bid - row.DayOpen()) / row.DayOpen() * 100;
            snap.Watch.append(q);
        }
    }
    TakeChoices(snap);
    snap.Calendar = _service.Market().EcoCalendar().Calendar();
    return snap;
}

// Fills in what the user chose, over whatever the snapshot already holds. A new snapshot arrives
// with no charts; one loaded from disk keeps its quotes, calendar and SavedAt, so its age stays
// true.
void ShellCapture::TakeChoices(client::ShellSnapshot& snap) const {
    snap.Collapsed = QStringList(_service.Market().CollapsedCategories().cbegin(),
                                 _service.Market().CollapsedCategories().cend());
    // Sorting makes the stored list independent of the order in which the source container yields
    // its titles.
    snap.Collapsed.sort();
    const ChartFeed& charts = _service.Charts();
    if (const ChartFeed::ChartSlot* single = charts.SingleSlot()) {
        snap.ChartSymbol = single->Symbol;
        snap.ChartTf = single->Tf;
    }
    // One cached chart per symbol and timeframe, whichever slot shows it first; a chart shown now replaces a saved one.
    const auto sameChart = [](const client::CachedChart& a, const client::CachedChart& b) {
        return a.Symbol.compare(b.Symbol, Qt::CaseInsensitive) == 0 && a.Tf == b.Tf;
    };
    QList<client::CachedChart> shown;
    for (const ChartFeed::ChartSlot* slot : charts.AllSlots()) {
        auto cached = ChartFeed::CachedChartOf(slot->Series, slot->Digits);
        if (cached && std::none_of(shown.cbegin(), shown.cend(), [&](const auto& c) { return sameChart(c, *cached); }))
            shown.append(std::move(*cached));
    }
    // Saved charts that are also on screen go first, then the shown ones are appended. With EURUSD
    // M5 and H1 saved and eurusd M5 shown, H1 stays and M5 is replaced. A slot that yields no
    // cached chart removes nothing.
    snap.Charts.removeIf([&](const client::CachedChart& saved) {
        return std::any_of(shown.cbegin(), shown.cend(), [&](const auto& c) { return sameChart(c, saved); });
    });
    snap.Charts += shown;
}

// The counterpart of CaptureShell for stale data: it needs a live session whose data is stale, and
// an existing file for the host to build on.
std::optional<client::ShellSnapshot> ShellCapture::ChoicesOverSaved() const {
    if (!_s.IsLive.load() || _s.LiveHost.isEmpty() || _lastKnown || !_s.Staleness.Stale)
        return std::nullopt;
    auto snap = client::ShellCache::TryLoad(ShellCacheDir(), _s.LiveHost);
    if (!snap)
        return std::nullopt;
    TakeChoices(*snap);
    return snap;
}

bool ShellCapture::SaveShellCache() {
    // A stale picture is never saved over a good one, but what the trader picked meanwhile is kept.
    if (const auto kept = ChoicesOverSaved()) {
        SaveOrder& saves = Saves();
        // NextCapture has released the lock by the time SaveInOrder takes it, as arguments are
        // evaluated before the call. Taking the number inside SaveInOrder would deadlock on the
        // non-recursive mutex.
        return saves.SaveInOrder(ShellCacheDir(), *kept, saves.NextCapture());
    }
    const auto snap = CaptureShell();
    // An empty watch list is not written, so a session whose rows haven't arrived yet leaves the
    // earlier file alone.
    if (!snap || snap->Watch.isEmpty())
        return false;
    _shellCacheAt = snap->SavedAt;
    SaveOrder& saves = Saves();
    return saves.SaveInOrder(ShellCacheDir(), *snap, saves.NextCapture());
}

void ShellCapture::MaybeSaveShellCache(const QDateTime& nowUtc) {
    if (_shellCacheAt && _shellCacheAt->msecsTo(nowUtc) < ShellCacheEveryMs)
        return;
    // Stamped before the capture, so an attempt that finds nothing to save also waits a full
    // interval before the next one.
    _shellCacheAt = nowUtc;
    const auto snap = CaptureShell();
    if (!snap || snap->Watch.isEmpty())
        return;
    // The picture is taken here, on the UI thread; only the copy travels to the worker.
    const quint64 capture = Saves().NextCapture();
    ++*_running;
    // The lambda doesn't capture this: the folder is worked out here, and the running counter is
    // shared, so the worker can still lower it after the window is gone.
    QThreadPool::globalInstance()->start([folder = ShellCacheDir(), snapshot = *snap, capture, running = _running] {
        Saves().SaveInOrder(folder, snapshot, capture);
        --*running;
    });
}

bool ShellCapture::ShowLastKnown(const QString& host) {
    if (_s.IsLive.load() || host.trimmed().isEmpty())
        return false;
    auto snap = client::ShellCache::TryLoad(ShellCacheDir(), host);
    if (!snap)
        return false;
    // Must be set before ShowLastKnownCharts, which reads the snapshot from here.
    _lastKnown = snap;
    MainViewModel& vm = *_s.Vm;
    const QString label = client::LastKnownText::For(snap->SavedAt, _s.Ui->Time().UtcNow());
    vm.SetLastKnown(label);

    MarketWatchViewModel& watch = *vm.MarketWatch();
    QSet<QString> collapsed;
    for (const QString& title : snap->Collapsed)
        collapsed.insert(title.toUpper());
    QList<std::shared_ptr<MwLiveGroupViewModel>> groups;
    for (const client::CachedQuote& q : snap->Watch) {
        // Titles are compared in upper case and groups keep the order of first appearance: Forex,
        // Metals, forex gives FOREX with two rows, then METALS. A blank category falls under
        // OTHER.
        const QString title = q.Category.trimmed().isEmpty() ? QStringLiteral("OTHER") : q.Category.toUpper();
        std::shared_ptr<MwLiveGroupViewModel> group;
        for (const auto& g : groups)
            if (g->Title() == title)
                group = g;
        if (!group) {
            group = std::make_shared<MwLiveGroupViewModel>(title);
            groups.append(group);
        }
        auto row = std::make_shared<MwLiveRowViewModel>(q.Symbol, q.SymbolId, q.Digits);
        row->SetShowSpread(watch.ShowSpread());
        row->SetShowHighLow(watch.ShowHighLow());
        row->SetShowChange(watch.ShowChange());
        row->ShowCached(q.Bid, q.Ask, q.ChangePct, q.High, q.Low);
        row->SetIsSelected(!snap->ChartSymbol.isEmpty() && q.Symbol.compare(snap->ChartSymbol, Qt::CaseInsensitive) == 0);
        group->Rows().Append(row);
    }
    watch.Groups().Clear();
    for (const auto& group : groups) {
        group->SetIsCollapsed(collapsed.contains(group->Title().toUpper()));
        group->ApplyFilter(watch.Filter());
        watch.Groups().Append(group);
    }
    watch.SetIsStale(!snap->Watch.isEmpty());
    // The rows above are new objects, so the index is rebuilt once they are in the watch list.
    _service.Market().IndexWatchRows();

    ShowLastKnownCharts();
    if (!snap->Calendar.isEmpty())
        _service.Market().EcoCalendar().ShowLastKnown(snap->Calendar, snap->SavedAt);
    return true;
}

// Does nothing without a snapshot on show. The label is worked out again from SavedAt, so it gives
// the age at the time of this call.
void ShellCapture::ShowLastKnownCharts() {
    if (!_lastKnown)
        return;
    const client::ShellSnapshot& snap = *_lastKnown;
    MainViewModel& vm = *_s.Vm;
    const QString label = client::LastKnownText::For(snap.SavedAt, _s.Ui->Time().UtcNow());
    ChartPanelViewModel* panel = vm.ChartPanel();
    if (panel)
        panel->SetLastKnown(label);
    ChartFeed& charts = _service.Charts();
    if (ChartFeed::ChartSlot* single = charts.SingleSlot()) {
        // Three outcomes: saved candles are drawn, a choice without candles sets up an empty
        // chart, and with no symbol or timeframe the slot is left as it was.
        const auto cached = snap.ChartFor(snap.ChartSymbol, snap.ChartTf);
        if (cached) {
            single->Symbol = cached->Symbol;
            single->Tf = cached->Tf;
            single->Digits = cached->Digits;
            if (single->Chart)
                charts.ShowCachedCandles(*single->Chart, *cached);
        } else if (!snap.ChartSymbol.isEmpty() && !snap.ChartTf.isEmpty()) {
            // The chart picked last opens again without candles: going live loads it.
            single->Symbol = snap.ChartSymbol;
            single->Tf = snap.ChartTf;
            // Without a cached chart the digits come from the saved quote of the same symbol; if
            // there is none, the slot keeps its current digits.
            for (const client::CachedQuote& q : snap.Watch)
                if (q.Symbol.compare(snap.ChartSymbol, Qt::CaseInsensitive) == 0)
                    single->Digits = q.Digits;
            if (single->Chart)
                single->Chart->ClearSeries();
        }
        if (cached || (!snap.ChartSymbol.isEmpty() && !snap.ChartTf.isEmpty())) {
            vm.SetChartSymbol(single->Symbol);
            vm.SetChartSymbolDescription(_service.Market().DescribeSymbol(single->Symbol));
            vm.SetChartDigits(single->Digits);
            if (panel) {
                panel->SetChartTf(single->Tf);
                panel->SetChartSub(single->Symbol + QStringLiteral(" \u00B7 ") + label);
            }
        }
    }
    const QList<std::optional<QString>>& gridSymbols = _s.Settings.GridSymbols;
    for (int j = 0; j < gridSymbols.size(); ++j) {
        ChartFeed::ChartSlot* slot = charts.GridSlot(j);
        if (!slot || !slot->Cell || !gridSymbols[j] || gridSymbols[j]->isEmpty())
            continue;
        // For the grid, the symbol comes from the settings and the timeframe from the slot, so the
        // snapshot supplies just the candles and digits. A cell with no match stays untouched and
        // unmarked.
        const auto cached = snap.ChartFor(*gridSymbols[j], slot->Tf);
        if (!cached)
            continue;
        if (slot->Chart)
            charts.ShowCachedCandles(*slot->Chart, *cached);
        slot->Cell->SetSymbol(cached->Symbol);
        slot->Cell->SetDigits(cached->Digits);
        slot->Cell->SetStatus(label);
        // This mark is how ClearLastKnown later finds the cells it has to reset.
        slot->Cell->SetIsLastKnown(true);
    }
}

void ShellCapture::ClearLastKnown() {
    if (!_lastKnown)
        return;
    const client::ShellSnapshot snap = std::move(*_lastKnown);
    // Moving the value out leaves the optional engaged, so it needs the reset to count as empty.
    // The local copy feeds the seeding below.
    _lastKnown.reset();
    for (const client::CachedQuote& q : snap.Watch) {
        const QString key = q.Symbol.toUpper();
        // A quote already present wins over the saved one. Seeded records which keys came from the
        // snapshot.
        if (q.RawBid > 0 && q.RawAsk > 0 && !_s.Quotes.contains(key)) {
            _s.Quotes.insert(key, {q.RawBid, q.RawAsk});
            _s.Seeded.insert(key);
        }
    }
    if (!snap.Watch.isEmpty())
        _s.SeedDataAt = snap.SavedAt;
    // The saved candles open the charts until the server's arrive.
    for (const client::CachedChart& chart : snap.Charts)
        if (!chart.Rows.isEmpty())
            _s.ChartCache.insert(ChartFeed::ChartKey(chart.Symbol, chart.Tf), chart);
    MainViewModel& vm = *_s.Vm;
    vm.SetLastKnown(QString());
    if (ChartPanelViewModel* panel = vm.ChartPanel())
        panel->SetLastKnown(QString());
    MarketWatchViewModel& watch = *vm.MarketWatch();
    watch.Groups().Clear();
    // Takes the session's real staleness instead of plain false, as the data may be stale for a
    // reason other than the snapshot.
    watch.SetIsStale(_s.Staleness.Stale);
    _service.Market().IndexWatchRows();
    ChartFeed& charts = _service.Charts();
    // A chart that already has a series keeps its candles; without one, what it shows may be the
    // saved picture, so it is cleared.
    if (ChartFeed::ChartSlot* single = charts.SingleSlot(); single && !single->Series && single->Chart)
        single->Chart->ClearSeries();
    for (int j = 0; j < 4; ++j) {
        ChartFeed::ChartSlot* slot = charts.GridSlot(j);
        // Cells not marked as last known are skipped, which keeps their own status text.
        if (!slot || !slot->Cell || !slot->Cell->IsLastKnown())
            continue;
        slot->Cell->SetIsLastKnown(false);
        slot->Cell->SetStatus(QString());
        if (!slot->Series && slot->Chart)
            slot->Chart->ClearSeries();
    }
    _service.Market().EcoCalendar().ForgetLastKnown();
    vm.LiveEcoRows().Clear();
    vm.SetEcoNext(QString());
    vm.SetEcoHeaderRight(QString());
}

}  // namespace ondel::app
