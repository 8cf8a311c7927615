#include "app/services/TickPipeline.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"

namespace ondel::app {

TickPipeline::TickPipeline(ServiceState& state, MarketDataService& service)
    : ServiceConcern(state, service),
      _pump(std::make_unique<api::TickPump>(
          _s.Ticks, [this](const api::PriceTickEvent& t) { OnTick(t); }, [this] { AfterFlush(); })) {}

void TickPipeline::EnqueueTick(const api::PriceTickEvent& tick) {
    if (!_s.IsLive.load(std::memory_order_relaxed))
        return;
    _s.Ticks.Enqueue(tick);
}

void TickPipeline::FlushTicks() { _pump->Flush(); }

void TickPipeline::OnTick(const api::PriceTickEvent&) {}

void TickPipeline::AfterFlush() {}

void TickPipeline::StartFlush() { _pump->Start(); }
void TickPipeline::StopFlush() { _pump->Stop(); }
bool TickPipeline::FlushRunning() const { return _pump->IsRunning(); }

}  // namespace ondel::app
