#include "app/services/MarketSide.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/TradingJournal.h"
#include "shared/api/Friendly.h"

namespace ondel::app {

MarketSide::MarketSide(ServiceState& state, MarketDataService& service) : QObject(nullptr), ServiceConcern(state, service) {}

QCoro::Task<void> MarketSide::LoadWatchlistAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    auto answer = co_await _s.Api->FetchWatchlistAsync(ct);
    if (life.expired() || ct.stop_requested())
        co_return;
    const bool ok = answer.Ok() && answer.Value().IsObject() && answer.Value().Get(u"symbols").IsArray();
    if (ok) {
        QStringList list;
        const io::JsonElement symbols = answer.Value().Get(u"symbols");
        for (int i = 0, n = symbols.Size(); i < n; ++i) {
            const io::JsonElement name = symbols.At(i).Get(u"name");
            if (name.IsString() && _s.Symbols.contains(name.String().toUpper()))
                list.append(name.String());
        }
        _watchlist = list;
        QSet<QString> collapsed;
        const io::JsonElement titles = answer.Value().Get(u"collapsedCategories");
        for (int i = 0, n = titles.IsArray() ? titles.Size() : 0; i < n; ++i)
            if (titles.At(i).IsString() && !titles.At(i).String().isEmpty())
                collapsed.insert(titles.At(i).String().toUpper());
        _collapsedCategories = collapsed;
        _watchlistStatus.clear();
    } else {
        // The previous list stays on screen; the next prices refresh tries again.
        const QString error = answer.Ok() ? QStringLiteral("unreadable answer") : answer.Error();
        _watchlistStatus = QStringLiteral("Watchlist not loaded: ") + api::Friendly(error) +
                           QStringLiteral(". Retrying with the next refresh.");
    }
    _watchlistFailed = !ok;
    RebuildGridCandidates();
    emit WatchlistChanged();
}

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

void MarketSide::RetryFailedWatchlist() {
    if (!_watchlistFailed || _retryRunning || !_s.IsLive.load())
        return;
    _retryRunning = true;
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

QCoro::Task<std::pair<QString, bool>> MarketSide::ChangeWatchlistAsync(QString name, bool add, std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const auto info = _s.Symbols.constFind(name.toUpper());
    if (info == _s.Symbols.constEnd())
        co_return std::pair<QString, bool>{name + QStringLiteral(" is not an enabled symbol"), false};
    const QString id = info->Id;
    api::ApiResult<io::JsonElement> answer;
    if (add)
        answer = co_await _s.Api->AddToWatchlistAsync(id, ct);
    else
        answer = co_await _s.Api->RemoveFromWatchlistAsync(id, ct);
    if (life.expired())
        co_return std::pair<QString, bool>{QString(), false};
    co_await LoadWatchlistAsync(ct);
    if (life.expired())
        co_return std::pair<QString, bool>{QString(), false};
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
