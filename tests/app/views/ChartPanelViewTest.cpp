/*
 * Loads the real chart panel in a scene over a model that the tests write directly, then checks
 * what is visible and which requests the panel emits. Build creates the scene and waits for the
 * layout, so positions and sizes are ready before a test looks up items or clicks. State set
 * before Build is there when the items are created, and state set later reaches them through
 * bindings. Where a result needs further layout passes, the test polls for it with a time limit.
 */
#include "ViewScene.h"
#include "support/QuickClick.h"

#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/views/ChartPanel.h"
#include "shared/trading/account/MarginLevels.h"
#include "shared_ui/ThemeService.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using ondel::app::ChartPanel;
using ondel::trading::MarginZone;

// The chart panel alone over a model the test writes, as the coordinator and the feed would.
struct ChartPanelView : ::testing::Test {
    // The order of these three members matters: the chart model is built from the ticket, and the
    // scene, which is bound to the model, has to be destroyed first.
    ondel::app::OrderTicketViewModel ticket;
    ondel::app::ChartPanelViewModel vm{ticket};
    std::unique_ptr<ondel::app::test::ViewScene> scene;

    void Build(QSize size = {1000, 640}) {
        scene = std::make_unique<ondel::app::test::ViewScene>(
            "import Ondel.App\nChartPanel {}", QVariantMap{{"vm", QVariant::fromValue(&vm)}}, size);
        ASSERT_TRUE(scene->Root()) << scene->Errors().toStdString();
        ondel::test::WaitForLayout(&scene->Window());
    }
    ChartPanel* Panel() { return qobject_cast<ChartPanel*>(scene->Root()); }
    // A missing item counts as not shown, and so does a visible one without width. isVisible also
    // takes hidden ancestors into account.
    bool Shown(const QString& name) {
        QQuickItem* item = scene->Find(name);
        return item && item->isVisible() && item->width() > 0;
    }
};

TEST_F(ChartPanelView, TheMarginBannerShowsOverTheChartOrOnTheFocusedCellOnly) {
    Build();
    vm.SetMarginZone(MarginZone::StopOut);
    EXPECT_TRUE(Shown("MarginBannerSingle"));
    // In grid mode the banner leaves the whole-chart place and moves to the focused cell, so with
    // no cell focused it appears nowhere.
    vm.SetIsGridMode(true);
    EXPECT_FALSE(Shown("MarginBannerSingle"));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Shown(QStringLiteral("MarginBannerCell%1").arg(i))) << "no cell focused";
    vm.GridCell(1).SetIsFocused(true);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Shown(QStringLiteral("MarginBannerCell%1").arg(i)), i == 1) << i;
    // These values fill the cells for the screenshots below.
    vm.GridCell(1).SetSymbol("EURUSD");
    vm.GridCell(1).SetPriceText("1.08421");
    vm.GridCell(1).SetPriceLive(true);
    vm.GridCell(1).SetTimeframe("M15");
    vm.GridCell(0).SetSymbol("XAUUSD");
    vm.GridCell(2).SetStatus("loading\u2026");
    vm.SetMarginZone(MarginZone::MarginCall);
    for (const char* theme : {"dark", "light"}) {
        ondel::ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
        scene->Shoot(QStringLiteral("chart-grid-banner-%1").arg(QString::fromLatin1(theme)));
    }
    // The theme is shared by the whole process, so it is put back to dark for the tests that
    // follow.
    ondel::ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
}

// A cell's timeframe chip focuses the cell before it asks for the timeframe; its symbol button lists the cell's
// symbols from an empty search and focuses the cell once.
TEST_F(ChartPanelView, ACellsHeaderFocusesItBeforeItAsks) {
    vm.SetIsGridMode(true);
    vm.GridCell(3).SetAvailableSymbols({"EURUSD", "GBPUSD", "XAUUSD"});
    Build();
    QStringList order;
    // All three signals write to one list, because the order between them is what is tested;
    // separate spies would lose it.
    QObject::connect(Panel(), &ChartPanel::CellFocusRequested, [&](int i) { order << QStringLiteral("focus %1").arg(i); });
    QObject::connect(Panel(), &ChartPanel::CellTimeframeRequested,
                     [&](int i, const QString& tf) { order << QStringLiteral("tf %1 %2").arg(i).arg(tf); });
    QObject::connect(Panel(), &ChartPanel::CellSymbolRequested,
                     [&](int i, const QString& s) { order << QStringLiteral("symbol %1 %2").arg(i).arg(s); });
    QList<QQuickItem*> chips = scene->FindAll("CellTf_H4");
    ASSERT_EQ(chips.size(), 4);
    // The timeframe request acts on a cell that must have focus already, so focus comes first in
    // the list.
    scene->Click(chips[3]);
    EXPECT_EQ(order, QStringList({"focus 3", "tf 3 H4"}));

    order.clear();
    QList<QQuickItem*> buttons = scene->FindAll("SymbolButton");
    ASSERT_EQ(buttons.size(), 4);
    scene->Click(buttons[3]);
    // Opening the symbol list only focuses the cell; no symbol is requested before one is chosen.
    EXPECT_EQ(order, QStringList({"focus 3"}));
    EXPECT_EQ(vm.GridCell(3).ShownSymbols(), vm.GridCell(3).AvailableSymbols());
}

// The text a chip shows: its own, or its label's.
QString ChipText(QQuickItem* chip) {
    // The markers in brackets make a missing chip, or one without text, readable in a failure
    // message.
    if (!chip)
        return QStringLiteral("(none)");
    // property() gives an invalid value when the item has no such property, which tells a chip
    // without its own text from one whose text is empty.
    if (chip->property("text").isValid())
        return chip->property("text").toString();
    for (QQuickItem* child : chip->childItems())
        if (child->property("text").isValid())
            return child->property("text").toString();
    return QStringLiteral("(no text)");
}

// The tool row and the grid cells read every timeframe alike.
TEST_F(ChartPanelView, TimeframeChipsReadOneFormOnTheToolRowAndInTheCells) {
    vm.SetIsGridMode(true);
    Build();
    int compared = 0;
    for (const char* tf : {"M1", "M5", "M15", "M30", "H1", "H4", "D1"}) {
        const QString code = QString::fromLatin1(tf);
        const QString tool = ChipText(scene->Find("Tf_" + code));
        const QList<QQuickItem*> cells = scene->FindAll("CellTf_" + code);
        ASSERT_EQ(cells.size(), 4) << tf;
        for (QQuickItem* cell : cells)
            EXPECT_EQ(ChipText(cell).toStdString(), tool.toStdString()) << tf;
        ++compared;
    }
    EXPECT_EQ(compared, 7);
    // Fixes the form itself, number before unit; the loop alone shows just that the places agree.
    EXPECT_EQ(ChipText(scene->Find("Tf_M15")), "15M");
}

// The header drops VOL below 680 pixels; a narrow tool row compacts the legend, a wide one shows it whole.
TEST_F(ChartPanelView, TheHeaderAndLegendFitTheWidth) {
    vm.SetChartVol("1.2K");
    vm.SetChartOpen("2351.20");
    vm.SetChartHigh("2358.75");
    vm.SetChartLow("2349.10");
    vm.SetChartLast("2356.40");
    vm.SetChartCandleChange("+5.20 (+0.22%)");
    Build({1200, 500});
    EXPECT_TRUE(Panel()->HdrVolShown());
    // The tier settles after the texts have been laid out, so the test polls instead of reading it
    // once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel()->LegendTier() == 0; }, 1000));
    EXPECT_TRUE(Shown("LegendChange"));
    // One pixel below the limit of 680.
    scene->Window().resize(679, 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Panel()->HdrVolShown(); }, 1000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel()->LegendTier() > 0; }, 1000));
    EXPECT_FALSE(Shown("LegendChange"));
    // Widening must undo both steps: the legend starts again from tier 0 on a resize instead of
    // staying compact.
    scene->Window().resize(1400, 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel()->LegendTier() == 0 && Panel()->HdrVolShown(); }, 1000));
}

}  // namespace
