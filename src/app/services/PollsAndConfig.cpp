#include "app/services/PollsAndConfig.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"

namespace ondel::app {

void PollsAndConfig::TickClock() {}

}  // namespace ondel::app
