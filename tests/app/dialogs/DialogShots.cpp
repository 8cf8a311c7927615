// Pictures of every dialog card in both themes, for a person to look at, written into the folder
// ONDEL_SCREENSHOT_DIR names (scripts/screenshot-dialogs.sh runs them under Xvfb).
#include "app/viewmodels/AlertsViewModel.h"
#include "app/viewmodels/SettingsViewModel.h"
#include "shared/client/UpdateService.h"
#include "app/viewmodels/ShareCardViewModel.h"
#include "app/viewmodels/SmartRulesViewModel.h"
#include "app/views/DialogCards.h"
#include "shared_ui/Theme.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/overlays/OverlayHost.h"

#include <QBuffer>
#include <QDir>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel;
using namespace ondel::app;

namespace {

// Fake settings service that holds its data in memory. Its save and apply calls do nothing, so
// taking the pictures changes no stored preference and needs no server.
class ShotSettings : public SettingsService {
public:
    // Handed out by reference through Settings(), so a change the view model makes here lasts into
    // the later settings pictures.
    settings::TerminalSettings settings;
    charting::ChartVisualSettings visual;
    settings::TerminalSettings& Settings() override { return settings; }
    bool IsLive() const override { return false; }
    charting::ChartVisualSettings Visual() const override { return visual; }
    void SaveSettings() override {}
    void ApplySoundVolume() override {}
    void ApplyVisual(const charting::ChartVisualSettings&) override {}
    void ResetGridSymbols() override {}
    QCoro::Task<ActionOutcome> SaveAccountPrefsAsync(charting::ChartVisualSettings) override { co_return ActionOutcome{true, {}}; }
};

// Fake rules service that ignores the id or symbol it is asked about and gives the same answer for
// whatever is asked. The test fills position and entry before it builds the view model.
class ShotRules : public SmartRulesService {
public:
    api::PositionInfo position;
    std::optional<SmartRuleEntry> entry;
    std::optional<api::PositionInfo> FindPosition(const QString&) const override { return position; }
    // Both prices lie above the 2340.10 at which the test opens its buy, so the pictured position
    // stands in profit.
    std::pair<double, double> LatestCloseTick(const QString&) const override { return {2352.40, 2352.70}; }
    std::pair<double, double> LotLimits(const QString&) const override { return {0.01, 0.01}; }
    bool ConfirmSlTpDrag() const override { return true; }
    bool ConfirmTicketOrders() const override { return true; }
    bool StreamConnected() const override { return true; }
    bool RulesPaused() const override { return false; }
    std::optional<SmartRuleEntry> RuleEntry(const QString&) const override { return entry; }
    void Arm(const api::PositionInfo&, const trading::SmartRules::Config&) override {}
    void Disarm(const QString&) override {}
    QCoro::Task<ActionOutcome> ClosePositionAsync(QString, std::optional<double>) override { co_return ActionOutcome{}; }
    QCoro::Task<ActionOutcome> ModifyPositionAsync(QString, api::SlTpChange, api::SlTpChange) override { co_return ActionOutcome{}; }
};

// Fake alerts service. Creating and deleting finish at once without touching the list, so the rows
// stay as the test set them.
class ShotAlerts : public AlertsService {
public:
    QList<api::AlertInfo> alerts;
    QStringList GridCandidates() const override { return {"XAUUSD", "EURUSD"}; }
    QString ChartSymbol() const override { return QStringLiteral("XAUUSD"); }
    // Lies between the two XAUUSD alert prices of the test, 2300 (BELOW) and 2360 (ABOVE), so
    // neither looks as if it had been reached.
    double BidOf(const QString&) const override { return 2352.4; }
    std::optional<int> DigitsOf(const QString&) const override { return 2; }
    QList<api::AlertInfo> Alerts() const override { return alerts; }
    QString AlertsError() const override { return {}; }
    bool ConfirmAlerts() const override { return true; }
    QCoro::Task<> RefreshAlertsAsync() override { co_return; }
    QCoro::Task<ActionOutcome> CreateAlertAsync(QString, QString, double, std::optional<QDateTime>) override { co_return ActionOutcome{}; }
    QCoro::Task<ActionOutcome> DeleteAlertAsync(QString) override { co_return ActionOutcome{}; }
};

// Builds the card once per theme, with a new engine and window each time but the same vm, so both
// pictures show the same state. A failed ASSERT leaves this function but not the calling test,
// which goes on to its next card.
void Shoot(const QString& name, const QString& card, const QString& key, QObject* vm, const std::function<void()>& before = {}) {
    const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    for (const char* variant : {"dark", "light"}) {
        ui::ThemeService::Apply(variant, false, nullptr);
        // Declared before the window so that it outlives it: locals are destroyed in reverse
        // order, and QML items must not outlast their engine.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickWindow window;
        window.resize(1000, 820);
        // QQuickWindow is white by default, so the backdrop is set by hand to suit the theme. The
        // QLatin1String wrapping makes == compare text; on plain char pointers it would compare
        // addresses.
        window.setColor(QLatin1String(variant) == QLatin1String("dark") ? QColor(0x10, 0x14, 0x1A) : QColor(0xE9, 0xEC, 0xF0));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QString errors;
        ui::DialogCard* shown = DialogCards::Show(engine, &window, card, key, vm, &errors);
        ASSERT_TRUE(shown) << errors.toStdString();
        if (before)
            before();
        // qWait keeps the event loop running, so layout, bindings and animations can settle before
        // the grab; a plain sleep would freeze them.
        QTest::qWait(300);
        const QImage image = window.grabWindow();
        // "alerts" in the dark theme becomes alerts-dark.png. QImage::save creates no folder, so
        // the target must exist beforehand; a failed save is reported and the run goes on.
        EXPECT_TRUE(image.save(QDir(dir).filePath(name + QLatin1Char('-') + QLatin1String(variant) + QStringLiteral(".png"))));
        // The overlays are closed first, then the card is deleted while its window and engine are
        // still there.
        ui::OverlayHost::For(&window)->CloseAll();
        delete shown;
    }
}

// The order of steps matters: a view model is reused for several pictures, so a tab, filter or
// message set for one carries over to the next unless it is changed.
TEST(DialogShots, EveryCardInBothThemes) {
    // Fails rather than skips, because a run without a target folder would look like a success
    // that left no pictures.
    if (qEnvironmentVariableIsEmpty("ONDEL_SCREENSHOT_DIR"))
        GTEST_FAIL() << "ONDEL_SCREENSHOT_DIR names no folder";
    ui::UiFonts::Register();

    ShotSettings settings;
    SettingsViewModel settingsVm(&settings);
    Shoot("settings-trading", "SettingsCard", "settings", &settingsVm);
    settingsVm.SetTab(QStringLiteral("Workspace"));
    settingsVm.resetPanels();
    // A downloaded release waiting: the update line and UPDATE NOW show.
    const auto updater = client::UpdateService::Create(QString(), QStringLiteral("1.3.0"));
    // The phase below is set by hand, so the waiting release is shown without a download.
    updater->SetDryRunVersion(QStringLiteral("1.4.0"));
    updater->SetPhase(client::UpdateService::UpdatePhase::Ready, 100, QString());
    settingsVm.SetUpdater(updater.get());
    Shoot("settings-workspace", "SettingsCard", "settings", &settingsVm);
    settingsVm.SetTab(QStringLiteral("Notifications"));
    Shoot("settings-notifications", "SettingsCard", "settings", &settingsVm);

    ShotRules rules;
    rules.position.Id = "p";
    rules.position.Ticket = 100042;
    rules.position.Symbol = "XAUUSD";
    rules.position.IsBuy = true;
    rules.position.Volume = 0.5;
    rules.position.OpenPrice = 2340.10;
    rules.position.Digits = 2;
    rules.position.SlPrice = 2330;
    rules.position.TpPrice = 2365;
    // Filled by position, so reordering the fields of SmartRuleEntry or its config would change
    // the meaning here, possibly without a compile error.
    rules.entry = SmartRuleEntry{{true, 10, 2, true, 2365, 50, false, 20, 1}, true, false, std::nullopt, 1,
                                 "BE: SL → 2340.30"};
    SmartRulesViewModel rulesVm(&rules, rules.position);
    rulesVm.chip("50");
    Shoot("smart-rules", "SmartRulesCard", "order", &rulesVm);

    ShotAlerts alerts;
    // The triggered row has its time and price filled in, 1.10012 against a level of 1.1 with 5
    // digits; the other two leave them empty.
    alerts.alerts = {{"a1", "XAUUSD", "ABOVE", 2360, "ACTIVE", "2026-12-16T09:12:00Z", "", 2, std::nullopt, "2026-12-20T00:00:00Z"},
                     {"a2", "XAUUSD", "BELOW", 2300, "PENDING", "2026-12-16T10:00:00Z", "", 2, std::nullopt, ""},
                     {"a3", "EURUSD", "ABOVE", 1.1, "TRIGGERED", "2026-12-15T08:00:00Z", "2026-12-15T09:30:00Z", 5, 1.10012, ""}};
    AlertsViewModel alertsVm(&alerts);
    alertsVm.SetResult(QStringLiteral("OK · alert XAUUSD ABOVE 2360.00"));
    Shoot("alerts", "AlertsCard", "alerts", &alertsVm);
    alertsVm.setFilter("ALL");
    // ConfirmAlerts() answers true in the fake service, and its CreateAlertAsync sends nothing, so
    // add() is harmless here.
    alertsVm.add();
    Shoot("alerts-confirm", "AlertsCard", "alerts", &alertsVm);

    // The figures agree with each other: 0.5 lots x 100 x (2352.40 - 2340.10) = 615. Change the
    // prices, size and P/L together, or the card will contradict itself.
    trading::ShareCard::Trade t;
    t.Symbol = "XAUUSD";
    t.IsBuy = true;
    t.Lots = 0.5;
    t.Entry = 2340.1;
    t.Exit = 2352.4;
    t.ExitLabel = "Current";
    t.Pnl = 615;
    t.Currency = "USD";
    t.Digits = 2;
    t.ContractSize = 100;
    t.Leverage = 100;
    t.Brand = "Ondel Markets";
    t.AccountNumber = "50012345";
    t.At = QDateTime(QDate(2026, 12, 17), QTime(3, 0), Qt::UTC);
    // Ends at 12.3, the distance from entry to exit.
    t.Spark = QList<double>{0, 1.5, -0.8, 3.2, 5, 7.5, 6.1, 9.8, 12.3};
    t.Mode = "LIVE";
    t.Vurize = "Ada Lovelace";
    ShareCardViewModel shareVm(t, std::nullopt, std::nullopt, {}, std::nullopt);
    Shoot("share-dialog", "ShareCardDialog", "share", &shareVm);
}

}  // namespace
