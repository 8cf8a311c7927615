#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// Whether the price feed is live or stale, and the last-known display kept for the next start.
class FeedState : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
