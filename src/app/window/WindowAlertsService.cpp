/*
 * Serves the alerts card by forwarding its reads and requests to the market data service, keeping
 * no alert state of its own. Reads return whatever the service holds at the moment of the call.
 * Creating and deleting are coroutines that turn the service's reply, or a standard exception,
 * into an outcome with a text to show.
 */
#include "app/window/WindowAlertsService.h"

#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/PriceAlerts.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"

#include <exception>

namespace ondel::app {

WindowAlertsService::WindowAlertsService(MarketDataService& service, QObject* parent)
    : AlertsService(parent), _service(service) {
    // Signal chained to signal: a change in the service's list is re-emitted here, and Qt drops
    // the link when either object is destroyed.
    connect(&_service.Alerts(), &PriceAlerts::AlertsChanged, this, &AlertsService::AlertsChanged);
}

QStringList WindowAlertsService::GridCandidates() const { return _service.Market().GridCandidates(); }

QString WindowAlertsService::ChartSymbol() const { return _service.Charts().ChartSymbol(); }

double WindowAlertsService::BidOf(const QString& symbol) const { return _service.Ticks().TickFor(symbol).Bid; }

std::optional<int> WindowAlertsService::DigitsOf(const QString& symbol) const {
    // The lookup key is upper-cased, so "eurusd" finds an entry stored as "EURUSD". An unknown
    // symbol gives nullopt, which stays distinct from a real 0 digits.
    const auto& symbols = _service.State().Symbols;
    const auto info = symbols.constFind(symbol.toUpper());
    return info != symbols.constEnd() ? std::optional(info->Digits) : std::nullopt;
}

QList<api::AlertInfo> WindowAlertsService::Alerts() const { return _service.Alerts().Alerts(); }

QString WindowAlertsService::AlertsError() const { return _service.Alerts().AlertsError(); }

bool WindowAlertsService::ConfirmAlerts() const { return _service.State().Settings.ConfirmAlerts; }

QCoro::Task<> WindowAlertsService::RefreshAlertsAsync() {
    try {
        co_await _service.Alerts().RefreshAlertsAsync();
    } catch (...) {
        // A cancelled fetch (the window closing) leaves the card's list as it was.
    }
}

// The arguments are taken by value because the coroutine may still need them after the caller's
// own strings are gone.
QCoro::Task<ActionOutcome> WindowAlertsService::CreateAlertAsync(QString symbol, QString condition, double price,
                                                                 std::optional<QDateTime> expiry) {
    try {
        // The service replies text first, while ActionOutcome takes the flag first, hence the
        // swap.
        const auto [text, ok] = co_await _service.Alerts().CreateAlertAsync(symbol, condition, price, expiry);
        co_return ActionOutcome{ok, text};
    } catch (const std::exception& e) {
        co_return ActionOutcome{false, QString::fromUtf8(e.what())};
    }
}

QCoro::Task<ActionOutcome> WindowAlertsService::DeleteAlertAsync(QString id) {
    try {
        const auto [text, ok] = co_await _service.Alerts().DeleteAlertAsync(id);
        co_return ActionOutcome{ok, text};
    } catch (const std::exception& e) {
        co_return ActionOutcome{false, QString::fromUtf8(e.what())};
    }
}

}  // namespace ondel::app
