#include "app/services/PositionCloses.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"

namespace ondel::app {

}  // namespace ondel::app
