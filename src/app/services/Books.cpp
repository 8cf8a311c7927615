#include "app/services/Books.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"

namespace ondel::app {

QCoro::Task<void> Books::RefreshAllOrdersAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshHistoryVisibleFirstAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshHistoryRestAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshAuditAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshPositionsAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const auto r = co_await _s.Api->FetchPositionsAsync(ct);
    if (!life.expired() && r.Ok())
        _positions = r.Value();
}

QCoro::Task<void> Books::RefreshOrdersAsync(std::stop_token ct) {
    const std::weak_ptr<int> life = _life;
    const auto r = co_await _s.Api->FetchOrdersAsync(false, ct);
    if (!life.expired() && r.Ok())
        _orders = r.Value();
}

}  // namespace ondel::app
