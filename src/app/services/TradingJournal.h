#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// The trading journal: local and server lines shown in the dock's log.
class TradingJournal : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
