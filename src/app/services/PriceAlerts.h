#pragma once

#include "app/services/ServiceConcern.h"

#include "shared/api/TradingEvent.h"
#include "shared/api/records/AlertInfo.h"
#include "shared/charting/TradeMarker.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>
#include <utility>

namespace ondel::app {

// The account's price alerts: the list the alerts card shows, creating and cancelling them, and the notice
// and chart marker of a triggered one. The server watches the prices; this side only asks and shows.
class PriceAlerts : public QObject, public ServiceConcern {
    Q_OBJECT
public:
    PriceAlerts(ServiceState& state, MarketDataService& service);

    QCoro::Task<void> RefreshAlertsAsync(std::stop_token ct = {});
    QCoro::Task<std::pair<QString, bool>> CreateAlertAsync(QString symbol, QString condition, double price,
                                                           std::stop_token ct = {});
    QCoro::Task<std::pair<QString, bool>> CreateAlertAsync(QString symbol, QString condition, double price,
                                                           std::optional<QDateTime> expires, std::stop_token ct = {});
    // For the symbol of the focused chart, with the chart's digits.
    QCoro::Task<std::pair<QString, bool>> CreateChartAlertAsync(QString condition, double price, std::stop_token ct = {});
    QCoro::Task<std::pair<QString, bool>> DeleteAlertAsync(QString id, std::stop_token ct = {});

    // "ALERT · EURUSD ≥ 1.10000 reached 1.10012" for an "AlertTriggered" event.
    QString AlertToastText(const api::TradingEvent& e) const;
    // A marker at the triggered price (the alert's price when none came) on every chart; none without a price.
    void AddAlertMarker(const api::TradingEvent& e);

    // All statuses, as last fetched, with the digits of the symbol list.
    const QList<api::AlertInfo>& Alerts() const { return _alerts; }
    // The user wording of the last fetch failure; empty after a successful fetch.
    QString AlertsError() const { return _alertsError; }
    const QList<charting::AlertMarker>& AlertMarkers() const { return _alertMarkers; }
    // Before another account goes live here: no alerts, no markers, no error.
    void ResetAccount();

signals:
    // After every fetch, successful or not.
    void AlertsChanged();
    void AlertMarkersChanged();
    // A triggered alert's notice for the chart panel's action line.
    void AlertNotice(const QString& text);

private:
    QCoro::Task<std::pair<QString, bool>> CreateCoreAsync(QString symbol, QString condition, double price,
                                                          std::optional<QDateTime> expires, int digits, std::stop_token ct);
    int DigitsOf(const QString& symbol) const;

    QList<api::AlertInfo> _alerts;
    QString _alertsError;
    QList<charting::AlertMarker> _alertMarkers;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
