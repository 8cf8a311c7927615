/*
 * Ties the terminal window's model, services and helpers together with Qt signals. A gesture in a
 * chart panel arrives as a signal and goes on to the chart feed, the actions helper or the saved
 * settings, and the feed's change signals carry the new state back to the panel. The wiring shares
 * the market service's state and the hooks in _slots. The panels come after the window's first
 * frame, so code that needs them must wait until PanelsReady() is true.
 */
#pragma once

#include "app/services/MarketDataService.h"
#include "app/window/SessionController.h"
#include "app/window/WindowSlots.h"
#include "shared/client/SessionPolicy.h"

#include <QObject>
#include <QUrl>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <memory>

class QQmlEngine;
class QQuickItem;
#include <QQuickWindow>
class QCloseEvent;

namespace ondel::ui {
class OverlayHandle;
}
namespace ondel::client {
class UpdateService;
class UpdateRequiredFlow;
}

namespace ondel::charting {
class ChartControl;
}

namespace ondel::app {

class AccountSwitchService;
class PositionsPanelBase;
class ChartHost;
class PanelIncubation;
class DockActionRouter;
class WindowExports;
class WindowActions;
class WindowCards;
class WindowKeys;
class WindowRulesService;
class WindowAlertsService;
class SettingsService;
class ChartPanelViewModel;
class MainViewModel;

class SignInController;
class TicketBinding;

// The terminal's one top-level window: it builds the panel grid, owns the window's view model and terminal
// service, and routes every request of a panel to the service, a card or a confirmation. No panel talks to
// the server itself.
class MainWindow : public QObject {
    Q_OBJECT
public:
    explicit MainWindow(QQmlEngine& engine, MarketDataService::Options serviceOptions = {}, QObject* parent = nullptr);
    // Defined out of line because the unique_ptr members hold types that are only forward declared
    // here; deleting them needs the complete types.
    ~MainWindow() override;

    // The most recently built window.
    static MainWindow* Latest();
    // The window's view.
    static QUrl ViewUrl();

    QQuickWindow* Window() const { return _window; }
    // This and the other accessors that return a reference dereference their pointer unchecked, so
    // they may be called only once that member is set.
    MainViewModel& Vm() { return *_vm; }
    MarketDataService& Market() { return *_market; }
    ChartHost& Host() { return *_host; }
    // Inside this class the name hides the view class ChartPanel, which is why the panel wiring
    // reaches that class through an alias.
    ChartPanelViewModel& ChartPanel() { return *_chartPanel; }
    client::UpdateService& Updater() { return *_updater; }
    WindowActions& Actions() { return *_actions; }
    WindowCards& Cards() { return *_cards; }
    WindowExports& Exports() { return *_exports; }
    WindowKeys& Keys() { return *_keys; }
    DockActionRouter& Router() { return *_router; }
    // Every hook the window's wiring hands out, and those of its open cards.
    const WindowSlots& Slots() const { return _slots; }
    // Callers must cope with null: WirePanel looks up "ChartPanelView" this way and wires nothing
    // if it is absent or of another type.
    QQuickItem* Find(const QString& name) const;
    QString LoadErrors() const { return _loadErrors; }

    SessionController* Session() const { return _session; }
    void SetSession(SessionController* session) { _session = session; }
    QObject* SignIn() const { return _signIn; }

    // Shows the window (placing it first) or raises it.
    void Show();
    void Close();

    // Layout (sizes saved per splitter; 0 means automatic).
    void ApplyLayoutSizes();
    void ResetPanelLayout();
    void FitWatch();
    void FitBottomDock();
    void PostFitRightColumn();
    void FitRightColumn();
    double WholeRowsIn(double height) const;
    void SaveBoundsNow();

    void SwitchTheme(const QString& theme, bool save);
    void RefreshAddCandidates();

    // Session flows.
    void AttachSignIn(QObject* controller);
    void ShowSignedOutShell();
    void OnSignedInAgain();
    QCoro::Task<void> SignOutAsync(bool forget);
    // False when leaving failed; the window then stays as it was.
    QCoro::Task<bool> LeaveAccountAsync(client::SessionPolicy::Plan plan);
    void CloseAfterLeave();
    QCoro::Task<void> SwitchInPlaceAsync();
    void OnSessionLost(const QString& reason);
    QObject* OpenAccountDetails();
    QObject* OpenSwitchAccount();
    std::optional<QString> OpenPersonalArea();
    bool SessionEnded() const { return _sessionEnded; }
    // The panels are built after the window's first frame; true once they are there and wired.
    bool PanelsReady() const { return _panelsWired; }
    PanelIncubation& Incubation() { return *_incubation; }

public slots:
    void RequestUpdateInstall();

public:
    void MarkSessionEnded() { _sessionEnded = true; }

signals:
    void Opened();
    void Closed();

private slots:
    void OnSplitterPressed(int index);
    void OnSplitterDragEnded(int index);
    void OnSplitterDoubleClicked(int index);
    void OnThemeToggle();
    void OnSignOutRequested(bool forget);
    void OnSwitchAccountRequested();
    void OnPersonalAreaRequested();
    void OnCaptionClose(const QString& reason);
    void OnDetailsForget();
    void OnSymbolRequested(const QString& symbol);
    void OnWatchColumnsChanged();
    void OnTicketOrder(const QString& side);
    void OnTicketType(const QString& type);
    void OnFKey(const QString& key);
    void OnStmToggle();
    void OnStmDragEnded();
    void OnHotkeysChanged();
    void OnCommandLine();
    void OnSettingsRequested();
    void OnWatchNewOrder(const QString& symbol);
    void OnWatchSpec(const QString& symbol);
    void OnWatchRemove(const QString& symbol);
    void OnWatchAdd(const QString& symbol);
    void WirePanels();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Wire();
    void WireTrading();
    void WireExports();
    void WireChart(PositionsPanelBase* dock);
    void WireDockRoutes(PositionsPanelBase* dock);
    void AttachPanelCharts();
    // A chart's position in the list is its grid cell index. Null entries are skipped but keep
    // their place: with a null at 1, a double click on the third chart still maximizes cell 2.
    // Call it once per panel, since a second call would connect every lambda again and one click
    // would then toggle one-click trading twice.
    void WirePanel(const QList<charting::ChartControl*>& cellCharts);
    void WireChartGestures(charting::ChartControl& chart);
    // The saved sub-pane height is set before its change signal is connected, so restoring it does
    // not write the settings again. A height let go at 120.5 is stored as 120, one at 121.5 as
    // 122.
    void WireChartMenu(charting::ChartControl& chart);
    // corr may be null and is then left out. The values are fed once at the end, so the readouts
    // need not wait for a first change of the ticket; _actions must therefore exist before this
    // runs.
    void WireChartMoney(charting::ChartControl* main, charting::ChartControl* corr);
    void ApplySavedLayout();
    void PersistSplit(int index);
    void ResetSplit(int index);
    void ScheduleBoundsSave();
    void OnOpened();
    void OnClosing(QCloseEvent* event);
    // Closes once `work` ends, or after limitMs, and tells the trader why the window waits.
    void CloseAfter(QCoro::Task<void> work, const QString& why, int limitMs);
    static constexpr int LogoutOnCloseLimitMs = 3000;
    static constexpr int DrawingsOnCloseLimitMs = 6000;
    void Discard();
    void OnLiveChanged(bool live);
    void OnDurationTick();
    void RequestSignOut(bool forget);
    bool ModalOpen() const;
    QQuickItem* MakeView(const QString& file, const QVariantMap& properties);
    QString ServerNameOfLiveAccount() const;
    // Takes refusals as well as results: a refused correlated symbol comes with ok false, while
    // the one-click toggle passes its own outcome and stays silent when the text is empty.
    void Report(bool ok, const QString& text);
    void ApplyHeaderHeight();
    void OnUpdaterChanged();
    void OnUpdateRequired();
    void OnAccountApplied();

    // Held by reference, so the engine must outlive this object.
    QQmlEngine& _engine;
    WindowSlots _slots;
    std::unique_ptr<MainViewModel> _vm;
    // Not owned: it is valid only as long as _vm, and WirePanel's lambdas keep copies of it.
    ChartPanelViewModel* _chartPanel = nullptr;  // the main view model's
    // Members are destroyed in reverse order, so the helpers declared below go before this service
    // unless they are reset earlier.
    std::unique_ptr<MarketDataService> _market;
    std::unique_ptr<ChartHost> _host;
    // Builds in slices of 8 ms, so 80 ms of work takes about ten, with the event loop running in
    // between. Its Finish() instead blocks until nothing is pending, and detaches from the engine
    // only if no newer controller has replaced it.
    std::unique_ptr<PanelIncubation> _incubation;
    QPointer<QQuickWindow> _window;
    QString _loadErrors;
    QPointer<SessionController> _session;
    QPointer<QObject> _signIn;
    QTimer _boundsTimer;
    QTimer _durationTimer;
    QTimer _columnsSave;
    bool _boundsHooked = false;
    bool _watchFitted = true;
    bool _bottomFitted = true;
    bool _opened = false;
    bool _panelsWired = false;
    bool _fitRightPosted = false;
    bool _discarded = false;
    bool _sessionEnded = false;
    bool _logoutOnCloseDone = false;
    bool _drawingsFlushedOnClose = false;
    bool _closeWithArmedRulesConfirmed = false;
    bool _closingAllowed = false;
    quint64 _closeRound = 0;
    qint64 _awayAtMs = 0;
    QString _endNotice;
    QPointer<ui::OverlayHandle> _detailsHandle;
    QPointer<ui::OverlayHandle> _switchHandle;
    std::unique_ptr<AccountSwitchService> _switchService;
    std::shared_ptr<client::UpdateService> _updater;
    std::unique_ptr<WindowActions> _actions;
    std::unique_ptr<WindowCards> _cards;
    std::unique_ptr<WindowExports> _exports;
    std::unique_ptr<WindowRulesService> _rules;
    std::unique_ptr<SettingsService> _settingsService;
    std::unique_ptr<WindowAlertsService> _alertsService;
    std::unique_ptr<WindowKeys> _keys;
    std::unique_ptr<DockActionRouter> _router;
    std::unique_ptr<TicketBinding> _binding;
    bool _accountAppliedPosted = false;
    std::unique_ptr<QTimer> _updateTimer;
    QPointer<client::UpdateRequiredFlow> _updateFlow;
};

}  // namespace ondel::app
