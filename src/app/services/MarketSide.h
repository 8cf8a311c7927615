#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// Watchlist, ticker tape, economic calendar, ping, avatar and broker label, and price alerts.
class MarketSide : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
