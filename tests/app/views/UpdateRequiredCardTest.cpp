#include "ViewScene.h"
#include "support/QuickClick.h"

#include "app/viewmodels/MainViewModel.h"
#include "app/views/UpdateRequiredCard.h"
#include "shared/client/UpdateService.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/Theme.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Its own namespace: the using-directives must not reach the test files built beside it.
namespace update_card_test {

using namespace ondel;
using namespace ondel::app;
using client::UpdateRequiredFlow;

namespace {

// The window's update service as the card's flow sees it, driven by the test.
class StubDriver : public client::IUpdateDriver {
public:
    QString status;
    bool ready = false;
    bool failed = false;
    QString available;
    int applies = 0;
    std::function<void()> onCheck;

    QString Status() const override { return status; }
    bool ReadyToApply() const override { return ready; }
    bool LastCheckFailed() const override { return failed; }
    QString AvailableVersion() const override { return available; }
    QCoro::Task<QString> CheckAndDownloadAsync() override {
        if (onCheck)
            onCheck();
        co_return QString(status);
    }
    void ApplyAndRestart() override { ++applies; }
    void Set(const QString& s) {
        status = s;
        emit Changed();
    }
};

class CardWindow {
public:
    explicit CardWindow(const char* variant = "dark") {
        ui::ThemeService::Apply(variant, false, nullptr);
        ui::UiFonts::Register();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(760, 520);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    ~CardWindow() { ui::ThemeService::Apply("dark", false, nullptr); }

    QQuickItem* Find(const char* name) const { return shown.Card ? shown.Card->findChild<QQuickItem*>(name) : nullptr; }
    bool Shows(const char* name) const {
        QQuickItem* item = Find(name);
        return item && item->isVisible() && item->width() > 0;
    }
    void Click(const char* name) {
        QQuickItem* item = Find(name);
        ASSERT_TRUE(item);
        QTest::mouseClick(&window, Qt::LeftButton, {}, ondel::test::PlacedCentre(item));
    }
    void Save(const QString& name) {
        const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        EXPECT_TRUE(window.grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    QQmlEngine engine;
    QQuickWindow window;
    UpdateRequiredCard::Shown shown;
};

}  // namespace

TEST(UpdateRequiredCard, CoversTheWindowRetriesAfterAFailureAndClosesOnlyByClose) {
    CardWindow w;
    StubDriver driver;
    driver.onCheck = [&] {
        driver.failed = true;
        driver.Set("update check failed: network error: refused");
    };
    UpdateRequiredFlow flow(&driver, {"2.0.0", "2.1.0"}, true);
    QString errors;
    w.shown = UpdateRequiredCard::ShowOver(w.engine, &w.window, &flow, "acme-42 · v1.9.0", &errors);
    ASSERT_TRUE(w.shown.Card) << errors.toStdString();
    ASSERT_TRUE(w.shown.Handle);
    EXPECT_EQ(w.shown.Handle->Key(), "update-required");
    EXPECT_EQ(w.shown.Handle->Options().ScrimOpacity, 1.0);
    EXPECT_TRUE(w.shown.Handle->Options().Modal);
    EXPECT_EQ(w.Find("UpdateLine")->property("text").toString(),
              "This version is no longer supported. Updating to v2.1.0…");
    EXPECT_EQ(w.Find("UpdateSecondLine")->property("text").toString(), "Open positions stay on the server.");
    EXPECT_EQ(w.Find("UpdateFooter")->property("text").toString(), "acme-42 · v1.9.0");

    flow.StartAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("UpdateRetry"); }, 2000));
    EXPECT_TRUE(w.Shows("UpdateError"));
    EXPECT_EQ(w.Find("UpdateError")->property("text").toString(), "Can't reach the update server");
    EXPECT_FALSE(w.Shows("UpdateBar"));

    // Escape and a press beside the card do nothing: the card cannot be dismissed.
    QTest::keyClick(&w.window, Qt::Key_Escape);
    QTest::mouseClick(&w.window, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.shown.Handle->IsOpen());

    // A download the window's own check started drives the card too.
    driver.failed = false;
    driver.Set("downloading v2.1.0… 42%");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("UpdateBar"); }, 2000));
    EXPECT_FALSE(w.Shows("UpdateRetry"));
    EXPECT_EQ(w.Find("UpdateBar")->property("value").toDouble(), 42);
    driver.failed = true;
    driver.Set("update check failed: network error: reset");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("UpdateRetry"); }, 2000));

    // Retry runs a new attempt; once the update is there the card applies it and restarts.
    driver.onCheck = [&] {
        driver.failed = false;
        driver.ready = true;
        driver.Set("Update available · v2.1.0");
    };
    w.Click("UpdateRetry");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("UpdateBar"); }, 2000));
    EXPECT_EQ(w.Find("UpdateBar")->property("value").toDouble(), 100);
    EXPECT_EQ(driver.applies, 1);
    EXPECT_EQ(flow.Current(), UpdateRequiredFlow::Phase::Applying);

    w.Click("UpdateClose");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.window.isVisible(); }, 2000));
}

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

// With ONDEL_SCREENSHOT_DIR set: the card while downloading and after a failure, and the status bar's update
// prompt once an update is ready, in both themes (scripts/screenshot-update.sh).
TEST(UpdateShots, CardAndPromptInBothThemes) {
    if (qEnvironmentVariableIsEmpty("ONDEL_SCREENSHOT_DIR"))
        GTEST_SKIP() << "pictures only with ONDEL_SCREENSHOT_DIR";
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
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.Find("UpdateBar")->property("value").toDouble() == 42; }, 2000));
            w.Save(QStringLiteral("update-required-downloading-%1").arg(variant));
            driver.failed = true;
            QCoro::waitFor(flow.StartAsync());
            ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("UpdateRetry"); }, 2000));
            w.Save(QStringLiteral("update-required-unreachable-%1").arg(variant));
        }
        ui::ThemeService::Apply(variant, false, nullptr);
        Chart chart;
        MainViewModel vm(chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::currentDateTimeUtc());
        vm.SetConnectionState("Acme Markets \u00B7 Live");
        vm.SetIsStreamConnected(true);
        vm.SetUtcClock("10:42:07 UTC");
        vm.SetSessionsText("LON \u00B7 NY");
        vm.SetPingText("Ping 23 ms");
        auto updater = client::UpdateService::Create(QString(), QStringLiteral("1.9.0"));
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

}  // namespace update_card_test
