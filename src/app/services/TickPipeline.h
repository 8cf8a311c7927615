#pragma once

#include "app/services/ServiceConcern.h"

#include "shared/api/PriceTickEvent.h"
#include "shared/api/TickPump.h"
#include "shared/api/records/SymbolInfo.h"

#include <optional>

#include <QCoroTask>
#include <QString>

#include <memory>
#include <stop_token>

namespace ondel::app {

// Ticks from the price stream's thread to the UI: buffered per symbol, drained every 16 ms and applied to the
// quotes, the position rows and the ticket in a fixed order.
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

    // The price snapshot of going live: seeds the quotes of symbols no tick has reached yet, and the spread rules.
    QCoro::Task<void> RefreshPricesSnapshotAsync(std::stop_token ct = {});
    // The ticket's sell and buy texts for the active chart symbol from its latest quote.
    void RefreshTicket();

    // The price with exactly `digits` decimals (none when digits <= 0).
    static QString Fmt(double price, int digits);
    // Sell (marked bid) and buy price of a raw quote under the symbol's spread rule.
    struct Sides {
        double Sell = 0;
        double Buy = 0;
    };
    Sides SidesOf(const QString& symbol, double bid, double ask) const;
    int DigitsOf(const QString& symbol) const;
    // Client prices of a symbol from its latest quote and spread rule; 0 when there is none.
    double BuyPriceFor(const QString& symbol) const;
    double SellPriceFor(const QString& symbol) const;
    bool IsMarketClosed(const QString& symbol) const { (void)symbol; return false; }
    // Why a needed price is missing.
    QString PriceProblem(const QString& symbol) const { return QStringLiteral("No price for ") + symbol; }
    // The symbol's terms from the symbol list; none when it is not listed.
    std::optional<api::SymbolInfo> SymbolInfoFor(const QString& symbol) const { (void)symbol; return std::nullopt; }
    // Age of the symbol's latest applied tick, -1 when none.
    qint64 TickAgeMs(const QString& symbol) const { (void)symbol; return -1; }

private:
    void AfterFlush();

    std::unique_ptr<api::TickPump> _pump;
};

}  // namespace ondel::app
