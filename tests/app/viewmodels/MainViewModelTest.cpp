/*
 * Tests the main window's view model against a fake chart that records what it is told. Setters on
 * the view model feed derived texts such as the badge, the hotkey hint and the status line, and
 * the tests read those back or count their change signals. Some results leave through the chart
 * instead: the subtitle once the window is live, and the margin zone when the account figures
 * change. The clock is a fixed instant passed to the constructor, so the session rows don't depend
 * on when the tests run.
 */
#include "app/viewmodels/MainViewModel.h"
#include "shared/client/StatusLine.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondel::app;

namespace {

struct MainFakeChart : ChartPanelSurface {
    bool live = false;
    QString sub;
    // Keeps each call in order rather than the latest value, so a repeated or extra zone change
    // shows up in a comparison.
    QList<int> zones;
    bool IsLive() const override { return live; }
    void SetChartSub(const QString& text) override { sub = text; }
    void SetMarginZone(int zone) override { zones.append(zone); }
};

const QDateTime Noon = QDateTime::fromString("2026-03-04T12:00:00Z", Qt::ISODate);  // a Wednesday

// The view model is built with a reference to the chart, so the chart must stay declared first:
// members are constructed in this order and destroyed in reverse.
struct Window {
    MainFakeChart chart;
    MainViewModel vm{chart, {"Acme", "ACM> ", "Acme Markets", false}, Noon};

    void GoLive(bool on) {
        // Set the chart's own flag before notifying, so that code asking IsLive during the
        // callback gets the new state.
        chart.live = on;
        vm.OnIsLiveChangedCore(on);
    }
};

}  // namespace

TEST(MainView, ShowsTheBadgeOnlyWhileLive) {
    Window w;
    EXPECT_EQ(w.vm.AccountMode(), "DEMO");
    EXPECT_EQ(w.vm.AccountBadge(), "");
    QSignalSpy badge(&w.vm, &MainViewModel::AccountBadgeChanged);
    w.GoLive(true);
    EXPECT_EQ(badge.size(), 1);
    EXPECT_EQ(w.vm.AccountBadge(), "DEMO");
    EXPECT_TRUE(w.vm.AccountBadgeDemo());
    // The mode is trimmed and upper-cased before it is matched. A mode other than demo or live,
    // such as contest below, leaves the badge blank even while live.
    w.vm.SetAccountMode(" live ");
    EXPECT_EQ(w.vm.AccountBadge(), "LIVE");
    EXPECT_TRUE(w.vm.AccountBadgeLive());
    w.vm.SetAccountMode("contest");
    EXPECT_EQ(w.vm.AccountBadge(), "");
    EXPECT_EQ(w.vm.BrandName(), "ACME");
    EXPECT_EQ(w.vm.CommandPrefix(), "ACM> ");
}

TEST(MainView, MakesInitialsFromTheUsersName) {
    struct Case { QString name; QString initials; };
    // Two or more words give the first and last initials, so the middle name is skipped; one word
    // gives its first two letters. A lone letter keeps its case, a leading digit stands alone, and
    // blanks give nothing.
    const Case cases[] = {{"john smith", "JS"}, {"Ann", "AN"}, {"mary jane watson", "MW"}, {"x", "x"}, {"7even", "7"}, {"", ""}, {"   ", ""}};
    Window w;
    for (const auto& c : cases) {
        w.vm.SetUserName(c.name);
        EXPECT_EQ(w.vm.UserInitials(), c.initials) << c.name.toStdString();
    }
}

TEST(MainView, HintsTheHotkeysAndNamesTheSmartScope) {
    Window w;
    EXPECT_EQ(w.vm.HotkeyHint(), "set hotkey: 1, b, Ctrl+Shift+B\u2026");
    w.vm.SetStmEnabled(true);
    // Enabling the hotkeys doesn't change the hint while no key is set; the on/off state starts to
    // matter once a key exists.
    EXPECT_EQ(w.vm.HotkeyHint(), "set hotkey: 1, b, Ctrl+Shift+B\u2026");
    w.vm.SetBuyHotkey("Ctrl+B");
    EXPECT_EQ(w.vm.HotkeyHint(), "hotkeys: instant market orders with the SL / TP above");
    w.vm.SetStmEnabled(false);
    EXPECT_EQ(w.vm.HotkeyHint(), "hotkeys paused: switched off");
    // Index 0 and indexes outside the choices, 3 and -1, fall back to the widest scope.
    for (int i : {0, 3, -1}) {
        w.vm.SetStmDirectionIndex(i);
        EXPECT_EQ(w.vm.SmartScope(), "ALL");
    }
    w.vm.SetStmDirectionIndex(2);
    EXPECT_EQ(w.vm.SmartScope(), "SELL");
}

TEST(MainView, TitlesTheChartAndItsLiveSubtitle) {
    Window w;
    w.vm.SetChartSymbol("EURUSD");
    EXPECT_EQ(w.vm.ChartHeaderText(), "EURUSD");
    EXPECT_EQ(w.chart.sub, "");  // not live yet
    w.vm.SetChartSymbolDescription("Euro vs Dollar");
    EXPECT_EQ(w.vm.ChartHeaderText(), "EURUSD  Euro vs Dollar");
    w.GoLive(true);
    // Going live pushes the subtitle that was held back, without another symbol change. It joins
    // its parts with a dot, whereas the header uses two spaces.
    EXPECT_EQ(w.chart.sub, "EURUSD \u00B7 Euro vs Dollar");
    QSignalSpy header(&w.vm, &MainViewModel::ChartHeaderTextChanged);
    w.vm.SetChartSymbol("EURUSD");
    EXPECT_EQ(header.size(), 0);
}

TEST(MainView, SplitsTheStatusLineIntoBrokerAndState) {
    struct Case { QString state; QString broker; QString tail; bool isBrand; };
    // Text before the dot is the broker, compared with the brand ignoring case but shown as
    // received. Without a dot the brand stands in and the whole text is the state, trimmed and
    // recased, so CONNECTING becomes Connecting; an empty state reads Offline.
    const Case cases[] = {
        {"OtherFX \u00B7 connected", "OtherFX", "\u00B7 connected", false},
        {"  CONNECTING  ", "Acme Markets", "\u00B7 Connecting", true},
        {"", "Acme Markets", "\u00B7 Offline", true},
        {"x", "Acme Markets", "\u00B7 X", true},
        {"acme markets \u00B7 live", "acme markets", "\u00B7 live", true},
    };
    Window w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state.toStdString());
        w.vm.SetConnectionState(c.state);
        EXPECT_EQ(w.vm.StatusBroker(), c.broker);
        EXPECT_EQ(w.vm.StatusTail(), c.tail);
        EXPECT_EQ(w.vm.StatusBrokerIsBrand(), c.isBrand);
        EXPECT_EQ(w.vm.StatusBrokerIsText(), !c.isBrand);
    }
    // With no broker to show, the state comes back without the leading dot.
    EXPECT_EQ(ondel::client::StatusLine::Compose("Offline", ""), std::make_pair(QString(), QString("Offline")));
}

TEST(MainView, FillsTheFunctionKeysAndSessionsAndWiresTheMarginBanner) {
    Window w;
    QAbstractItemModelTester keys(&w.vm.LiveFKeys(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester sessions(&w.vm.SessionRows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(w.vm.LiveFKeys().Count(), 11);
    // F10 is left out of the list, so F11 sits at index 9 instead of 10.
    EXPECT_EQ(w.vm.LiveFKeys().At(9), (FKeyItem{"F11", "LAYOUT"}));
    for (const FKeyItem& k : w.vm.LiveFKeys().Items())
        EXPECT_NE(k.Key, "F10");
    ASSERT_EQ(w.vm.SessionRows().Count(), 4);
    EXPECT_EQ(w.vm.SessionRows().At(2), (KeyRow{"LONDON", "OPEN", "ok"}));
    EXPECT_EQ(w.vm.SessionRows().At(1).ColorKey, "dim");  // Tokyo closed at 12:00 UTC
    EXPECT_EQ(w.vm.HeaderRowHeight(), 28);

    AccountViewModel::Figures f;
    f.HasMarginLevel = true;
    f.MarginLevel = 40;
    f.MarginCallLevel = 100;
    f.StopOutLevel = 50;
    w.vm.AccountPanel()->Set(f);
    // A level of 40 is below both the margin call at 100 and the stop out at 50, which gives zone
    // 2. The list has one entry, so the chart is told once and passes through no milder zone.
    EXPECT_EQ(w.chart.zones, (QList<int>{2}));
}

TEST(MainView, SettingTheSameValueRaisesNothing) {
    Window w;
    QSignalSpy mode(&w.vm, &MainViewModel::AccountModeChanged);
    QSignalSpy badge(&w.vm, &MainViewModel::AccountBadgeChanged);
    w.vm.SetAccountMode("DEMO");
    // The avatar starts out null, so setting another null image is no change.
    w.vm.SetUserAvatar(QImage());
    EXPECT_EQ(mode.size() + badge.size(), 0);
    QImage avatar(4, 4, QImage::Format_ARGB32);
    // A QImage made from a size has uninitialised pixels, so it is filled before use.
    avatar.fill(Qt::red);
    w.vm.SetUserAvatar(avatar);
    EXPECT_TRUE(w.vm.HasUserAvatar());
}
