/*
 * Loads the signed-in account's watchlist from the server and turns it into the grouped rows of
 * the market watch. Loading, retrying, adding and removing all pass through LoadWatchlistAsync,
 * which replaces the stored list on success and then rebuilds the grid candidates, the groups and
 * the row index in that order. Symbol lookups use upper-case keys, while the list keeps the names
 * as the server spelled them. Every coroutine here that goes on to use members after a wait first
 * checks a weak pointer to _life, because the object may be gone by then.
 */
#include "app/services/MarketSide.h"

#include "app/services/CalendarFeed.h"
#include "app/services/DayLevels.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/StatusProbes.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/api/Friendly.h"
#include "shared/trading/market/SymbolNames.h"
#include "shared/trading/market/WatchSearch.h"

#include <cmath>

namespace ondel::app {

// No Qt parent is given: MarketDataService holds this object in a unique_ptr, and a parent would
// be a second owner that deletes it too.
MarketSide::MarketSide(ServiceState& state, MarketDataService& service)
    : QObject(nullptr), ServiceConcern(state, service), _days(std::make_unique<DayLevels>(state, service)),
      _calendar(std::make_unique<CalendarFeed>(state, service)), _probes(std::make_unique<StatusProbes>(state, service)) {}

// Defaulted here, where DayLevels, CalendarFeed and StatusProbes are complete types, as their
// unique_ptr members need for deletion.
MarketSide::~MarketSide() = default;

QCoro::Task<void> MarketSide::LoadWatchlistAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    auto answer = co_await _s.Api->FetchWatchlistAsync(ct);
    // A stopped load leaves the list, the status and the failed flag as they were.
    if (life.expired() || ct.stop_requested())
        co_return;
    // An empty symbols array still counts as success and empties the list; only a failed call or a
    // wrong shape keeps the old one.
    const bool ok = answer.Ok() && answer.Value().IsObject() && answer.Value().Get(u"symbols").IsArray();
    if (ok) {
        QStringList list;
        const io::JsonElement symbols = answer.Value().Get(u"symbols");
        for (int i = 0, n = symbols.Size(); i < n; ++i) {
            const io::JsonElement name = symbols.At(i).Get(u"name");
            // Names missing from Symbols are dropped, so the symbols must be filled before this
            // runs.
            if (name.IsString() && _s.Symbols.contains(name.String().toUpper()))
                list.append(name.String());
        }
        _watchlist = list;
        _collapsedCategories = trading::WatchSearch::CollapsedCategories(answer.Value());
        _watchlistStatus.clear();
    } else {
        // The previous list stays on screen; the next prices refresh tries again.
        const QString error = answer.Ok() ? QStringLiteral("unreadable answer") : answer.Error();
        _watchlistStatus = trading::WatchSearch::LoadFailed(api::Friendly(error));
    }
    // Written on both outcomes, so a later success ends the retries of RetryFailedWatchlist.
    _watchlistFailed = !ok;
    MarketWatchViewModel& watch = *_s.Vm->MarketWatch();
    watch.SetStatus(_watchlistStatus);
    // This method runs again after every add, remove or retry; a second connection would send each
    // collapse to the server twice.
    if (!_collapseHooked) {
        _collapseHooked = true;
        QObject::connect(&watch, &MarketWatchViewModel::CollapsedChanged, this, [this] {
            if (_s.IsLive.load())
                SaveCollapsedAsync(_s.Vm->MarketWatch()->CollapsedTitles());
        });
    }
    // Runs before the signal so that its listeners find the new candidates; the groups are still
    // the old ones at that moment.
    RebuildGridCandidates();
    emit WatchlistChanged();
    BuildWatchGroups();
    // -- tape and daily candles --
    _days->BuildTape();
    // Not awaited, so the watchlist load completes without waiting for the candles.
    _days->LoadWatchD1Async(ct);
    // -- end tape and daily candles --
}

// Groups appear in the order in which their category first occurs in the watchlist. With EURUSD
// (Forex), XAUUSD (Metals), GBPUSD (Forex) the result is FOREX with EURUSD and GBPUSD, then METALS
// with XAUUSD.
void MarketSide::BuildWatchGroups() {
    MarketWatchViewModel& watch = *_s.Vm->MarketWatch();
    // Rows of symbols that stay keep their state (last prices, tick direction, selection).
    QHash<QString, ObjectList<MwLiveRowViewModel>::Item> existing;
    // The map shares ownership of the rows, which keeps them alive when the groups are cleared
    // below.
    for (int g = 0; g < watch.Groups().Count(); ++g) {
        const auto& rows = watch.Groups().Raw(g)->Rows();
        for (int r = 0; r < rows.Count(); ++r)
            existing.insert(rows.Raw(r)->Symbol().toUpper(), rows.At(r));
    }
    const QString chartSymbol = _s.Vm->ChartSymbol();
    TickPipeline& ticks = _service.Ticks();
    QList<std::shared_ptr<MwLiveGroupViewModel>> groups;
    for (const QString& name : _watchlist) {
        const QString key = name.toUpper();
        const auto info = _s.Symbols.constFind(key);
        if (info == _s.Symbols.cend())
            continue;
        const QString category = info->Category.trimmed();
        const QString title = category.isEmpty() ? QStringLiteral("OTHER") : info->Category.toUpper();
        std::shared_ptr<MwLiveGroupViewModel> group;
        for (const auto& g : groups)
            if (g->Title() == title)
                group = g;
        if (!group) {
            group = std::make_shared<MwLiveGroupViewModel>(title);
            groups.append(group);
        }
        // Taking the row out of the map means a name listed twice gets a second, new row instead
        // of one row shown in two places.
        auto row = existing.take(key);
        if (!row) {
            row = std::make_shared<MwLiveRowViewModel>(name, info->Id, info->Digits);
            row->SetShowSpread(watch.ShowSpread());
            row->SetShowHighLow(watch.ShowHighLow());
            row->SetShowChange(watch.ShowChange());
        }
        // Without a positive bid the row is not ticked, so a reused row keeps its last prices.
        const TickPipeline::RawQuote q = ticks.TickFor(name);
        if (q.Bid > 0)
            WatchTick(*row, name, q.Bid, q.Ask);
        row->SetIsSelected(name.compare(chartSymbol, Qt::CaseInsensitive) == 0);
        group->Rows().Append(row);
    }
    watch.Groups().Clear();
    for (const auto& group : groups) {
        // The group objects are new on each rebuild, so the collapsed state and the filter have to
        // be applied again.
        group->SetIsCollapsed(_collapsedCategories.contains(group->Title().toUpper()));
        group->ApplyFilter(watch.Filter());
        watch.Groups().Append(group);
    }
    // The index still points at the previous rows until this call.
    IndexWatchRows();
}

// When a symbol has several rows, the first one in display order is indexed.
void MarketSide::IndexWatchRows() {
    _rowsByKey.clear();
    MarketWatchViewModel& watch = *_s.Vm->MarketWatch();
    for (int g = 0; g < watch.Groups().Count(); ++g) {
        const auto& rows = watch.Groups().Raw(g)->Rows();
        for (int r = 0; r < rows.Count(); ++r) {
            const QString key = rows.Raw(r)->Symbol().toUpper();
            if (!_rowsByKey.contains(key))
                _rowsByKey.insert(key, rows.Raw(r));
        }
    }
}

// An unknown symbol is described with an empty category.
QString MarketSide::DescribeSymbol(const QString& symbol) const {
    const auto info = _s.Symbols.constFind(symbol.toUpper());
    return trading::SymbolNames::Describe(symbol, info != _s.Symbols.cend() ? info->Category : QString());
}

// Keeps the order of SymbolOrder: with A, B, C there and b in the watchlist, the result is A and
// C.
QList<std::pair<QString, QString>> MarketSide::AddCandidates() const {
    QSet<QString> listed;
    for (const QString& name : _watchlist)
        listed.insert(name.toUpper());
    QList<std::pair<QString, QString>> out;
    for (const QString& name : _s.SymbolOrder)
        if (!listed.contains(name.toUpper()))
            out.append({name, DescribeSymbol(name)});
    return out;
}

// The key must be upper-case, as in the index; null when the symbol has no row.
MwLiveRowViewModel* MarketSide::WatchRow(const QString& key) const { return _rowsByKey.value(key).data(); }

// A missing, zero, NaN or infinite ask gets a markup of 0, and so does a bid that is not finite;
// the prices themselves are passed on unchanged.
void MarketSide::WatchTick(MwLiveRowViewModel& row, const QString& symbol, double bid, double ask) {
    const TickPipeline& ticks = _service.Ticks();
    const bool hasAsk = ask > 0 && std::isfinite(ask);
    row.Tick(bid, ask, hasAsk ? ticks.AskMarkupFor(symbol, bid, ask) : 0,
             std::isfinite(bid) ? ticks.BidMarkupFor(symbol, bid, ask) : 0);
}

// Watchlist names come first, then the remaining symbols: watchlist B with SymbolOrder A, B, C
// gives B, A, C.
void MarketSide::RebuildGridCandidates() {
    QStringList candidates = _watchlist;
    QSet<QString> seen;
    for (const auto& name : _watchlist)
        seen.insert(name.toUpper());
    for (const auto& name : _s.SymbolOrder)
        if (!seen.contains(name.toUpper())) {
            seen.insert(name.toUpper());
            candidates.append(name);
        }
    _gridCandidates = candidates;
}

// Does nothing unless the last load failed, no retry is under way and the session is live, so it
// can be called repeatedly.
void MarketSide::RetryFailedWatchlist() {
    if (!_watchlistFailed || _retryRunning || !_s.IsLive.load())
        return;
    _retryRunning = true;
    // The object and the life pointer are parameters, not captures: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the end of this
    // statement.
    [](MarketSide* self, std::weak_ptr<int> life) -> QCoro::Task<void> {
        co_await self->LoadWatchlistAsync();
        if (!life.expired())
            self->_retryRunning = false;
    }(this, _life);
}

QCoro::Task<void> MarketSide::SaveCollapsedAsync(QStringList titles) {
    const std::weak_ptr<int> life = _life;
    QSet<QString> collapsed;
    for (const auto& t : titles)
        collapsed.insert(t.toUpper());
    // Stored before the request, so a rebuild during the wait already shows the new state. A
    // failed save is only journaled; the local set stays until the next successful load replaces
    // it.
    _collapsedCategories = collapsed;
    auto answer = co_await _s.Api->SaveWatchlistCollapsedAsync(titles);
    if (!life.expired() && !answer.Ok())
        _service.Journal().Add(QStringLiteral("local"),
                               QStringLiteral("Watchlist: collapsed categories not saved: ") + answer.Error());
}

QCoro::Task<std::pair<QString, bool>> MarketSide::AddToWatchlistAsync(QString name, std::stop_token ct) {
    auto result = co_await ChangeWatchlistAsync(std::move(name), true, ct);
    co_return result;
}

QCoro::Task<std::pair<QString, bool>> MarketSide::RemoveFromWatchlistAsync(QString name, std::stop_token ct) {
    auto result = co_await ChangeWatchlistAsync(std::move(name), false, ct);
    co_return result;
}

// Returns a text and whether the change succeeded. An unknown symbol is refused without a request,
// and the text is empty if the object went away during a wait.
QCoro::Task<std::pair<QString, bool>> MarketSide::ChangeWatchlistAsync(QString name, bool add, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const auto info = _s.Symbols.constFind(name.toUpper());
    if (info == _s.Symbols.constEnd())
        co_return std::pair<QString, bool>{name + QStringLiteral(" is not an enabled symbol"), false};
    // Copied before the wait, since Symbols may change meanwhile and invalidate the iterator.
    const QString id = info->Id;
    api::ApiResult<io::JsonElement> answer;
    if (add)
        answer = co_await _s.Api->AddToWatchlistAsync(id, ct);
    else
        answer = co_await _s.Api->RemoveFromWatchlistAsync(id, ct);
    if (life.expired())
        co_return std::pair<QString, bool>{QString(), false};
    // Reloads after a refused change as well, so the rows follow the server's list and not an
    // assumption about the outcome.
    co_await LoadWatchlistAsync(ct);
    if (life.expired())
        co_return std::pair<QString, bool>{QString(), false};
    // Success is judged by the change request alone: if EURUSD was added but the reload failed,
    // the result is still "EURUSD added" and true.
    const bool ok = answer.Ok();
    _service.Journal().Add(
        QStringLiteral("local"),
        ok ? (add ? QStringLiteral("Added ") + name + QStringLiteral(" to watchlist")
                  : QStringLiteral("Removed ") + name + QStringLiteral(" from watchlist"))
           : (add ? QStringLiteral("Add ") : QStringLiteral("Remove ")) + name + QStringLiteral(" failed: ") +
                 api::Friendly(answer.Error()));
    if (ok)
        co_return std::pair<QString, bool>{name + (add ? QStringLiteral(" added") : QStringLiteral(" removed")), true};
    co_return std::pair<QString, bool>{answer.Error(), false};
}

}  // namespace ondel::app
