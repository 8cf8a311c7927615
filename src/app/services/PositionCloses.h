#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// Closing positions: one, partial, in bulk, close-by and reverse, lists, and dealer-queue rejections.
class PositionCloses : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
