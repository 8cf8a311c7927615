#include "ChartDialogsInWindowFixture.h"

#include "app/services/ChartFeed.h"
#include "app/services/OrderSend.h"
#include "app/services/TickPipeline.h"
#include "app/services/ServiceState.h"
#include "app/services/MarketDataService.h"
#include "shared/api/ApiClient.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/views/ChartPanel.h"
#include "app/window/ChartHost.h"
#include "app/window/StyleBarPlacement.h"
#include "shared/charting/ChartControl.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/ticket/PreparedOrder.h"
#include "shared/charting/drawings/DrawingGeometry.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/ChartIndicatorStore.h"
#include "shared/charting/DrawingsStore.h"
#include "shared/charting/drawings/DrawingSet.h"
#include "app/services/TradingJournal.h"
#include "shared_ui/ThemeService.h"
#include "support/QuickClick.h"
#include "support/RawWrites.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QStyleHints>

namespace ondel::test {
namespace {

using charting::ChartControl;
using charting::ChartDrawing;
using charting::DrawingKind;

// A double click on a drawing opens its settings over the terminal; an edit shows on the chart at once, Cancel takes it
// back and OK keeps it as one undo step with its line on the panel.
TEST_F(ChartDialogsInWindowTest, DoubleClickOpensDrawingSettingsWhoseEditPreviewsCancelRevertsOkKeeps) {
    OpenLive();
    const ChartDrawing line = DrawTrendLine();

    QPointer<QQuickWindow> dialog = DoubleClickDrawing();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->transientParent(), W()) << "over the terminal";
    TypeInto(dialog, QStringLiteral("WidthBox"), QStringLiteral("3"));
    ASSERT_TRUE(Chart().LiveDrawing());
    EXPECT_EQ(Chart().LiveDrawing()->Width(), 3);
    ClickIn(dialog, QStringLiteral("CancelButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 2000));
    EXPECT_FALSE(Chart().LiveDrawing());
    EXPECT_EQ(Chart().Drawings().first(), line);

    dialog = DoubleClickDrawing();
    ASSERT_TRUE(dialog);
    TypeInto(dialog, QStringLiteral("WidthBox"), QStringLiteral("3"));
    ClickIn(dialog, QStringLiteral("OkButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 2000));
    EXPECT_EQ(Chart().Drawings().first().Width(), 3);
    EXPECT_EQ(window->ChartPanel().ActionResult(), "TrendLine updated");
    ASSERT_TRUE(Chart().Undo());
    EXPECT_EQ(Chart().Drawings().first(), line);
}

// The style bar's settings button opens the same dialog for the selected drawing, and its object-list item shows the
// list with the toolbar's button lit; the toolbar's button hides it again.
TEST_F(ChartDialogsInWindowTest, StyleBarOpensSettingsAndTheObjectListFollowsBothBars) {
    OpenLive();
    DrawTrendLine();
    ASSERT_TRUE(Chart().SelectedDrawing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named(QStringLiteral("DrawingToolbar"))->isVisible(); }, 2000));

    QSignalSpy viaPanel(Panel(), &app::ChartPanel::DrawingSettingsRequested);
    Press(QStringLiteral("StyleSettings"));
    EXPECT_EQ(viaPanel.size(), 1);
    QPointer<QQuickWindow> dialog;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = window->Host().DrawingDialog()) && dialog->isExposed(); }, 3000));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 2000));

    window->Host().ShowObjectList(false);
    auto* bar = Named(QStringLiteral("DrawingToolbar"));
    auto* source = bar->property("source").value<QObject*>();
    ASSERT_TRUE(source);
    QMetaObject::invokeMethod(source, "requestObjectList");
    EXPECT_TRUE(Named(QStringLiteral("ObjectList"))->isVisible());
    EXPECT_TRUE(Named(QStringLiteral("DrawTools"))->property("listOpen").toBool());
    Press(QStringLiteral("ToolObjectList"));
    EXPECT_FALSE(Named(QStringLiteral("ObjectList"))->isVisible());
    EXPECT_FALSE(Named(QStringLiteral("DrawTools"))->property("listOpen").toBool());
}

// Chart settings asked for from the panel's menu preview on the chart and go back on a close without saving.
TEST_F(ChartDialogsInWindowTest, ChartSettingsFromThePanelPreviewAndRevertOnAnUnsavedClose) {
    OpenLive();
    const double before = Chart().Model().Visual().Canvas.MarginTopPct;
    Press(QStringLiteral("DrawButton"));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = FindIn(W()->contentItem(), QStringLiteral("Draw___settings"))) && row->isVisible(); }, 2000));
    WaitForLayout(W());
    QTest::mouseClick(W(), Qt::LeftButton, {}, PlacedCentre(row));
    QPointer<QQuickWindow> dialog;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = window->Host().ChartSettingsDialog()) && dialog->isExposed(); }, 3000));
    EXPECT_EQ(dialog->transientParent(), W());

    ClickIn(dialog, QStringLiteral("Section_Scales and lines"));
    QQuickItem* top = Shown(dialog, QStringLiteral("Number_marginTop"));
    ASSERT_TRUE(top);
    top->forceActiveFocus();
    QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
    for (const char c : QByteArray("25"))
        QTest::keyClick(dialog, c);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Chart().Model().Visual().Canvas.MarginTopPct == 25; }, 2000))
        << "the chart previews the edit";
    ClickIn(dialog, QStringLiteral("CancelButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Chart().Model().Visual().Canvas.MarginTopPct == before; }, 2000));
}

// SEND TO TICKET writes the position tool's order into the ticket and sends nothing; PLACE ORDER sends it once
// through the ticket; a ticket on another symbol is named instead.
TEST_F(ChartDialogsInWindowTest, SendToTicketFillsTheTicketFromThePositionTool) {
    OpenLive();
    app::OrderTicketViewModel* ticket = window->Vm().Ticket();
    ASSERT_EQ(ticket->Symbol().toUpper(), Chart().Model().Symbol.toUpper());
    Chart().SetTool(DrawingKind::LongPosition);
    ClickAt(At(0.5, 0.5));
    if (Chart().Drawings().isEmpty())
        ClickAt(At(0.6, 0.5));
    ASSERT_EQ(Chart().Drawings().size(), 1);
    ASSERT_TRUE(Chart().SelectedDrawing());

    ASSERT_TRUE(QTest::qWaitFor([&] { return Item(QStringLiteral("StyleSendToTicket")) && Item(QStringLiteral("StyleSendToTicket"))->isVisible(); }, 2000));
    Press(QStringLiteral("StyleSendToTicket"));
    EXPECT_TRUE(window->ChartPanel().ActionResult().startsWith(QStringLiteral("Ticket filled · BUY")))
        << window->ChartPanel().ActionResult().toStdString();
    EXPECT_FALSE(ticket->Sl().isEmpty());
    EXPECT_FALSE(ticket->Tp().isEmpty());
    EXPECT_LT(ticket->Sl().toDouble(), ticket->Tp().toDouble()) << "a long tool's stop lies below its target";
    EXPECT_EQ(ticket->OrderType() == "MARKET", ticket->Price().isEmpty());

    // PLACE ORDER takes the ticket's send: its card, and one order however often it is pressed meanwhile.
    const auto& state = window->Market().State();
    const qsizetype before = state.Positions.size() + state.Orders.size();
    Press(QStringLiteral("StylePlaceOrder"));
    ASSERT_TRUE(window->Host().ConfirmOpen());
    Press(QStringLiteral("StylePlaceOrder"));
    ASSERT_TRUE(window->Host().AcceptPendingConfirm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.Positions.size() + state.Orders.size() > before; }, 5000));
    Settle(300);
    EXPECT_EQ(state.Positions.size() + state.Orders.size(), before + 1);
    EXPECT_FALSE(window->Host().ConfirmOpen());

    // Pressed again while its order is still on its way (the server answers late): no card, and the line says why.
    {
        api::ApiClient control;
        control.SetHost(Host());
        const auto r = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(
            QStringLiteral("/dev/fault"), io::ParseJson(R"({"path":"/api/trade/orders","method":"POST","delayMs":1500})")));
        ASSERT_EQ(r.Status(), 200);
    }
    Settle(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    Press(QStringLiteral("StylePlaceOrder"));
    ASSERT_TRUE(window->Host().AcceptPendingConfirm());
    Settle(300);
    Press(QStringLiteral("StylePlaceOrder"));
    EXPECT_FALSE(window->Host().ConfirmOpen());
    EXPECT_EQ(window->ChartPanel().ActionResult(),
              QStringLiteral("FAILED · BUY ") + ticket->Symbol() + QStringLiteral(": ") + app::ChartHost::StillSendingText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().BusyKeys().isEmpty(); }, 5000));
    Settle(300);
    EXPECT_EQ(state.Positions.size() + state.Orders.size(), before + 2);

    ticket->SetSymbol(QStringLiteral("USDJPY"));
    Press(QStringLiteral("StyleSendToTicket"));
    EXPECT_EQ(window->ChartPanel().ActionResult(), "The ticket is on USDJPY");
}

// Alt+T arms the trend line and two clicks draw it; Ctrl+Z takes it off and Ctrl+Y puts it back. The line is kept:
// the server's copy holds it, and after a restart (the pending writes flushed, as an exit does) the chart shows it.
TEST_F(ChartDialogsInWindowTest, AltTDrawsALineThatUndoRedoAndARestartKeep) {
    OpenLive();
    ClickAt(At(0.5, 0.5));   // the chart, not a text box, has the keys
    QTest::keyClick(W(), Qt::Key_T, Qt::AltModifier);
    ASSERT_EQ(Chart().ActiveTool(), std::optional(DrawingKind::TrendLine));
    ClickAt(At(0.3, 0.4));
    ClickAt(At(0.6, 0.6));
    ASSERT_EQ(Chart().Drawings().size(), 1);
    const ChartDrawing line = Chart().Drawings().first();
    EXPECT_EQ(line.Kind(), DrawingKind::TrendLine);

    QTest::keyClick(W(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Chart().Drawings().isEmpty());
    QTest::keyClick(W(), Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(Chart().Drawings().size(), 1);
    EXPECT_EQ(Chart().Drawings().first(), line);

    app::ChartFeed& feed = window->Market().Charts();
    const QString symbol = feed.ChartSymbol();
    const auto server = [&] {
        auto remote = window->Market().State().Api->DrawingsRemote();
        const auto got = QCoro::waitFor(remote->GetAsync(symbol, {}));
        return got.Drawings.value_or(charting::DrawingList());
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return server().size() == 1; }, 10000));
    EXPECT_EQ(server().first().Id(), line.Id());

    io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5));
    window.reset();
    OpenLive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Chart().Drawings().size() == 1; }, 5000));
    EXPECT_EQ(Chart().Drawings().first().Id(), line.Id());
    EXPECT_EQ(Chart().Drawings().first().Kind(), DrawingKind::TrendLine);
}

// The style bar's "save as the default" keeps the trend line's style as its tool's default: the drawings file holds it
// and the server's copy of the tool defaults gets it.
TEST_F(ChartDialogsInWindowTest, AStyleSavedAsTheDefaultReachesTheServersToolDefaults) {
    OpenLive();
    const auto serverDefaults = [&] {
        auto remote = window->Market().State().Api->DrawingsRemote();
        const auto got = QCoro::waitFor(remote->GetAsync(charting::DrawingSet::DefaultsKey, {}));
        return got.Drawings.value_or(charting::DrawingList());
    };
    ASSERT_TRUE(serverDefaults().isEmpty());
    DrawTrendLine();
    ASSERT_TRUE(Chart().SelectedDrawing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named(QStringLiteral("DrawingToolbar"))->isVisible(); }, 2000));
    Press(QStringLiteral("StyleTemplate"));
    ClickIn(W(), QStringLiteral("StyleSaveDefault"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Chart().DefaultFor(DrawingKind::TrendLine).has_value(); }, 2000));
    EXPECT_TRUE(window->ChartPanel().ActionResult().endsWith(QStringLiteral("style saved as the default")))
        << window->ChartPanel().ActionResult().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverDefaults().size() == 1; }, 10000));
    EXPECT_TRUE(serverDefaults().first().Id().contains(QStringLiteral("TrendLine"), Qt::CaseInsensitive))
        << serverDefaults().first().Id().toStdString();
    io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5));
    QFile file(window->Market().Charts().Drawings().Path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const auto saved = charting::DrawingSet::FromJson(file.readAll());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->Defaults()->Find(int(DrawingKind::TrendLine)).has_value());
    EXPECT_GT(saved->SyncTime(charting::DrawingSet::DefaultsKey), 0) << "stamped, so a later sign-in pushes it";
}

// Ctrl+Z typed in the one-click strip's lot box undoes the typing, not the last drawing; the chart's Ctrl+Z still
// takes the line off once the chart has the keys again.
TEST_F(ChartDialogsInWindowTest, CtrlZInTheLotBoxUndoesTheTextAndLeavesTheDrawings) {
    OpenLive();
    const ChartDrawing line = DrawTrendLine();
    QQuickItem* lots = Item(QStringLiteral("OcLots"));
    ASSERT_TRUE(lots);
    const QString before = lots->property("text").toString();
    ASSERT_FALSE(before.isEmpty());
    QTest::mouseClick(W(), Qt::LeftButton, {}, PlacedCentre(lots));
    ASSERT_TRUE(lots->hasActiveFocus());
    QTest::keyClick(W(), Qt::Key_End);
    QTest::keyClick(W(), '7');
    ASSERT_EQ(lots->property("text").toString(), before + u'7');

    QTest::keyClick(W(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lots->property("text").toString(), before) << "the box undid its typing";
    ASSERT_EQ(Chart().Drawings().size(), 1);
    EXPECT_EQ(Chart().Drawings().first(), line);
    QTest::keyClick(W(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Chart().Drawings().size(), 1) << "with nothing left to undo, the box still keeps the key from the chart";

    ClickAt(At(0.5, 0.2));
    EXPECT_FALSE(lots->hasActiveFocus());
    QTest::keyClick(W(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Chart().Drawings().isEmpty());
}

// The account's indicator file is damaged when the terminal starts: it is kept aside under a stamped name, the chart
// opens with the defaults, the damage is journalled once, and what is saved next never touches the kept copy.
TEST_F(ChartDialogsInWindowTest, ADamagedIndicatorFileIsKeptAsideAndTheChartOpensWithDefaults) {
    // Where the signed-in account's chart files are.
    charting::ChartAccountScope account(charting::ChartAccountScope::DefaultDirectory());
    account.Use(Host(), Number);
    const QString path = account.PathFor(charting::ChartIndicatorStore::FileName);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray damaged = R"({"EURUSD|single": [{"kind": "RSI", "params": {"period": 14)";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }

    OpenLive();
    ASSERT_EQ(charting::ChartIndicatorStore::PathFor(), path) << "the file the terminal reads";
    const QFileInfo file(path);
    const QStringList aside = file.dir().entryList({file.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1) << file.dir().entryList().join(u' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\.damaged-\\d{8}T\\d{6}Z$")).match(aside.first()).hasMatch())
        << aside.first().toStdString();
    const QString kept = file.dir().filePath(aside.first());
    const auto bytes = [](const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    EXPECT_EQ(bytes(kept), damaged);
    EXPECT_TRUE(Chart().Model().Studies().isEmpty()) << "a fresh account's chart has no indicators";
    EXPECT_FALSE(Chart().Model().Candles->isEmpty());
    int told = 0;
    for (const auto& line : window->Market().Journal().Lines())
        told += line.Message.contains(aside.first());
    EXPECT_EQ(told, 1);

    ASSERT_TRUE(window->Host().AddIndicator(charting::IndicatorKind::RSI, &Chart()));
    io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5));
    const auto saved = charting::ChartIndicatorStore::Parse(bytes(path));
    ASSERT_TRUE(saved) << bytes(path).toStdString();
    EXPECT_FALSE(saved->isEmpty());
    EXPECT_EQ(bytes(kept), damaged);
}

// The toolbar's zoom buttons change the view; the nav-buttons setting hides them.
TEST_F(ChartDialogsInWindowTest, ZoomButtonsStepThePitchAndTheSettingHidesThem) {
    OpenLive();
    // Magnet, undo and redo close the top stack; the zoom buttons open the bottom one, which ends with the object
    // list at the toolbar's foot.
    const QStringList order = {"ToolMagnet", "ToolUndo", "ToolRedo", "ToolZoomIn", "ToolZoomOut", "ToolStay",
                               "ToolLockAll", "ToolHideAll", "ToolRemoveAll", "ToolObjectList"};
    const auto top = [&](const QString& name) { return Named(name)->mapToScene(QPointF(0, 0)).y(); };
    for (int i = 1; i < order.size(); ++i)
        EXPECT_LT(top(order[i - 1]), top(order[i])) << order[i].toStdString();
    QQuickItem* tools = Named(QStringLiteral("DrawTools"));
    QQuickItem* list = Named(QStringLiteral("ToolObjectList"));
    EXPECT_NEAR(tools->mapToScene(QPointF(0, tools->height())).y(), list->mapToScene(QPointF(0, list->height())).y(), 6);
    const double pitch = Chart().Viewport().PitchPx;
    Press(QStringLiteral("ToolZoomIn"));
    EXPECT_NEAR(Chart().Viewport().PitchPx, std::min(240.0, pitch * 1.15), 1e-6);
    Press(QStringLiteral("ToolZoomOut"));
    Press(QStringLiteral("ToolZoomOut"));
    EXPECT_LT(Chart().Viewport().PitchPx, pitch);

    // As the chart settings dialog previews it.
    app::ChartFeed& feed = window->Market().Charts();
    charting::ChartVisualSettings never = feed.Visual().Clone();
    never.Canvas.NavButtons = QStringLiteral("never");
    feed.PreviewVisual(never);
    EXPECT_FALSE(Named(QStringLiteral("ToolZoomIn"))->isVisible());
    EXPECT_FALSE(Named(QStringLiteral("ToolZoomOut"))->isVisible());
    feed.EndVisualPreview();
    EXPECT_TRUE(Named(QStringLiteral("ToolZoomIn"))->isVisible());
}

// Every reselection of a drawing shows the style bar over the chart: after Escape and a click on the empty chart, and
// after Escape with the bar's palette open, which closes the palette with the bar.
TEST_F(ChartDialogsInWindowTest, TheStyleBarComesBackOnEveryReselection) {
    OpenLive();
    DrawTrendLine();
    QQuickItem* bar = Named(QStringLiteral("DrawingToolbar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->width() > 0; }, 2000));
    const auto line = Chart().Drawings().first();
    const QPointF a(Chart().XForTime(line.T1()), Chart().YForPrice(line.Y1()));
    const QPointF b(Chart().XForTime(line.T2()), Chart().YForPrice(line.Y2()));
    const QPoint onLine = ChartItem()->mapToScene(a + (b - a) * 0.3).toPoint();
    const QPoint empty = At(0.85, 0.15);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        if (round % 2 == 1) {
            Press(QStringLiteral("StyleSwatch"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(W(), QStringLiteral("ColorPickerPanel")) != nullptr; }, 2000));
        }
        QTest::keyClick(W(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 2000)) << "Escape ends the selection";
        QQuickItem* picker = FindIn(W()->contentItem(), QStringLiteral("ColorPickerPanel"));
        EXPECT_TRUE(!picker || !picker->isVisible()) << "the palette goes with the bar";
        ClickAt(empty);
        QTest::qWait(450);
        ClickAt(onLine);
        ASSERT_TRUE(Chart().SelectedDrawing());
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->width() > 0; }, 2000)) << "the bar is back";
        Settle();
        const QRectF shown = bar->mapRectToItem(ChartItem(), QRectF(0, 0, bar->width(), bar->height()));
        EXPECT_TRUE(QRectF(0, 0, ChartItem()->width(), ChartItem()->height()).contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        QTest::qWait(450);
    }
}

// A pending order's line selected, then a drawing and its colour palette: one Escape closes the palette with the
// drawing's bar; the order's line stays selected for the next Escape.
TEST_F(ChartDialogsInWindowTest, OneEscapeClosesThePaletteWhileAnOrderLineIsSelected) {
    OpenLive();
    const int digits = window->Market().Charts().ChartDigits();
    trading::PreparedOrder order;
    order.Symbol = window->Market().Charts().ChartSymbol();
    // The market walks and may stand anywhere on the chart: the limit goes on the side with more of the chart,
    // halfway into it, so that it is a valid limit and well clear of the price's own line.
    const double plot = ChartItem()->height() - 40;
    const double high = Chart().PriceAtY(plot * 0.15);
    const double low = Chart().PriceAtY(plot * 0.85);
    const double ask = window->Market().Ticks().BuyPriceFor(order.Symbol);
    const double bid = window->Market().Ticks().SellPriceFor(order.Symbol);
    const bool below = bid - low >= high - ask;
    order.Side = below ? QStringLiteral("BUY") : QStringLiteral("SELL");
    order.Type = QStringLiteral("LIMIT");
    order.Volume = 0.01;
    order.Digits = digits;
    order.Price = core::PriceRounding::RoundToTick(below ? (low + bid) / 2 : (high + ask) / 2, digits);
    order.Reference = below ? ask : bid;
    const auto sent = QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(order));
    ASSERT_TRUE(sent.second) << sent.first.toStdString() << ": " << order.Side.toStdString() << " limit at " << order.Price
                             << ", bid " << bid << ", ask " << ask;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Chart().PendingOrders().isEmpty(); }, 5000));
    ASSERT_TRUE(NextFrame());
    const QPoint onOrder = ChartItem()->mapToScene(QPointF(ChartItem()->width() * 0.2, Chart().YForPrice(order.Price))).toPoint();
    ClickAt(onOrder);
    ASSERT_TRUE(Chart().Lines().Selected) << "the order's line is selected";
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);

    DrawTrendLine();
    QQuickItem* bar = Named(QStringLiteral("DrawingToolbar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->width() > 0; }, 2000));
    ASSERT_TRUE(Chart().Lines().Selected) << "still selected beside the drawing";
    Press(QStringLiteral("StyleSwatch"));
    ASSERT_TRUE(Shown(W(), QStringLiteral("ColorPickerPanel")));
    QTest::keyClick(W(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* picker = FindIn(W()->contentItem(), QStringLiteral("ColorPickerPanel"));
        return !picker || !picker->isVisible();
    }, 2000)) << "one Escape closes the palette";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, 2000)) << "and the drawing's bar";
    EXPECT_FALSE(Chart().SelectedDrawing());
    EXPECT_TRUE(Chart().Lines().Selected);
    QTest::keyClick(W(), Qt::Key_Escape);
    EXPECT_FALSE(Chart().Lines().Selected) << "the next Escape is the chart's";
}

// The style bar's grip drag is kept in the data folder and places the bar of the next run's first drawing.
TEST_F(ChartDialogsInWindowTest, TheStyleBarsDraggedPlaceSurvivesARestart) {
    QFile::remove(app::StyleBarPlacement::File());
    OpenLive();
    DrawTrendLine();
    QQuickItem* bar = Named(QStringLiteral("DrawingToolbar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->width() > 0; }, 2000));
    Settle();
    const QPointF placed = bar->property("place").toPointF();
    QQuickItem* grip = Item(QStringLiteral("StyleGrip"));
    ASSERT_TRUE(grip);
    WaitForLayout(W());
    const QPoint from = PlacedCentre(grip);
    QTest::mousePress(W(), Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(W(), from + QPoint(10 * step, 10 * step));
    QTest::mouseRelease(W(), Qt::LeftButton, {}, from + QPoint(40, 40));
    const QPointF dragged = bar->property("place").toPointF();
    EXPECT_NEAR(dragged.x() - placed.x(), 40, 0.5);
    EXPECT_NEAR(dragged.y() - placed.y(), 40, 0.5);
    ASSERT_TRUE(QFile::exists(app::StyleBarPlacement::File()));

    io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5));
    window.reset();
    OpenLive();
    EXPECT_EQ(window->Host().StyleBar()->Offset(), app::StyleBarPlacement::Load());
    // The same kind as before, so the bar has the same size.
    Chart().SetTool(DrawingKind::TrendLine);
    ClickAt(At(0.3, 0.7));
    ClickAt(At(0.6, 0.85));
    ASSERT_TRUE(Chart().SelectedDrawing());
    bar = Named(QStringLiteral("DrawingToolbar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->width() > 0; }, 2000));
    Settle();
    const QPointF again = bar->property("place").toPointF();
    EXPECT_NEAR(again.x(), dragged.x(), 1);
    EXPECT_NEAR(again.y(), dragged.y(), 1);
}

// The legend's gear opens the indicator's settings over the terminal; APPLY puts the new period on the chart's legend
// and into the chart's stored indicators.
TEST_F(ChartDialogsInWindowTest, TheLegendGearEditsTheIndicatorOnTheChartAndInItsStore) {
    OpenLive();
    const auto rsi = window->Host().AddIndicator(charting::IndicatorKind::RSI, &Chart());
    ASSERT_TRUE(rsi);
    std::optional<charting::LegendRow> row;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        NextFrame();
        const auto rows = Chart().Hits().Legend;
        for (const auto& r : rows ? *rows : QList<charting::LegendRow>())
            if (r.Study.Id == rsi->Id)
                row = r;
        return row.has_value() && row->Gear.W > 0;
    }, 3000));
    // The row's buttons answer while the pointer is over it.
    QTest::mouseMove(W(), ChartItem()->mapToScene(QPointF(row->Row.X + 2, row->Row.Y + row->Row.H / 2)).toPoint());
    ASSERT_TRUE(NextFrame());
    const QPoint gear = ChartItem()->mapToScene(QPointF(row->Gear.X + row->Gear.W / 2, row->Gear.Y + row->Gear.H / 2)).toPoint();
    QTest::mouseMove(W(), gear);
    QTest::mouseClick(W(), Qt::LeftButton, {}, gear);
    QPointer<QQuickWindow> dialog;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = window->Host().IndicatorDialog()) && dialog->isExposed(); }, 3000));
    EXPECT_EQ(dialog->transientParent(), W());

    TypeInto(dialog, QStringLiteral("Param_period"), QStringLiteral("21"));
    ClickIn(dialog, QStringLiteral("IndicatorApply"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 2000));
    ASSERT_EQ(Chart().Model().Studies().size(), 1);
    EXPECT_EQ(Chart().Model().Studies().first().LegendLabel(), "RSI 21 close");
    EXPECT_EQ(window->ChartPanel().ActionResult(), "RSI 21 close applied");
    io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5));
    QFile stored(charting::ChartIndicatorStore::PathFor());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << stored.fileName().toStdString();
    const QString text = QString::fromUtf8(stored.readAll());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\"period\":\\s*21\\b")))) << text.toStdString();
}

}  // namespace
}  // namespace ondel::test
