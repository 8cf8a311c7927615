/*
 * Loads the market watch panel over a real view model, drives it with mouse and key events, and
 * checks the view model, the panel's signals and the drawn items. Build must run first in each
 * test, because the scene does not exist before it and the helpers search that scene. Changes that
 * arrive through the event loop are awaited with a time limit instead of being read at once.
 */
#include "ViewScene.h"

#include "app/viewmodels/MainViewModel.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::app::test::ViewScene;

namespace {

// The view model needs a chart to talk to; this one reports itself live and ignores what it is
// told.
struct WatchFakeChart : ChartPanelSurface {
    bool live = true;
    bool IsLive() const override { return live; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

const QByteArray kScene = R"(
import QtQuick
import Ondel.App
MarketWatchPanel {}
)";

struct MarketWatchPanelFixture : ::testing::Test {
    // The order matters: the view model is constructed with the chart, and the scene comes last so
    // that it is destroyed before the view model its QML reads.
    WatchFakeChart chart;
    MainViewModel vm{chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::currentDateTimeUtc()};
    std::unique_ptr<ViewScene> scene;

    // Groups and rows are in place before the scene loads, so the panel starts with them. It
    // returns void because the ASSERT macros need that, and a failed one leaves only this helper.
    void Build(const QList<std::pair<QString, QStringList>>& groups, QSize size = {520, 400}) {
        auto& mw = *vm.MarketWatch();
        for (const auto& [title, symbols] : groups) {
            auto group = std::make_shared<MwLiveGroupViewModel>(title);
            for (const auto& s : symbols)
                group->Rows().Append(std::make_shared<MwLiveRowViewModel>(s, s, 5));
            mw.Groups().Append(group);
        }
        scene = std::make_unique<ViewScene>(kScene, QVariantMap{{"vm", QVariant::fromValue(&vm)}}, size);
        ASSERT_TRUE(scene->Root()) << scene->Errors().toStdString();
        // Rows are created after loading, so the first one is awaited; with no groups the wait
        // ends at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !scene->FindAll("QuoteRow").isEmpty() || groups.isEmpty(); }, 2000));
    }
    // Matches on the symbol of the row's view model, since all rows share one object name. Gives
    // null when no row has the symbol.
    QQuickItem* RowOf(const QString& symbol) const {
        for (auto* row : scene->FindAll("QuoteRow"))
            if (row->property("row").value<MwLiveRowViewModel*>() && row->property("row").value<MwLiveRowViewModel*>()->Symbol() == symbol)
                return row;
        return nullptr;
    }
    // Searches breadth first from the row itself, so of two items with the same name the one
    // nearer the row wins. The row must not be null.
    static QQuickItem* Part(QQuickItem* row, const QString& name) {
        QList<QQuickItem*> stack{row};
        while (!stack.isEmpty()) {
            auto* item = stack.takeFirst();
            if (item->objectName() == name)
                return item;
            stack.append(item->childItems());
        }
        return nullptr;
    }
    // Keys go to the window and reach whichever item has the focus, so the caller must focus the
    // field first.
    void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&scene->Window(), *c);
    }
    // A collapsed group may keep its row items, so only those shown on the screen are counted.
    int VisibleRows() const {
        int n = 0;
        for (auto* r : scene->FindAll("QuoteRow"))
            if (r->isVisible() && r->parentItem() && r->parentItem()->isVisible())
                ++n;
        return n;
    }
};

}  // namespace

TEST_F(MarketWatchPanelFixture, TicksUpdateTheRowAndFlashTheMove) {
    Build({{"FX", {"EURUSD", "GBPUSD"}}});
    auto* row = RowOf("EURUSD");
    ASSERT_TRUE(row);
    EXPECT_TRUE(Part(row, "NoFeed")->isVisible());
    EXPECT_FALSE(Part(row, "Bid")->isVisible());

    auto* model = vm.MarketWatch()->Find("EURUSD");
    // The first tick gives the second something to compare with: the bid rises from 1.08523 to
    // 1.08530, hence the up arrow. The spread is 1.08540 - 1.08530 = 0.00010, which is 10 points
    // at five decimals.
    model->Tick(1.08523, 1.08535, 0, 0);
    model->Tick(1.08530, 1.08540, 0, 0);
    EXPECT_EQ(Part(row, "Bid")->property("text").toString(), "1.08530");
    EXPECT_EQ(Part(row, "Spread")->property("text").toString(), "10");
    EXPECT_EQ(Part(row, "Arrow")->property("text").toString(), "\u25B2");
    EXPECT_FALSE(Part(row, "NoFeed")->isVisible());
    EXPECT_GT(Part(row, "Flash")->opacity(), 0.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Part(row, "Flash")->opacity() == 0.0; }, 1000));
}

TEST_F(MarketWatchPanelFixture, AGroupHeaderPressCollapsesTheGroupAndAsksToSaveIt) {
    Build({{"FX", {"EURUSD", "GBPUSD"}}, {"METALS", {"XAUUSD"}}});
    QSignalSpy collapsed(vm.MarketWatch(), &MarketWatchViewModel::CollapsedChanged);
    EXPECT_EQ(VisibleRows(), 3);
    // The first header belongs to FX. Closing it hides two of the three rows and leaves XAUUSD.
    scene->Click(scene->Find("GroupHeader"));
    EXPECT_EQ(collapsed.count(), 1);
    EXPECT_EQ(vm.MarketWatch()->CollapsedTitles(), QStringList{"FX"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return VisibleRows() == 1; }, 1000));

    // Searching opens the collapsed group's matches; clearing closes it again.
    auto* search = scene->Find("SearchBox");
    search->forceActiveFocus();
    // All three symbols contain "usd" in some case, so the collapsed FX group has to show its two
    // rows again.
    Type("usd");
    EXPECT_EQ(vm.MarketWatch()->Filter(), "usd");
    EXPECT_TRUE(QTest::qWaitFor([&] { return VisibleRows() == 3; }, 1000));
    // The filter is now "usdj", which none of the symbols contains.
    Type("j");
    EXPECT_TRUE(QTest::qWaitFor([&] { return VisibleRows() == 0; }, 1000));
    // Box and filter are both cleared by hand, so the step does not depend on a text set from code
    // reaching the filter.
    search->setProperty("text", "");
    vm.MarketWatch()->SetFilter("");
    EXPECT_TRUE(QTest::qWaitFor([&] { return VisibleRows() == 1; }, 1000));
    // The search opened the group for display only; the stored collapsed titles did not change.
    EXPECT_EQ(vm.MarketWatch()->CollapsedTitles(), QStringList{"FX"});
}

TEST_F(MarketWatchPanelFixture, RowPressesAndTheColumnsMenu) {
    Build({{"FX", {"EURUSD"}}});
    auto* panel = scene->Root();
    // These signals are declared in QML, so they are named by text; there is no C++ member to
    // point at.
    QSignalSpy symbol(panel, SIGNAL(symbolRequested(QString)));
    QSignalSpy order(panel, SIGNAL(newOrderRequested(QString)));
    QSignalSpy columns(panel, SIGNAL(columnsChanged()));
    auto* row = RowOf("EURUSD");
    scene->Click(row);
    ASSERT_EQ(symbol.count(), 1);
    EXPECT_EQ(symbol.at(0).at(0).toString(), "EURUSD");
    // Without the pause the click above could join the next press into an early double-click.
    QTest::qWait(400);
    scene->DoubleClick(row);
    ASSERT_EQ(order.count(), 1);
    EXPECT_EQ(order.at(0).at(0).toString(), "EURUSD");

    // Taken after the double-click, whose presses may have requested the symbol too; only the
    // right-click must add nothing.
    const int symbolsBefore = symbol.count();
    scene->Click(row, Qt::RightButton);
    auto* menu = panel->property("live").value<QQuickItem*>()->property("rowMenu").value<QObject*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("visible").toBool(); }, 1000));
    EXPECT_EQ(symbol.count(), symbolsBefore);
    EXPECT_EQ(menu->property("symbol").toString(), "EURUSD");

    QObject* spreadItem = menu->findChild<QObject*>("ColSpread");
    ASSERT_TRUE(spreadItem);
    EXPECT_TRUE(spreadItem->property("checked").toBool());
    // Emits the item's signal directly, so no menu geometry is involved.
    QMetaObject::invokeMethod(spreadItem, "triggered");
    EXPECT_EQ(columns.count(), 1);
    EXPECT_FALSE(vm.MarketWatch()->ShowSpread());
    EXPECT_FALSE(scene->Find("SprdHeading")->isVisible());
    EXPECT_FALSE(Part(row, "Spread")->isVisible());
    EXPECT_FALSE(spreadItem->property("checked").toBool());
}

TEST_F(MarketWatchPanelFixture, TheAddPopupFiltersByDescriptionAndAsksToAdd) {
    Build({{"FX", {"EURUSD"}}});
    auto* panel = scene->Root();
    QSignalSpy add(panel, SIGNAL(addRequested(QString)));
    auto* live = panel->property("live").value<QQuickItem*>();
    auto* popup = live->property("addPopup").value<QObject*>();
    // "gold" occurs only in the second description, not in XAUUSD, so finding it proves that
    // descriptions are searched.
    const QVariantList candidates{QVariantMap{{"symbol", "USDJPY"}, {"description", "US Dollar vs Yen"}},
                                  QVariantMap{{"symbol", "XAUUSD"}, {"description", "Gold"}}};
    QMetaObject::invokeMethod(panel, "setAddCandidates", Q_ARG(QVariant, QVariant(candidates)));
    scene->Click(scene->Find("AddSymbolButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 1000));
    auto* search = scene->Find("AddSearch");
    ASSERT_TRUE(search);
    EXPECT_TRUE(QTest::qWaitFor([&] { return search->hasActiveFocus(); }, 1000));
    Type("gold");
    auto* items = scene->Find("AddItems");
    EXPECT_TRUE(QTest::qWaitFor([&] { return items->property("count").toInt() == 1; }, 1000));
    Type("x");
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene->Find("AddEmpty")->isVisible(); }, 1000));
    EXPECT_EQ(scene->Find("AddEmpty")->property("text").toString(), "no match");

    // Escape closes; reopening starts with an empty search and every candidate.
    QTest::keyClick(&scene->Window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->property("opened").toBool(); }, 1000));
    // The popup stops counting as opened when its closing begins; the pause lets the closing
    // finish before the button is pressed again.
    QTest::qWait(400);
    scene->Click(scene->Find("AddSymbolButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->property("opened").toBool(); }, 1000));
    EXPECT_EQ(search->property("text").toString(), "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return items->property("count").toInt() == 2; }, 1000));
    QQuickItem* first = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The list's content item can hold other children, so the first entry is recognised by its
        // place at the top and a real height.
        for (auto* child : items->property("contentItem").value<QQuickItem*>()->childItems())
            if (child->height() > 0 && child->y() == 0)
                first = child;
        return first != nullptr;
    }, 1000));
    EXPECT_EQ(first->width(), 260);
    scene->Click(first);
    ASSERT_EQ(add.count(), 1);
    EXPECT_EQ(add.at(0).at(0).toString(), "USDJPY");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->property("opened").toBool(); }, 1000));
}

TEST_F(MarketWatchPanelFixture, TheListEndsOnAWholeRowAndTitleMarksFollowTheFeed) {
    QStringList many;
    // Forty rows of 22 plus the 20-high header make 900 pixels, three times the window height, so
    // the list must be cut.
    for (int i = 0; i < 40; ++i)
        many << QStringLiteral("SYM%1").arg(i);
    Build({{"FX", many}}, {520, 300});
    auto* clip = scene->Find("ClipBox");
    ASSERT_TRUE(QTest::qWaitFor([&] { return clip->clip(); }, 1000));
    // Rows are 22 high under a 20-high group header: the shown height ends on one of their bottoms.
    const double h = clip->height();
    // For example, eleven whole rows give 20 + 11 * 22 = 262, and the remainder is zero.
    EXPECT_EQ(std::fmod(h - 20, 22.0), 0.0) << h;
    EXPECT_LE(h, 300 - clip->mapToScene({0, 0}).y() + 0.5);

    EXPECT_TRUE(scene->Find("Clock")->isVisible());
    // A stale feed replaces the clock with the two marks.
    vm.SetFeedStale(true);
    vm.SetFeedStaleText("stale since 10:02");
    vm.SetLastKnown("LAST KNOWN \u00B7 09:58 UTC");
    EXPECT_TRUE(scene->Find("StaleMark")->isVisible());
    EXPECT_TRUE(scene->Find("LastKnownMark")->isVisible());
    EXPECT_FALSE(scene->Find("Clock")->isVisible());
}
