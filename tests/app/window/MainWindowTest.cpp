#include "WindowFixture.h"

#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/overlays/OverlayHost.h"

#include <QQuickItem>

namespace ondel::test {
namespace {

class MainWindowTest : public WindowFixture {
protected:
    QQuickItem* Grip(const QString& splitter) {
        auto* split = window->Find(splitter);
        return split ? split->findChild<QQuickItem*>(QStringLiteral("Grip")) : nullptr;
    }
    QPoint Centre(QQuickItem* item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint(); }
    void Drag(QQuickItem* item, QPoint by) {
        QQuickWindow* w = window->Window();
        const QPoint from = Centre(item);
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(w, from + by * i / 4, 10);
        QTest::mouseRelease(w, Qt::LeftButton, {}, from + by);
        Settle();
    }
    double Prop(const char* name) { return window->Window()->property(name).toDouble(); }
};

// The window builds with every panel of its grid; it draws signed out and live in both themes (saved as PNGs
// when ONDEL_SCREENSHOT_DIR is set).
TEST_F(MainWindowTest, BuildsEveryPanelAndDrawsInBothThemes) {
    Open();
    ASSERT_TRUE(window->LoadErrors().isEmpty()) << window->LoadErrors().toStdString();
    for (const char* name : {"CommandBar", "TapeView", "MarketWatchView", "EcoPanelView", "ChartPanelView", "PosPanel",
                             "TicketPanel", "AccPanelView", "StatusBarView", "SplitLeft", "SplitRight", "SplitBottom",
                             "SplitLeftBottom", "SplitRightBottom"})
        EXPECT_TRUE(window->Find(QString::fromLatin1(name))) << name;
    for (const char* theme : {"dark", "light"}) {
        ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
        Shot(QStringLiteral("main-signed-out-%1").arg(QString::fromLatin1(theme)));
    }
    ASSERT_TRUE(SignIn());
    EXPECT_TRUE(window->ChartPanel().IsLive());
    EXPECT_TRUE(window->Vm().IsLive());
    for (const char* theme : {"dark", "light"}) {
        ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
        Shot(QStringLiteral("main-live-%1").arg(QString::fromLatin1(theme)));
    }
}

// A dragged splitter saves only its own size; a new window takes it; a double-click returns it to the automatic
// size and says so.
TEST_F(MainWindowTest, SplitterSizesAreSavedRestoredAndReset) {
    Open();
    auto* left = Grip(QStringLiteral("SplitLeft"));
    ASSERT_TRUE(left);
    EXPECT_EQ(Prop("leftWidth"), 330);
    Drag(left, {80, 0});
    EXPECT_NEAR(Prop("leftWidth"), 410, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Settings().LayoutLeftWidth - 410) < 1; }, 2000));
    auto saved = Settings();
    EXPECT_EQ(saved.LayoutRightWidth, 0);
    EXPECT_EQ(saved.LayoutBottomHeight, 0);

    Open();
    EXPECT_NEAR(Prop("leftWidth"), 410, 1);
    QTest::mouseDClick(window->Window(), Qt::LeftButton, {}, Centre(Grip(QStringLiteral("SplitLeft"))));
    Settle();
    EXPECT_EQ(Prop("leftWidth"), 330);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Settings().LayoutLeftWidth == 0; }, 2000));
    EXPECT_EQ(window->ChartPanel().ActionResult(), QStringLiteral("panel size reset"));
}

// The dock follows the middle column while no height is saved; a dragged dock keeps its height.
TEST_F(MainWindowTest, DockHeightFitsUntilDragged) {
    Open({1600, 900});
    auto* mid = window->Find(QStringLiteral("MidCol"));
    ASSERT_TRUE(mid);
    EXPECT_NEAR(Prop("bottomHeight"), std::clamp(std::nearbyint(mid->height() * 0.28), 120.0, 520.0), 0.5);
    Drag(Grip(QStringLiteral("SplitBottom")), {0, -60});
    const double dragged = Prop("bottomHeight");
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Settings().LayoutBottomHeight - dragged) < 0.5; }, 2000));
    window->Window()->resize(1600, 1000);
    Settle();
    EXPECT_NEAR(Prop("bottomHeight"), dragged, 0.5);
}

// Bounds are saved after the window settles and a new window opens with them.
TEST_F(MainWindowTest, BoundsAreSavedAndRestored) {
    Open({1500, 850});
    window->Window()->resize(1200, 800);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Settings().WindowWidth == 1200; }, 3000));
    EXPECT_EQ(Settings().WindowHeight, 800);
    window.reset();
    app::MarketDataService::Options options;
    options.Settings = Settings();
    window = std::make_unique<app::MainWindow>(engine, std::move(options));
    app::BoundsStore::Apply(window->Window(), window->Market().State().Settings);
    EXPECT_EQ(window->Window()->width(), 1200);
    EXPECT_EQ(window->Window()->height(), 800);
}

// F12 opens the settings card over the window; a second F12 does not open another.
TEST_F(MainWindowTest, FunctionKeyOpensTheSettingsCardOnce) {
    Open();
    auto* overlays = ui::OverlayHost::For(window->Window());
    ASSERT_TRUE(overlays);
    const int before = overlays->Count();
    QTest::keyClick(window->Window(), Qt::Key_F12);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlays->Count() == before + 1; }, 3000));
    QTest::keyClick(window->Window(), Qt::Key_F12);
    QTest::qWait(200);
    EXPECT_EQ(overlays->Count(), before + 1);
}

}  // namespace
}  // namespace ondel::test
