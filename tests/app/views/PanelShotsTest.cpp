/*
 * Draws the side panels and the window chrome from fixed figures, once in the dark and once in the
 * light theme. Each test fills its view models one time and then makes a fresh scene per theme
 * over the same data. A scene is grabbed only after the expected number of rows exists, and the
 * image must not be empty. The theme is shared by the whole process, so both tests put it back to
 * dark at the end.
 */
#include "ViewScene.h"

#include "app/viewmodels/AccountDetailsViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/SwitchAccountViewModel.h"
#include "shared/io/Json.h"
#include "shared_ui/ThemeService.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::app::test::ViewScene;
using ondel::ui::ThemeService;

namespace {

// The panels are drawn without a chart, so its calls are accepted and dropped.
struct ShotChart : ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

// The side panels side by side in one window, filled with a small fixed desk.
const QByteArray kShotScene = R"(
import QtQuick
import Ondel.Ui
import Ondel.App
Rectangle {
    id: root
    property MainViewModel vm
    color: Theme.BrushBg
    MarketWatchPanel { x: 0; y: 0; width: 430; height: 340; vm: root.vm }
    AccountPanel { x: 440; y: 0; width: 300; height: 340; vm: root.vm }
    EcoPanel { x: 750; y: 0; width: 420; height: 340; vm: root.vm }
    StatusBar { x: 0; y: 350; width: 1170; vm: root.vm }
}
)";

}  // namespace

// With ONDEL_SCREENSHOT_DIR set the panels are saved as panels-dark.png and panels-light.png.
TEST(PanelShots, EveryPanelDrawsInBothThemes) {
    ShotChart chart;
    MainViewModel vm(chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::currentDateTimeUtc());
    auto& mw = *vm.MarketWatch();
    const QList<std::tuple<QString, QStringList>> groups = {{"FX", {"EURUSD", "GBPUSD", "USDJPY", "AUDCAD"}}, {"METALS", {"XAUUSD", "XAGUSD"}}};
    for (const auto& [title, symbols] : groups) {
        auto group = std::make_shared<MwLiveGroupViewModel>(title);
        // Metals and yen pairs are given 3 digits, the rest 5: XAUUSD and USDJPY get 3, EURUSD
        // gets 5.
        for (const auto& s : symbols)
            group->Rows().Append(std::make_shared<MwLiveRowViewModel>(s, s, s.startsWith("XA") || s.endsWith("JPY") ? 3 : 5));
        mw.Groups().Append(group);
    }
    mw.SetClock("10:42:07 UTC");
    mw.Find("EURUSD")->SetDay(1.0850, 1.0870, 1.0830);
    // The second tick gives the row a direction: EURUSD rises from 1.08523 to 1.08530, and GBPUSD
    // below falls from 1.27050 to 1.27021.
    mw.Find("EURUSD")->Tick(1.08523, 1.08535, 0, 0);
    mw.Find("EURUSD")->Tick(1.08530, 1.08541, 0, 0);
    mw.Find("GBPUSD")->SetDay(1.2710, 1.2740, 1.2690);
    mw.Find("GBPUSD")->Tick(1.27050, 1.27066, 0, 0);
    mw.Find("GBPUSD")->Tick(1.27021, 1.27037, 0, 0);
    // Rows with less data are drawn as well: USDJPY has a quote but no day figures, while AUDCAD
    // and XAGUSD have no quote at all.
    mw.Find("USDJPY")->Tick(151.204, 151.219, 0, 0);
    mw.Find("XAUUSD")->SetDay(2390, 2412, 2384);
    mw.Find("XAUUSD")->Tick(2401.125, 2401.475, 0, 0);
    mw.Find("XAUUSD")->SetIsSelected(true);

    // The figures agree with each other: 10,250.50 + 229.75 = 10,480.25 equity, less 2,100 margin
    // leaves 8,380.25 free, and 10,480.25 / 2,100 gives a level of 499.06%. Change them together,
    // because the gauge check below uses the same margin and equity.
    AccountViewModel::Figures f;
    f.Balance = 10250.5;
    f.Equity = 10480.25;
    f.OpenPnl = 229.75;
    f.MarginUsed = 2100;
    f.FreeMargin = 8380.25;
    f.HasMarginLevel = true;
    f.MarginLevel = 499.06;
    f.DayPnl = -35.2;
    f.WeekPnl = 410;
    f.MarginCallLevel = 100;
    f.StopOutLevel = 50;
    f.Currency = "USD";
    vm.AccountPanel()->Set(f);

    // The rows cover each kind of entry: a past one with all three values, the next one with a
    // dash for its first value, and future ones with no values. Their states are given outright,
    // so the result does not depend on the time of the run.
    vm.LiveEcoRows().Append(std::make_shared<EcoRow>("09:30", "Retail Sales m/m", "HIGH", "Month over month change in retail sales.", "GBP",
                                                     "0.4% / 0.3% / 0.1%", ondel::trading::CalendarRowState::Past, QDateTime()));
    vm.LiveEcoRows().Append(std::make_shared<EcoRow>("12:30", "Core CPI m/m", "HIGH", "", "USD", "– / 0.3% / 0.4%",
                                                     ondel::trading::CalendarRowState::Next, QDateTime()));
    vm.LiveEcoRows().Append(std::make_shared<EcoRow>("14:00", "Consumer Sentiment", "MED", "", "USD", "", ondel::trading::CalendarRowState::Future,
                                                     QDateTime()));
    vm.LiveEcoRows().Append(std::make_shared<EcoRow>("23:50", "Trade Balance", "LOW", "", "JPY", "", ondel::trading::CalendarRowState::Future,
                                                     QDateTime()));
    // Fits the fixed clock: from 10:42 to the 12:30 entry is 1 hour 48 minutes.
    vm.SetEcoNext("NEXT \u00B7 USD Core CPI m/m \u00B7 in 1h 48m");
    vm.SetConnectionState("Acme Markets \u00B7 Live");
    vm.SetIsStreamConnected(true);
    vm.SetUtcClock("10:42:07 UTC");
    vm.SetSessionsText("LON \u00B7 NY");
    vm.SetPingText("Ping 23 ms");
    vm.SetUpdateText("downloading v2.4.1\u2026 40%");

    // Empty when the variable is not set: the panels are still drawn and checked, only the saving
    // is left out.
    const QString shots = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    for (const QString variant : {"dark", "light"}) {
        SCOPED_TRACE(variant.toStdString());
        // Applied before the scene is made, so the QML starts out in the right colours.
        ThemeService::Apply(variant, false, nullptr);
        // Made inside the loop, so each theme's scene is gone before the next theme is applied,
        // while the view model carries over.
        ViewScene scene(kShotScene, {{"vm", QVariant::fromValue(&vm)}}, {1180, 380});
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        // Four FX rows and two metals.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scene.FindAll("QuoteRow").size() == 6; }, 2000));
        // Gives the layout and anything animated at loading time to come to rest before the gauge
        // is measured and the picture taken.
        QTest::qWait(300);
        // Made after the figures arrived, the panel still fills its gauge: margin 2,100 of equity 10,480.25.
        QQuickItem* fill = scene.FindAll("LiveGauge").value(0);
        // An empty search gives a null item, so a missing gauge fails here and is not dereferenced
        // below.
        ASSERT_TRUE(fill && fill->parentItem());
        // Compared as a share of the parent's width, about 0.20, so the check holds at whatever
        // pixel size the gauge has.
        EXPECT_NEAR(fill->width() / fill->parentItem()->width(), 2100 / 10480.25, 0.01);
        const QImage image = scene.Window().grabWindow();
        EXPECT_FALSE(image.isNull());
        if (!shots.isEmpty()) {
            // QImage does not create folders: the directory must already exist, or the save and
            // with it the test fails.
            EXPECT_TRUE(image.save(QDir(shots).filePath(QStringLiteral("panels-%1.png").arg(variant))));
        }
    }
    // Tests that run later in this process would otherwise inherit the light theme.
    ThemeService::Apply("dark", false, nullptr);
}

namespace {

// The chrome: top bar and tape across the top, the account details and switcher cards below.
const QByteArray kChrome = R"(
import QtQuick
import Ondel.Ui
import Ondel.App
Rectangle {
    id: root
    property MainViewModel vm
    property AccountDetailsViewModel details
    property SwitchAccountViewModel switcher
    color: Theme.BrushBg
    TopBar { id: bar; width: parent.width; vm: root.vm }
    Tape { y: bar.height; width: parent.width; vm: root.vm }
    AccountDetailsPanel { x: 40; y: 110; vm: root.details }
    SwitchAccountPanel { x: 480; y: 110; vm: root.switcher }
}
)";

// Stands in for the request for linked accounts. It has nothing to wait for, so it completes with
// its three accounts as soon as it runs.
QCoro::Task<ondel::api::ApiResult<QList<ondel::api::LinkedAccount>>> ShotLinked() {
    QList<ondel::api::LinkedAccount> list;
    // The last account has an empty plan, so the card is also drawn for an account without one.
    // The current account, 1001, is not in the list.
    for (const auto& [number, plan] : {std::pair{"2002", "Pro"}, std::pair{"3003", "Standard"}, std::pair{"4004", ""}}) {
        ondel::api::LinkedAccount a;
        a.AccountNumber = number;
        a.AccountMode = "LIVE";
        a.Plan = plan;
        a.FullName = "Ann Lee";
        list.append(a);
    }
    co_return ondel::api::ApiResult<QList<ondel::api::LinkedAccount>>::Success(list, 200);
}

}  // namespace

// With ONDEL_SCREENSHOT_DIR set the chrome is saved as chrome-dark.png and chrome-light.png.
TEST(PanelShots, ChromeDrawsInBothThemes) {
    ShotChart chart;
    MainViewModel vm(chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::currentDateTimeUtc());
    vm.SetChartSymbol("EURUSD");
    vm.SetChartSymbolDescription("Euro vs US Dollar");
    vm.SetTopDate("THU 17 DEC");
    vm.SetTopTime("10:42:07");
    vm.SetAccountNumber("1001");
    vm.SetAccountMode("LIVE");
    // These are finished texts; they repeat the equity and margin level of the first test.
    vm.SetEquityLabel("EQUITY USD");
    vm.SetEquityText("10,480.25");
    vm.SetMarginLevelText("499.06%");
    vm.SetUserName("Ann Lee");
    // The last field says whether the price is up. It is given separately from the change text, so
    // keep it in line with the sign.
    const QList<std::tuple<QString, QString, QString, bool>> tape = {{"EURUSD", "1.08530", "+0.12%", true},
                                                                      {"GBPUSD", "1.27021", "-0.08%", false},
                                                                      {"USDJPY", "151.204", "+0.31%", true},
                                                                      {"XAUUSD", "2401.12", "-0.45%", false}};
    for (const auto& [symbol, price, change, up] : tape)
        vm.LiveTape().Append(std::make_shared<TapeItemViewModel>(symbol, price, change, up));

    // Declared outside the loop, so the cards' view models outlive both scenes that show them.
    AccountDetailsViewModel details;
    const auto doc = ondel::io::JsonDocument::Parse(QByteArray(
        R"({"fullName":"Ann Lee","accountPlan":{"name":"Pro"},"leverage":500,"currency":"USD","marginCallLevel":100,"stopOutLevel":50})"));
    details.Set(doc.Root(), "1001", "Acme-Live");
    SwitchAccountViewModel switcher("Acme", QImage());
    switcher.SetCurrent({"1001", "Ann Lee", "Pro", false, "USD", 10250.5});
    // Started once for both themes. The result is not awaited here; the wait for the account rows
    // below covers it.
    switcher.LoadAsync(&ShotLinked);

    const QString shots = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    for (const QString variant : {"dark", "light"}) {
        SCOPED_TRACE(variant.toStdString());
        ThemeService::Apply(variant, false, nullptr);
        ViewScene scene(kChrome,
                        {{"vm", QVariant::fromValue(&vm)},
                         {"details", QVariant::fromValue(&details)},
                         {"switcher", QVariant::fromValue(&switcher)}},
                        {1180, 520});
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        // One row for each linked account; the current account does not count among them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scene.FindAll("AccountRow").size() == 3; }, 2000));
        // As in the first test, a pause for the picture to come to rest.
        QTest::qWait(300);
        const QImage image = scene.Window().grabWindow();
        EXPECT_FALSE(image.isNull());
        if (!shots.isEmpty()) {
            // A file name per theme keeps the second picture from overwriting the first.
            EXPECT_TRUE(image.save(QDir(shots).filePath(QStringLiteral("chrome-%1.png").arg(variant))));
        }
    }
    // Dark again for whatever test follows.
    ThemeService::Apply("dark", false, nullptr);
}
