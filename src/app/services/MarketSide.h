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
};

}  // namespace ondel::app
