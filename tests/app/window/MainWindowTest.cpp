#include "WindowFixture.h"
#include "support/QuickClick.h"

#include "app/services/ChartFeed.h"
#include "app/services/OrderChanges.h"
#include "app/services/PriceAlerts.h"
#include "app/services/ShellCapture.h"
#include "app/window/ChartHost.h"
#include "app/window/PanelIncubation.h"
#include "app/viewmodels/AlertsViewModel.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/SettingsViewModel.h"
#include "app/viewmodels/SmartRulesViewModel.h"
#include "app/window/WindowCards.h"
#include "shared/api/ApiClient.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/Json.h"
#include "app/views/ChartPanel.h"
#include "shared/charting/ChartControl.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/overlays/ConfirmOverlay.h"
#include "shared_ui/overlays/DialogCard.h"
#include "shared_ui/overlays/OverlayHost.h"

#include <QPointer>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>
#include "support/RawWrites.h"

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

    // Items of open cards live under the window's overlay layer.
    static QQuickItem* Named(QQuickItem* item, const QString& name) {
        if (!item)
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (auto* child : item->childItems())
            if (auto* found = Named(child, name))
                return found;
        return nullptr;
    }
    QQuickItem* Named(const QString& name) { return Named(window->Window()->contentItem(), name); }
    bool Click(const QString& name, QQuickItem* under = nullptr) {
        QQuickItem* item = under ? Named(under, name) : Named(name);
        if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
            return false;
        // A card that just opened is laid out on the next frame: a click before it lands beside the button.
        NextFrame();
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, Centre(item));
        QCoreApplication::processEvents();
        return true;
    }
    void Type(const QString& name, const QString& text) {
        QQuickItem* item = Named(name);
        ASSERT_TRUE(item) << name.toStdString();
        item->forceActiveFocus();
        QTest::keyClick(window->Window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window->Window(), c.toLatin1());
        QCoreApplication::processEvents();
    }
    template <typename T>
    static T* VmOf(ui::DialogCard* card) {
        return card ? qobject_cast<T*>(card->property("vm").value<QObject*>()) : nullptr;
    }
    // Moves the dev server's EURUSD price, as its market would.
    void Market(double bid) { MoveMarket(QStringLiteral("EURUSD"), bid, bid + 0.0001); }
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

// The hotkey area under the ticket: a drag keeps its height, a double-click gives it back the fitted one.
TEST_F(MainWindowTest, TheHotkeyAreaSplitterIsSavedAndResetByADoubleClick) {
    Open();
    ASSERT_TRUE(SignIn());
    auto* liveRows = window->Find(QStringLiteral("LiveRows"));
    auto* grip = Grip(QStringLiteral("SplitStm"));
    ASSERT_TRUE(liveRows && grip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return liveRows->property("stmHeight").toDouble() >= 120; }, 3000));
    // The fit grows while the signed-in panel fills its rows: take it once it has held still for a while.
    double fitted = liveRows->property("stmHeight").toDouble();
    for (int still = 0, i = 0; still < 6 && i < 100; ++i) {
        QTest::qWait(50);
        const double now = liveRows->property("stmHeight").toDouble();
        still = now == fitted ? still + 1 : 0;
        fitted = now;
    }
    // Down when there is room above the 120 floor, up otherwise.
    const int by = fitted >= 160 ? 40 : -40;
    Drag(grip, {0, by});
    const double dragged = fitted - by;
    EXPECT_NEAR(liveRows->property("stmHeight").toDouble(), dragged, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Settings().LayoutStmHeight - dragged) < 1; }, 2000));

    QTest::mouseDClick(window->Window(), Qt::LeftButton, {}, Centre(grip));
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(liveRows->property("stmHeight").toDouble() - fitted) < 1; }, 2000))
        << liveRows->property("stmHeight").toDouble() << " after a reset, fitted " << fitted;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Settings().LayoutStmHeight == 0; }, 2000));
    EXPECT_EQ(window->ChartPanel().ActionResult(), QStringLiteral("panel size reset"));
}

// Unsized, the account panel is fitted to show its rows whole; a size the trader gave it stays.
TEST_F(MainWindowTest, TheAccountPanelFitsItsRowsUntilSized) {
    Open({1600, 1000});
    ASSERT_TRUE(SignIn());
    auto* account = window->Find(QStringLiteral("AccPanelView"));
    ASSERT_TRUE(account);
    const auto natural = [&] { return std::clamp(std::ceil(account->implicitHeight()), 120.0, 520.0); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return account->implicitHeight() > 120 && Prop("rightBottomHeight") >= natural(); }, 5000))
        << account->implicitHeight() << " in " << Prop("rightBottomHeight");
    EXPECT_LE(Prop("rightBottomHeight"), 520);
    Drag(Grip(QStringLiteral("SplitRightBottom")), {0, 30});
    const double sized = Prop("rightBottomHeight");
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Settings().LayoutRightBottomHeight - sized) < 1; }, 2000));
    window->Window()->resize(1600, 1040);
    Settle(200);
    EXPECT_NEAR(Prop("rightBottomHeight"), sized, 0.5);
}

// An account panel the trader made shorter than its rows cuts none of them: it shows the whole rows that fit above
// its gauge and scrolls to the others a row at a time, down to the last one, whole inside the panel.
TEST_F(MainWindowTest, AnAccountPanelShorterThanItsRowsScrollsThemWhole) {
    Open({1600, 1000});
    ASSERT_TRUE(SignIn());
    auto* account = window->Find(QStringLiteral("AccPanelView"));
    ASSERT_TRUE(account);
    ASSERT_TRUE(QTest::qWaitFor([&] { return account->implicitHeight() > 200 && account->height() >= std::ceil(account->implicitHeight()); }, 5000));
    Settle(300);
    // The splitter dragged down until the panel is three rows short (a drag of the fitted panel may be fitted again).
    for (int drag = 0; drag < 3 && account->height() > account->implicitHeight() - 70; ++drag) {
        Drag(Grip(QStringLiteral("SplitRightBottom")), {0, 70});
        Settle(200);
    }
    const QPointF at = account->mapToScene(QPointF(account->width() / 2, account->height() / 2));
    QTest::mouseMove(window->Window(), at.toPoint());
    ASSERT_TRUE(NextFrame());
    ASSERT_LT(account->height(), account->implicitHeight() - 60);
    QList<QQuickItem*> rows;
    FindAllIn(account, QStringLiteral("AccRow"), rows);
    rows.removeIf([](QQuickItem* row) { return !row->isVisible(); });
    ASSERT_GE(rows.size(), 7);
    QQuickItem* track = FindIn(account, QStringLiteral("Track"));
    ASSERT_TRUE(track);
    const auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
    // What of an item reaches the screen: its rectangle inside every clipping item above it.
    const auto shown = [&](QQuickItem* item) {
        QRectF r = sceneRect(item);
        for (QQuickItem* p = item->parentItem(); p; p = p->parentItem())
            if (p->clip())
                r &= sceneRect(p);
        return r;
    };
    const QRectF panel = sceneRect(account);
    const auto whole = [&](QQuickItem* item) {
        const QRectF r = sceneRect(item), s = shown(item);
        return std::abs(s.top() - r.top()) < 0.5 && std::abs(s.bottom() - r.bottom()) < 0.5 && s.top() >= panel.top() - 0.5 &&
               s.bottom() <= panel.bottom() + 0.5;
    };
    const auto check = [&](int step) {
        SCOPED_TRACE(step);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QRectF s = shown(rows[i]);
            EXPECT_TRUE(s.height() < 0.5 || whole(rows[i]))
                << "row " << i << " shows " << s.top() << ".." << s.bottom() << " in " << panel.top() << ".." << panel.bottom();
        }
        EXPECT_TRUE(whole(track)) << "the gauge";
    };
    const auto shots = [&](const char* name) {
        for (const char* theme : {"light", "dark"}) {
            window->SwitchTheme(QString::fromLatin1(theme), false);
            Shot(QStringLiteral("right-column-account-%1-%2").arg(QLatin1String(name), QLatin1String(theme)));
        }
    };
    check(0);
    EXPECT_FALSE(whole(rows.last())) << "the last row waits below";
    shots("short");
    for (int step = 1; step <= rows.size() && !whole(rows.last()); ++step) {
        QWheelEvent wheel(at, window->Window()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window->Window(), &wheel);
        Settle();
        check(step);
    }
    EXPECT_TRUE(whole(rows.last())) << "the last row, scrolled to";
    shots("scrolled");
}

// A right column under 800 high lays the ticket's rows out closer.
TEST_F(MainWindowTest, AShortRightColumnIsCompact) {
    Open({1600, 1000});
    auto* right = window->Find(QStringLiteral("RightCol"));
    auto* form = window->Find(QStringLiteral("Form"));
    ASSERT_TRUE(right && form);
    auto* leverage = form->findChild<QQuickItem*>(QStringLiteral("LeverageValue"));
    ASSERT_TRUE(leverage && leverage->parentItem() && leverage->parentItem()->parentItem());
    QQuickItem* row = leverage->parentItem()->parentItem();
    EXPECT_GE(right->height(), 800);
    EXPECT_FALSE(right->property("compact").toBool());
    EXPECT_EQ(row->property("pad").toInt(), 5);
    window->Window()->resize(1600, 760);
    EXPECT_TRUE(QTest::qWaitFor([&] { return right->height() < 800 && right->property("compact").toBool(); }, 2000))
        << right->height();
    EXPECT_EQ(row->property("pad").toInt(), 2);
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

// The window's first frame comes before its panels are built (the sign-in card over it does not wait for them); they
// are built and wired after it.
TEST_F(MainWindowTest, ThePanelsAreBuiltAfterTheFirstFrame) {
    app::MarketDataService::Options options;
    options.Settings = Settings();
    window = std::make_unique<app::MainWindow>(engine, std::move(options));
    QQuickItem* panels = window->Find(QStringLiteral("Panels"));
    ASSERT_TRUE(panels);
    EXPECT_EQ(panels->property("item").value<QObject*>(), nullptr);
    bool framed = false;
    bool builtAtFirstFrame = false;
    QObject::connect(window->Window(), &QQuickWindow::frameSwapped, panels, [&] {
        framed = true;
        builtAtFirstFrame = panels->property("item").value<QObject*>() != nullptr;
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    window->Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return framed; }, 5000));
    EXPECT_FALSE(builtAtFirstFrame);
    ASSERT_TRUE(PanelsShown(window->Window()));
    EXPECT_TRUE(window->PanelsReady());
    // Wired: the status bar's function key reaches the window's routes.
    QQuickItem* f12 = nullptr;
    QList<QQuickItem*> keys;
    FindAllIn(FindIn(window->Window()->contentItem(), QStringLiteral("StatusBarView")), QStringLiteral("FKey"), keys);
    const auto says = [](QQuickItem* item, const QString& text, const auto& self) -> bool {
        if (item->property("text").toString() == text)
            return true;
        for (QQuickItem* child : item->childItems())
            if (self(child, text, self))
                return true;
        return false;
    };
    for (QQuickItem* key : keys)
        if (says(key, QStringLiteral("F12"), says))
            f12 = key;
    auto* overlays = ui::OverlayHost::For(window->Window());
    ASSERT_TRUE(f12 && overlays);
    const int before = overlays->Count();
    ASSERT_TRUE(NextFrame());
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(f12));
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlays->Count() == before + 1; }, 3000));
}

// A window closed while its panels are still being built, the build held at known steps: before anything is made,
// once the objects are made but none of their bindings or completions has run, after the first binding, and at points
// through the rest. Each close ends cleanly (a menu holding a sub-menu, dropped half-built inside the engine, crashes
// in the menu's clean-up).
TEST_F(MainWindowTest, AWindowClosedWhileItsMenusAreHalfBuiltEndsCleanly) {
    // Opens a window whose build waits after `steps` steps; true once the build is there or waits.
    const auto open = [&](int steps) {
        app::MarketDataService::Options options;
        options.Settings = Settings();
        window = std::make_unique<app::MainWindow>(engine, std::move(options));
        window->Incubation().HoldAfter(steps);
        window->Show();
        return QTest::qWaitFor([&] { return window->PanelsReady() || window->Incubation().StepsTaken() >= steps; },
                               20000);
    };
    // The steps of a whole build.
    ASSERT_TRUE(open(std::numeric_limits<int>::max()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PanelsReady(); }, 5000));
    const int whole = window->Incubation().StepsTaken();
    window->Window()->close();
    window.reset();
    ASSERT_GT(whole, 8);
    for (const int steps : {0, 1, 2, 3, whole / 4, whole / 2, whole * 3 / 4, whole - 1}) {
        SCOPED_TRACE(steps);
        ASSERT_TRUE(open(steps));
        QPointer<QQuickItem> panels = window->Find(QStringLiteral("Panels"));
        ASSERT_TRUE(panels);
        QTest::qWait(20);
        EXPECT_EQ(window->Incubation().StepsTaken(), steps);
        EXPECT_EQ(panels->property("item").value<QObject*>(), nullptr) << "the panels are still being built";
        // As the caption's close: the window closes, the loop ends, then the application drops the window.
        window->Window()->close();
        window.reset();
        EXPECT_TRUE(panels.isNull());
    }
}

// A window opened while an older one's panels are still being built (a sign-out's new window, a second terminal)
// takes over pacing the engine's builds: both windows' panels are built, and the older one's end of its build, which
// comes when the newer one already paces, finds nothing left to do.
TEST_F(MainWindowTest, TwoWindowsWhosePanelsBuildAtOnceBothEndTheirBuildsCleanly) {
    const auto open = [&] {
        app::MarketDataService::Options options;
        options.Settings = Settings();
        auto w = std::make_unique<app::MainWindow>(engine, std::move(options));
        w->Show();
        return w;
    };
    window = open();
    auto newer = open();
    EXPECT_EQ(engine.incubationController(), &newer->Incubation());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PanelsReady() && newer->PanelsReady(); }, 20000));
    // The ends of both builds were queued as their panels came; they run now.
    QTest::qWait(50);
    EXPECT_EQ(engine.incubationController(), nullptr) << "the builds are over";
    EXPECT_TRUE(PanelsShown(window->Window()));
    EXPECT_TRUE(PanelsShown(newer->Window()));
    for (auto* w : {newer.get(), window.get()})
        w->Window()->close();
    newer.reset();
    window.reset();
}

// A modal card opened before the panels are built (the sign-in card at start) leaves out its scrim, which would
// change no pixel of the empty window; once the panels show, it dims them.
TEST_F(MainWindowTest, AModalCardDimsThePanelsOnceTheyAreBuilt) {
    app::MarketDataService::Options options;
    options.Settings = Settings();
    window = std::make_unique<app::MainWindow>(engine, std::move(options));
    // As the sign-in card opens: when the window has been shown, before its first frame.
    window->Show();
    auto* host = ui::OverlayHost::For(window->Window());
    ASSERT_TRUE(host);
    auto* card = new QQuickItem;
    card->setSize(QSizeF(300, 200));
    ui::OverlayHandle* handle = host->Show(card);
    ASSERT_TRUE(handle);
    auto* scrim = handle->Root()->findChild<QQuickItem*>(QStringLiteral("OverlayScrim"));
    ASSERT_TRUE(scrim);
    EXPECT_FALSE(scrim->isVisible());
    ASSERT_TRUE(PanelsShown(window->Window()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return scrim->isVisible(); }, 2000));
    EXPECT_DOUBLE_EQ(scrim->opacity(), 0.62);
    host->Close(handle);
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

// F3 takes the chart out of the grid, also from the keyboard of the running window; a card's keys are its own.
TEST_F(MainWindowTest, F3LeavesTheGrid) {
    Open();
    auto& charts = window->Market().Charts();
    charts.SetGridMode(true);
    ASSERT_TRUE(charts.IsGridMode());
    EXPECT_TRUE(window->Host().GridMode());
    QTest::keyClick(window->Window(), Qt::Key_F3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !charts.IsGridMode(); }, 3000));
    EXPECT_FALSE(window->Host().GridMode());
    EXPECT_EQ(window->Host().Panel().ActionResult(), "F3 · chart (single)");
}

// F8 opens the alerts card over the live window. An alert added there reaches the server, fires when the
// server's price crosses it (the action line says so and the card shows it triggered), and another one is
// cancelled from its row.
TEST_F(MainWindowTest, FunctionKeyOpensTheAlertsCardWhereAlertsAreAddedTriggeredAndCancelled) {
    Open();
    QTest::keyClick(window->Window(), Qt::Key_F8);
    QTest::qWait(100);
    EXPECT_FALSE(window->Cards().AlertsDialog());  // signed out: nothing opens
    ASSERT_TRUE(SignIn());
    Market(1.08500);

    QTest::keyClick(window->Window(), Qt::Key_F8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Cards().AlertsDialog() != nullptr; }, 3000));
    auto* vm = VmOf<app::AlertsViewModel>(window->Cards().AlertsDialog());
    ASSERT_TRUE(vm);
    vm->pickSymbol(QStringLiteral("EURUSD"));
    for (const char* price : {"1.08700", "1.12000"}) {
        Type(QStringLiteral("Price"), QString::fromLatin1(price));
        ASSERT_TRUE(Click(QStringLiteral("Add")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Click(QStringLiteral("ConfirmOk")); }, 3000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return vm->Result().startsWith("OK · alert EURUSD ABOVE"); }, 15000)) << vm->Result().toStdString();
        vm->SetResult(QString());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->Rows()->Count() == 2; }, 15000));
    EXPECT_EQ(window->Market().Alerts().Alerts().size(), 2);

    Market(1.08710);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->Counts() == "1 active · 1 triggered · 2 total"; }, 15000))
        << vm->Counts().toStdString();
    EXPECT_EQ(window->ChartPanel().ActionResult(), QStringLiteral("ALERT · EURUSD ≥ 1.08700 reached 1.08710"));
    ASSERT_EQ(vm->Rows()->Count(), 1);
    EXPECT_EQ(vm->Rows()->Raw(0)->PriceText(), "1.12000");

    ASSERT_TRUE(QTest::qWaitFor([&] { return Click(QStringLiteral("CancelAlert0")); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Click(QStringLiteral("ConfirmOk")); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm->Result() == "OK · alert cancelled"; }, 15000)) << vm->Result().toStdString();
    EXPECT_EQ(vm->Counts(), "0 active · 1 triggered · 1 total");
}

// The settings card's workspace routes: RESET PANEL SIZES takes effect with SAVE and puts every panel back to its
// default size; CHECK FOR UPDATES asks the window's updater, which in a copy that is not installed says so.
TEST_F(MainWindowTest, SettingsCardResetsPanelSizesAndAsksTheUpdater) {
    Open();
    Drag(Grip(QStringLiteral("SplitLeft")), {80, 0});
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::abs(Settings().LayoutLeftWidth - 410) < 1; }, 2000));

    QTest::keyClick(window->Window(), Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Cards().PrefsDialog() != nullptr; }, 3000));
    auto* vm = VmOf<app::SettingsViewModel>(window->Cards().PrefsDialog());
    ASSERT_TRUE(vm);
    ASSERT_TRUE(Click(QStringLiteral("TabWorkspace")));
    ASSERT_TRUE(vm->IsWorkspace());
    Settle();

    ASSERT_TRUE(Click(QStringLiteral("CheckUpdatesButton")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm->UpdateCheckText() == "Updates work in an installed copy only"; }, 3000))
        << vm->UpdateCheckText().toStdString();
    EXPECT_FALSE(vm->UpdateChecking());
    EXPECT_FALSE(Named(QStringLiteral("UpdateNowButton"))->isVisible());

    ASSERT_TRUE(Click(QStringLiteral("ResetPanelSizes")));
    EXPECT_NEAR(Prop("leftWidth"), 410, 1);  // nothing moves before SAVE
    ASSERT_TRUE(Click(QStringLiteral("Save")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Cards().PrefsDialog(); }, 3000));
    EXPECT_EQ(Prop("leftWidth"), 330);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Settings().LayoutLeftWidth == 0; }, 2000));
}

// An open modal card takes the presses on the top bar: a click on the theme cell switches nothing while the settings
// card is open, and switches the theme once it is closed.
TEST_F(MainWindowTest, ATopBarClickDoesNotReachTheBarUnderAModalCard) {
    Open();
    // The theme the terminal starts in, as it applies the saved one at start.
    window->SwitchTheme(QStringLiteral("dark"), false);
    const auto glyph = [&] { return Named(QStringLiteral("ThemeGlyph"))->property("text").toString(); };
    const QString before = glyph();
    QTest::keyClick(window->Window(), Qt::Key_F12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Cards().PrefsDialog() != nullptr; }, 3000));
    QPointer<ui::DialogCard> card = window->Cards().PrefsDialog();
    ASSERT_TRUE(Click(QStringLiteral("ThemeCell")));
    QTest::qWait(200);
    EXPECT_EQ(glyph(), before);
    EXPECT_TRUE(card && card->IsOpen());

    QTest::keyClick(window->Window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card || !card->IsOpen(); }, 3000));
    ASSERT_TRUE(Click(QStringLiteral("ThemeCell")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return glyph() != before; }, 2000)) << "the bar takes the click without a card";
    ASSERT_TRUE(Click(QStringLiteral("ThemeCell")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return glyph() == before; }, 2000));
}

// What a card saved is no unsaved change: CLOSE right after an alert is added or smart rules are armed closes the card
// without asking "Discard changes?"; after a save the server never answered, closing still asks.
TEST_F(MainWindowTest, CardsCloseWithoutAskingRightAfterASaveAndAskAfterAFailedOne) {
    Open();
    ASSERT_TRUE(SignIn());
    Market(1.08500);
    // The position placed behind the window's back reaches it over the trading events, once they are connected.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window->Market().State().Events->State() == api::StreamState::Connected; }, 10000));
    const auto placed = QCoro::waitFor(window->Market().State().Api->PlaceMarketOrderAsync(
        QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.10"), QStringLiteral("0"), QString(),
        QString(), QUuid::createUuid().toString()));
    ASSERT_TRUE(placed.Ok()) << placed.Error().toStdString();
    const QString position = placed.Value()["position"]["id"].String();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Market().Changes().FindPosition(position) != nullptr; }, 10000));

    const auto asks = [](ui::DialogCard* card) {
        for (auto* question : card->findChildren<ui::ConfirmOverlay*>())
            if (question->IsOpen() && question->Title() == u"Discard changes?")
                return true;
        return false;
    };
    // Types a price for an alert and adds it; false when the card did not open.
    const auto addAlert = [&](const char* price) -> ui::DialogCard* {
        if (!window->Cards().AlertsDialog())
            QTest::keyClick(window->Window(), Qt::Key_F8);
        if (!QTest::qWaitFor([&] { return window->Cards().AlertsDialog() != nullptr; }, 3000))
            return nullptr;
        auto* vm = VmOf<app::AlertsViewModel>(window->Cards().AlertsDialog());
        vm->pickSymbol(QStringLiteral("EURUSD"));
        Type(QStringLiteral("Price"), QString::fromLatin1(price));
        auto* card = window->Cards().AlertsDialog();
        Click(QStringLiteral("Add"), card);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Click(QStringLiteral("ConfirmOk"), card); }, 3000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return vm->Result().startsWith(u"OK") || vm->Result().startsWith(u"FAILED"); }, 15000));
        return window->Cards().AlertsDialog();
    };

    QPointer<ui::DialogCard> alerts = addAlert("1.09000");
    ASSERT_TRUE(alerts);
    EXPECT_TRUE(VmOf<app::AlertsViewModel>(alerts)->Result().startsWith(QStringLiteral("OK · alert EURUSD")))
        << VmOf<app::AlertsViewModel>(alerts)->Result().toStdString();
    ASSERT_TRUE(Click(QStringLiteral("Close"), alerts));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alerts || !alerts->IsOpen(); }, 3000));
    EXPECT_TRUE(!alerts || !asks(alerts));

    // As the dock's "Smart rules" item opens it: the card's task ends when the card closes.
    QCoro::connect(window->Cards().OpenSmartRulesAsync(position), window.get(), [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Cards().RulesDialog() && window->Cards().RulesDialog()->IsOpen(); },
                                3000));
    QPointer<ui::DialogCard> rules = window->Cards().RulesDialog();
    auto* rulesVm = VmOf<app::SmartRulesViewModel>(rules);
    ASSERT_TRUE(rulesVm);
    ASSERT_TRUE(Click(QStringLiteral("Switch"), Named(rules, QStringLiteral("RuleBreakEven"))));
    ASSERT_TRUE(rules->IsDirty());
    ASSERT_TRUE(Click(QStringLiteral("Arm"), rules));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Click(QStringLiteral("ConfirmOk"), rules); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rulesVm->Result().startsWith(QStringLiteral("OK · armed")); }, 5000))
        << rulesVm->Result().toStdString();
    ASSERT_TRUE(Click(QStringLiteral("Close"), rules));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rules || !rules->IsOpen(); }, 3000));
    EXPECT_TRUE(!rules || !asks(rules));

    // The server is gone: the alert is never taken, and the typed price is still unsaved.
    server->Stop();
    alerts = addAlert("1.09500");
    ASSERT_TRUE(alerts);
    EXPECT_TRUE(VmOf<app::AlertsViewModel>(alerts)->Result().startsWith(QStringLiteral("FAILED")))
        << VmOf<app::AlertsViewModel>(alerts)->Result().toStdString();
    ASSERT_TRUE(Click(QStringLiteral("Close"), alerts));
    EXPECT_TRUE(QTest::qWaitFor([&] { return alerts && asks(alerts); }, 3000));
    EXPECT_TRUE(alerts && alerts->IsOpen());
}


// Quit on EURUSD 15M and start again: the signed-out window shows that chart from the shell cache, with its
// symbol, timeframe and the last-known mark, and signing in loads it live.
TEST_F(MainWindowTest, TheChartComesBackOnItsSymbolAndTimeframeAfterARestart) {
    // The server as the sign-in card remembers it after a sign-in (the test signs in without the card).
    settings::TerminalSettings remembered = Settings();
    remembered.LastHost = Host();
    remembered.Save();
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));
    Open();
    ASSERT_TRUE(SignIn());
    app::ChartFeed& before = window->Market().Charts();
    (void)QCoro::waitFor(before.SelectChartAsync(QStringLiteral("EURUSD"), QStringLiteral("M15")));
    const auto fed = [](const app::ChartFeed::ChartSlot* slot) {
        return slot && slot->Series && !slot->Series->Candles().isEmpty() && slot->Series->Symbol() == u"EURUSD" &&
               slot->Series->Tf() == u"M15";
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return fed(before.SingleSlot()); }, 10000));
    QSignalSpy closed(window.get(), &app::MainWindow::Closed);
    window->Close();
    ASSERT_TRUE(closed.count() > 0 || closed.wait(10000));
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));

    // As the session controller starts the terminal: the signed-out shell is shown before the window builds its panels.
    window.reset();
    app::MarketDataService::Options options;
    options.Settings = Settings();
    window = std::make_unique<app::MainWindow>(engine, std::move(options));
    window->ShowSignedOutShell();
    ASSERT_TRUE(window->Vm().IsLastKnown()) << "no shell cache for " << Settings().LastHost.toStdString() << " in "
                                            << window->Market().Shell().ShellCacheDir().toStdString();
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Window()));
    ASSERT_TRUE(PanelsShown(window->Window()));
    const auto shots = [&](const QString& name) {
        for (const char* theme : {"dark", "light"}) {
            ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
            Shot(name + u'-' + QString::fromLatin1(theme));
        }
        ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
    };
    app::ChartFeed& charts = window->Market().Charts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return charts.SingleSlot() != nullptr; }, 5000));
    EXPECT_EQ(charts.SingleSlot()->Symbol, "EURUSD");
    EXPECT_EQ(charts.SingleSlot()->Tf, "M15");
    app::ChartPanelViewModel& panel = window->ChartPanel();
    EXPECT_EQ(panel.ChartTf(), "M15");
    EXPECT_TRUE(panel.ChartSub().startsWith(QStringLiteral("EURUSD \u00B7 LAST KNOWN"))) << panel.ChartSub().toStdString();
    EXPECT_TRUE(panel.IsLastKnown());
    EXPECT_EQ(window->Vm().ChartSymbol(), "EURUSD");
    auto* view = qobject_cast<app::ChartPanel*>(window->Find(QStringLiteral("ChartPanelView")));
    ASSERT_TRUE(view && view->ChartControl());
    EXPECT_EQ(view->ChartControl()->Model().Symbol, "EURUSD");
    shots(QStringLiteral("app-restored-chart-signed-out"));

    ASSERT_TRUE(SignIn());
    EXPECT_TRUE(QTest::qWaitFor([&] { return fed(charts.SingleSlot()); }, 10000));
    EXPECT_EQ(panel.ChartTf(), "M15");
    EXPECT_FALSE(panel.IsLastKnown());
}


// The settings file holds the chart canvas with all its members, keeps members this terminal does not know, and
// takes the canvas saved from the chart settings, which the charts then show.
TEST_F(MainWindowTest, TheCanvasIsWrittenWithItsMembersAndKeepsUnknownOnes) {
    settings::TerminalSettings seeded = Settings();
    seeded.Canvas = io::ParseJson(QByteArrayLiteral(R"({"GridH":false,"FutureRibbon":{"on":true}})"));
    seeded.Save();
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));
    Open();
    ASSERT_TRUE(SignIn());
    const auto written = [&] {
        EXPECT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));
        QFile file(SettingsPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return io::ParseJson(file.readAll()).Get(u"Canvas");
    };
    QPointer<QQuickWindow> dialog = window->Host().OpenChartSettings();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog && dialog->isExposed(); }, 3000));
    const auto find = [&](const QString& name) {
        QQuickItem* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = FindIn(dialog->contentItem(), name)) && found->isVisible(); }, 2000);
        return found;
    };
    QQuickItem* section = find(QStringLiteral("Section_Scales and lines"));
    ASSERT_TRUE(section);
    WaitForLayout(dialog);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, PlacedCentre(section));
    QQuickItem* top = find(QStringLiteral("Number_marginTop"));
    ASSERT_TRUE(top);
    top->forceActiveFocus();
    QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
    for (const char c : QByteArray("25"))
        QTest::keyClick(dialog, c);
    QQuickItem* save = find(QStringLiteral("SaveButton"));
    ASSERT_TRUE(save);
    WaitForLayout(dialog);
    QTest::mouseClick(dialog, Qt::LeftButton, {}, PlacedCentre(save));
    auto* view = qobject_cast<app::ChartPanel*>(window->Find(QStringLiteral("ChartPanelView")));
    ASSERT_TRUE(view && view->ChartControl());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->ChartControl()->Model().Visual().Canvas.MarginTopPct == 25; }, 5000))
        << "the saved canvas is the one the charts show";
    io::JsonElement canvas;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (canvas = written()).Get(u"MarginTopPct").Double() == 25.0; }, 5000));
    EXPECT_EQ(canvas.Get(u"GridH").Bool(), false);
    EXPECT_EQ(canvas.Get(u"BgMode").String(), "solid") << "every member is written";
    EXPECT_EQ(canvas.Get(u"FutureRibbon").Get(u"on").Bool(), true) << "an unknown member is kept";
}


// The window is titled with the product until the broker's branding names the broker; a blank name keeps the title.
TEST_F(MainWindowTest, TheWindowTitleBecomesTheBrokersNameOnceTheBrandIsKnown) {
    api::ApiClient control;
    control.SetHost(Host());
    for (const auto& [name, expected] : {std::pair{"   ", ""}, std::pair{"  Dev Broker ", "Dev Broker"}}) {
        SCOPED_TRACE(name);
        const auto named = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(
            QStringLiteral("/dev/branding"), io::ParseJson(QStringLiteral(R"({"brokerName":"%1"})").arg(QLatin1String(name)).toUtf8())));
        ASSERT_EQ(named.Status(), 200);
        Open();
        const QString before = window->Window()->title();
        ASSERT_FALSE(before.isEmpty());
        ASSERT_TRUE(SignIn());
        EXPECT_EQ(window->Window()->title(), *expected ? QString::fromLatin1(expected) : before);
    }
}

}  // namespace
}  // namespace ondel::test
