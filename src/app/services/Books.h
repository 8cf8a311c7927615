#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// The account's books: positions and orders, history and its range, balance transactions, audit and account figures.
class Books : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
};

}  // namespace ondel::app
