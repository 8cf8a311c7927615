// Screenshots of the terminal over the dev server, from the sign-in card to the live window.
#include "TerminalEndToEndFixture.h"

#include "app/services/Books.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionGroupViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "app/window/ChartHost.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared_ui/ThemeService.h"
#include "app/services/ChartFeed.h"
#include "app/services/OrderSend.h"
#include "app/services/TickPipeline.h"
#include "app/window/WindowActions.h"
#include "app/window/WindowExports.h"

#include <QDir>

namespace ondel::test {
namespace {

// The sign-in card over the signed-out shell, and the live window with positions, orders and history, in both
// themes, written into the folder ONDEL_SCREENSHOT_DIR names (scripts/screenshot-app.sh runs it under Xvfb).
TEST_F(TerminalEndToEnd, AppShots) {
    if (qEnvironmentVariableIsEmpty("ONDEL_SCREENSHOT_DIR"))
        GTEST_FAIL() << "ONDEL_SCREENSHOT_DIR names no folder";
    app::MainWindow* w = Launch();
    app::SignInController* card = Card(w);
    ASSERT_TRUE(card);
    for (const char* theme : {"dark", "light"}) {
        ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
        Shot(QStringLiteral("app-signin-%1").arg(QString::fromLatin1(theme)), w);
    }
    TypeInto(w, Find(w, QStringLiteral("AccountBox")), Number);
    TypeInto(w, FindIn(Find(w, QStringLiteral("PasswordBox")), QStringLiteral("Field")), Password);
    Click(w, Find(w, QStringLiteral("SignInButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Market().IsLive(); }, 15000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Vm().Ticket()->CanOpen(); }, 10000));
    auto place = [&](const QString& symbol, const QString& side, const QString& type, double price) {
        trading::PreparedOrder order;
        order.Symbol = symbol;
        order.Side = side;
        order.Type = type;
        order.Volume = 0.1;
        order.Reference = side == u"BUY" ? w->Market().Ticks().BuyPriceFor(symbol) : w->Market().Ticks().SellPriceFor(symbol);
        order.Price = price == 0 ? 0 : order.Reference * price;
        order.Digits = symbol == u"USDJPY" ? 3 : 5;
        // Pending orders go straight to the service; the shots show them when the server takes them.
        (void)QCoro::waitFor(w->Market().Send().PlaceTicketOrderAsync(order));
    };
    // Each ticket's order is answered before the next is sent, as a trader reads the answer before pressing again:
    // a press while an order of that side is still in flight is refused, and a slow machine would make it so.
    auto ticket = [&](const QString& symbol, const QString& side) {
        w->Market().Charts().SelectSymbol(symbol);
        QTest::qWait(300);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->Vm().Ticket()->Symbol() == symbol && w->Vm().Ticket()->CanOpen(); }, 5000))
            << symbol.toStdString();
        ASSERT_TRUE(w->Actions().SubmitTicket(side)) << symbol.toStdString();
        AcceptIfAsked(w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->Host().BusyKeys().isEmpty(); }, 10000)) << symbol.toStdString();
        QTest::qWait(200);
    };
    // Two EURUSD positions make a group in the dock's view by symbol.
    ticket("EURUSD", "BUY");
    ticket("EURUSD", "BUY");
    ticket("GBPUSD", "SELL");
    ticket("XAUUSD", "BUY");
    place("EURUSD", "BUY", "LIMIT", 0.995);
    place("USDJPY", "SELL", "LIMIT", 1.005);
    auto& positions = w->Vm().Dock()->Positions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return positions.Count() == 4; }, 10000))
        << positions.Count() << " " << w->ChartPanel().ActionResult().toStdString();
    // One closed trade for the history.
    for (int i = 0; i < positions.Count(); ++i)
        if (positions.Raw(i)->Info().Symbol == u"XAUUSD") {
            QCoro::waitFor(w->Actions().ClosePositionAsync(positions.Raw(i)->Info().Id, std::nullopt));
            break;
        }
    ASSERT_TRUE(QTest::qWaitFor([&] { return positions.Count() == 3; }, 10000));
    if (auto* group = w->Vm().Dock()->Groups().Count() > 0 ? w->Vm().Dock()->Groups().Raw(0) : nullptr)
        group->SetIsExpanded(true);
    // The calendar panel and the status bar's ping are in the shots.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Vm().LiveEcoRows().Count() > 0 && !w->Vm().PingText().isEmpty(); }, 10000));
    QTest::qWait(1500);
    // The statement's save dialog as the trader meets it, proposing its name and offering the three types.
    for (const char* theme : {"dark", "light"}) {
        ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
        auto* dialog = dynamic_cast<app::QuickSaveDialog*>(w->Exports().Dialog());
        ASSERT_TRUE(dialog);
        bool ended = false;
        QCoro::connect(w->Exports().ExportStatementAsync(), w, [&ended](const app::DockActionResult&) { ended = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->Open() && Find(w, QStringLiteral("fileNameTextField")); }, 5000));
        QTest::qWait(300);
        Shot(QStringLiteral("app-save-dialog-%1").arg(QString::fromLatin1(theme)), w);
        QMetaObject::invokeMethod(dialog->Open(), "reject");
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 5000));
    }
    // The sizes traders run the terminal at: texts that fit at one may be cut at another.
    const QSize sizes[] = {{1280, 800}, {1600, 1000}, {1920, 1080}};
    for (const QSize size : sizes) {
        w->Window()->resize(size);
        QTest::qWait(400);
        for (const char* theme : {"dark", "light"}) {
            ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
            for (const char* tab : {"POS", "PENDING", "HISTORY"}) {
                w->Vm().Dock()->SetActiveTab(QString::fromLatin1(tab));
                QTest::qWait(300);
                Shot(QStringLiteral("app-live-%1-%2-%3x%4")
                         .arg(QString::fromLatin1(tab).toLower(), QString::fromLatin1(theme))
                         .arg(size.width())
                         .arg(size.height()),
                     w);
            }
        }
    }
    // The chart panel fed in its other layouts: the 2x2 grid, then the correlated pane under the chart.
    w->Window()->resize(1600, 1000);
    w->Vm().Dock()->SetActiveTab(QStringLiteral("POS"));
    app::ChartFeed& charts = w->Market().Charts();
    const auto fed = [](const app::ChartFeed::ChartSlot* slot) { return slot && slot->Series && !slot->Series->Candles().isEmpty(); };
    Click(w, Find(w, QStringLiteral("LayoutButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fed(charts.GridSlot(0)) && fed(charts.GridSlot(1)) && fed(charts.GridSlot(2)) && fed(charts.GridSlot(3)); }, 15000));
    QTest::qWait(1500);
    for (const char* theme : {"dark", "light"}) {
        ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
        Shot(QStringLiteral("app-live-grid-%1").arg(QString::fromLatin1(theme)), w);
    }
    Click(w, Find(w, QStringLiteral("LayoutButton")));
    QTest::qWait(500);
    QCoro::waitFor(charts.ToggleCorrelatedAsync());
    ASSERT_TRUE(QTest::qWaitFor([&] { return charts.CorrOpen() && fed(charts.CorrSlot()); }, 15000));
    QTest::qWait(1500);
    for (const char* theme : {"dark", "light"}) {
        ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
        Shot(QStringLiteral("app-live-correlated-%1").arg(QString::fromLatin1(theme)), w);
    }
}

}  // namespace
}  // namespace ondel::test
