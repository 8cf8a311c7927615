#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// Chart slots and symbol selection, candle history, the grid, correlated charts, overlays, drawings, visual settings and day levels.
class ChartFeed : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
