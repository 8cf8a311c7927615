#pragma once

#include <QString>

namespace ondel::app {

// What a concern's operation reports when its window closed while it waited on the server.
inline QString WindowClosedText() { return QStringLiteral("the window was closed"); }

struct ServiceState;
class MarketDataService;

// Base of the service's concerns: the shared window state, and the facade for raising its signals
// (`emit _service.SessionLost(text)`) or reaching a sibling concern (`_service.Ticks()`).
class ServiceConcern {
public:
    ServiceConcern(ServiceState& state, MarketDataService& service) : _s(state), _service(service) {}
    ServiceConcern(const ServiceConcern&) = delete;
    ServiceConcern& operator=(const ServiceConcern&) = delete;
    virtual ~ServiceConcern() = default;

protected:
    ServiceState& _s;
    MarketDataService& _service;
};

}  // namespace ondel::app
