#pragma once

#include "shared/api/records/PositionInfo.h"
#include "shared_ui/overlays/ConfirmOverlay.h"
#include "shared_ui/overlays/DialogCard.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace ondel::client {
class UpdateService;
}

namespace ondel::app {

class ChartHost;
class MainViewModel;
class MarketDataService;
class TicketActions;
class SettingsService;
class AlertsService;
class SmartRulesService;
class TicketBinding;
class WindowSlots;

// The main window's dialog cards: at most one open card per card key ("order", "symbol-spec", "settings",
// "alerts", "share"); opening a key that holds an open card replaces it, after "Discard changes?" when it
// has unsaved input. Each opening completes when its card has closed, or at once when nothing opened.
class WindowCards : public QObject {
    Q_OBJECT
public:
    using Make = std::function<ui::DialogCard*()>;

    WindowCards(MarketDataService& service, MainViewModel& vm, ChartHost& host, TicketActions& actions, QQuickWindow* window,
                QQmlEngine& engine, QObject* parent = nullptr);
    ~WindowCards() override;

    // The cards over services the window provides; a card whose service is unset does not open.
    void SetSettingsService(SettingsService* s) { _settings = s; }
    void SetAlertsService(AlertsService* s) { _alerts = s; }
    void SetSmartRulesService(SmartRulesService* s) { _rules = s; }
    // New-order tickets are bound through the window's binding; open cards fill their slots.
    void SetTicketBinding(TicketBinding* binding) { _binding = binding; }
    void SetSlots(WindowSlots* filled) { _slots = filled; }
    bool HasShareOpener() const { return bool(_share); }
    bool HasServices() const { return _settings && _alerts && _rules; }
    // The settings card shows this updater's state and checks through it.
    void SetUpdater(client::UpdateService* updater);
    // Share cards are built by the statement and share flows; the window hands them over here.
    void SetShareOpener(std::function<void(const QString& positionId, std::optional<api::PositionInfo> merged)> open) {
        _share = std::move(open);
    }

    QCoro::Task<> ShowCardAsync(QString key, Make make);
    ui::DialogCard* Card(const QString& key) const { return _cards.value(key); }

    QCoro::Task<> OpenNewOrderAsync(QString symbol, QString side, QString type, std::optional<double> price);
    QCoro::Task<> OpenModifyPositionAsync(QString positionId);
    QCoro::Task<> OpenModifyOrderAsync(QString orderId);
    QCoro::Task<> OpenModifyAllAsync(QString symbol);
    QCoro::Task<> OpenSmartRulesAsync(QString positionId);
    QCoro::Task<> OpenSymbolSpecAsync(QString symbol);
    QCoro::Task<> OpenSettingsAsync(QString tab = {});
    QCoro::Task<> OpenAlertsAsync(QString symbol, std::optional<double> price);
    void OpenShareRequested(const QString& positionId);
    void OpenShareMerged(const api::PositionInfo& merged);
    // The share card over a model the share flow built; completes when the card closes.
    QCoro::Task<> OpenShareCardAsync(std::function<QObject*()> makeModel);
    ui::DialogCard* ShareDialog() const { return _shareDialog; }

    // The open card of each kind; null when none is open.
    ui::DialogCard* NewOrderDialog() const { return _newOrder; }
    ui::DialogCard* ModifyDialog() const { return _modify; }
    ui::DialogCard* ModifyOrderDialog() const { return _modifyOrder; }
    ui::DialogCard* ModifyAllDialog() const { return _modifyAll; }
    ui::DialogCard* RulesDialog() const { return _rulesDialog; }
    ui::DialogCard* SpecDialog() const { return _spec; }
    ui::DialogCard* PrefsDialog() const { return _prefs; }
    ui::DialogCard* AlertsDialog() const { return _alertsDialog; }

    // Market watch rows: removal always asks; adding does not.
    void RemoveFromWatchlistRequested(const QString& symbol);
    void AddToWatchlistRequested(const QString& symbol);
    // From any thread: the failure shows on the action line.
    void OnSettingsSaveFailed(const QString& message);

    // Called with the settings card's requests: panel sizes back to their defaults, install the ready update.
    std::function<void()> ResetPanels;
    std::function<void()> UpdateNow;

private:
    ui::DialogCard* Create(const QString& qml, const char* property, QObject* model);
    // Keeps `slot` on the card while it is open, and clears it when this card closes.
    void Hold(QPointer<ui::DialogCard>& slot, ui::DialogCard* card);
    bool Refuse(bool refused, const QString& text);

    MarketDataService& _service;
    MainViewModel& _vm;
    ChartHost& _host;
    TicketActions& _actions;
    QPointer<QQuickWindow> _window;
    QQmlEngine& _engine;
    QHash<QString, QPointer<ui::DialogCard>> _cards;
    QPointer<ui::DialogCard> _newOrder, _modify, _modifyOrder, _modifyAll, _rulesDialog, _spec, _prefs, _alertsDialog, _shareDialog;
    SettingsService* _settings = nullptr;
    AlertsService* _alerts = nullptr;
    SmartRulesService* _rules = nullptr;
    QPointer<client::UpdateService> _updater;
    TicketBinding* _binding = nullptr;
    WindowSlots* _slots = nullptr;
    std::function<void(const QString&, std::optional<api::PositionInfo>)> _share;
};

}  // namespace ondel::app
