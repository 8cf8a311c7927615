#pragma once

#include "app/services/ServiceConcern.h"

#include <QString>

namespace ondel::app {

// Chart slots and symbol selection, candle history, the grid, correlated charts, overlays, drawings, visual settings and day levels.
class ChartFeed : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
    // The symbol's stop level in points; 0 leaves the distance unchecked.
    int StopLevelFor(const QString& symbol) const { (void)symbol; return 0; }
};

}  // namespace ondel::app
