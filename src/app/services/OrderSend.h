#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// Trade calls and their send slots, order placement, fill follow-up, chart orders, the send profiler and log.
class OrderSend : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
