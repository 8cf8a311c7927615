#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// Events of the trading stream: handling, patching positions, labels and sounds, margin call and trading state.
class TradingEvents : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
