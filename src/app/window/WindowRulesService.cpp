/*
 * Connects the smart-rules card to the terminal service. Queries read the current book, ticks,
 * settings and rule state at the moment of the call, and commands go on to the rule engine or to
 * the parts that change and close positions. The constructor relays position and rule changes and
 * turns each rates change into price ticks for the symbols held. The service is kept by reference
 * and must outlive this object.
 */
#include "app/window/WindowRulesService.h"

#include "app/services/Books.h"
#include "app/services/MarketDataService.h"
#include "app/services/OrderChanges.h"
#include "app/services/PositionCloses.h"
#include "app/services/ServiceState.h"
#include "app/services/SmartRulesEngine.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"

#include <QSet>

namespace ondel::app {

WindowRulesService::WindowRulesService(MarketDataService& service, QObject* parent)
    : SmartRulesService(parent), _service(service) {
    connect(&_service.Book(), &Books::PositionsChanged, this, &SmartRulesService::PositionsChanged);
    connect(&_service.Rules(), &SmartRulesEngine::Changed, this, &SmartRulesService::RulesChanged);
    // Every repricing: the latest prices of the symbols that have open positions.
    connect(&_service, &MarketDataService::RatesChanged, this, [this] {
        // One tick per symbol, not per position: two positions in one symbol and one in another
        // give two ticks.
        QSet<QString> seen;
        for (const api::PositionInfo& p : _service.Book().Positions()) {
            if (seen.contains(p.Symbol))
                continue;
            seen.insert(p.Symbol);
            const auto [bid, ask] = LatestCloseTick(p.Symbol);
            // A bid of zero or less is treated as no price yet, and the symbol is left out of this
            // round.
            if (bid > 0)
                emit PositionTick(p.Symbol, bid, ask);
        }
    });
}

std::optional<api::PositionInfo> WindowRulesService::FindPosition(const QString& id) const {
    const api::PositionInfo* p = _service.Changes().FindPosition(id);
    // The position is copied, so the caller's value does not depend on the pointer staying valid
    // when the book changes.
    return p ? std::optional(*p) : std::nullopt;
}

std::pair<double, double> WindowRulesService::LatestCloseTick(const QString& symbol) const {
    const auto sides = _service.Ticks().LatestCloseTick(symbol);
    // The sell side goes first because callers, such as the constructor's tick loop, unpack the
    // pair as bid, then ask.
    return {sides.Sell, sides.Buy};
}

std::pair<double, double> WindowRulesService::LotLimits(const QString& symbol) const {
    const auto info = _service.Ticks().SymbolInfoFor(symbol);
    // Each limit falls back by itself: a minimum of 0.1 with a step of 0 gives {0.1, 0.01}, and an
    // unknown symbol gives {0.01, 0.01}.
    const double minLot = info && info->MinLot > 0 ? info->MinLot : 0.01;
    const double step = info && info->LotStep > 0 ? info->LotStep : 0.01;
    return {minLot, step};
}

bool WindowRulesService::ConfirmSlTpDrag() const { return _service.State().Settings.ConfirmSlTpDrag; }
bool WindowRulesService::ConfirmTicketOrders() const { return _service.State().Settings.ConfirmTicketOrders; }
bool WindowRulesService::StreamConnected() const { return _service.State().Vm->IsStreamConnected(); }
bool WindowRulesService::RulesPaused() const { return _service.Rules().IsPaused(); }

std::optional<SmartRuleEntry> WindowRulesService::RuleEntry(const QString& id) const {
    const auto entry = _service.Rules().Get(id);
    if (!entry)
        return std::nullopt;
    // A snapshot of the rule at this moment; later progress shows only in a new call.
    return SmartRuleEntry{entry->Config, entry->State.BreakEvenDone, entry->State.PartialDone, entry->State.LastRequestedSl,
                          entry->Fired, entry->LastAction};
}

void WindowRulesService::Arm(const api::PositionInfo& position, const trading::SmartRules::Config& config) {
    _service.Rules().Arm(position, config);
}

void WindowRulesService::Disarm(const QString& id) { _service.Rules().Disarm(id); }

QCoro::Task<ActionOutcome> WindowRulesService::ClosePositionAsync(QString id, std::optional<double> lots) {
    auto task = _service.Closes().ClosePositionByIdAsync(id, lots);
    // The awaited pair has its success flag second, while ActionOutcome takes it first, hence the
    // swap here and in ModifyPositionAsync.
    const auto r = co_await std::move(task);
    co_return ActionOutcome{r.second, r.first};
}

QCoro::Task<ActionOutcome> WindowRulesService::ModifyPositionAsync(QString id, api::SlTpChange sl, api::SlTpChange tp) {
    auto task = _service.Changes().ModifyPositionAsync(id, sl, tp);
    const auto r = co_await std::move(task);
    co_return ActionOutcome{r.second, r.first};
}

}  // namespace ondel::app
