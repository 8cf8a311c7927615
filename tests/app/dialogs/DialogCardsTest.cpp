// The terminal's dialog cards in a real window, over their view models and small service stand-ins;
// the alerts card talks to the dev server through the real client.
#include "app/viewmodels/AlertsViewModel.h"
#include "support/QuickClick.h"
#include "app/viewmodels/SettingsViewModel.h"
#include "app/viewmodels/ShareCardViewModel.h"
#include "app/viewmodels/SmartRulesViewModel.h"
#include "app/views/DialogCards.h"
#include "shared/api/ApiClient.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/PriceRounding.h"
#include "shared/settings/TerminalSettings.h"
#include "shared/client/UpdateService.h"
#include "shared_ui/Theme.h"
#include "shared_ui/overlays/OverlayHost.h"
#include "support/DevServerProcess.h"

#include <QCoroSignal>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <thread>
#include "support/RawWrites.h"

// Drives the dialog cards as a user would, with mouse clicks and key presses in an
// offscreen-capable Qt Quick window, and checks both the visible items and the view models behind
// them. A scene owns the engine and window, opens a card over a view model and finds items by
// object name. The view models talk to service classes defined here: the settings and rules ones
// answer from plain fields, while the alerts one forwards to a dev server. Each test creates its
// service first, then the view model, then the scene, so teardown runs in the opposite order and
// no card outlives what it shows. The plugin imports link the QML modules statically into the test
// program.
Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_Ui_OverlaysPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_AppPlugin)

using namespace ondel;
using namespace ondel::app;

namespace {

// Searches depth first through the visual children and returns the first match, or null when there
// is none. With duplicate names the earlier branch wins, so a repeated name such as Switch has to
// be looked up from its own parent item.
QQuickItem* Find(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (auto* child : item->childItems())
        if (auto* found = Find(child, name))
            return found;
    return nullptr;
}

// A shown window with the theme's fonts, the card layer made on first use.
class Scene {
public:
    // The fonts are registered and the import path set before any card is loaded. The wait for
    // exposure gives the window a chance to be on screen before mouse events are sent to it.
    Scene() {
        ui::UiFonts::Register();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(900, 760);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    // This body runs before the members are destroyed, so the cards are closed while the window
    // and engine still exist.
    ~Scene() { ui::OverlayHost::For(&window)->CloseAll(); }

    ui::DialogCard* Show(const QString& name, const QString& key, QObject* vm) {
        QString errors;
        ui::DialogCard* card = DialogCards::Show(engine, &window, name, key, vm, &errors);
        // A non-fatal check is used because a fatal one cannot return a value from here; the
        // caller gets null and has to assert on it before using the card.
        EXPECT_TRUE(card) << errors.toStdString();
        QCoreApplication::processEvents();
        return card;
    }
    QQuickItem* Named(const QString& name) { return Find(window.contentItem(), name); }
    void Click(const QString& name) {
        QQuickItem* item = Named(name);
        // A fatal assertion leaves only this helper. The test is marked as failed but goes on with
        // its next line.
        ASSERT_TRUE(item) << name.toStdString();
        ASSERT_TRUE(item->isVisible()) << name.toStdString();
        QTest::mouseClick(&window, Qt::LeftButton, {}, ondel::test::PlacedCentre(item));
        QCoreApplication::processEvents();
    }
    void Type(const QString& field, const QString& text) {
        QQuickItem* item = Named(field);
        ASSERT_TRUE(item) << field.toStdString();
        item->forceActiveFocus();
        // Ctrl+A selects the old content so that the first key replaces it. With an empty text no
        // key follows, and the field keeps what it had.
        QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(&window, c.toLatin1());
        QCoreApplication::processEvents();
    }
    QString Text(const QString& name) {
        QQuickItem* item = Named(name);
        // A missing item and an empty text both give an empty string, so expecting an empty result
        // would not prove that the item exists.
        return item ? item->property("text").toString() : QString();
    }

    // Declared before the window so that it is destroyed after it; the items in the window were
    // created by this engine.
    QQmlEngine engine;
    QQuickWindow window;
};

// ---- settings ----

class FakeSettings : public QObject, public SettingsService {
    Q_OBJECT
public:
    settings::TerminalSettings settings;
    charting::ChartVisualSettings visual;
    bool live = false;
    int serverCalls = 0;
    // The default answer is a refusal, so a test that wants the server save to succeed has to set
    // this before emitting Answer.
    ActionOutcome serverAnswer{false, QStringLiteral("No margin")};

    settings::TerminalSettings& Settings() override { return settings; }
    bool IsLive() const override { return live; }
    charting::ChartVisualSettings Visual() const override { return visual; }
    // Writes a real file, so each test that saves first points SavePath into its temporary
    // directory.
    void SaveSettings() override { settings.Save(); }
    void ApplySoundVolume() override {}
    void ApplyVisual(const charting::ChartVisualSettings& v) override { visual = v; }
    void ResetGridSymbols() override {}
    // The call is counted before the coroutine suspends, so a test can see that the request began
    // while no answer exists yet. It resumes when Answer is emitted, and reads serverAnswer only
    // then. The settings are taken by value and stay valid across the wait.
    QCoro::Task<ActionOutcome> SaveAccountPrefsAsync(charting::ChartVisualSettings v) override {
        ++serverCalls;
        co_await qCoro(this, &FakeSettings::Answer);
        if (serverAnswer.Ok)
            visual = v;
        co_return serverAnswer;
    }
signals:
    void Answer();
};

TEST(SettingsCardInWindow, SaveRoundTripsToTheSettingsFile) {
    QTemporaryDir dir;
    FakeSettings service;
    service.settings.SavePath = dir.filePath("settings.json");
    service.settings.SoundVolume = 51;
    // Both this value and the position lines below use spellings that differ from the stored ones:
    // the file read back at the end holds "Each" where "all" was set here.
    service.settings.TimeZone = QStringLiteral("local");
    service.settings.PositionLines = QStringLiteral("all");
    SettingsViewModel vm(&service);
    EXPECT_EQ(vm.Status(), SettingsViewModel::NotLive);
    Scene scene;
    ui::DialogCard* card = scene.Show("SettingsCard", "settings", &vm);
    ASSERT_TRUE(card);
    EXPECT_FALSE(vm.IsDirty());
    // The card is as tall as the page shown, no empty area below a short page, and its tabs stay where they are.
    QQuickItem* tabs = scene.Named("TabStrip");
    QQuickItem* box = scene.Named("CardBox");
    ASSERT_TRUE(tabs && box);
    const double tabsAt = tabs->mapToScene(QPointF()).y();
    const double tradingHeight = box->height();
    // The half pixel allows for rounding in the layout.
    EXPECT_LE(scene.Named("Pages")->height(), scene.Named("PageTrading")->implicitHeight() + 0.5);
    scene.Click("TabWorkspace");
    EXPECT_TRUE(scene.Named("PageWorkspace")->isVisible());
    EXPECT_FALSE(vm.IsDirty());  // a tab is no change
    // The new height is reached only after the layout has been worked through, so the event loop
    // runs briefly before the box is measured.
    QTest::qWait(50);
    EXPECT_GT(box->height(), tradingHeight + 100);
    EXPECT_DOUBLE_EQ(tabs->mapToScene(QPointF()).y(), tabsAt);
    // The zone is picked on one tab and the alert switch on another, so the save has to collect
    // edits from a page that is no longer shown.
    scene.Click("ZoneBroker");
    scene.Click("TabTrading");
    scene.Click("ConfirmAlerts");
    EXPECT_TRUE(vm.IsDirty());
    EXPECT_TRUE(card->IsDirty());
    scene.Click("Save");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(service.settings.SavePath); }, 5000));
    EXPECT_FALSE(card->IsOpen());
    // Reading the file afresh proves what was written, not just what the settings object in memory
    // holds. ConfirmTicketOrders was left alone and has to come back true.
    const auto back = settings::TerminalSettings::LoadFrom(service.settings.SavePath);
    EXPECT_FALSE(back.ConfirmAlerts);
    EXPECT_TRUE(back.ConfirmTicketOrders);
    EXPECT_EQ(back.TimeZone, "Broker");
    EXPECT_EQ(back.PositionLines, "Each");
    EXPECT_EQ(back.SoundVolume, 51);  // loaded and saved as a whole number
    EXPECT_EQ(core::DisplayTime::Mode(), "Broker");
    EXPECT_EQ(service.serverCalls, 0);
    // The display zone is global to the process and saving changed it to Broker, so it is put back
    // for the tests that follow.
    core::DisplayTime::SetMode(core::DisplayTime::Utc);
}

// The update line follows the updater's phase as it reports from any thread; a check while one downloads only
// shows the progress; UPDATE NOW asks for the install only when a release is ready to apply.
TEST(SettingsCardUpdates, TheUpdateLineFollowsTheUpdaterAndNothingStartsTwice) {
    using Phase = client::UpdateService::UpdatePhase;
    const auto updater = client::UpdateService::Create(QString(), QStringLiteral("1.3.0"));
    // The phase is set before the view model knows the updater, so attaching has to take over the
    // present state and cannot rely on later reports alone.
    updater->SetPhase(Phase::Downloading, 42, QString());
    SettingsViewModel vm;
    vm.SetUpdater(updater.get());
    EXPECT_EQ(vm.UpdateCheckText(), "Downloading 42%");
    EXPECT_TRUE(vm.UpdateChecking());
    EXPECT_EQ(vm.UpdateCheckOpacity(), 0.5);

    vm.checkForUpdates();
    // The counter proves that the request was dropped, since the text alone would look the same if
    // a second check had started.
    EXPECT_EQ(updater->ChecksStarted(), 0);
    EXPECT_EQ(vm.UpdateCheckText(), "Downloading 42%");

    struct Case {
        Phase phase;
        const char* error;
        const char* text;
        bool checking;
    };
    // The rows run in order on one view model and depend on each other: the Idle row expects the
    // text left by UpToDate before it. An empty error gets the general message, a filled one is
    // shown as it is.
    const Case cases[] = {
        {Phase::Failed, "", "Could not reach the update server", false},
        {Phase::Failed, "feed answered 500", "feed answered 500", false},
        {Phase::UpToDate, "", "You’re on the latest version (v1.3.0)", false},
        {Phase::Idle, "", "You’re on the latest version (v1.3.0)", false},  // idle changes nothing
        {Phase::Checking, "", "Checking…", true},
    };
    for (const Case& c : cases) {
        // The phase is reported from another thread. After the join the report has been made, and
        // processEvents then delivers what was queued for this thread before the text is checked.
        std::thread([&] { updater->SetPhase(c.phase, 0, QString::fromUtf8(c.error)); }).join();
        QCoreApplication::processEvents();
        EXPECT_EQ(vm.UpdateCheckText(), QString::fromUtf8(c.text)) << int(c.phase);
        EXPECT_EQ(vm.UpdateChecking(), c.checking) << int(c.phase);
        EXPECT_FALSE(vm.UpdateReady());
    }

    // Ready shown, but nothing downloaded to apply: UPDATE NOW does nothing.
    updater->SetPhase(Phase::Ready, 100, QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(vm.UpdateReady());
    QSignalSpy install(&vm, &SettingsViewModel::UpdateNowRequested);
    vm.updateNow();
    EXPECT_EQ(install.count(), 0);

    // Not an installed copy: the check says so and starts nothing.
    updater->SetPhase(Phase::Idle, 0, QString());
    // The awaited form is used here so that the check has run to its end before the text is read.
    QCoro::waitFor(vm.CheckForUpdatesAsync());
    EXPECT_EQ(vm.UpdateCheckText(), "Updates work in an installed copy only");
    EXPECT_FALSE(vm.UpdateChecking());
    EXPECT_EQ(updater->ChecksStarted(), 0);
}

// The card closes (its view model goes) while the server stores the preferences: the answer finds nothing to
// update, and the save does not report success.
TEST(SettingsCardSave, ASaveAnsweredAfterTheCardClosedTouchesNothing) {
    QTemporaryDir dir;
    FakeSettings service;
    service.settings.SavePath = dir.filePath("settings.json");
    // Being live makes the save go on to the server after the file, which is the wait this test
    // needs.
    service.live = true;
    service.serverAnswer = {true, QStringLiteral("account preferences saved")};
    auto vm = std::make_unique<SettingsViewModel>(&service);
    vm->setProperty("oneClickDefault", true);
    // The task starts at once and runs until the service waits for Answer, which is why the call
    // is already counted on the next line.
    auto task = vm->SaveAsync();
    ASSERT_EQ(service.serverCalls, 1);
    // The view model is destroyed while its own save is suspended. The service outlives it and
    // still resumes the coroutine, which then must not reach back into the dead object.
    vm.reset();
    emit service.Answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }, 2000));
    // The service did answer with success, so the false result comes from the view model being
    // gone.
    EXPECT_FALSE(QCoro::waitFor(std::move(task)).Ok);
    core::DisplayTime::SetMode(core::DisplayTime::Utc);
}

TEST(SettingsCardInWindow, ServerFailureLeavesTheCardOpenAndASecondSaveWaits) {
    QTemporaryDir dir;
    FakeSettings service;
    service.settings.SavePath = dir.filePath("settings.json");
    service.live = true;
    SettingsViewModel vm(&service);
    Scene scene;
    ui::DialogCard* card = scene.Show("SettingsCard", "settings", &vm);
    ASSERT_TRUE(card);
    // Changes one preference so that the successful save at the end has a value to check in the
    // service.
    scene.Click("OneClickDefault");
    scene.Click("Save");
    EXPECT_TRUE(vm.Saving());
    EXPECT_EQ(vm.Status(), "settings.json saved · saving…");
    EXPECT_FALSE(scene.Named("Save")->isEnabled());
    // Called on the view model directly, past the disabled button, so the guard against a second
    // save has to sit in the view model itself.
    vm.save();  // a second SAVE while the first waits for the server
    EXPECT_EQ(service.serverCalls, 1);
    emit service.Answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.Saving(); }, 2000));
    // The file and the server are reported separately: the local save stands even though the
    // server refused.
    EXPECT_EQ(vm.Status(), "settings.json saved · server FAILED: No margin");
    EXPECT_TRUE(card->IsOpen());
    EXPECT_TRUE(scene.Named("Save")->isEnabled());
    // Once the server answers, the next SAVE stores it and closes.
    service.serverAnswer = {true, QStringLiteral("account preferences saved")};
    scene.Click("Save");
    // The answer can follow the click at once, because handling the click already brought the save
    // to the point where it waits for this signal.
    emit service.Answer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->IsOpen(); }, 2000));
    EXPECT_EQ(vm.Status(), "settings.json saved · server account preferences saved");
    // The service takes over the settings only on success, so this value shows that the second
    // save carried the switch set before the first one.
    EXPECT_TRUE(service.visual.OneClickDefault);
}

// ---- smart rules ----

class FakeRules : public SmartRulesService {
    Q_OBJECT
public:
    std::optional<api::PositionInfo> position;
    std::pair<double, double> tick{1.10100, 1.10110};
    std::optional<SmartRuleEntry> entry;
    bool confirmTicket = true;
    // Keeps the lots of each close request in order, so tests can check both how many closes ran
    // and with what size.
    QList<std::optional<double>> closes;

    // Gives a position only while one is set and the id matches. Resetting the field is how a test
    // closes the position.
    std::optional<api::PositionInfo> FindPosition(const QString& id) const override {
        return position && position->Id == id ? position : std::nullopt;
    }
    std::pair<double, double> LatestCloseTick(const QString&) const override { return tick; }
    std::pair<double, double> LotLimits(const QString&) const override { return {0.01, 0.01}; }
    bool ConfirmSlTpDrag() const override { return true; }
    bool ConfirmTicketOrders() const override { return confirmTicket; }
    bool StreamConnected() const override { return true; }
    bool RulesPaused() const override { return false; }
    std::optional<SmartRuleEntry> RuleEntry(const QString&) const override { return entry; }
    // Creates the entry on first use and afterwards replaces only its configuration, so the count
    // of fired actions and the last action survive arming again.
    void Arm(const api::PositionInfo&, const trading::SmartRules::Config& config) override {
        if (!entry)
            entry = SmartRuleEntry{};
        entry->Config = config;
        emit RulesChanged();
    }
    // Clears the configuration but keeps the entry with its record. The signal goes out even when
    // there was nothing to disarm.
    void Disarm(const QString&) override {
        if (entry)
            entry->Config = {};
        emit RulesChanged();
    }
    // Never suspends, so the close is recorded before the call returns to the view model.
    QCoro::Task<ActionOutcome> ClosePositionAsync(QString, std::optional<double> lots) override {
        closes.append(lots);
        co_return ActionOutcome{true, QStringLiteral("closed")};
    }
    QCoro::Task<ActionOutcome> ModifyPositionAsync(QString, api::SlTpChange, api::SlTpChange) override {
        co_return ActionOutcome{true, QStringLiteral("modified")};
    }
};

// A buy of one lot opened at 1.10000 with five digits. Against the default bid of 1.10100 it is
// 0.00100 ahead, which is the +10.0 pips the card shows.
api::PositionInfo CardEurusd() {
    api::PositionInfo p;
    p.Id = QStringLiteral("pos-1");
    p.Ticket = 1042;
    p.Symbol = QStringLiteral("EURUSD");
    p.IsBuy = true;
    p.Volume = 1.0;
    p.OpenPrice = 1.1;
    p.Digits = 5;
    p.TpPrice = 1.105;
    return p;
}

TEST(SmartRulesCardInWindow, ArmedRulesShowLiveAndFollowTheEngine) {
    FakeRules service;
    service.position = CardEurusd();
    SmartRulesViewModel vm(&service, *service.position);
    Scene scene;
    ASSERT_TRUE(scene.Show("SmartRulesCard", "order", &vm));
    EXPECT_EQ(scene.Text("Header"), "EURUSD  BUY 1.00 @ 1.10000  ·  #1042");
    EXPECT_EQ(vm.StatusText(), "STATUS · OFF (nothing will fire on this position)");
    // The first target is prefilled from the position's take profit and written with its five
    // digits.
    EXPECT_EQ(vm.property("tp1").toString(), "1.10500");
    EXPECT_EQ(scene.Text("Live"), QStringLiteral("bid 1.10100  ·  +10.0 pips  ·  SL none  ·  TP 1.10500  ·  1.00 lots"));

    QQuickItem* be = Find(scene.Named("RuleBreakEven"), "Switch");
    ASSERT_TRUE(be);
    // Setting the property from code does not raise the signal a user's click would, so toggled is
    // invoked by hand to pass the change to the view model.
    be->setProperty("checked", true);
    QMetaObject::invokeMethod(be, "toggled");
    EXPECT_TRUE(vm.property("beOn").toBool());
    scene.Click("Arm");
    EXPECT_TRUE(vm.ConfirmVisible());
    EXPECT_EQ(vm.ConfirmTitle(), "ARM SMART RULES");
    EXPECT_EQ(vm.ConfirmDetail(), "#1042 EURUSD · BE @ +10 pips · runs automatically while connected");
    scene.Click("ConfirmOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.Result() == "OK · armed: BE @ +10 pips"; }, 2000));
    EXPECT_EQ(scene.Text("StatusText"), "STATUS · ARMED (BE @ +10 pips) · terminal connected");
    EXPECT_EQ(vm.BeState(), "armed");

    // The engine acts on a tick: the card follows the price and the engine's record.
    emit service.PositionTick(QStringLiteral("EURUSD"), 1.10250, 1.10260);
    EXPECT_TRUE(scene.Text("Live").startsWith("bid 1.10250  ·  +25.0 pips"));
    emit service.PositionTick(QStringLiteral("GBPUSD"), 1.3, 1.3);
    EXPECT_TRUE(scene.Text("Live").startsWith("bid 1.10250"));
    // No engine runs in this test, so its record is written by hand. The entry exists because
    // arming created it, and RulesChanged is what makes the card read it again.
    service.entry->BreakEvenDone = true;
    service.entry->Fired = 1;
    service.entry->LastAction = QStringLiteral("BE: SL → 1.10000");
    emit service.RulesChanged();
    EXPECT_EQ(scene.Text("FiredText"), "1 action fired this session");
    EXPECT_EQ(vm.BeState(), "DONE (SL at/beyond open)");
    EXPECT_EQ(scene.Text("LastAction"), QStringLiteral("BE: SL → 1.10000"));

    // The position is removed before the signal, since the card looks it up again when told of the
    // change. The chip clicked afterwards has to be refused by that same lookup.
    service.position.reset();
    emit service.PositionsChanged();
    EXPECT_EQ(vm.StatusText(), "POSITION CLOSED");
    scene.Click("ChipAll");
    EXPECT_EQ(vm.Result(), "FAILED · position is no longer open");
}

TEST(SmartRulesCardInWindow, FieldChecksAndCloseChips) {
    FakeRules service;
    service.position = CardEurusd();
    SmartRulesViewModel vm(&service, *service.position);
    // The first two rows fail with the partial close switched off, so those numbers are checked
    // whatever the switches say. The last two need it on. For a buy, a target of 1.10000 lies
    // below the bid of 1.10100 and so counts as reached.
    const struct {
        const char* field;
        const char* text;
        bool pcOn;
        const char* error;
    } cases[] = {
        {"beTrigger", "1,5", false, "break-even trigger: '1,5' is not a valid number"},
        {"trStep", "", false, "trail step: '' is not a valid number"},
        {"pcPct", "150", true, "partial % must be between 1 and 100"},
        {"tp1", "1.10000", true, "TP1 1.10000 already reached (price 1.10100)"},
    };
    for (const auto& c : cases) {
        // A new view model for each row keeps one bad field from causing the error of the next.
        SmartRulesViewModel fresh(&service, *service.position);
        fresh.setProperty("pcOn", c.pcOn);
        fresh.setProperty(c.field, QString::fromUtf8(c.text));
        fresh.arm();
        EXPECT_EQ(fresh.Result(), QStringLiteral("FAILED · ") + QString::fromUtf8(c.error)) << c.field;
    }
    // All switches off: disarmed without a question.
    vm.arm();
    EXPECT_EQ(vm.Result(), "OK · no rule selected, position disarmed");
    // 75 % of 0.02 lots leaves less than the minimum lot: a whole close.
    service.position->Volume = 0.02;
    vm.chip(QStringLiteral("75"));
    EXPECT_EQ(vm.ConfirmTitle(), "CLOSE POSITION");
    EXPECT_TRUE(vm.ConfirmDetail().endsWith("% = the whole position at min lot)"));
    vm.chip(QStringLiteral("be"));  // replaces the pending close
    EXPECT_EQ(vm.ConfirmTitle(), "BREAK-EVEN NOW");
    service.confirmTicket = false;
    // The volume goes back to one lot so that half of it, 0.5, is a valid partial close.
    service.position->Volume = 1.0;
    vm.chip(QStringLiteral("50"));  // runs at once, without the strip
    EXPECT_FALSE(vm.ConfirmVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.Result() == "OK · closed"; }, 2000));
    // A single entry also proves that the whole close asked for earlier was dropped when the
    // break-even question replaced it.
    ASSERT_EQ(service.closes.size(), 1);
    EXPECT_DOUBLE_EQ(*service.closes[0], 0.5);
    vm.confirmOk();  // nothing pending any more
    EXPECT_EQ(service.closes.size(), 1);
}

// ---- price alerts, against the dev server ----

class DevAlerts : public AlertsService {
    Q_OBJECT
public:
    // The client is only pointed to, not owned, so it has to outlive this service.
    explicit DevAlerts(api::ApiClient* client) : _client(client) {}
    // Set by the test and independent of the server's quote: moving the market there does not
    // change what the card sees as the bid.
    double bid = 0;
    QStringList GridCandidates() const override { return {QStringLiteral("EURUSD"), QStringLiteral("GBPUSD")}; }
    QString ChartSymbol() const override { return QStringLiteral("EURUSD"); }
    double BidOf(const QString&) const override { return bid; }
    // Only EURUSD has known digits. For other symbols the creation code below falls back to five.
    std::optional<int> DigitsOf(const QString& symbol) const override {
        return symbol == QLatin1String("EURUSD") ? std::optional<int>(5) : std::nullopt;
    }
    QList<api::AlertInfo> Alerts() const override { return _alerts; }
    QString AlertsError() const override { return _error; }
    bool ConfirmAlerts() const override { return true; }
    // A failed fetch keeps the last good list and stores the error, and a good one clears it. The
    // signal is sent in both cases so that the card can show either.
    QCoro::Task<> RefreshAlertsAsync() override {
        const auto r = co_await _client->FetchAlertsAsync(true);
        if (r.Ok()) {
            _alerts = r.Value();
            _error.clear();
        } else {
            _error = r.Error();
        }
        emit AlertsChanged();
    }
    QCoro::Task<ActionOutcome> CreateAlertAsync(QString symbol, QString condition, double price,
                                                std::optional<QDateTime> expiry) override {
        // The price is sent as text with the symbol's digits, and the same text goes into the
        // message, so both show one value.
        const QString text = core::PriceRounding::Format(price, DigitsOf(symbol).value_or(5));
        const auto r = co_await _client->CreateAlertAsync(symbol, condition, text, expiry);
        // The list is fetched again before the result is returned, so the new row is present by
        // the time the card reports success. The outcome still depends on the creation alone.
        co_await RefreshAlertsAsync();
        co_return r.Ok() ? ActionOutcome{true, QStringLiteral("alert ") + symbol + u' ' + condition + u' ' + text}
                         : ActionOutcome{false, r.Error()};
    }
    QCoro::Task<ActionOutcome> DeleteAlertAsync(QString id) override {
        const auto r = co_await _client->DeleteAlertAsync(id);
        // As with creation, a failed refresh lands in the error text and does not turn a
        // successful delete into a failure.
        co_await RefreshAlertsAsync();
        co_return r.Ok() ? ActionOutcome{true, QStringLiteral("alert cancelled")} : ActionOutcome{false, r.Error()};
    }

private:
    api::ApiClient* _client;
    QList<api::AlertInfo> _alerts;
    QString _error;
};

TEST(AlertsCardInWindow, CreatedTriggeredByTheServerPriceAndDeleted) {
    // The client needs the dev authority to accept the server's certificate, so this is set before
    // the first connection. A value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("SSL_CERT_FILE"))
        qputenv("SSL_CERT_FILE", test::DevCaFile().toUtf8());
    QTemporaryDir dir;
    QFile seed(dir.filePath("seed.json"));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write(R"({"accounts":[{"accountNumber":"7001","password":"alert-pass","balance":10000}]})");
    seed.close();
    test::DevServerProcess server({"--seed", seed.fileName(), "--always-open"});
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    api::ApiClient client;
    client.SetHost(QStringLiteral("trade.ondel.localhost:%1").arg(server.Port()));
    ASSERT_TRUE(QCoro::waitFor(client.LoginAsync("7001", "alert-pass", false)).Ok());
    auto market = [&](const char* bid, const char* ask) {
        const auto r = QCoro::waitFor(ondel::api::Raw(client).PostJsonAsync(
            "/dev/market", io::ParseJson(QStringLiteral(R"({"symbol":"EURUSD","bid":"%1","ask":"%2"})").arg(bid, ask).toUtf8())));
        ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    };
    market("1.10000", "1.10010");

    DevAlerts service(&client);
    service.bid = 1.1;
    // The clock is fixed at 03:00 UTC on 17 December 2026, so the expiry check at the end does not
    // depend on the day the test runs.
    AlertsViewModel vm(&service, {}, std::nullopt,
                       [] { return QDateTime(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC); });
    Scene scene;
    ui::DialogCard* card = scene.Show("AlertsCard", "alerts", &vm);
    ASSERT_TRUE(card);
    EXPECT_EQ(vm.Price(), "1.10000");
    EXPECT_EQ(vm.Hint(), QStringLiteral("EURUSD bid 1.10000 · ABOVE: bid ≥ price · BELOW: bid ≤ price · CROSSES: either way"));
    // Waits for the first fetch to finish, so that the list starts from a known empty state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.Empty() == "no active alerts"; }, 5000));

    // The sixth decimal is there on purpose: at five digits 1.102504 becomes 1.10250, which the
    // question, the result and the row all have to show.
    scene.Type("Price", "1.102504");
    scene.Click("Add");
    ASSERT_TRUE(vm.ConfirmVisible());
    EXPECT_EQ(vm.ConfirmDetail(), QStringLiteral("Alert when EURUSD ≥ 1.10250."));
    scene.Click("ConfirmOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.Result() == "OK · alert EURUSD ABOVE 1.10250"; }, 5000));
    ASSERT_EQ(vm.Rows()->Count(), 1);
    EXPECT_EQ(vm.Rows()->Raw(0)->PriceText(), "1.10250");
    EXPECT_EQ(vm.Rows()->Raw(0)->Status(), "ACTIVE");
    // The row's controls exist once the list has laid it out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.Named("CancelAlert0") && scene.Named("CancelAlert0")->isVisible(); }, 5000));

    // The server's price crosses the level: the alert fires there and shows as triggered.
    market("1.10300", "1.10310");
    // The service has no push from the server, so the triggered state arrives only with this
    // fetch.
    QCoro::waitFor(service.RefreshAlertsAsync());
    EXPECT_EQ(vm.Counts(), "0 active · 1 triggered · 1 total");
    // The list still filters on active alerts, so it is empty although the counts name one
    // triggered alert.
    EXPECT_EQ(vm.Empty(), "no active alerts");
    scene.Click("FilterTRIGGERED");
    ASSERT_EQ(vm.Rows()->Count(), 1);
    EXPECT_EQ(vm.Rows()->Raw(0)->Status(), "TRIGGERED");
    // The price shown is the server's bid of 1.10300 at the time of firing, not the level of
    // 1.10250 that was set.
    EXPECT_TRUE(vm.Rows()->Raw(0)->When().endsWith(" @ 1.10300")) << vm.Rows()->Raw(0)->When().toStdString();

    // A second alert, cancelled from its row.
    scene.Click("FilterACTIVE");
    // A level of 2.5 is far above the bid of 1.10300, so this alert stays active long enough to be
    // cancelled.
    scene.Type("Price", "2.5");
    scene.Click("Add");
    scene.Click("ConfirmOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.Rows()->Count() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.Named("CancelAlert0") && scene.Named("CancelAlert0")->isVisible(); }, 5000));
    scene.Click("CancelAlert0");
    EXPECT_EQ(vm.ConfirmDetail(), "Cancel the alert EURUSD ABOVE 2.50000.");
    scene.Click("ConfirmOk");
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.Result() == "OK · alert cancelled"; }, 5000));
    EXPECT_EQ(vm.Rows()->Count(), 0);
    // The cancelled alert leaves the total as well; what remains is the one that fired earlier.
    EXPECT_EQ(vm.Counts(), "0 active · 1 triggered · 1 total");

    // Refusals before anything is sent.
    scene.Type("Price", "1,2");
    scene.Click("Add");
    EXPECT_EQ(vm.Result(), "FAILED · enter a price");
    scene.Type("Price", "1.2");
    // One hour before the fixed clock. The price is made valid first, because a bad price would be
    // refused with its own message.
    scene.Type("Expires", "2026-12-17 02:00");
    scene.Click("Add");
    EXPECT_EQ(vm.Result(), "FAILED · expiry is in the past");
    EXPECT_FALSE(vm.ConfirmVisible());
}

// ---- share card ----

TEST(ShareCardInWindow, OptionsRenderAgainAndLiveRefreshFollowsThePrice) {
    // The figures agree with each other: a move of 0.001 on one lot of 100000 is 100 USD.
    trading::ShareCard::Trade t;
    t.Symbol = QStringLiteral("EURUSD");
    t.IsBuy = true;
    t.Lots = 1;
    t.Entry = 1.1;
    t.Exit = 1.101;
    t.ExitLabel = QStringLiteral("Current");
    t.Pnl = 100;
    t.Currency = QStringLiteral("USD");
    t.ContractSize = 100000;
    t.Leverage = 100;
    t.Brand = QStringLiteral("Ondel");
    t.AccountNumber = QStringLiteral("5001234");
    t.At = QDateTime(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC);
    t.Spark = QList<double>{0, 1, 2, 3, 4, 5};
    auto live = t;
    // The callback reads the live copy by reference, so the edits below reach the view model at
    // its next refresh.
    ShareCardViewModel vm(t, std::nullopt, std::nullopt, [&] { return std::optional(live); }, std::nullopt);
    Scene scene;
    ui::DialogCard* card = scene.Show("ShareCardDialog", "share", &vm);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->IsDirty());
    const QByteArray first = vm.Png();
    scene.Click("OptAmount");
    EXPECT_FALSE(vm.ShowAmount());
    EXPECT_NE(vm.Png(), first);
    // The amount is switched on again so that the following comparisons are made with the profit
    // visible on the card.
    vm.SetShowAmount(true);
    // A P/L change under a cent at the same price does nothing; a new price renders again.
    live.Pnl = 100.004;
    const QByteArray before = vm.Png();
    vm.RefreshLive();
    EXPECT_EQ(vm.Png(), before);
    live.Exit = 1.102;
    live.Pnl = 200;
    // The new live data carries no price line. The refresh has to keep the one the card was opened
    // with, as checked below.
    live.Spark.reset();
    vm.RefreshLive();
    EXPECT_NE(vm.Png(), before);
    EXPECT_EQ(vm.Shown().Spark, t.Spark);
    // Without a referral, Copy link only explains.
    scene.Click("Actcopylink");
    EXPECT_EQ(vm.Toast(), "No referral link: links come with a partner (IB) account");
    QString opened;
    // Replaces the function that opens links, so the address is captured here and no browser
    // starts. Returning true reports the opening as successful.
    ShareCardViewModel::OpenUrl() = [&](const QString& url) {
        opened = url;
        return true;
    };
    // Test mode moves Qt's standard locations away from the user's real ones, so it has to be on
    // before the action saves the picture.
    QStandardPaths::setTestModeEnabled(true);
    vm.action(QStringLiteral("x"));
    EXPECT_TRUE(opened.startsWith("https://x.com/intent/post?text=EURUSD%20BUY%201.00%20"));
    // The name is built from the symbol and the trade's own time, 03:00:00 on 17 December 2026, so
    // it is the same on every run.
    EXPECT_TRUE(vm.Toast().startsWith("Card saved as share-EURUSD-20261217-030000.png"));
    // The account number belongs to the trade data but must not leave through the shared link.
    EXPECT_FALSE(opened.contains("5001234"));
    scene.Click("IconClose");
    EXPECT_FALSE(card->IsOpen());
}

}  // namespace

#include "DialogCardsTest.moc"
