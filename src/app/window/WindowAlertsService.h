/*
 * Adapts the window's MarketDataService to the AlertsService interface, so an alerts card can read
 * symbols, quotes and alerts, and create or delete alerts, without depending on the terminal
 * service.
 */
#pragma once

#include "app/viewmodels/DialogServices.h"

namespace ondel::app {

class MarketDataService;

// The price-alerts card's view of the window's terminal service.
class WindowAlertsService : public AlertsService {
    Q_OBJECT
public:
    explicit WindowAlertsService(MarketDataService& service, QObject* parent = nullptr);

    QStringList GridCandidates() const override;
    QString ChartSymbol() const override;
    double BidOf(const QString& symbol) const override;
    std::optional<int> DigitsOf(const QString& symbol) const override;
    QList<api::AlertInfo> Alerts() const override;
    QString AlertsError() const override;
    bool ConfirmAlerts() const override;
    QCoro::Task<> RefreshAlertsAsync() override;
    // Text arguments come by value because a reference could dangle once the returned task
    // suspends.
    QCoro::Task<ActionOutcome> CreateAlertAsync(QString symbol, QString condition, double price,
                                                std::optional<QDateTime> expiry) override;
    QCoro::Task<ActionOutcome> DeleteAlertAsync(QString id) override;

private:
    // Held by reference, not owned: the service must outlive this object.
    MarketDataService& _service;
};

}  // namespace ondel::app
