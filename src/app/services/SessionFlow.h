#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// Sign-in, two-factor and resume, going live, account switches, signing out and a lost session.
class SessionFlow : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
