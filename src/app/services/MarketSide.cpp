#include "app/services/MarketSide.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"

namespace ondel::app {

QCoro::Task<void> MarketSide::LoadWatchlistAsync(std::stop_token) { co_return; }
}  // namespace ondel::app
