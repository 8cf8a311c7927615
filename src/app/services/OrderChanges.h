#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// Stop-loss and take-profit changes, modify-all and break-even, pending orders, comments and origins.
class OrderChanges : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
