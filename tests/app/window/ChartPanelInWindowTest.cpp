#include "WindowFixture.h"

#include "app/services/ChartFeed.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/StudyToggleViewModel.h"
#include "app/views/ChartPanel.h"
#include "shared_ui/ThemeService.h"
#include "support/QuickClick.h"

#include <QQuickItem>
#include <QSignalSpy>

namespace ondel::test {
namespace {

// The chart panel in the real main window, signed in to the dev server through the program's own start-up.
class ChartPanelInWindowTest : public WindowFixture {
protected:
    QStringList ExtraServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0")}; }

    app::ChartPanel* Panel() { return qobject_cast<app::ChartPanel*>(window->Find(QStringLiteral("ChartPanelView"))); }
    app::ChartPanelViewModel& Vm() { return window->ChartPanel(); }
    // The panel's items first, then the window's (open menus live in its overlay layer).
    QQuickItem* Item(const QString& name) {
        QQuickItem* found = FindIn(Panel(), name);
        return found ? found : FindIn(window->Window()->contentItem(), name);
    }
    QString Text(const QString& name) {
        QQuickItem* item = Item(name);
        return item ? item->property("text").toString() : QString();
    }
    bool Shown(const QString& name) {
        QQuickItem* item = Item(name);
        return item && item->isVisible() && item->width() > 0 && item->height() > 0;
    }
    void Press(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
        QQuickItem* item = Item(name);
        ASSERT_TRUE(item && item->isVisible()) << name.toStdString();
        QTest::mouseClick(window->Window(), button, {}, PlacedCentre(item));
        QCoreApplication::processEvents();
    }
    void Market(double bid) { MoveMarket(window->Vm().Ticket()->Symbol(), bid, bid + 0.0002); }
    void BothThemes(const QString& name) {
        for (const char* theme : {"dark", "light"}) {
            ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
            Shot(name + u'-' + QString::fromLatin1(theme));
        }
        ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
    }
};

// Signed in, the panel shows its chart with the tool row and the one-click strip, whose prices are the ticket's
// and follow the market; the header carries the panel's number and code.
TEST_F(ChartPanelInWindowTest, ShowsTheChartWithTheStripOnTheTicketsPrices) {
    Open();
    ASSERT_TRUE(window->LoadErrors().isEmpty()) << window->LoadErrors().toStdString();
    ASSERT_TRUE(Panel());
    EXPECT_EQ(Panel()->Vm(), &Vm());
    EXPECT_EQ(Panel()->ChartControl() != nullptr, true);
    EXPECT_EQ(Panel()->CorrChartControl() != nullptr, true);
    ASSERT_TRUE(SignIn());
    Settle();

    for (const char* name : {"Chart", "DrawTools", "ToolRow", "OneClickWidget", "StudiesButton", "DrawButton", "LayoutButton"})
        EXPECT_TRUE(Shown(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(Shown(QStringLiteral("GridView")));
    EXPECT_FALSE(Shown(QStringLiteral("CorrPane")));
    auto* chartTitle = Item(QStringLiteral("ChartTitle"));
    ASSERT_TRUE(chartTitle);
    EXPECT_EQ(chartTitle->property("number").toString(), "2)");
    EXPECT_EQ(chartTitle->property("code").toString(), "GP");

    app::OrderTicketViewModel* ticket = window->Vm().Ticket();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ticket->SellText().isEmpty(); }, 5000));
    EXPECT_EQ(Text(QStringLiteral("OcSellPrice")), ticket->SellText());
    EXPECT_EQ(Text(QStringLiteral("OcBuyPrice")), ticket->BuyText());
    const QString before = ticket->BuyText();
    Market(ticket->Bid() + 0.0050);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticket->BuyText() != before; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(QStringLiteral("OcBuyPrice")) == ticket->BuyText(); }, 2000));
    EXPECT_TRUE(Panel()->BuyEnabled());
    EXPECT_TRUE(Panel()->SellEnabled());

    // The strip tells the coordinator how much of the chart's corner it covers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel()->OneClickChromeWidth() > 100; }, 2000));
    const double wide = Panel()->OneClickChromeWidth();

    // A press on BUY asks for a one-click buy; the lot steppers ask for a step; nothing is sent by the panel.
    QSignalSpy requested(Panel(), &app::ChartPanel::OneClickRequested);
    QSignalSpy stepped(Panel(), &app::ChartPanel::OneClickLotStep);
    Press(QStringLiteral("OcBuy"));
    Press(QStringLiteral("OcLotUp"));
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested.at(0).at(0).toString(), "BUY");
    ASSERT_EQ(stepped.size(), 1);
    EXPECT_EQ(stepped.at(0).at(0).toInt(), 1);

    Vm().SetActionResult(QStringLiteral("OK \u00B7 BUY 0.01 EURUSD @ 1.08420"), true);
    Settle();
    EXPECT_TRUE(Shown(QStringLiteral("ActionToast")));
    EXPECT_TRUE(Shown(QStringLiteral("ActionDismiss")));
    BothThemes(QStringLiteral("chart-strip-toast"));
    Press(QStringLiteral("ActionDismiss"));
    EXPECT_EQ(Vm().ActionResult(), "");
    EXPECT_FALSE(Shown(QStringLiteral("ActionToast")));

    // Collapsed, only the handle stays, and the strip's corner shrinks to it once laid out.
    QSignalSpy chrome(Panel(), &app::ChartPanel::OneClickChromeChanged);
    Vm().SetOneClickPanelShown(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel()->OneClickChromeWidth() < wide; }, 2000));
    EXPECT_TRUE(Shown(QStringLiteral("OneClickHandle")));
    EXPECT_FALSE(Shown(QStringLiteral("OneClickWidget")));
    EXPECT_GE(chrome.size(), 1);
}

// The lot box hands a typed size to the ticket on Enter, which brings it within the lot limits; Escape puts the
// ticket's size back.
TEST_F(ChartPanelInWindowTest, TheLotBoxWritesTheTicketOnEnterAndRestoresOnEscape) {
    Open();
    ASSERT_TRUE(SignIn());
    app::OrderTicketViewModel* ticket = window->Vm().Ticket();
    auto* lots = Item(QStringLiteral("OcLots"));
    ASSERT_TRUE(lots);
    const auto typeInto = [&](const QString& text, Qt::Key end) {
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(lots));
        QTest::keyClick(window->Window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window->Window(), c.toLatin1());
        QTest::keyClick(window->Window(), end);
        QCoreApplication::processEvents();
    };
    typeInto(QStringLiteral("0.07"), Qt::Key_Return);
    EXPECT_EQ(ticket->Volume(), "0.07");
    EXPECT_FALSE(lots->hasActiveFocus());
    typeInto(QStringLiteral("0.3"), Qt::Key_Escape);
    EXPECT_EQ(ticket->Volume(), "0.07");
    EXPECT_EQ(lots->property("text").toString(), "0.07");
    typeInto(QStringLiteral("abc"), Qt::Key_Return);
    EXPECT_EQ(ticket->Volume(), QString::number(ticket->MinLot()));
}

// The layout button asks for the grid; when the feed switches to it, the panel shows the four cells, each with
// its own chart, and back.
TEST_F(ChartPanelInWindowTest, ShowsTheGridWhenTheFeedSwitchesToIt) {
    Open();
    ASSERT_TRUE(SignIn());
    QSignalSpy layout(Panel(), &app::ChartPanel::LayoutRequested);
    Press(QStringLiteral("LayoutButton"));
    ASSERT_EQ(layout.size(), 1);
    EXPECT_TRUE(layout.at(0).at(0).toBool());

    window->Market().Charts().SetGridMode(true);
    Settle();
    EXPECT_TRUE(Vm().IsGridMode());
    EXPECT_TRUE(Shown(QStringLiteral("GridView")));
    EXPECT_FALSE(Shown(QStringLiteral("SingleView")));
    ASSERT_EQ(Panel()->Cells().size(), 4);
    for (QQuickItem* cell : Panel()->Cells()) {
        ASSERT_TRUE(cell);
        EXPECT_TRUE(FindIn(cell, QStringLiteral("Chart")));
        EXPECT_GT(cell->width(), 100);
    }

    window->Market().Charts().SetGridMode(false);
    Settle();
    EXPECT_FALSE(Vm().IsGridMode());
    EXPECT_TRUE(Shown(QStringLiteral("SingleView")));
}

// The correlated chart takes 0.67 of the main chart's share below a splitter, never less than 160 pixels, and
// gives all the height back when it closes.
TEST_F(ChartPanelInWindowTest, SplitsForTheCorrelatedChart) {
    Open();
    ASSERT_TRUE(SignIn());
    auto* split = Item(QStringLiteral("SplitHost"));
    auto* main = Item(QStringLiteral("MainChartArea"));
    ASSERT_TRUE(split && main);
    EXPECT_DOUBLE_EQ(main->height(), split->height());

    Panel()->SetCorrelated(true, QStringLiteral("GBPUSD \u00B7 +0.82"));
    Settle();
    auto* corr = Item(QStringLiteral("CorrPane"));
    ASSERT_TRUE(corr);
    EXPECT_TRUE(Shown(QStringLiteral("CorrPane")));
    EXPECT_TRUE(Shown(QStringLiteral("CorrSplitter")));
    EXPECT_EQ(Text(QStringLiteral("CorrTitle")), "GBPUSD \u00B7 +0.82");
    const double rest = split->height() - 5;
    EXPECT_NEAR(corr->height(), std::max(160.0, rest * 0.67 / 1.67), 1);
    EXPECT_NEAR(main->height() + corr->height(), rest, 1);
    BothThemes(QStringLiteral("chart-correlated"));

    QSignalSpy closing(Panel(), &app::ChartPanel::CorrCloseRequested);
    Press(QStringLiteral("CorrClose"));
    EXPECT_EQ(closing.size(), 1);
    Panel()->SetCorrelated(false, QString());
    Settle();
    EXPECT_FALSE(Shown(QStringLiteral("CorrPane")));
    EXPECT_DOUBLE_EQ(main->height(), split->height());
}

// The tool row's menus: the indicator catalogue filters as typed, a row asks for its indicator; DRAW rows ask for
// a tool; EMA and SESSIONS flip their flags only while live.
TEST_F(ChartPanelInWindowTest, ToolRowMenusAskTheCoordinator) {
    Open();
    for (auto kind : {charting::IndicatorKind::MA, charting::IndicatorKind::EMA, charting::IndicatorKind::RSI})
        Vm().Studies().Append(std::make_shared<app::StudyToggleViewModel>(kind, false));
    Press(QStringLiteral("EmaChip"));
    EXPECT_FALSE(Vm().EmaOn()) << "not live";
    ASSERT_TRUE(SignIn());
    Press(QStringLiteral("EmaChip"));
    EXPECT_TRUE(Vm().EmaOn());
    Press(QStringLiteral("SessionsChip"));
    EXPECT_FALSE(Vm().ShowSessions());

    Press(QStringLiteral("StudiesButton"));
    QQuickItem* search = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (search = Item(QStringLiteral("IndicatorSearch"))) != nullptr; }, 2000));
    Shot(QStringLiteral("chart-indicator-flyout-dark"));
    search->setProperty("text", QStringLiteral("moving"));
    EXPECT_TRUE(Vm().Studies().Raw(0)->Shown());
    EXPECT_TRUE(Vm().Studies().Raw(1)->Shown());
    EXPECT_FALSE(Vm().Studies().Raw(2)->Shown());
    QList<app::StudyToggleViewModel*> added;
    QObject::connect(Vm().Studies().Raw(1), &app::StudyToggleViewModel::AddRequested, Panel(),
            [&](app::StudyToggleViewModel* row) { added << row; });
    Press(QStringLiteral("Study_EMA"));
    EXPECT_EQ(added.size(), 1);

    QSignalSpy tool(Panel(), &app::ChartPanel::ToolRequested);
    QSignalSpy clear(Panel(), &app::ChartPanel::ClearDrawingsRequested);
    Press(QStringLiteral("DrawButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("Draw_Rectangle")); }, 2000));
    BothThemes(QStringLiteral("chart-draw-menu"));
    Press(QStringLiteral("Draw_Rectangle"));
    ASSERT_EQ(tool.size(), 1);
    EXPECT_EQ(tool.at(0).at(0).value<charting::DrawingKind>(), charting::DrawingKind::Rectangle);
    // A menu closed a moment ago is not reopened by the same press: wait past that guard.
    QTest::qWait(400);
    Press(QStringLiteral("DrawButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("Draw___clear")); }, 2000));
    Press(QStringLiteral("Draw___clear"));
    EXPECT_EQ(clear.size(), 1);
}

}  // namespace
}  // namespace ondel::test
