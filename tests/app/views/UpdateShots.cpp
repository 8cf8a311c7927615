/*
 * Renders the card and the status bar's update prompt for each theme and saves them as pictures.
 * The card part uses the stub driver, while the prompt part feeds a view model from a real update
 * service in dry-run mode. Each theme pass builds its own objects, so no card or view model state
 * carries over from dark to light.
 */
#include "UpdateCardWindow.h"
#include "ViewScene.h"

#include "app/viewmodels/MainViewModel.h"

#include <gtest/gtest.h>

// Its own namespace: the using-directives must not reach the files built beside it.
namespace update_shots {

using namespace ondel;
using namespace ondel::app;
using app::test::CardWindow;
using app::test::StubDriver;
using client::UpdateRequiredFlow;

namespace {

struct Chart : ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

const QByteArray kStatus = R"(
import QtQuick
import Ondel.Ui
import Ondel.App
Rectangle {
    id: root
    property MainViewModel vm
    color: Theme.BrushBg
    StatusBar { y: parent.height - height; width: parent.width; vm: root.vm }
}
)";

}  // namespace

// The card while downloading and after a failure, and the status bar's update prompt once an update is ready, in
// both themes, written into the folder ONDEL_SCREENSHOT_DIR names (scripts/screenshot-update.sh).
TEST(UpdateShots, CardAndPromptInBothThemes) {
    // Save returns quietly without a folder, so the card pictures would be missing with no failure
    // to show for it.
    if (qEnvironmentVariableIsEmpty("ONDEL_SCREENSHOT_DIR"))
        GTEST_FAIL() << "ONDEL_SCREENSHOT_DIR names no folder";
    for (const char* variant : {"dark", "light"}) {
        SCOPED_TRACE(variant);
        {
            CardWindow w(variant);
            StubDriver driver;
            driver.available = "2.1.0";
            UpdateRequiredFlow flow(&driver, {"2.0.0", "2.1.0"}, true);
            w.shown = UpdateRequiredCard::ShowOver(w.engine, &w.window, &flow, "acme-42 · v1.9.0");
            ASSERT_TRUE(w.shown.Card);
            driver.Set("downloading v2.1.0… 42%");
            // Waiting for the value itself, not just for the bar, keeps the picture from being
            // taken before 42 arrives.
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.Find("UpdateBar")->property("value").toDouble() == 42; }, 2000));
            w.Save(QStringLiteral("update-required-downloading-%1").arg(variant));
            // With no onCheck hook the check leaves the status at "downloading v2.1.0… 42%", so
            // this flag is what marks it as failed.
            driver.failed = true;
            // Runs the event loop until the attempt has finished; the retry button may still need
            // a moment to appear.
            QCoro::waitFor(flow.StartAsync());
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("UpdateRetry"); }, 2000));
            w.Save(QStringLiteral("update-required-unreachable-%1").arg(variant));
        }
        // The CardWindow destructor has just switched back to dark, so the light pass needs its
        // theme applied again.
        ui::ThemeService::Apply(variant, false, nullptr);
        // Declared before the view model that receives it, so it is destroyed after it.
        Chart chart;
        MainViewModel vm(chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::currentDateTimeUtc());
        vm.SetConnectionState("Acme Markets \u00B7 Live");
        vm.SetIsStreamConnected(true);
        vm.SetUtcClock("10:42:07 UTC");
        vm.SetSessionsText("LON \u00B7 NY");
        vm.SetPingText("Ping 23 ms");
        auto updater = client::UpdateService::Create(QString(), QStringLiteral("1.9.0"));
        // The dry-run settings come before Status and ReadyToApply are read, because the view
        // model gets their results once and nothing here updates it later.
        updater->SetDryRun(true);
        updater->SetDryRunVersion(QStringLiteral("2.1.0"));
        vm.SetUpdateText(updater->Status());
        vm.SetUpdateReady(updater->ReadyToApply());
        app::test::ViewScene scene(kStatus, {{"vm", QVariant::fromValue(&vm)}}, {1180, 60});
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { auto* chip = scene.Find("UpdateChip"); return chip && chip->isVisible(); }, 2000));
        scene.Shoot(QStringLiteral("update-prompt-%1").arg(variant));
        ui::ThemeService::Apply("dark", false, nullptr);
    }
}

}  // namespace update_shots
