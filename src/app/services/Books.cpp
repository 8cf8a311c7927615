#include "app/services/Books.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"

namespace ondel::app {

QCoro::Task<void> Books::RefreshAccountAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshPositionsAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshOrdersAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshAllOrdersAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshHistoryVisibleFirstAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshHistoryRestAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshBalanceAsync(std::stop_token) { co_return; }
QCoro::Task<void> Books::RefreshAuditAsync(std::stop_token) { co_return; }
}  // namespace ondel::app
