/*
 * Builds the terminal's main window from its markup and ties it to the market service, the chart
 * coordinator, the cards and the keys. Construction wires first what needs only the window, then
 * the panels, which a loader may finish on a later frame. Gestures arrive as signals from the
 * panels and leave through the router, the actions or the cards, with results shown on the chart
 * coordinator's action line. Panel sizes, columns and bounds live in the service's settings and
 * reach the markup as window properties. Closing can be refused and tried again, stage by stage,
 * before the timers and the service are stopped.
 */
#include "app/window/MainWindow.h"

#include "app/app/Brand.h"
#include "app/services/AccountSwitch.h"
#include "app/services/Books.h"
#include "app/services/CalendarFeed.h"
#include "app/services/MarketSide.h"
#include "app/services/PriceAlerts.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/services/ShellCapture.h"
#include "app/services/ChartFeed.h"
#include "app/services/WindowClock.h"
#include "app/viewmodels/DialogServices.h"
#include "shared/charting/ChartSettingsSync.h"
#include "shared/charting/PositionGrouping.h"
#include "app/services/SmartRulesEngine.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/AccountDetailsViewModel.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/SwitchAccountViewModel.h"
#include "shared/api/Friendly.h"
#include "app/window/WindowExports.h"
#include "shared/api/records/AccountDetails.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/DockActionRouter.h"
#include "app/viewmodels/DockLayouts.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/TableLayout.h"
#include "app/views/ChartPanel.h"
#include "app/views/PositionsPanelBase.h"
#include "app/services/ChartDialogs.h"
#include "app/window/ChartHost.h"
#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/HistoryRowViewModel.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/ChartControl.h"
#include "shared/charting/ChartStoreFile.h"
#include "shared_ui/charting/ChartControlItem.h"
#include "app/window/EcoPanelHost.h"
#include "app/window/PanelIncubation.h"
#include "app/window/SignInController.h"
#include "app/window/TicketBinding.h"
#include "app/window/WindowActions.h"
#include "app/window/WindowCards.h"
#include "app/window/WindowKeys.h"
#include "app/window/WindowAlertsService.h"
#include "app/window/WindowRulesService.h"
#include "app/window/SessionController.h"
#include "shared/api/ApiClient.h"
#include "shared/client/BrandCredentials.h"
#include "shared/client/ClientIdentity.h"
#include "shared/client/CrashGuard.h"
#include "shared/client/UpdateRequired.h"
#include "shared/client/UpdateService.h"
#include "shared/client/UserMenuText.h"
#include "app/views/UpdateRequiredCard.h"
#include "shared/settings/PanelLayout.h"
#include "shared/trading/journal/BreakEvenLog.h"
#include "shared_ui/TextBoxFocus.h"
#include "shared_ui/Theme.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/WindowChrome.h"
#include "shared_ui/WindowFit.h"
#include "shared_ui/overlays/OverlayHost.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <QCoro/QCoroTimer>

#include <cmath>

namespace ondel::app {

namespace {

// The window built last. The guarded pointer empties itself when that window is destroyed, so
// Latest() then gives null.
QPointer<MainWindow> g_latest;

// The ticket panel's splitter over the hotkey area reports after the window's five (0 to 4).
constexpr int StmSplitIndex = 5;

// Monotonic milliseconds since the first call, unaffected by changes of the system clock. One is
// added so that the result is never 0, which _awayAtMs uses for "not away": a first call at
// elapsed 0 gives 1.
qint64 TickMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed() + 1;
}

// The window's theme choice goes to its own settings.
class WindowThemeSettings : public ui::ThemeSettings {
public:
    // Borrows the settings and does not own them. SwitchTheme makes one on its stack for the
    // length of a single Apply call.
    explicit WindowThemeSettings(settings::TerminalSettings& s) : _s(s) {}
    // Changes the value in memory; it reaches the disk through Save.
    void SetTheme(const QString& theme) override { _s.Theme = theme; }
    void Save() override { _s.Save(); }

private:
    settings::TerminalSettings& _s;
};

}  // namespace

MainWindow* MainWindow::Latest() { return g_latest; }

QUrl MainWindow::ViewUrl() { return QUrl(QStringLiteral("qrc:/qt/qml/Ondel/App/MainWindow.qml")); }

// Builds the window in dependency order: the view model, the service that refers to it, the markup
// that shows it, the chart coordinator over both, and the wiring last. Throws std::runtime_error
// when the markup gives no window, so a constructed object had one.
MainWindow::MainWindow(QQmlEngine& engine, MarketDataService::Options serviceOptions, QObject* parent)
    : QObject(parent), _engine(engine) {
    const Brand& brand = Brand::Current();
    auto updateOptions = client::UpdateService::BrandOptions();
    updateOptions.FeedUrl = brand.UpdateUrl;
    updateOptions.FallbackVersion = brand.Version;
    _updater = client::UpdateService::Create(updateOptions);
    MainViewModel::BrandFacts facts{client::ClientIdentity::DisplayName(), brand.CommandPrefix(),
                                    client::ClientIdentity::DisplayName(), false};
    _vm = std::make_unique<MainViewModel>(facts, QDateTime::currentDateTimeUtc());
    _chartPanel = _vm->ChartPanel();
    _market = std::make_unique<MarketDataService>(*_vm, std::move(serviceOptions));

    // The panels' loader builds them after the first frame, paced by the newest window (an older one may be closing;
    // replacing the engine's controller detaches the older one's).
    _incubation = std::make_unique<PanelIncubation>(_engine);
    // The component is needed just to create the root object, which outlives it. The models go in
    // as initial properties, so the markup's first bindings already see them.
    QQmlComponent component(&_engine, ViewUrl());
    QObject* root = component.createWithInitialProperties(
        {{QStringLiteral("vm"), QVariant::fromValue(_vm.get())},
         {QStringLiteral("chartPanel"), QVariant::fromValue(_chartPanel)}});
    _loadErrors = component.errorString();
    _window = qobject_cast<QQuickWindow*>(root);
    // The cast gives null both when loading failed and when the root is of another type. Deleting
    // root covers the second case and does nothing in the first.
    if (!_window) {
        delete root;
        throw std::runtime_error("the main window could not be built: " + _loadErrors.toStdString());
    }
    // The panels' files are read after the first frame too: the sign-in card's own files come first.
    _incubation->StartAfterFirstFrame(_window, [w = QPointer<QQuickWindow>(_window)] {
        // The panels draw with faces the card does not use.
        ui::UiFonts::EndHold();
        // The callback runs after the first frame, by which time the window may have been closed.
        if (w)
            QMetaObject::invokeMethod(w, "loadPanels");
    });
    _window->setTitle(brand.ProductTitle());
    // Made before Wire and before the crash notice below, since both report through it.
    _host = std::make_unique<ChartHost>(*_chartPanel, _window);
    g_latest = this;
    ui::TextBoxFocus::Attach(_window);
    // The crash guard keeps the callback beyond this constructor and can call it after the window
    // is gone, so the callback holds a guarded pointer.
    QPointer<MainWindow> self(this);
    client::CrashGuard::SetNotice([self](const QString& text) {
        if (self)
            self->Report(false, text);
    });
    client::CrashGuard::SetPrimaryWindow(_window);
    client::CrashGuard::WatchWindow(_window, QStringLiteral("terminal"));
    Wire();
}

// Takes the window apart in the reverse of its use. Discard goes first, while the models and the
// service still exist, and the remaining members are destroyed after this body has removed the
// window that shows them.
MainWindow::~MainWindow() {
    Discard();
    // Open cards watch the window's keys: they go before the window does.
    _cards.reset();
    // A window built later has already put itself here, and an older one closing must not erase
    // it.
    if (g_latest == this)
        g_latest = nullptr;
    // Panels still being built are finished, then dropped, not left waiting in the engine: clearing a half-built
    // menu inside the engine crashes Qt Quick Controls.
    if (_incubation)
        _incubation->Finish();
    // Unloads the panels while the view models they are bound to are still alive.
    if (auto* loader = Find(QStringLiteral("Panels")))
        loader->setProperty("active", false);
    // Checked because the window may already have been destroyed elsewhere.
    if (_window)
        delete _window.data();
}

// Looks up an item by its object name. The window's own name gives its content item, because the
// window itself is not an item. The result is null without a window and for panels not built yet,
// so callers check it.
QQuickItem* MainWindow::Find(const QString& name) const {
    if (!_window)
        return nullptr;
    if (_window->objectName() == name)
        return _window->contentItem();
    // Items declared in the window's markup are children of the window object, not of its content item.
    return _window->findChild<QQuickItem*>(name);
}

void MainWindow::Report(bool ok, const QString& text) { _host->Report(ok, text); }

// The common test for handlers that must not act while a card is open.
bool MainWindow::ModalOpen() const {
    auto* overlays = ui::OverlayHost::For(_window);
    return overlays && overlays->HasModal();
}

// Connects what exists without the panels. It runs once, at the end of the constructor, and closes
// by handing over to WirePanels, at once or when the loader is done.
void MainWindow::Wire() {
    QQuickWindow* w = _window;
    // Live flag: the chart panel's model carries it; the main view model derives its own from there.
    connect(_market.get(), &MarketDataService::IsLiveChanged, this, &MainWindow::OnLiveChanged);
    connect(_host.get(), &ChartHost::ActionFailed, this, [this](const QString& text) {
        _market->Journal().Add(QStringLiteral("order"), text);
    });

    // The sizes are set on the window before the panels are wired; WirePanels applies them again
    // once the columns can be measured.
    ApplySavedLayout();
    _chartPanel->SetOneClickPanelShown(_market->State().Settings.ShowOneClickPanel);
    // The EMA pair is an indicator of each chart now: the old chip stays off and hidden.
    _chartPanel->SetEmaOn(false);
    _chartPanel->SetEmaChipVisible(false);
    // An account's own preferences replace the window's when it goes live: what they steer is read again, on
    // the UI thread, once per burst.
    {
        QPointer<MainWindow> self(this);
        _market->State().Settings.AccountApplied = [self] {
            // The first call of a burst sets the flag and posts one read; the others return here
            // until OnAccountApplied clears it. Three changes in a row therefore cause one read.
            if (!self || std::exchange(self->_accountAppliedPosted, true))
                return;
            // Queued, so the read runs on this object's thread and after the settings have
            // finished changing.
            QMetaObject::invokeMethod(self, [self] {
                if (self)
                    self->OnAccountApplied();
            }, Qt::QueuedConnection);
        };
        _slots.Fill(QStringLiteral("settings/account-applied"), [self] {
            return self && bool(self->_market->State().Settings.AccountApplied);
        });
    }

    // Window state and activation: the service is told when the window comes back.
    w->installEventFilter(this);
    connect(w, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        auto& polls = *_market->State().Polls;
        // The old state has to be read before it is overwritten. Only leaving the minimised state
        // counts as coming back, so going from maximised to normal does not call the service.
        const bool wasMinimized = polls.Minimized();
        polls.SetMinimized(state == Qt::WindowMinimized);
        if (wasMinimized && state != Qt::WindowMinimized)
            _market->OnWindowBack();
        ScheduleBoundsSave();
    });
    connect(w, &QWindow::activeChanged, this, [this] {
        if (!_window->isActive()) {
            // Notes when the window lost the focus. Held keys are released here, because their
            // release events go to whichever window has the focus next.
            _awayAtMs = TickMs();
            if (_keys)
                _keys->ReleaseAll();
            return;
        }
        // An absence of up to 3 seconds is ignored: after 2000 ms away nothing happens, after 5000
        // ms the service is told. The zero test skips the first activation, which follows no
        // absence.
        if (_awayAtMs != 0 && TickMs() - _awayAtMs > 3000)
            _market->OnWindowBack();
        _awayAtMs = 0;
    });
    connect(w, &QWindow::xChanged, this, &MainWindow::ScheduleBoundsSave);
    connect(w, &QWindow::yChanged, this, &MainWindow::ScheduleBoundsSave);
    connect(w, &QWindow::widthChanged, this, &MainWindow::ScheduleBoundsSave);
    connect(w, &QWindow::heightChanged, this, &MainWindow::ScheduleBoundsSave);
    // Visibility can change many times, and _opened lets the opening steps run once.
    connect(w, &QWindow::visibleChanged, this, [this] {
        if (_window->isVisible() && !_opened)
            OnOpened();
    });

    // Splitters.
    connect(w, SIGNAL(splitterPressed(int)), this, SLOT(OnSplitterPressed(int)));
    // The caption's close reaches the window through its root from its first frame on, while the panels are still
    // being built and before they are wired.
    connect(w, SIGNAL(captionCloseRequested(QString)), this, SLOT(OnCaptionClose(QString)));
    connect(w, SIGNAL(splitterDragEnded(int)), this, SLOT(OnSplitterDragEnded(int)));
    connect(w, SIGNAL(splitterDoubleClicked(int)), this, SLOT(OnSplitterDoubleClicked(int)));
    // The ticket's symbol list is the symbol pickers' one, refilled with the watchlist and on going live.
    auto fillTicketSymbols = [this] {
        // The list is written to the window as a property, so it can be filled before the ticket
        // panel exists.
        _window->setProperty("ticketSymbols", QVariant::fromValue(_market->Market().GridCandidates()));
    };
    connect(&_market->Market(), &MarketSide::WatchlistChanged, this, fillTicketSymbols);
    // Going offline leaves the last list in place.
    connect(_market.get(), &MarketDataService::IsLiveChanged, this, [fillTicketSymbols](bool live) {
        if (live)
            fillTicketSymbols();
    });
    fillTicketSymbols();
    // The calendar panel's filter menus and retry.
    _window->setProperty("ecoHost", QVariant::fromValue<QObject*>(new EcoPanelHost(_market->Market().EcoCalendar(), this)));
    {
        auto* mw = _vm->MarketWatch();
        const auto& st = _market->State().Settings;
        // The saved column choices are put into the model here, before the panel's columnsChanged
        // signal is connected, so restoring them does not write them back.
        mw->SetShowSpread(st.MwShowSpread);
        mw->SetShowHighLow(st.MwShowHighLow);
        mw->SetShowChange(st.MwShowChange);
    }

    // Updates: the driver may report from its own threads; the queued connection brings it here.
    connect(_updater.get(), &client::IUpdateDriver::Changed, this, &MainWindow::OnUpdaterChanged, Qt::QueuedConnection);
    connect(_market.get(), &MarketDataService::UpdateRequiredNeeded, this, &MainWindow::OnUpdateRequired);

    // Service events.
    connect(_market.get(), &MarketDataService::SessionLost, this, &MainWindow::OnSessionLost);
    connect(&_market->Market(), &MarketSide::WatchlistChanged, this, &MainWindow::RefreshAddCandidates);

    // Ticks for the whole life of the window; OnDurationTick does nothing while there is no
    // session or no position.
    _durationTimer.setInterval(1000);
    connect(&_durationTimer, &QTimer::timeout, this, &MainWindow::OnDurationTick);
    _durationTimer.start();

    // Each move or resize starts the 700 ms again, so dragging the window writes the settings
    // once, after it has come to rest.
    _boundsTimer.setSingleShot(true);
    _boundsTimer.setInterval(700);
    connect(&_boundsTimer, &QTimer::timeout, this, &MainWindow::SaveBoundsNow);

    // Must come before the panels are wired: WirePanels uses the actions, cards, keys, exports and
    // router created here, and may be called a few lines below.
    WireTrading();
    ApplyHeaderHeight();
    // The panels' loader finishes on a later frame (or has finished, when creation ran at once).
    if (auto* loader = Find(QStringLiteral("Panels"))) {
        // An item already present means that the loader has finished and its signal has passed, so
        // waiting for it would leave the panels unwired.
        if (loader->property("item").value<QObject*>())
            WirePanels();
        else
            connect(loader, SIGNAL(loaded()), this, SLOT(WirePanels()));
    }
    if (_market->State().Settings.LoadedFrom == io::SafeJsonFile::Source::Backup)
        _market->Journal().Add(QStringLiteral("local"), QStringLiteral("Preferences restored from the backup copy (") +
                                                            _market->State().Settings.LoadProblem + QStringLiteral(")."));
}

namespace {

// The settings card's view of the window's service; the chart settings and account preferences are the chart
// feed's, which merges saves with what the server holds.
class WindowSettingsService : public SettingsService {
public:
    // Forwards the card's calls and holds no state of its own. The service must outlive it.
    explicit WindowSettingsService(MarketDataService& market) : _market(market) {}
    settings::TerminalSettings& Settings() override { return _market.State().Settings; }
    bool IsLive() const override { return _market.IsLive(); }
    // The charts' visual settings are the service's: every chart of the window shows them.
    charting::ChartVisualSettings Visual() const override { return _market.Charts().Visual(); }
    void SaveSettings() override { _market.Clock().SaveSettings(); }
    void ApplySoundVolume() override { _market.Clock().ApplySoundVolume(); }
    void ApplyVisual(const charting::ChartVisualSettings& visual) override { _market.Charts().ApplyVisual(visual); }
    void ResetGridSymbols() override { _market.Charts().ResetGridSymbols(); }
    QCoro::Task<ActionOutcome> SaveAccountPrefsAsync(charting::ChartVisualSettings visual) override {
        // The chart feed gives the text first and the success second; the outcome takes them the
        // other way round.
        const auto [text, ok] = co_await _market.Charts().SaveAccountPrefsAsync(std::move(visual));
        co_return ActionOutcome{ok, text};
    }

private:
    MarketDataService& _market;
};

}  // namespace

// Every route of a trade, a card or a key: panels raise, the window's actions act.
void MainWindow::WireTrading() {
    // The cards are given the actions at construction, and the actions get the cards afterwards
    // through a setter, because each needs the other. The steps below follow that order: exports
    // need both, and the services must exist before the cards point to them.
    _actions = std::make_unique<WindowActions>(*_market, *_vm, *_host);
    _binding = std::make_unique<TicketBinding>(*_market, _slots);
    _binding->BindMain();
    _cards = std::make_unique<WindowCards>(*_market, *_vm, *_host, *_actions, _window.data(), _engine);
    _cards->SetTicketBinding(_binding.get());
    _cards->SetSlots(&_slots);
    _slots.Fill(QStringLiteral("cards/ticket-binding"));
    _actions->SetCards(_cards.get());
    _slots.Fill(QStringLiteral("actions/cards"));
    // Called here because it hands openers to the actions and the cards, which both exist from
    // this point on.
    WireExports();
    _rules = std::make_unique<WindowRulesService>(*_market);
    _cards->SetSmartRulesService(_rules.get());
    _slots.Fill(QStringLiteral("cards/smart-rules-service"));
    _settingsService = std::make_unique<WindowSettingsService>(*_market);
    _cards->SetSettingsService(_settingsService.get());
    _slots.Fill(QStringLiteral("cards/settings-service"));
    _cards->SetUpdater(_updater.get());
    _slots.Fill(QStringLiteral("cards/updater"));
    _alertsService = std::make_unique<WindowAlertsService>(*_market);
    _cards->SetAlertsService(_alertsService.get());
    _slots.Fill(QStringLiteral("cards/alerts-service"));
    _keys = std::make_unique<WindowKeys>(*_market, *_vm, *_host);
    // Callbacks kept by other objects hold this guarded pointer and check it before use, since
    // they may be called while the window is going away.
    QPointer<MainWindow> self(this);
    _cards->ResetPanels = [self] {
        if (self)
            self->ResetPanelLayout();
    };
    _slots.Fill(QStringLiteral("cards/reset-panels"));
    _cards->UpdateNow = [self] {
        if (self)
            self->RequestUpdateInstall();
    };
    _slots.Fill(QStringLiteral("cards/update-now"));
    // A triggered alert's notice shows on the chart panel's action line.
    connect(&_market->Alerts(), &PriceAlerts::AlertNotice, this, [this](const QString& text) { _host->Report(true, text); });
    // The service's own notices (failed smart rules, answers that could not be read) go to the same line.
    connect(_market.get(), &MarketDataService::Notice, this, [this](const QString& text, bool ok) { _host->Report(ok, text); });
    // The dock tab in front is the screen a crash report names.
    connect(_vm->Dock(), &DockViewModel::ActiveTabChanged, this,
            [this] { client::CrashGuard::Note(QStringLiteral("screen: ") + _vm->Dock()->ActiveTab()); });
    connect(_market.get(), &MarketDataService::BrandResolved, this, [this](const QString& title) {
        if (_window && !title.trimmed().isEmpty())
            _window->setTitle(title);
    });
    // A key that focuses a panel puts the caret where the trader types: its box when it has one.
    auto focus = [self](const char* panel, const char* box) {
        // The panel is looked up when the key is pressed, not now, because the panels may not be
        // built yet. The names are string literals, so keeping bare pointers to them is enough.
        return [self, panel, box] {
            if (!self)
                return;
            QQuickItem* item = self->Find(QString::fromLatin1(panel));
            if (item && box) {
                // Several boxes may share a name, and the first visible one is taken. When none is
                // visible the panel itself gets the focus.
                const auto inner = item->findChildren<QQuickItem*>(QString::fromLatin1(box));
                for (QQuickItem* candidate : inner)
                    if (candidate->isVisible()) {
                        item = candidate;
                        break;
                    }
            }
            if (item)
                item->forceActiveFocus();
        };
    };
    WindowKeys::Routes routes;
    routes.FocusWatchSearch = focus("MarketWatchView", "SearchBox");
    routes.FocusChart = focus("ChartPanelView", nullptr);
    routes.FocusTicketVolume = focus("TicketPanel", "VolumeBox");
    routes.OpenAccountDetails = [self] {
        if (self)
            self->OpenAccountDetails();
    };
    routes.OpenAlerts = [self] {
        if (self)
            QCoro::connect(self->_cards->OpenAlertsAsync({}, std::nullopt), self.data(), [] {});
    };
    routes.OpenNewOrder = [self](const QString& symbol, const QString& type, std::optional<double> price) {
        if (self)
            QCoro::connect(self->_cards->OpenNewOrderAsync(symbol, {}, type, price), self.data(), [] {});
    };
    routes.ResetLayout = [self] {
        if (self)
            self->ResetPanelLayout();
    };
    routes.SetGridMode = [self](bool grid) {
        if (self)
            self->_market->Charts().SetGridMode(grid);
    };
    routes.OpenSettings = [self] {
        if (self)
            QCoro::connect(self->_cards->OpenSettingsAsync(), self.data(), [] {});
    };
    // Never under a card: its keys are its own.
    routes.ChartKey = [self](int key, Qt::KeyboardModifiers modifiers) {
        // Returning false tells the key handler that the chart did not use the key. The last
        // argument is false because this route is for keys not typed into a text box.
        return self && !self->ModalOpen() && self->_host->HandleKey(key, modifiers, false);
    };
    // Worked out before the routes are moved away below; afterwards the local object can no longer
    // be relied on to hold them.
    const bool allRoutes = routes.FocusWatchSearch && routes.FocusChart && routes.FocusTicketVolume &&
                           routes.OpenAccountDetails && routes.OpenAlerts && routes.OpenNewOrder && routes.ResetLayout &&
                           routes.SetGridMode && routes.OpenSettings && routes.ChartKey;
    _keys->SetRoutes(std::move(routes));
    _slots.Fill(QStringLiteral("keys/routes"), [allRoutes] { return allRoutes; });
    _vm->SetStmEnabled(false);
    // Runs again in OnAccountApplied, as an account's own preferences can bring other hotkeys.
    _keys->LoadHotkeys();
    _slots.Fill(QStringLiteral("keys/hotkeys"));

    // Dock: every request goes through the router to the window's actions.
    _router = std::make_unique<DockActionRouter>(*_vm->Dock(), *_actions);
    _router->SetColumnsResized([self] {
        if (!self)
            return;
        // A finished column drag is saved at once, unlike the changes below, which wait for a
        // pause.
        DockLayouts::Save(*self->_vm->Dock(), self->_market->State().Settings);
        self->_market->State().Settings.Save();
    });
    // The dock's saved column layouts and positions view, and the view kept as the trader switches it.
    _market->Book().BindColumns();
    // Every column change (hide, show, move, fit, reset, width) is kept, once the changes have paused.
    _columnsSave.setSingleShot(true);
    // Each change restarts the 600 ms, so a run of them is written once. A save still waiting when
    // the window closes is written by Discard.
    _columnsSave.setInterval(600);
    connect(&_columnsSave, &QTimer::timeout, this, [this] {
        DockLayouts::Save(*_vm->Dock(), _market->State().Settings);
        _market->State().Settings.Save();
    });
    // Connected after the saved columns have been bound, so that changes made by that binding do
    // not start a save.
    for (const auto& layout : _vm->Dock()->Layouts())
        connect(layout.get(), &TableLayout::Changed, &_columnsSave, qOverload<>(&QTimer::start));
    _slots.Fill(QStringLiteral("router/columns-changed"));
    // A refusal the router reports again (a group level that is not a price) keeps its failure mark.
    connect(_router.get(), &DockActionRouter::Reported, this, [this](const QString& line, bool ok) {
        if (line.isEmpty())
            return;
        // Failures get the "FAILED · " mark unless the line already begins with FAILED, OK or
        // CHECK. A refused "no price" is shown as "FAILED · no price", while a refusal starting
        // with CHECK, and any successful line, stays as it is.
        const bool marked = line.startsWith(u"FAILED") || line.startsWith(u"OK") || line.startsWith(u"CHECK");
        Report(ok, ok || marked ? line : QStringLiteral("FAILED · ") + line);
    });
    _slots.Fill(QStringLiteral("router/reported"));
    // A history symbol filter applies over the range shown.
    connect(_vm->Dock(), &DockViewModel::HistorySymbolChanged, this, [this] {
        // Signed out there is no history to ask for; the filter stays in the dock's model.
        if (_market->IsLive())
            _market->Book().ApplyHistoryRange(_vm->Dock()->HistoryRange());
    });
}

// The chart's side of the window: indicators and their stores, the grid, the dock's chart marks, and the gestures
// of the panel's charts, which take the ticket's and the dock's road to the service.
void MainWindow::WireChart(PositionsPanelBase* dock) {
    // Sets the hooks between the charts, the dock and the service. The panel's charts are attached
    // at the very end, so that slot binding, the store notice and the old EMA setting are in place
    // when the feed first binds a chart.
    QPointer<MainWindow> self(this);
    ChartFeed& charts = _market->Charts();
    charting::ChartStoreFile::SetNotice([self](const QString& text) {
        if (self)
            self->_market->Journal().Add(QStringLiteral("local"), text);
    });
    _slots.Fill(QStringLiteral("chart/store-notice"));
    // Asked by BindIndicators when it builds the first list of a chart that has none stored.
    _host->LegacyEmaOn = [self] { return self && self->_market->State().Settings.ShowEma; };
    _slots.Fill(QStringLiteral("chart/legacy-ema"));
    // One-click orders go without a card while the chart's one-click trading is on.
    _actions->SetOneClick(charts.OneClick());
    connect(&charts, &ChartFeed::OneClickChanged, this, [this] { _actions->SetOneClick(_market->Charts().OneClick()); });
    _host->DoubleClickOpensCorrelated = true;
    connect(_host.get(), &ChartHost::CorrelatedToggleRequested, this, [this] {
        QPointer<MainWindow> self(this);
        // The answer holds a text only when the toggle was refused, so success adds nothing to the
        // action line.
        QCoro::connect(_market->Charts().ToggleCorrelatedAsync(), this, [self](const std::optional<QString>& refused) {
            if (self && refused)
                self->Report(false, *refused);
        });
    });
    connect(_host.get(), &ChartHost::RestoreRequested, this, [this] { _market->Charts().RestoreFromMaximize(); });
    connect(&charts, &ChartFeed::ChartSlotBound, this,
            [this](charting::CandleChartControl* chart, const QString& symbol, const QString& slot) {
                // Not forced: a slot bound again with the same symbol keeps the indicators it
                // shows. A chart of another type casts to null, which BindIndicators ignores.
                _host->BindIndicators(qobject_cast<charting::ChartControl*>(chart), symbol, slot, false);
            });
    // The stored lists depend on the account scope, so the feed's current charts are collected and
    // all reread with force, even where symbol and slot are unchanged.
    connect(_market->State().ChartScope, &charting::ChartAccountScope::Changed, this, [this] {
        QList<ChartHost::IndicatorTarget> targets;
        for (const auto& t : _market->Charts().ChartTargets())
            targets.append({qobject_cast<charting::ChartControl*>(t.Chart), t.Symbol, t.SlotKey});
        _host->ReloadIndicators(targets);
    });
    if (dock) {
        // The history menu's "Show on chart" and "Clear chart marks"; the dock offers the second while a trade shows.
        connect(dock, &PositionsPanelBase::ShowTradeRequested, this, [this](QObject* lineObject) {
            // The menu hands over a plain object; anything but a history row is ignored.
            if (auto* line = qobject_cast<HistoryRowViewModel*>(lineObject))
                QCoro::connect(_market->Charts().ShowTradeOnChartAsync(line->Info(), line->Leg()), this, [] {});
        });
        connect(dock, &PositionsPanelBase::ClearTradeRequested, &charts, &ChartFeed::ClearTradeOnChart);
        const QPointer<PositionsPanelBase> dockView(dock);
        // The feed owns the shown trade and the dock only mirrors whether there is one. The dock
        // is a panel that can be unloaded earlier, hence the guarded pointer.
        connect(&charts, &ChartFeed::TradeShownChanged, this, [this, dockView] {
            if (dockView)
                dockView->SetTradeShown(_market->Charts().ShownTrade().has_value());
        });
        _slots.Fill(QStringLiteral("dock/chart-marks"));
    }
    if (auto* toast = Find(QStringLiteral("ActionToast")))
        _host->ResultTimer().AttachHover(toast);
    AttachPanelCharts();
}

// The panel's charts, when its markup shows them: the service feeds them, the coordinator keeps their indicators and
// keys, and their trade gestures go to the window's actions.
void MainWindow::AttachPanelCharts() {
    // Goes from a named item in a panel to the chart inside it, and gives null when the panel or
    // the item is missing, so the calls below need no checks of their own.
    const auto control = [](QQuickItem* scope, const QString& name) -> charting::ChartControl* {
        auto* item = scope ? scope->findChild<chartui::ChartControlItem*>(name) : nullptr;
        return item ? &item->Control() : nullptr;
    };
    QQuickItem* panel = Find(QStringLiteral("ChartPanelView"));
    charting::ChartControl* main = control(panel, QStringLiteral("Chart"));
    // Without the main chart nothing is attached, neither cells nor the correlated chart, since
    // the coordinator's keys and tools work on the main one.
    if (!main)
        return;
    ChartFeed& charts = _market->Charts();
    // The feed gets the charts first; the coordinator takes the same ones further down, through
    // AttachCharts.
    charts.AttachChart(main);
    charts.HookOlderBars(main);
    charting::ChartControl* corr = control(panel, QStringLiteral("CorrChart"));
    if (corr) {
        charts.AttachCorrelatedChart(corr);
        charts.HookOlderBars(corr);
    }
    QList<std::pair<charting::CandleChartControl*, ChartGridCellViewModel*>> cells;
    QList<charting::ChartControl*> cellCharts;
    const QList<ChartGridCellViewModel*> cellModels = _chartPanel->GridCells();
    // The cells are a repeater's: the panel finds them in its item tree, not among the window's children.
    auto* panelView = qobject_cast<app::ChartPanel*>(panel);
    const QList<QQuickItem*> cellItems = panelView ? panelView->Cells() : QList<QQuickItem*>();
    for (int i = 0; i < cellModels.size(); ++i) {
        // value(i) gives null beyond the end of the list, so a cell whose item is not there
        // becomes a null chart.
        charting::ChartControl* chart = control(cellItems.value(i), QStringLiteral("Chart"));
        // Two lists are kept: cellCharts has an entry for each model, null included, to keep the
        // indexes aligned, while cells holds just the pairs that exist. With four models and the
        // third chart missing, they have four and three entries.
        cellCharts.append(chart);
        if (chart) {
            // A cell is a small chart: its menu offers reset and maximise only.
            chart->Compact = true;
            cells.append({chart, cellModels[i]});
        }
    }
    if (!cells.isEmpty())
        charts.AttachGridCells(cells);
    // The signed-out shell may have been shown before the panel built its charts.
    _market->Shell().ShowLastKnownCharts();
    // Comes before AttachPanel, which needs the main chart to place the style bar and to reserve
    // room for the one-click strip.
    _host->AttachCharts(main, cellCharts, corr);
    // The drawings' and the charts' settings, the style bar and the object list; a position tool goes to the ticket.
    _host->OpenChartSettings = [this] {
        QPointer<MainWindow> self(this);
        // The window is returned to the coordinator, which keeps it and brings it forward on a
        // second request.
        return ChartDialogs::OpenChartSettings(_market->Charts(), _engine, _window, [self](const QString& line) {
            if (self)
                self->Report(false, line);
        });
    };
    _host->AttachPanel(panel);
    main->PositionToTicketOffered = true;
    // The actions object is also the context of these connections, so they end with it and the
    // bare pointer is not used afterwards.
    WindowActions* a = _actions.get();
    connect(_host.get(), &ChartHost::PositionToTicketRequested, a, [a](const charting::ChartDrawing& d) { a->SendPositionToTicket(d, true); });
    connect(_host.get(), &ChartHost::PositionPlaceRequested, a, [a](const charting::ChartDrawing& d) { a->PlacePositionTool(d); });
    WirePanel(cellCharts);
    WireChartGestures(*main);
    if (corr)
        WireChartGestures(*corr);
    WireChartMoney(main, corr);
    // A tool's style saved as its default is kept in the drawings file and pushed with the drawings.
    connect(_host.get(), &ChartHost::DefaultsChanged, &charts, &ChartFeed::NoteDefaultsChanged);
    _slots.Fill(QStringLiteral("chart/drawing-defaults"));
    // The slot checks below are asked later than this call, so they test whether the chart still
    // exists.
    const QPointer<charting::ChartControl> guardedMain(main);
    _slots.Fill(QStringLiteral("chart/leg-remove"), [guardedMain] { return guardedMain && guardedMain->LegRemoveOffered(); });
    _slots.Fill(QStringLiteral("chart/menu"), [guardedMain] { return guardedMain && guardedMain->MenuChoicesOffered(); });
}

void MainWindow::WireChartGestures(charting::ChartControl& chart) {
    using charting::ChartControl;
    // Connects one chart's trade gestures. It is called for the main and the correlated chart;
    // grid cells are not passed here.
    WindowActions* a = _actions.get();
    QPointer<ChartControl> guarded(&chart);
    // A dropped level takes the dock's queue of its leg: one change in flight, the newest waiting. However it ends the
    // chart lets go of the level; anything but success shows the book's levels again.
    connect(&chart, &ChartControl::PositionLegDragCommitted, this,
            [this, guarded](const QString& id, ChartControl::DragHandle handle, double price) {
                const bool isSl = handle == ChartControl::DragHandle::StopLoss;
                QPointer<MainWindow> self(this);
                // The callback runs when the change has ended, well or not. LegChangeEnded is
                // called in both cases, as the chart would otherwise keep holding the dropped
                // level.
                _router->ChartLeg(id, isSl, price, _actions->LegDropTitle(id, isSl), [self, guarded, id](bool ok) {
                    if (guarded)
                        guarded->LegChangeEnded(id);
                    // After a failure the chart still shows the level the trader dropped, so the
                    // overlays are pushed again from the book.
                    if (self && !ok)
                        self->_market->Charts().PushAllOverlays();
                });
            });
    // A pending order's dropped entry or leg: the same letting go, once the newest drop of that order has ended (an
    // older one ends when a newer card replaces its card, while the chart holds the newer level).
    auto drops = std::make_shared<QHash<QString, quint64>>();
    const auto pendingEnded = [this, guarded, drops](const QString& id) {
        // Each drop of an order gets the next number. Dropping order "7" twice gives 1 and 2: when
        // the first ends, the stored number is 2 and it is ignored, and when the second ends, the
        // entry is removed and the level is let go. The counters are shared by both signals below,
        // so an entry drop and a leg drop of one order also replace each other.
        const quint64 drop = ++(*drops)[id];
        QPointer<MainWindow> self(this);
        return [self, guarded, drops, id, drop](bool ok) {
            // An order without an entry reads as 0, which is no drop's number, so an ending after
            // the entry was removed does nothing.
            if (drops->value(id) != drop)
                return;
            drops->remove(id);
            if (guarded)
                guarded->LegChangeEnded(id);
            if (self && !ok)
                self->_market->Charts().PushAllOverlays();
        };
    };
    // The number is taken at the drop, as pendingEnded(id) runs before the action starts.
    connect(&chart, &ChartControl::PendingPriceDragCommitted, a, [a, pendingEnded](const QString& id, double price) {
        a->PendingPriceDragCommitted(id, price, pendingEnded(id));
    });
    connect(&chart, &ChartControl::PendingLegDragCommitted, a, [a, pendingEnded](const QString& id, bool isSl, double price, bool isNew) {
        a->PendingLegDragCommitted(id, isSl, price, isNew, pendingEnded(id));
    });
    _slots.Fill(QStringLiteral("chart/pending-drops"));
    connect(&chart, &ChartControl::PositionLegPreviewCommitted, a, &WindowActions::PositionLegPreviewCommitted);
    connect(&chart, &ChartControl::SetLegAtPriceRequested, a, &WindowActions::SetLegAtPriceRequested);
    connect(&chart, &ChartControl::PositionDoubleClicked, a, &WindowActions::ModifyRequested);
    connect(&chart, &ChartControl::PendingCancelRequested, a, &WindowActions::CancelOrderRequested);
    // The cross on a stop-loss or take-profit tag takes that leg off its position or pending order.
    connect(&chart, &ChartControl::LegRemoveRequested, a, [a](const charting::ChartLineInteraction::Line& line) {
        using Kind = charting::ChartLineInteraction::Kind;
        // Other lines, such as an entry, have no leg to remove.
        if (!ChartControl::IsLegKind(line.Kind))
            return;
        // The two flags say whether it is a stop-loss and whether it belongs to a pending order:
        // the take-profit of a pending order gives false and true, the stop-loss of a position
        // true and false.
        a->LegRemoveRequested(line.Id, line.Kind == Kind::PositionSl || line.Kind == Kind::PendingSl,
                              line.Kind == Kind::PendingSl || line.Kind == Kind::PendingTp);
    });
    // One tag can stand for several positions; the first of them is the row selected in the dock.
    connect(&chart, &ChartControl::PositionTagClicked, a, [a](const QStringList& ids) {
        if (!ids.isEmpty())
            a->SelectPositionRow(ids.front());
    });
    connect(&chart, &ChartControl::OrderAtPriceRequested, a, &WindowActions::OrderAtPriceRequested);
    connect(&chart, &ChartControl::NewOrderAtPriceRequested, a, &WindowActions::NewOrderAtPriceRequested);
    connect(&chart, &ChartControl::AlertRequested, a, &WindowActions::AlertRequested);
    connect(&chart, &ChartControl::CloseRequested, a, &WindowActions::ChartCloseRequested);
    WireChartMenu(chart);
}

// Statement export and sharing: the dock's requests, the row menu's share and the group share.
void MainWindow::WireExports() {
    // Creates the export helper and gives its entry points to the actions and the cards, so both
    // must exist already. Results come back through the window's action line.
    QPointer<MainWindow> self(this);
    _exports = std::make_unique<WindowExports>(*_market, *_vm, *_cards, std::make_unique<QuickSaveDialog>(_engine, _window.data()),
                                               [self](bool ok, const QString& text) {
                                                   if (self)
                                                       self->Report(ok, text);
                                               });
    // The callbacks keep a bare pointer to the helper, which this window owns together with the
    // actions and cards that hold them.
    WindowExports* exports = _exports.get();
    _actions->SetExportStatement([exports] { return exports->ExportStatementAsync(); });
    _slots.Fill(QStringLiteral("actions/export-statement"));
    // The merged position is passed on as given. The dock's own share requests carry an id alone
    // and go straight to the helper from WirePanels.
    _cards->SetShareOpener([self, exports](const QString& positionId, std::optional<api::PositionInfo> merged) {
        if (self)
            QCoro::connect(exports->OpenShareAsync(positionId, QString(), std::move(merged)), self.data(), [] {});
    });
    _slots.Fill(QStringLiteral("cards/share-opener"));
}

void MainWindow::OnTicketOrder(const QString& side) { _actions->SubmitTicket(side); }
void MainWindow::OnTicketType(const QString& type) { _actions->TypeRequested(type); }
void MainWindow::OnFKey(const QString& key) { _keys->RouteFKey(key); }
void MainWindow::OnStmToggle() { _keys->StmToggleRequested(); }
void MainWindow::OnHotkeysChanged() { _keys->HotkeysChanged(); }
// A click on the command line takes the same route as the F2 key, so both behave alike.
void MainWindow::OnCommandLine() { _keys->RouteFKey(QStringLiteral("F2")); }
// The settings card is not opened over another card.
void MainWindow::OnSettingsRequested() {
    if (!ModalOpen())
        QCoro::connect(_cards->OpenSettingsAsync(), this, [] {});
}
void MainWindow::OnWatchNewOrder(const QString& symbol) { _actions->NewOrderRequested(symbol); }
void MainWindow::OnWatchSpec(const QString& symbol) { QCoro::connect(_cards->OpenSymbolSpecAsync(symbol), this, [] {}); }
void MainWindow::OnWatchRemove(const QString& symbol) { _cards->RemoveFromWatchlistRequested(symbol); }
void MainWindow::OnWatchAdd(const QString& symbol) { _cards->AddToWatchlistRequested(symbol); }

// The panels, once the window's loader has built them: their gestures reach the window's routes, and the layout
// that needs their sizes is fitted again.
void MainWindow::WirePanels() {
    // Runs once, since a second pass would connect each gesture twice.
    if (std::exchange(_panelsWired, true))
        return;
    // The loader reports from inside a build slice: the controller leaves the engine once that slice is over.
    QMetaObject::invokeMethod(_incubation.get(), [incubation = _incubation.get()] { incubation->Finish(); },
                              Qt::QueuedConnection);
    // From here on each panel is looked up by name and skipped when the markup does not have it,
    // so one missing panel leaves the others working.
    QQuickWindow* w = _window;
    // The column's height is not fixed: resizing the window changes it, and a watch area without a
    // size of the trader's own follows.
    if (auto* left = Find(QStringLiteral("LeftCol")))
        connect(left, &QQuickItem::heightChanged, this, &MainWindow::FitWatch);
    if (auto* mid = Find(QStringLiteral("MidCol")))
        connect(mid, &QQuickItem::heightChanged, this, &MainWindow::FitBottomDock);
    if (auto* right = Find(QStringLiteral("RightCol"))) {
        // A short right column lays the ticket's rows out closer, then the hotkey area fits again.
        const auto compact = [this, right] {
            // The fit is posted rather than run, because switching the rows changes the heights it
            // is going to measure.
            right->setProperty("compact", settings::PanelLayout::RightCompact(right->height()));
            PostFitRightColumn();
        };
        // Connecting alone would miss a height the column already has, so the same step is run
        // once by hand.
        connect(right, &QQuickItem::heightChanged, this, compact);
        compact();
    }
    if (auto* ticket = Find(QStringLiteral("TicketPanel")))
        connect(ticket, &QQuickItem::heightChanged, this, &MainWindow::PostFitRightColumn);
    // The form's natural height changes with what it shows, and the hotkey area is left what the
    // form does not need.
    if (auto* form = Find(QStringLiteral("Form")))
        connect(form, &QQuickItem::implicitHeightChanged, this, &MainWindow::PostFitRightColumn);
    if (auto* account = Find(QStringLiteral("AccPanelView")))
        connect(account, &QQuickItem::implicitHeightChanged, this, &MainWindow::PostFitRightColumn);
    PostFitRightColumn();

    // The top bar is the window's caption: drag to move, double-click to maximise; its own controls keep their presses.
    if (auto* bar = Find(QStringLiteral("CommandBar"))) {
        // Walks from the pressed item up to the root. Anything inside one of the three named cells
        // keeps its press, and the rest of the bar drags the window.
        const auto ownPresses = [](QQuickItem* item) {
            for (; item; item = item->parentItem()) {
                const QString name = item->objectName();
                if (name == u"UserCell" || name == u"ThemeCell" || name == u"CommandLine")
                    return true;
            }
            return false;
        };
        // The slot counts as filled only when the window frame really took the bar as its caption.
        if (ui::WindowChrome::Attach(w, bar, Find(QStringLiteral("RootGrid")), bar->findChild<QQuickItem*>(QStringLiteral("Caption")),
                                     ownPresses))
            _slots.Fill(QStringLiteral("window/chrome"));
    }

    // Top bar.
    if (auto* bar = Find(QStringLiteral("CommandBar"))) {
        // These signals are declared in the markup and have no C++ member to point to, so they are
        // connected by their text. A signature here must match the markup exactly, since the
        // compiler does not check it.
        connect(bar, SIGNAL(themeToggleRequested()), this, SLOT(OnThemeToggle()));
        connect(bar, SIGNAL(signOutRequested(bool)), this, SLOT(OnSignOutRequested(bool)));
        connect(bar, SIGNAL(switchAccountRequested()), this, SLOT(OnSwitchAccountRequested()));
        connect(bar, SIGNAL(personalAreaRequested()), this, SLOT(OnPersonalAreaRequested()));
    }

    // Symbols picked in the market watch, the tape or the ticket become the active symbol.
    if (auto* watch = Find(QStringLiteral("MarketWatchView")))
        connect(watch, SIGNAL(symbolRequested(QString)), this, SLOT(OnSymbolRequested(QString)));
    if (auto* tape = Find(QStringLiteral("TapeView")))
        connect(tape, SIGNAL(symbolRequested(QString)), this, SLOT(OnSymbolRequested(QString)));
    if (auto* ticket = Find(QStringLiteral("TicketPanel")))
        connect(ticket, SIGNAL(symbolRequested(QString)), this, SLOT(OnSymbolRequested(QString)));
    if (auto* watch = Find(QStringLiteral("MarketWatchView")))
        connect(watch, SIGNAL(columnsChanged()), this, SLOT(OnWatchColumnsChanged()));
    if (auto* status = Find(QStringLiteral("StatusBarView")))
        connect(status, SIGNAL(updatePressed()), this, SLOT(RequestUpdateInstall()));
    // Ticket panel.
    if (auto* ticket = Find(QStringLiteral("TicketPanel"))) {
        connect(ticket, SIGNAL(orderRequested(QString)), this, SLOT(OnTicketOrder(QString)));
        connect(ticket, SIGNAL(typeRequested(QString)), this, SLOT(OnTicketType(QString)));
        connect(ticket, SIGNAL(stmToggleRequested()), this, SLOT(OnStmToggle()));
        connect(ticket, SIGNAL(hotkeysChanged()), this, SLOT(OnHotkeysChanged()));
    }
    if (auto* status = Find(QStringLiteral("StatusBarView")))
        connect(status, SIGNAL(fKeyRequested(QString)), this, SLOT(OnFKey(QString)));
    if (auto* bar = Find(QStringLiteral("CommandBar"))) {
        connect(bar, SIGNAL(commandLineRequested()), this, SLOT(OnCommandLine()));
        connect(bar, SIGNAL(settingsRequested()), this, SLOT(OnSettingsRequested()));
    }
    // Market watch.
    if (auto* watch = Find(QStringLiteral("MarketWatchView"))) {
        connect(watch, SIGNAL(newOrderRequested(QString)), this, SLOT(OnWatchNewOrder(QString)));
        connect(watch, SIGNAL(specRequested(QString)), this, SLOT(OnWatchSpec(QString)));
        connect(watch, SIGNAL(removeRequested(QString)), this, SLOT(OnWatchRemove(QString)));
        connect(watch, SIGNAL(addRequested(QString)), this, SLOT(OnWatchAdd(QString)));
    }

    // Null when there is no dock; WireChart still sets up the charts in that case.
    auto* dock = qobject_cast<PositionsPanelBase*>(Find(QStringLiteral("PosPanel")));
    WireChart(dock);
    if (dock) {
        connect(dock, &PositionsPanelBase::SharePositionRequested, this, [this](const QString& id) {
            QCoro::connect(_exports->OpenShareAsync(id, QString(), std::nullopt), this, [] {});
        });
        connect(dock, &PositionsPanelBase::ShareHistoryRequested, this, [this](const QString& id) {
            QCoro::connect(_exports->OpenShareAsync(QString(), id, std::nullopt), this, [] {});
        });
        WireDockRoutes(dock);
    }
    // Applied again now that the columns exist, because the fitted sizes depend on their heights.
    ApplyLayoutSizes();
    ApplyHeaderHeight();
}

// The dock's requests go through the router to the window's actions.
void MainWindow::WireDockRoutes(PositionsPanelBase* dock) {
    // An inline stop-loss or take-profit may go out again once its leg has nothing left in flight.
    const QPointer<PositionsPanelBase> dockView(dock);
    // The router calls back when a leg has nothing in flight, and the dock may have been unloaded
    // by then.
    _router->SetLegDone([dockView](const QString& id, bool isSl) {
        if (dockView)
            dockView->legRequestDone(id, isSl);
    });
    _slots.Fill(QStringLiteral("router/leg-done"));
    // Most requests go to the router. Opening an edit card goes to the actions, and the two cards
    // that need no router are opened directly below.
    DockActionRouter* r = _router.get();
    WindowActions* a = _actions.get();
    connect(dock, &PositionsPanelBase::TabRequested, r, &DockActionRouter::Tab);
    connect(dock, &PositionsPanelBase::HistoryRangeRequested, r, &DockActionRouter::HistoryRange);
    connect(dock, &PositionsPanelBase::HistorySortRequested, r, &DockActionRouter::HistorySort);
    connect(dock, &PositionsPanelBase::ExportStatementRequested, r, &DockActionRouter::ExportStatement);
    connect(dock, &PositionsPanelBase::ClosePositionRequested, r, &DockActionRouter::ClosePosition);
    connect(dock, &PositionsPanelBase::CloseByRequested, r, &DockActionRouter::CloseBy);
    connect(dock, &PositionsPanelBase::CloseFilterRequested, r, &DockActionRouter::CloseFilter);
    connect(dock, &PositionsPanelBase::CloseScopedRequested, r, &DockActionRouter::CloseScoped);
    connect(dock, &PositionsPanelBase::RowActionRequested, r, &DockActionRouter::RowAction);
    connect(dock, &PositionsPanelBase::GroupActionRequested, r, &DockActionRouter::GroupAction);
    connect(dock, &PositionsPanelBase::GroupCloseAllRequested, r, &DockActionRouter::GroupCloseAll);
    connect(dock, &PositionsPanelBase::GroupBreakEvenAllRequested, r, &DockActionRouter::GroupBreakEvenAll);
    connect(dock, &PositionsPanelBase::LegEditRequested, r, &DockActionRouter::LegEdit);
    // The markup can only send the unit as a number, so it is turned back into the enumeration
    // here; the numbers used there must match it.
    connect(dock, &PositionsPanelBase::LegUnitEditRequested, r, [r](const QString& id, bool isSl, int unit, const QString& text) {
        r->LegUnitEdit(id, isSl, static_cast<trading::SlTpUnit>(unit), text);
    });
    connect(dock, &PositionsPanelBase::GroupLegEditRequested, r, &DockActionRouter::GroupLegEdit);
    connect(dock, &PositionsPanelBase::CommentChanged, r, &DockActionRouter::Comment);
    connect(dock, &PositionsPanelBase::CancelOrderRequested, r, &DockActionRouter::CancelOrder);
    // Accepting and rejecting a requote share one router call and differ in the flag.
    connect(dock, &PositionsPanelBase::RequoteAcceptRequested, r, [r](const QString& id) { r->Requote(id, true); });
    connect(dock, &PositionsPanelBase::RequoteRejectRequested, r, [r](const QString& id) { r->Requote(id, false); });
    connect(dock, &PositionsPanelBase::RowRefused, r, &DockActionRouter::Refused);
    connect(dock, &PositionsPanelBase::ColumnsResized, r, &DockActionRouter::ColumnsResized);
    connect(dock, &PositionsPanelBase::ModifyRequested, a, &WindowActions::ModifyRequested);
    connect(dock, &PositionsPanelBase::ModifyOrderRequested, a, &WindowActions::ModifyOrderRequested);
    connect(dock, &PositionsPanelBase::GroupModifyAllRequested, this, [this](const QString& symbol) {
        QCoro::connect(_cards->OpenModifyAllAsync(symbol), this, [] {});
    });
    connect(dock, &PositionsPanelBase::SmartRulesRequested, this, [this](const QString& id) {
        QCoro::connect(_cards->OpenSmartRulesAsync(id), this, [] {});
    });
}

// ---- layout ----

void MainWindow::ApplySavedLayout() { ApplyLayoutSizes(); }

// Writes the panel sizes to the window. A saved size is used as it is, a missing one becomes a
// default or is fitted to its column. With ONDEL_LAYOUT_DEFAULTS set to 1 the saved sizes are left
// out for this run but stay in the settings.
void MainWindow::ApplyLayoutSizes() {
    const settings::TerminalSettings& s = _market->State().Settings;
    const bool defaults = qEnvironmentVariable("ONDEL_LAYOUT_DEFAULTS") == u"1";
    settings::PanelLayout::Sizes sizes;
    if (!defaults) {
        sizes = settings::PanelLayout::Clean({s.LayoutLeftWidth, s.LayoutRightWidth, s.LayoutBottomHeight,
                                              s.LayoutLeftBottomHeight, s.LayoutRightBottomHeight, std::nullopt});
    }
    _window->setProperty("leftWidth", sizes.LeftWidth.value_or(settings::PanelLayout::LeftDefault));
    _window->setProperty("rightWidth", sizes.RightWidth.value_or(settings::PanelLayout::RightDefault));
    // The flag records that no size was chosen, so the dock keeps following the column. It must be
    // set before FitBottomDock, which returns at once when it is false.
    _bottomFitted = !sizes.BottomHeight;
    if (sizes.BottomHeight)
        _window->setProperty("bottomHeight", *sizes.BottomHeight);
    else
        FitBottomDock();
    _window->setProperty("rightBottomHeight", sizes.RightBottomHeight.value_or(settings::PanelLayout::DockDefault));
    // The same rule for the watch area: the flag first, then the fit that reads it.
    _watchFitted = !sizes.LeftBottomHeight;
    if (sizes.LeftBottomHeight)
        _window->setProperty("leftBottomHeight", *sizes.LeftBottomHeight);
    else
        FitWatch();
}

// Sizes the lower part of the left column as long as the trader has not set it. With no column, or
// one without a height yet, it waits for the next height change.
void MainWindow::FitWatch() {
    auto* left = Find(QStringLiteral("LeftCol"));
    if (!_watchFitted || !left || left->height() <= 0)
        return;
    const auto [upper, lower] = settings::PanelLayout::LeftSplit(left->height());
    Q_UNUSED(upper);
    // Differences of up to half a pixel are left alone, so rounding does not start another layout
    // pass.
    if (std::abs(_window->property("leftBottomHeight").toDouble() - lower) > 0.5)
        _window->setProperty("leftBottomHeight", lower);
}

void MainWindow::FitBottomDock() {
    if (!_bottomFitted)
        return;
    auto* mid = Find(QStringLiteral("MidCol"));
    const double h = mid ? mid->height() : 0;
    // Until the middle column has a height a fixed default is used, so that the dock has some size
    // from the start.
    const double target = h > 0 ? settings::PanelLayout::BottomDefault(h) : settings::PanelLayout::DockDefault;
    if (std::abs(_window->property("bottomHeight").toDouble() - target) > 0.5)
        _window->setProperty("bottomHeight", target);
}

// Stores the size a drag has left in the window. Applying the layout afterwards puts the checked
// value back and turns off the fitting of that panel, since it now has a size of its own.
void MainWindow::PersistSplit(int index) {
    settings::TerminalSettings& s = _market->State().Settings;
    switch (index) {
    case 0: s.LayoutLeftWidth = _window->property("leftWidth").toDouble(); break;
    case 1: s.LayoutRightWidth = _window->property("rightWidth").toDouble(); break;
    case 2: s.LayoutBottomHeight = _window->property("bottomHeight").toDouble(); break;
    case 3: s.LayoutLeftBottomHeight = _window->property("leftBottomHeight").toDouble(); break;
    case 4: s.LayoutRightBottomHeight = _window->property("rightBottomHeight").toDouble(); break;
    // An unknown index changes and saves nothing.
    default: return;
    }
    s.Save();
    ApplyLayoutSizes();
}

void MainWindow::ResetSplit(int index) {
    // A double-click on a splitter is a splitter gesture too: the hotkey switch ignores a toggle right after it.
    _keys->NoteSplitterGesture();
    settings::TerminalSettings& s = _market->State().Settings;
    // The hotkey area is handled apart because its height belongs to the ticket panel and is
    // fitted by FitRightColumn, not by ApplyLayoutSizes.
    if (index == StmSplitIndex) {
        // The hotkey area under the ticket gets its fitted height back.
        s.LayoutStmHeight = 0;
        s.Save();
        PostFitRightColumn();
        Report(true, QStringLiteral("panel size reset"));
        return;
    }
    // Zero stands for "no size chosen", so the apply below falls back to the default or the fitted
    // height.
    switch (index) {
    case 0: s.LayoutLeftWidth = 0; break;
    case 1: s.LayoutRightWidth = 0; break;
    case 2: s.LayoutBottomHeight = 0; break;
    case 3: s.LayoutLeftBottomHeight = 0; break;
    case 4: s.LayoutRightBottomHeight = 0; break;
    default: return;
    }
    s.Save();
    ApplyLayoutSizes();
    Report(true, QStringLiteral("panel size reset"));
}

// Joins many height changes into one fit. The first call posts it and later ones return until it
// has run, so the fit measures the column after the pending changes are in.
void MainWindow::PostFitRightColumn() {
    if (_fitRightPosted)
        return;
    _fitRightPosted = true;
    QMetaObject::invokeMethod(this, [this] {
        // Cleared before the fit, so height changes caused by the fit itself can post another one.
        _fitRightPosted = false;
        FitRightColumn();
    }, Qt::QueuedConnection);
}

// The height of the hotkey area's rows that stand whole within `height` (at least its least height).
double MainWindow::WholeRowsIn(double height) const {
    // Without the rows in the markup there is nothing to measure and the height is returned
    // unchanged.
    QQuickItem* stmRows = Find(QStringLiteral("StmRows"));
    QQuickItem* column = stmRows ? stmRows->parentItem() : nullptr;
    if (!column)
        return height;
    double best = 0;
    const auto consider = [&](QQuickItem* row) {
        if (!row->isVisible() || row->height() <= 0)
            return;
        // The bottom edge is measured in the column's own coordinates and rounded up. With rows
        // ending at 40, 80 and 120 and a height of 100, the last that fits ends at 80. Half a
        // pixel is allowed for rounding.
        const double bottom = std::ceil(row->mapToItem(column, QPointF(0, row->height())).y());
        if (bottom <= height + 0.5)
            best = std::max(best, bottom);
    };
    for (QQuickItem* child : column->childItems()) {
        // The block of rows is opened and its rows are judged one by one; other items in the
        // column count as a whole.
        if (child == stmRows) {
            for (QQuickItem* row : stmRows->childItems())
                consider(row);
        } else {
            consider(child);
        }
    }
    // A result below DockMin would make the area too small, so the asked height is kept even if it
    // cuts a row.
    return best >= settings::PanelLayout::DockMin ? best : height;
}

// The account panel takes what the ticket and the hotkey area need to show whole, and the hotkey area what the
// ticket form leaves; either keeps the size the trader gave it.
void MainWindow::FitRightColumn() {
    // Runs in two steps: the account panel's height first, then the hotkey area's share of what
    // the ticket has. Changing the first resizes the ticket, which posts this fit again until
    // neither height moves by more than half a pixel.
    auto* liveRows = Find(QStringLiteral("LiveRows"));
    auto* form = Find(QStringLiteral("Form"));
    const auto& st = _market->State().Settings;
    const bool defaults = qEnvironmentVariable("ONDEL_LAYOUT_DEFAULTS") == u"1";
    const auto children = liveRows ? liveRows->childItems() : QList<QQuickItem*>();
    // The third child of the live rows is taken as the hotkey area, so that order in the markup
    // matters. With fewer children its content counts as 0.
    const double stmContent = children.size() >= 3 ? children.at(2)->property("contentHeight").toDouble() : 0;
    auto* account = Find(QStringLiteral("AccPanelView"));
    // A height saved by the trader is left alone, unless the defaults are asked for.
    if ((defaults || !(st.LayoutRightBottomHeight > 0)) && account && account->width() > 0) {
        const double natural = account->implicitHeight();
        auto* right = Find(QStringLiteral("RightCol"));
        auto* panel = Find(QStringLiteral("TicketPanel"));
        // A first estimate from the panel's own natural height, used until the column and the
        // ticket have been laid out.
        double target = settings::PanelLayout::AccountFit(natural);
        // The panel's height less that of the live rows is what the rest of the ticket takes: 700
        // less 640 leaves 60 that cannot be shared out.
        if (liveRows && form && right && panel && liveRows->height() > 0 && right->height() > 0)
            target = settings::PanelLayout::AccountDefault(right->height(), panel->height() - liveRows->height(),
                                                           form->implicitHeight(), stmContent, natural);
        if (std::abs(_window->property("rightBottomHeight").toDouble() - target) > 0.5)
            _window->setProperty("rightBottomHeight", target);
    }
    if (!liveRows || !form || liveRows->height() <= 0)
        return;
    double target = 0;
    // A saved height under 120 counts as none, which is also how the 0 written by a reset brings
    // the fitted height back. Larger values are capped at StmMax.
    if (!defaults && st.LayoutStmHeight >= 120) {
        target = std::min(st.LayoutStmHeight, settings::PanelLayout::StmMax);
    } else {
        // The 4 pixels are added to the form's natural height before the rest is given to the
        // hotkey area.
        target = settings::PanelLayout::StmDefault(liveRows->height(), form->implicitHeight() + 4, stmContent);
        // An area too short for its rows ends on a whole row and scrolls to the others: none is cut in half.
        if (target + 0.5 < stmContent)
            target = WholeRowsIn(target);
    }
    if (std::abs(liveRows->property("stmHeight").toDouble() - target) > 0.5)
        liveRows->setProperty("stmHeight", target);
}

void MainWindow::OnStmDragEnded() {
    auto* liveRows = Find(QStringLiteral("LiveRows"));
    if (!liveRows)
        return;
    // The drag has already changed the live rows' own property, and this copies it to the
    // settings. From 120 on, FitRightColumn then keeps it.
    _market->State().Settings.LayoutStmHeight = liveRows->property("stmHeight").toDouble();
    _market->State().Settings.Save();
}

void MainWindow::ResetPanelLayout() {
    settings::TerminalSettings& s = _market->State().Settings;
    // Clears the sizes of all six splits, so the apply and the fit below work from defaults. The
    // right column is fitted apart because ApplyLayoutSizes does not set the hotkey height.
    s.LayoutLeftWidth = s.LayoutRightWidth = s.LayoutBottomHeight = s.LayoutLeftBottomHeight = 0;
    s.LayoutStmHeight = s.LayoutRightBottomHeight = 0;
    s.LayoutVersion = settings::PanelLayout::LayoutVersion;
    s.Save();
    ApplyLayoutSizes();
    PostFitRightColumn();
}

void MainWindow::ApplyHeaderHeight() {
    const double h = _vm->HeaderRowHeight();
    // A height of 0 or less from the model gives way to 26. The overlays get the same value below,
    // so cards and panels agree on where the header ends.
    _window->setProperty("headerHeight", h > 0 ? h : 26.0);
    if (auto* overlays = ui::OverlayHost::For(_window))
        overlays->SetHeaderInset(h > 0 ? h : 26.0);
}

// ---- bounds ----

void MainWindow::ScheduleBoundsSave() {
    // Until OnOpened has placed the window, moves and resizes come from the program and must not
    // be stored as the trader's choice.
    if (!_boundsHooked || !_window || !_window->isVisible())
        return;
    _boundsTimer.start();
}

void MainWindow::SaveBoundsNow() {
    // Also called directly on closing, so a save still waiting is cancelled to avoid a second
    // write.
    _boundsTimer.stop();
    BoundsStore::Save(_window, _market->State().Settings);
    _market->State().Settings.Save();
}

// The steps of the first showing. The bounds are corrected before saving is switched on at the
// end.
void MainWindow::OnOpened() {
    _opened = true;
    // A notice left from the last run is kept in _endNotice, as it is told up to three times:
    // here, on the sign-in card and again after going live.
    const QString notice = client::CrashGuard::TakeStartupNotice();
    if (!notice.isEmpty())
        _endNotice = notice;
    if (!_endNotice.isEmpty()) {
        _host->ReportWithFolder(_endNotice, client::CrashGuard::ReportFolder());
        // The action line sits under the sign-in card: the card tells it too.
        if (auto* card = qobject_cast<SignInController*>(_signIn.data()))
            card->ShowNotice(_endNotice);
    }
    _market->State().ShellActive = true;
    emit Opened();
    // A saved width of at least 700 counts as the trader's own bounds, which are just brought back
    // onto a screen. Anything less gets the standard 1920 by 1015, fitted to the work area.
    if (_market->State().Settings.WindowWidth >= 700)
        BoundsStore::ClampToScreens(_window);
    else
        ui::WindowFit::ApplyToWorkArea(_window, 1920, 1015);
    _boundsHooked = true;
    ApplyHeaderHeight();
}

void MainWindow::Show() {
    if (!_window)
        return;
    _window->show();
    _window->requestActivate();
    _window->raise();
}

void MainWindow::Close() {
    if (_window)
        _window->close();
}

namespace {

// Climbs the parents and compares class names, because the popup item's class is private to Qt
// Quick. A null item gives false.
bool InsidePopup(const QQuickItem* item) {
    for (; item; item = item->parentItem())
        if (item->inherits("QQuickPopupItem"))
            return true;
    return false;
}

}  // namespace

// Watches the window's keys and its close event. Returning true stops the event; returning false
// lets the focused item have it.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Releases are passed on before the checks below, so a key pressed earlier is let go even
        // when the focus has since moved into a hotkey box.
        if (event->type() == QEvent::KeyRelease) {
            _keys->KeyReleased(*key);
            return false;
        }
        QQuickItem* focus = _window->activeFocusItem();
        // A hotkey box records every key, function keys included: none is routed while it has the focus.
        if (focus && focus->property("capturesKeys").toBool())
            return false;
        // The handler is told when the caret is in a text item, so that it can leave typing alone.
        // The test goes by class name, as these types are private to Qt Quick.
        const bool fromTextBox = focus && (focus->inherits("QQuickTextInput") || focus->inherits("QQuickTextEdit"));
        // A popup that holds the focus (a drawing's palette) takes its own Escape before the chart does.
        if (key->key() == Qt::Key_Escape && InsidePopup(focus))
            return false;
        if (_keys->KeyPressed(*key, fromTextBox)) {
            key->accept();
            return true;
        }
        return false;
    }
    if (watched == _window && event->type() == QEvent::Close) {
        auto* close = static_cast<QCloseEvent*>(event);
        // The event starts out accepted and OnClosing takes that back when something has to be
        // done first. Returning true then keeps the window from seeing the close.
        close->accept();
        OnClosing(close);
        if (!close->isAccepted())
            return true;
        // Queued, so the service is stopped only after the close event has been dealt with.
        QMetaObject::invokeMethod(this, [this] { Discard(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

// ---- live state, busy mirror, theme ----

void MainWindow::OnLiveChanged(bool live) {
    // The models learn of the change first, as the heights and fits after them depend on what the
    // panels then show.
    _chartPanel->SetIsLive(live);
    _vm->OnIsLiveChangedCore(live);
    ApplyHeaderHeight();
    PostFitRightColumn();
    // The updater is told only of a real change, so a repeated signal does not make it act again.
    if (_updater->SignedIn() != live) {
        _updater->SetSignedIn(live);
        _updater->Act();
    }
    if (live) {
        QCoro::connect(_updater->CheckAndDownloadAsync(), this, [](const QString&) {});
        if (!_updateTimer) {
            // Made when the window first goes live and started again each time after. 6 * 3600 *
            // 1000 is 21,600,000 ms, a check every six hours on top of the one just made.
            _updateTimer = std::make_unique<QTimer>();
            _updateTimer->setInterval(6 * 3600 * 1000);
            connect(_updateTimer.get(), &QTimer::timeout, this, [this] {
                QCoro::connect(_updater->CheckAndDownloadAsync(), this, [](const QString&) {});
            });
        }
        _updateTimer->start();
    }
    if (live) {
        // The window's own screen, no longer the sign-in card over it.
        client::CrashGuard::Note(QStringLiteral("screen: ") + _vm->Dock()->ActiveTab());
        RefreshAddCandidates();
        // Told once more now that no card covers the action line, then cleared so that the next
        // sign-in does not repeat it.
        if (!_endNotice.isEmpty()) {
            _host->ReportWithFolder(_endNotice, client::CrashGuard::ReportFolder());
            _endNotice.clear();
        }
    }
}

void MainWindow::OnDurationTick() {
    // Durations are shown on position rows, so without a session or rows there is nothing to count
    // up.
    if (!_market->IsLive() || _vm->Dock()->Positions().Count() == 0)
        return;
    _market->Book().TickDurations();
}

void MainWindow::RefreshAddCandidates() {
    auto* watch = Find(QStringLiteral("MarketWatchView"));
    // Before the panel is built there is nowhere to put the list; it is filled again on going live
    // and with each watchlist change.
    if (!watch)
        return;
    QVariantList list;
    const auto candidates = _market->Market().AddCandidates();
    for (const auto& [symbol, description] : candidates)
        list.append(QVariantMap{{QStringLiteral("symbol"), symbol}, {QStringLiteral("description"), description}});
    // Called by name because the function is written in the markup. Each entry is a map with
    // "symbol" and "description", which the panel reads by those names.
    QMetaObject::invokeMethod(watch, "setAddCandidates", Q_ARG(QVariant, QVariant(list)));
}

void MainWindow::SwitchTheme(const QString& theme, bool save) {
    WindowThemeSettings settings(_market->State().Settings);
    ui::ThemeService::Apply(theme, save, &settings);
}

// ---- session flows ----

void MainWindow::AttachSignIn(QObject* controller) {
    // The card can arrive before or after the window opens. Here it gets a notice already known,
    // while OnOpened covers a card that was there first.
    _signIn = controller;
    _vm->SetIsSigningIn(false);
    if (auto* card = qobject_cast<SignInController*>(controller); card && !_endNotice.isEmpty())
        card->ShowNotice(_endNotice);
}

void MainWindow::ShowSignedOutShell() {
    _market->Shell().ShowLastKnown(SignInController::LaunchHost(_market->State().Settings));
}

void MainWindow::OnSignedInAgain() { Report(true, QStringLiteral("Signed in again")); }

void MainWindow::RequestSignOut(bool forget) {
    if (ModalOpen())
        return;
    // The plan for this way of leaving supplies the question's texts, so they match what will be
    // done.
    const auto plan = client::SessionPolicy::For(forget ? client::SessionPolicy::Leave::SignOutAndForget
                                                        : client::SessionPolicy::Leave::SignOut);
    ChartHost::ConfirmRequest ask;
    ask.Title = plan.ConfirmTitle;
    ask.Detail = plan.ConfirmText;
    ask.Button = plan.ConfirmButton;
    QPointer<MainWindow> self(this);
    ask.Run = [self, forget]() -> QCoro::Task<ActionOutcome> {
        // The question may be answered after the window is gone; nothing is signed out then and
        // the outcome says so.
        if (!self)
            co_return ActionOutcome{false, QStringLiteral("window closed")};
        co_await self->SignOutAsync(forget);
        co_return ActionOutcome{true, QStringLiteral("signed out")};
    };
    _host->Confirm(std::move(ask));
}

// With a session controller the whole flow is its own. Without one the account is simply left, by
// the same plan.
QCoro::Task<void> MainWindow::SignOutAsync(bool forget) {
    const auto kind = forget ? client::SessionPolicy::Leave::SignOutAndForget : client::SessionPolicy::Leave::SignOut;
    if (_session) {
        co_await _session->SignOutAsync(this, kind);
        co_return;
    }
    co_await LeaveAccountAsync(client::SessionPolicy::For(kind));
}

// Ends the session and removes what the plan says must not stay stored. Returns false only when
// the window went away meanwhile, and then nothing after the wait is touched.
QCoro::Task<bool> MainWindow::LeaveAccountAsync(client::SessionPolicy::Plan plan) {
    QPointer<MainWindow> self(this);
    ServiceState& s = _market->State();
    // Host and account are copied before the session ends, because the stored credentials are
    // looked up by them afterwards.
    const QString host = !s.LiveHost.isEmpty() ? s.LiveHost : s.Settings.LastHost;
    const QString account = s.LiveAccount;
    // Set before the wait, so closing the window in the meantime neither asks about armed rules
    // nor signs out a second time.
    _sessionEnded = true;
    // Saved while the session's data is still there to be saved.
    _market->Shell().SaveShellCache();
    co_await _market->Session().EndSessionAsync(plan.RevokeServerSession, plan.Kind != client::SessionPolicy::Leave::Switch);
    // The reference s belongs to a service this window owns, so it must not be read once the
    // window is gone.
    if (!self)
        co_return false;
    if (!host.isEmpty()) {
        const QString serverKey = QStringLiteral("session:") + host;
        const auto saved = client::CredentialStore::Load(serverKey);
        // One saved session is kept per host and may belong to another account; the policy
        // compares its user with the account being left.
        if (saved.Found &&
            client::SessionPolicy::DeleteSavedSession(plan, std::optional<QString>(saved.User), account))
            client::CredentialStore::Delete(serverKey);
    }
    // A switch stops here and keeps the saved sign-ins of the account it leaves.
    if (plan.Kind == client::SessionPolicy::Leave::Switch)
        co_return true;
    if (!host.isEmpty()) {
        if (!account.isEmpty())
            client::CredentialStore::Delete(client::CredentialStore::SessionKey(host, account));
        if (plan.Kind == client::SessionPolicy::Leave::SignOutAndForget) {
            // The remembered accounts are keyed "host|account". For a host "h" the prefix is "h|",
            // and a key "h|1001" leaves "1001" after the cut, whose saved session is then deleted.
            // Accounts of other hosts do not match and are kept.
            const QString prefix = host.toLower() + QLatin1Char('|');
            for (auto it = s.Settings.AccountServers.cbegin(); it != s.Settings.AccountServers.cend(); ++it)
                if (it.key().startsWith(prefix, Qt::CaseInsensitive))
                    client::CredentialStore::Delete(client::CredentialStore::SessionKey(host, it.key().mid(prefix.size())));
        }
        client::CredentialStore::Delete(host);
    }
    const auto [last, remember] = client::SessionPolicy::AfterLeave(plan, s.Settings.LastAccount, s.Settings.RememberMe);
    s.Settings.LastAccount = last;
    s.Settings.RememberMe = remember;
    s.Settings.Save();
    co_return true;
}

void MainWindow::CloseAfterLeave() {
    // Set first, so OnClosing lets the window go without a question or a second sign-out.
    _sessionEnded = true;
    // Named, so that the crash log never reads a sign-out as the user closing the window.
    if (_window)
        client::CrashGuard::RequestClose(_window, QStringLiteral("sign-out"));
}

// Changes the account without closing the window, with a time limit, and reports a failure on the
// action line.
QCoro::Task<void> MainWindow::SwitchInPlaceAsync() {
    QPointer<MainWindow> self(this);
    ServiceState& s = _market->State();
    const auto saved = client::CredentialStore::Load(client::CredentialStore::SessionKey(s.LiveHost, s.LiveAccount));
    // The old session is ended on the server only when no secret for it is stored. A stored one
    // keeps its server session alive.
    const bool revoke = !(saved.Found && !saved.Secret.isEmpty());
    // The stop source and the timer live in this coroutine until it ends. The timer is declared
    // second and so destroyed first, which means its callback cannot reach a stop source that is
    // gone.
    std::stop_source cancel;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, [&cancel] { cancel.request_stop(); });
    limit.start(60000);
    const auto error = co_await _market->Switch().CommitSwitchAsync(revoke, cancel.get_token());
    if (!self)
        co_return;
    if (error) {
        // Trailing dots are cut before one is added: "No answer..." becomes "Could not switch: No
        // answer."
        QString text = *error;
        while (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        Report(false, QStringLiteral("Could not switch: ") + text + QStringLiteral("."));
    }
}

// Without a session controller there is no card to sign in again with, so the reason is just
// reported. Otherwise an open switch card is closed first, since it belongs to the session that
// was lost.
void MainWindow::OnSessionLost(const QString& reason) {
    if (!_session) {
        Report(false, reason);
        return;
    }
    if (_switchHandle)
        _switchHandle->Close();
    _session->ShowExpired(this, reason);
}

// Builds an item from one of the app's markup files. On failure it reports the reason and returns
// null, and objects passed in as properties remain the caller's to delete. The item has no parent
// yet; callers hand it to the overlay.
QQuickItem* MainWindow::MakeView(const QString& file, const QVariantMap& properties) {
    QQmlComponent component(&_engine, QUrl(QStringLiteral("qrc:/qt/qml/Ondel/App/") + file));
    QObject* object = component.createWithInitialProperties(properties);
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item) {
        delete object;
        Report(false, QStringLiteral("FAILED · ") + component.errorString().trimmed());
        return nullptr;
    }
    return item;
}

// The key joins the lower-case host and the account with a bar, the form in which the servers are
// remembered. An account not found there gets the name of the last server used.
QString MainWindow::ServerNameOfLiveAccount() const {
    const ServiceState& s = _market->State();
    const auto it = s.Settings.AccountServers.find(s.LiveHost.toLower() + QLatin1Char('|') + s.LiveAccount);
    return it != s.Settings.AccountServers.end() ? it.value() : s.Settings.LastServerName;
}

QObject* MainWindow::OpenAccountDetails() {
    client::CrashGuard::Note(QStringLiteral("screen: account details"));
    // A second request replaces the open card.
    if (_detailsHandle)
        _detailsHandle->Close();
    auto* model = new AccountDetailsViewModel();
    // Used twice: at once with what is already known, so the card opens filled, and again when the
    // refresh has come in.
    auto fill = [this, model] {
        const ServiceState& s = _market->State();
        model->Set(s.Account ? s.Account->Raw : io::JsonElement(), s.LiveAccount, ServerNameOfLiveAccount());
    };
    fill();
    QQuickItem* card = MakeView(QStringLiteral("AccountDetailsPanel.qml"), {{QStringLiteral("vm"), QVariant::fromValue(model)}});
    if (!card) {
        // Nothing owns the model until it gets its parent below, so it has to be deleted by hand
        // here.
        delete model;
        return nullptr;
    }
    // The card becomes the model's parent, and both go together when the card is closed.
    model->setParent(card);
    ui::OverlayOptions options;
    options.Key = QStringLiteral("account-details");
    options.DismissOnEscape = true;
    options.DismissOnScrim = true;
    options.ScrimOpacity = 0.62;
    _detailsHandle = ui::OverlayHost::For(_window)->Show(card, options);
    QPointer<ui::OverlayHandle> handle = _detailsHandle;
    connect(card, SIGNAL(closeRequested()), handle, SLOT(close()));
    QPointer<MainWindow> self(this);
    connect(card, SIGNAL(forgetRequested()), this, SLOT(OnDetailsForget()));
    QPointer<QQuickItem> guard(card);
    // The pointers are passed as parameters and not captured: a coroutine copies its parameters
    // into its own frame, while captures would be gone with the lambda before the refresh ends.
    auto refresh = [](QPointer<MainWindow> self, QPointer<QQuickItem> guard, std::function<void()> fill) -> QCoro::Task<void> {
        co_await self->_market->Book().RefreshAccountAsync();
        // The fill uses the bare model pointer, which lives as long as the card, so checking the
        // card covers it as well.
        if (self && guard)
            fill();
    };
    QCoro::connect(refresh(self, guard, fill), this, [] {});
    return card;
}

void MainWindow::OnDetailsForget() {
    // The card is closed first and the sign-out follows without a further question from here.
    if (_detailsHandle)
        _detailsHandle->Close();
    QCoro::connect(SignOutAsync(true), this, [] {});
}

namespace {

// The switcher's view of the window's service.
class WindowSwitchService : public AccountSwitchService {
public:
    // Adapts the service to what the switch card needs and holds no state. The window keeps one
    // and reuses it for later cards.
    explicit WindowSwitchService(MarketDataService& market) : _market(market) {}
    QCoro::Task<api::ApiResult<QList<api::LinkedAccount>>> FetchLinkedAccountsAsync() override {
        return _market.State().Api->FetchLinkedAccountsAsync();
    }
    void PruneRememberedAccounts(const QStringList& keep) override { _market.Switch().PruneRememberedAccounts(keep); }
    QString LiveAccount() const override { return _market.State().LiveAccount; }
    quint64 SessionEpoch() const override { return static_cast<quint64>(_market.State().GoLiveGen); }
    QString Friendly(const QString& error) const override { return api::Friendly(error); }

private:
    MarketDataService& _market;
};

}  // namespace

// Opens the card for choosing another account. It needs a session controller, because that is what
// carries out the switch once an account is chosen.
QObject* MainWindow::OpenSwitchAccount() {
    client::CrashGuard::Note(QStringLiteral("screen: switch account"));
    if (!_session) {
        Report(false, QStringLiteral("FAILED · switching needs the signed-in terminal"));
        return nullptr;
    }
    const ServiceState& s = _market->State();
    CurrentAccountCard current;
    current.Number = s.LiveAccount;
    if (s.Account) {
        // The name comes from the raw answer and may be missing or of another type, in which case
        // it is left empty.
        const auto name = s.Account->Raw["fullName"];
        current.Name = name.IsString() ? name.String() : QString();
        current.AccountPlan = api::AccountDetails::AccountPlan(s.Account->Raw);
        current.Currency = s.Account->Currency;
        current.Balance = s.Account->Balance;
    }
    current.IsDemo = _vm->AccountMode() == u"DEMO";
    if (!_switchService)
        _switchService = std::make_unique<WindowSwitchService>(*_market);
    auto model = app::OpenSwitchAccount(*_switchService, current, client::ClientIdentity::DisplayName(), QImage());
    QQuickItem* panel = MakeView(QStringLiteral("SwitchAccountPanel.qml"), {{QStringLiteral("vm"), QVariant::fromValue(model.get())}});
    // On failure the unique pointer still owns the model and deletes it on the way out.
    if (!panel)
        return nullptr;
    // Ownership passes from the pointer to the panel, so the model ends with the card.
    auto* vm = model.release();
    vm->setParent(panel);
    ui::OverlayOptions options;
    options.Key = QStringLiteral("switch");
    options.DismissOnEscape = true;
    options.DismissOnScrim = true;
    options.ScrimOpacity = 0.62;
    _switchHandle = ui::OverlayHost::For(_window)->Show(panel, options);
    // The handlers keep the handle of this very card, since _switchHandle may point to a newer one
    // by the time they run.
    QPointer<ui::OverlayHandle> handle = _switchHandle;
    connect(vm, &SwitchAccountViewModel::CloseRequested, this, [handle] {
        if (handle)
            handle->Close();
    });
    // The card goes before the switch starts. The session controller is checked again, as it may
    // have ended while the card was open.
    connect(vm, &SwitchAccountViewModel::Chosen, this, [this, handle](const SwitchChoice& choice) {
        if (handle)
            handle->Close();
        if (_session)
            _session->SwitchTo(this, choice.Account);
    });
    return panel;
}

// Opens the personal area in the browser and returns its address, or nothing after reporting why
// not. The first host that is not blank is used: the API's, then the live one, then the client's
// default.
std::optional<QString> MainWindow::OpenPersonalArea() {
    QString host = _market->State().Api ? _market->State().Api->Host() : QString();
    if (host.trimmed().isEmpty())
        host = _market->State().LiveHost;
    if (host.trimmed().isEmpty())
        host = client::ClientIdentity::DefaultHost();
    const auto address = client::UserMenuText::PersonalAreaUrl(host);
    if (!address) {
        Report(false, QStringLiteral("FAILED · Personal area needs the signed-in terminal"));
        return std::nullopt;
    }
    if (!QDesktopServices::openUrl(*address)) {
        Report(false, QStringLiteral("FAILED · Could not open the browser"));
        return std::nullopt;
    }
    Report(true, QStringLiteral("Personal area opened in your browser"));
    return address->toString();
}

void MainWindow::OnSymbolRequested(const QString& symbol) { _market->Charts().SelectSymbol(symbol); }

void MainWindow::OnWatchColumnsChanged() {
    auto* mw = _vm->MarketWatch();
    auto& st = _market->State().Settings;
    st.MwShowSpread = mw->ShowSpread();
    st.MwShowHighLow = mw->ShowHighLow();
    st.MwShowChange = mw->ShowChange();
    st.Save();
    // The high and low columns need room, so a narrower left column is widened to 440. This
    // changes the window only; the saved width stays as it was.
    if (mw->ShowHighLow() && _window->property("leftWidth").toDouble() < 440)
        _window->setProperty("leftWidth", 440.0);
}

// Which splitter was pressed does not matter here; the keys only need to know that a splitter
// gesture has begun.
void MainWindow::OnSplitterPressed(int) { _keys->NoteSplitterGesture(); }

void MainWindow::OnSplitterDragEnded(int index) {
    // The hotkey area's height is a property of the ticket's rows and not of the window, so it has
    // its own save.
    if (index == StmSplitIndex)
        return OnStmDragEnded();
    PersistSplit(index);
}
void MainWindow::OnSplitterDoubleClicked(int index) { ResetSplit(index); }
void MainWindow::OnThemeToggle() {
    SwitchTheme(ui::ThemeService::Current() == u"dark" ? QStringLiteral("light") : QStringLiteral("dark"), true);
}
void MainWindow::OnSignOutRequested(bool forget) { RequestSignOut(forget); }
void MainWindow::OnSwitchAccountRequested() {
    if (!ModalOpen())
        OpenSwitchAccount();
}
void MainWindow::OnCaptionClose(const QString& reason) {
    // The user's own close: the crash guard logs who asked before the window's closing flow runs.
    client::CrashGuard::RequestClose(_window, reason);
}

void MainWindow::OnPersonalAreaRequested() {
    if (!ModalOpen())
        OpenPersonalArea();
}

// ---- updates ----

void MainWindow::OnAccountApplied() {
    // Cleared before the settings are read, so a change that arrives during the reading posts a
    // new one.
    _accountAppliedPosted = false;
    // Reads again what an account's preferences can steer: the hotkeys, the one-click panel, the
    // crosshair and the layout.
    const settings::TerminalSettings& s = _market->State().Settings;
    _keys->LoadHotkeys();
    _chartPanel->SetOneClickPanelShown(s.ShowOneClickPanel);
    _chartPanel->SetCrosshairSync(s.CrosshairSync);
    ApplyLayoutSizes();
    PostFitRightColumn();
}

void MainWindow::OnUpdaterChanged() {
    const QString status = _updater->Status();
    const bool ready = _updater->ReadyToApply();
    // The text is shown while an update is downloading or ready; with any other status it is
    // empty.
    _vm->SetUpdateText(ready || status.startsWith(u"downloading") ? status : QString());
    _vm->SetUpdateReady(ready);
}

// Acts only on an update that is ready. Signed out, the restart follows at once, while a signed-in
// trader is asked first.
void MainWindow::RequestUpdateInstall() {
    if (!_updater->ReadyToApply())
        return;
    if (!_updater->SignedIn()) {
        _updater->ApplyAndRestart();
        return;
    }
    ChartHost::ConfirmRequest ask;
    ask.Title = QStringLiteral("Restart to update");
    ask.Detail = QStringLiteral("Restart now to update? Open positions stay on the server.");
    ask.Button = QStringLiteral("Restart now");
    // Held weakly, so an open question does not keep the updater alive after the window has gone.
    std::weak_ptr<client::UpdateService> updater = _updater;
    ask.Run = [updater]() -> QCoro::Task<ActionOutcome> {
        if (auto u = updater.lock())
            u->ApplyAndRestart();
        co_return ActionOutcome{true, QStringLiteral("restarting")};
    };
    _host->Confirm(std::move(ask));
}

void MainWindow::OnUpdateRequired() {
    // The service may ask more than once, and the first flow stays the only one.
    if (_updateFlow)
        return;
    if (_switchHandle)
        _switchHandle->Close();
    // When the failure gives no details an empty set is used, so the flow starts all the same.
    const auto info = client::UpdateRequiredInfo::FromFailure(_market->State().UpdateFailure)
                          .value_or(client::UpdateRequiredInfo{});
    client::UpdateGate::Block(info);
    // The window is the flow's parent and deletes it.
    auto* flow = new client::UpdateRequiredFlow(_updater.get(), info, true, this);
    _updateFlow = flow;
    const Brand& brand = Brand::Current();
    const auto shown = UpdateRequiredCard::ShowOver(_engine, _window, flow,
                                                    client::SystemDialogs::Footer(client::ClientIdentity::BuildId(), brand.Version));
    Q_UNUSED(shown);
    QCoro::connect(flow->StartAsync(), this, [] {});
}

// ---- closing ----

void MainWindow::OnClosing(QCloseEvent* event) {
    // Goes through the stages of closing and is entered anew with each attempt: armed rules,
    // drawing edits, then the sign-out. A stage that needs time refuses the event and closes again
    // later, and its flag lets the next attempt pass on to the stage after it.
    if (_boundsHooked) {
        SaveBoundsNow();
        _market->Shell().SaveShellCache();
    }
    if (_closingAllowed)
        return;
    // Smart rules run only here: closing stops them, so ask first (not while the system shuts down).
    const int armed = _market->Rules().ArmedRules();
    if (!_closeWithArmedRulesConfirmed && !_sessionEnded
        && trading::ArmedRulesClose::NeedsConfirm(_vm->StmEnabled(), armed, qGuiApp->isSavingSession())) {
        event->setAccepted(false);
        ChartHost::ConfirmRequest ask;
        ask.Title = QStringLiteral("CLOSE THE TERMINAL?");
        ask.Detail = trading::ArmedRulesClose::Text(armed);
        ask.Button = QStringLiteral("CLOSE");
        QPointer<MainWindow> self(this);
        ask.Run = [self]() -> QCoro::Task<ActionOutcome> {
            if (self) {
                // The flag goes up before the new close, which would otherwise ask the same
                // question again. That close is queued, so the question's own task finishes first.
                self->_closeWithArmedRulesConfirmed = true;
                QMetaObject::invokeMethod(self, [self] { if (self) self->Close(); }, Qt::QueuedConnection);
            }
            co_return ActionOutcome{true, QStringLiteral("closing")};
        };
        _host->Confirm(std::move(ask));
        return;
    }
    // Drawing edits still waiting for their push go out first, for a few seconds at most.
    if (!_drawingsFlushedOnClose && _market->IsLive() && _market->Charts().Drawings().PushesPending()) {
        // Set when the sending starts and not when it ends, so a sending that fails or takes too
        // long is not tried again.
        _drawingsFlushedOnClose = true;
        event->setAccepted(false);
        auto flush = [](QPointer<MainWindow> self) -> QCoro::Task<void> {
            co_await self->_market->Charts().Drawings().FlushAsync();
        };
        CloseAfter(flush(QPointer<MainWindow>(this)), QStringLiteral("Closing: sending the drawing edits first"),
                   DrawingsOnCloseLimitMs);
        return;
    }
    // The server is signed out only where the policy asks for it, going by the remember choice and
    // the live state, and not when the session has ended already.
    if (_sessionEnded || _logoutOnCloseDone
        || !client::SessionPolicy::LogoutOnClose(_market->State().Settings.RememberMe, _market->IsLive()))
        return;
    _logoutOnCloseDone = true;
    event->setAccepted(false);
    // The timer cancels the request at the limit. CloseAfter gets the same limit, so the window
    // closes then even if the cancel has no effect.
    auto logout = [](QPointer<MainWindow> self) -> QCoro::Task<void> {
        std::stop_source cancel;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [&cancel] { cancel.request_stop(); });
        limit.start(LogoutOnCloseLimitMs);
        co_await self->_market->State().Api->LogoutAsync(cancel.get_token());
    };
    CloseAfter(logout(QPointer<MainWindow>(this)), QStringLiteral("Closing: signing out of the server first"),
               LogoutOnCloseLimitMs);
}

void MainWindow::CloseAfter(QCoro::Task<void> work, const QString& why, int limitMs) {
    // The press is answered at once; the window closes when the work ends or its time is up, whichever is first: a
    // server that does not answer never keeps it open (a request that ignores its cancel goes on after the close).
    Report(true, why + QStringLiteral(" (%1 s at most)").arg(limitMs / 1000));
    // The limit and the end of the work both call closeNow, and the round lets one of them
    // through. With round 5, the first call finds 5, raises it to 6 and closes; the second finds 6
    // and returns. A later CloseAfter raises the number too and so overrides an earlier one.
    const quint64 round = ++_closeRound;
    QPointer<MainWindow> self(this);
    const auto closeNow = [self, round] {
        if (!self || self->_closeRound != round)
            return;
        ++self->_closeRound;
        self->Close();
    };
    QTimer::singleShot(limitMs, this, closeNow);
    QCoro::connect(std::move(work), this, closeNow);
}

// Stops the window's work for good. Both the close event and the destructor come here, and the
// flag makes the second call do nothing, so Closed is emitted once.
void MainWindow::Discard() {
    if (std::exchange(_discarded, true))
        return;
    _durationTimer.stop();
    _boundsTimer.stop();
    // A column change still waiting for its pause is written now, before the service is disposed
    // of, or it would be lost.
    if (_columnsSave.isActive()) {
        _columnsSave.stop();
        DockLayouts::Save(*_vm->Dock(), _market->State().Settings);
        _market->State().Settings.Save();
    }
    if (_updateTimer)
        _updateTimer->stop();
    if (_market) {
        // Marked inactive before the service is disposed of, so what runs during the disposal
        // already sees the shell as closed.
        _market->State().ShellActive = false;
        _market->Dispose();
    }
    emit Closed();
}

}  // namespace ondel::app
