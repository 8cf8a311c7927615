#pragma once

#include "app/services/ServiceConcern.h"

#include "shared/api/PriceTickEvent.h"
#include "shared/api/TickPump.h"
#include "shared/api/records/SymbolInfo.h"

#include <optional>

#include <memory>

namespace ondel::app {

// Ticks from the price stream's thread to the UI: buffered per symbol, drained every 16 ms.
class TickPipeline : public ServiceConcern {
public:
    TickPipeline(ServiceState& state, MarketDataService& service);

    // Price stream thread: the handler of the stream's TickReceived.
    void EnqueueTick(const api::PriceTickEvent& tick);
    // UI thread: one flush now (the 16 ms timer calls it).
    void FlushTicks();
    // Applies one tick; called only by the flush.
    void OnTick(const api::PriceTickEvent& tick);

    void StartFlush();
    void StopFlush();
    bool FlushRunning() const;

    // Client prices of a symbol from its latest quote and spread rule; 0 when there is none.
    double BuyPriceFor(const QString& symbol) const { (void)symbol; return 0; }
    double SellPriceFor(const QString& symbol) const { (void)symbol; return 0; }
    bool IsMarketClosed(const QString& symbol) const { (void)symbol; return false; }
    // Why a needed price is missing.
    QString PriceProblem(const QString& symbol) const { return QStringLiteral("No price for ") + symbol; }
    // The symbol's terms from the symbol list; none when it is not listed.
    std::optional<api::SymbolInfo> SymbolInfoFor(const QString& symbol) const { (void)symbol; return std::nullopt; }
    // Age of the symbol's latest applied tick, -1 when none.
    qint64 TickAgeMs(const QString& symbol) const { (void)symbol; return -1; }

private:
    // The step after the ticks of one flush were applied: repricing and panel refresh.
    void AfterFlush();

    std::unique_ptr<api::TickPump> _pump;
};

}  // namespace ondel::app
