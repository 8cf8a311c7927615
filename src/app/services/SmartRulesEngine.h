#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// Smart rules evaluated on every applied tick.
class SmartRulesEngine : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
