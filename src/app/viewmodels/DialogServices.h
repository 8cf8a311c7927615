#pragma once

#include "app/viewmodels/ActionOutcome.h"

#include "shared/api/records/AlertInfo.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/SlTpChange.h"
#include "shared/charting/ChartVisualSettings.h"
#include "shared/settings/TerminalSettings.h"
#include "shared/trading/smartrules/SmartRules.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>

namespace ondel::app {

// What the settings card needs of the window's terminal service.
class SettingsService {
public:
    virtual ~SettingsService() = default;
    virtual settings::TerminalSettings& Settings() = 0;
    virtual bool IsLive() const = 0;
    virtual charting::ChartVisualSettings Visual() const = 0;
    virtual void SaveSettings() = 0;
    virtual void ApplySoundVolume() = 0;
    virtual void ApplyVisual(const charting::ChartVisualSettings& visual) = 0;
    virtual void ResetGridSymbols() = 0;
    virtual QCoro::Task<ActionOutcome> SaveAccountPrefsAsync(charting::ChartVisualSettings visual) = 0;
};

// One position's entry of the smart-rule engine.
struct SmartRuleEntry {
    trading::SmartRules::Config Config;
    bool BreakEvenDone = false;
    bool PartialDone = false;
    std::optional<double> LastRequestedSl;
    int Fired = 0;
    QString LastAction;
};

// What the smart-rules card needs of the terminal service and its rule engine.
class SmartRulesService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<api::PositionInfo> FindPosition(const QString& id) const = 0;
    // (bid, ask) as the client trades them; zeros when no tick is known.
    virtual std::pair<double, double> LatestCloseTick(const QString& symbol) const = 0;
    virtual std::pair<double, double> LotLimits(const QString& symbol) const = 0;  // (min lot, lot step), 0.01 each unknown
    virtual bool ConfirmSlTpDrag() const = 0;
    virtual bool ConfirmTicketOrders() const = 0;
    virtual bool StreamConnected() const = 0;
    virtual bool RulesPaused() const = 0;
    virtual std::optional<SmartRuleEntry> RuleEntry(const QString& id) const = 0;
    virtual void Arm(const api::PositionInfo& position, const trading::SmartRules::Config& config) = 0;
    virtual void Disarm(const QString& id) = 0;
    virtual QCoro::Task<ActionOutcome> ClosePositionAsync(QString id, std::optional<double> lots) = 0;
    virtual QCoro::Task<ActionOutcome> ModifyPositionAsync(QString id, api::SlTpChange sl, api::SlTpChange tp) = 0;

signals:
    void PositionTick(const QString& symbol, double bid, double ask);
    void PositionsChanged();
    void RulesChanged();
};

// What the price-alerts card needs of the terminal service.
class AlertsService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QStringList GridCandidates() const = 0;
    virtual QString ChartSymbol() const = 0;
    virtual double BidOf(const QString& symbol) const = 0;  // 0 when no tick is known
    virtual std::optional<int> DigitsOf(const QString& symbol) const = 0;
    virtual QList<api::AlertInfo> Alerts() const = 0;
    virtual QString AlertsError() const = 0;
    virtual bool ConfirmAlerts() const = 0;
    virtual QCoro::Task<> RefreshAlertsAsync() = 0;
    virtual QCoro::Task<ActionOutcome> CreateAlertAsync(QString symbol, QString condition, double price,
                                                        std::optional<QDateTime> expiry) = 0;
    virtual QCoro::Task<ActionOutcome> DeleteAlertAsync(QString id) = 0;

signals:
    void AlertsChanged();
};

}  // namespace ondel::app
