/*
 * Declares the adapter through which the smart-rules card reads positions, prices and rule state
 * and sends its commands, without holding any state of its own beyond a reference to the service.
 */
#pragma once

#include "app/viewmodels/DialogServices.h"

namespace ondel::app {

class MarketDataService;

// The smart-rules card's view of the window's terminal service and its rule engine.
class WindowRulesService : public SmartRulesService {
    Q_OBJECT
public:
    explicit WindowRulesService(MarketDataService& service, QObject* parent = nullptr);

    // None when no open position has this id.
    std::optional<api::PositionInfo> FindPosition(const QString& id) const override;
    std::pair<double, double> LatestCloseTick(const QString& symbol) const override;
    // Minimum lot, then lot step; both are above zero, so a caller can divide by the step.
    std::pair<double, double> LotLimits(const QString& symbol) const override;
    bool ConfirmSlTpDrag() const override;
    bool ConfirmTicketOrders() const override;
    bool StreamConnected() const override;
    bool RulesPaused() const override;
    std::optional<SmartRuleEntry> RuleEntry(const QString& id) const override;
    void Arm(const api::PositionInfo& position, const trading::SmartRules::Config& config) override;
    void Disarm(const QString& id) override;
    // The id is taken by value because the coroutine may outlive the caller's string.
    QCoro::Task<ActionOutcome> ClosePositionAsync(QString id, std::optional<double> lots) override;
    QCoro::Task<ActionOutcome> ModifyPositionAsync(QString id, api::SlTpChange sl, api::SlTpChange tp) override;

private:
    MarketDataService& _service;
};

}  // namespace ondel::app
