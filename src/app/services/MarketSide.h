#pragma once

#include "app/services/ServiceConcern.h"

#include <QCoroTask>

#include <stop_token>

namespace ondel::app {

// Watchlist, ticker tape, economic calendar, ping, avatar and broker label, and price alerts.
class MarketSide : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    QCoro::Task<void> LoadWatchlistAsync(std::stop_token ct = {});
    QCoro::Task<void> RefreshCalendarAsync(std::stop_token ct = {}) { (void)ct; co_return; }
    QCoro::Task<void> RefreshDayLevelsAsync(std::stop_token ct = {}) { (void)ct; co_return; }
};

}  // namespace ondel::app
