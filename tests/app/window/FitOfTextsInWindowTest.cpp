// Texts a trader reads in the live window fit where they stand, on the smallest common screen (1280 × 800) and on a
// larger one: dock cells and headers are never cut, every function key is on screen with its key, and the ticket
// panel's hotkeys and sessions blocks are in view; menus, the calendar's title and the chart's action line too.
#include "WindowFixture.h"
#include "support/QuickClick.h"

#include "app/services/Books.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "app/window/WindowKeys.h"
#include "shared/api/ApiClient.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared_ui/MenuHost.h"

#include <QUuid>

namespace ondel::test {
namespace {

using TextFitInWindow = WindowFixture;

// Every shown text under item that is cut with an ellipsis, named by its text and width.
std::string CutTexts(QQuickItem* under) {
    QStringList cut;
    QList<QQuickItem*> stack{under};
    while (!stack.isEmpty()) {
        QQuickItem* item = stack.takeFirst();
        if (!item->isVisible() || item->opacity() <= 0)
            continue;
        if (item->inherits("QQuickText") && item->property("truncated").toBool())
            cut << item->property("text").toString() + QStringLiteral(" (") + QString::number(item->width()) +
                       QStringLiteral(" px)");
        stack.append(item->childItems());
    }
    return cut.join(QStringLiteral(" | ")).toStdString();
}

// The items of the popups (menus) open in the window: they live in its overlay.
QList<QQuickItem*> OpenPopupItems(QQuickItem* under) {
    QList<QQuickItem*> found;
    QList<QQuickItem*> stack{under};
    while (!stack.isEmpty()) {
        QQuickItem* item = stack.takeFirst();
        if (!item->isVisible())
            continue;
        if (item->inherits("QQuickPopupItem"))
            found << item;
        else
            stack.append(item->childItems());
    }
    return found;
}

// The item's rectangle in the window.
QRectF SceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

TEST_F(TextFitInWindow, DockCellsFunctionKeysAndTicketBlocksFitOnSmallAndLargeScreens) {
    Open({1280, 800});
    ASSERT_TRUE(SignIn());
    api::ApiClient& api = *window->Market().State().Api;
    auto trade = [&](const char* symbol, const char* side) {
        const auto r = QCoro::waitFor(api.PlaceMarketOrderAsync(QString::fromLatin1(symbol), QString::fromLatin1(side),
                                                                QStringLiteral("0.10"), QStringLiteral("0"), QString(),
                                                                QString(), QUuid::createUuid().toString()));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return r.Ok() ? r.Value()["position"]["id"].String() : QString();
    };
    // Two positions of one symbol (a group), one of another, and a closed trade of today for the history.
    trade("EURUSD", "BUY");
    trade("EURUSD", "BUY");
    trade("GBPUSD", "SELL");
    const QString closed = trade("XAUUSD", "BUY");
    ASSERT_TRUE(QCoro::waitFor(api.ClosePositionAsync(closed, QStringLiteral("0"), std::nullopt, std::nullopt)).Ok());
    QCoro::waitFor(window->Market().Book().RefreshPositionsAsync());
    QCoro::waitFor(window->Market().Book().RefreshHistoryAsync());
    auto& dock = *window->Vm().Dock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock.Positions().Count() == 3 && dock.History().Count() > 0; }, 10000));
    QQuickItem* root = window->Window()->contentItem();

    // On the smallest screen the columns stand at what their texts need: ticks that give a sell's profit, and the
    // buys' and their group's, more digits widen what they must, with no resize and no row added.
    dock.SetActiveTab(QStringLiteral("POS"));
    Settle(300);
    ASSERT_TRUE(NextFrame());
    const auto row = [&](const char* symbol) -> app::PositionRowViewModel* {
        for (int i = 0; i < dock.Positions().Count(); ++i)
            if (dock.Positions().Raw(i)->Info().Symbol == QLatin1String(symbol))
                return dock.Positions().Raw(i);
        return nullptr;
    };
    app::PositionRowViewModel* buy = row("EURUSD");
    app::PositionRowViewModel* sell = row("GBPUSD");
    ASSERT_TRUE(buy && sell);
    const double buyOpen = buy->Info().OpenPrice, sellOpen = sell->Info().OpenPrice;
    MoveMarket(QStringLiteral("EURUSD"), buyOpen + 0.1234, buyOpen + 0.1235);
    MoveMarket(QStringLiteral("GBPUSD"), sellOpen - 0.1235, sellOpen - 0.1234);
    ASSERT_TRUE(QTest::qWaitFor([&] { return buy->PlUsd().size() >= 7 && sell->PlUsd().size() >= 7; }, 10000))
        << buy->PlUsd().toStdString() << " " << sell->PlUsd().toStdString();
    Settle(300);
    ASSERT_TRUE(NextFrame());
    EXPECT_EQ(CutTexts(FindIn(root, QStringLiteral("PosPanel"))), "");
    for (const char* theme : {"light", "dark"}) {
        window->SwitchTheme(QString::fromLatin1(theme), false);
        Shot(QStringLiteral("dock-grown-profit-%1").arg(QLatin1String(theme)));
    }

    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->Window()->resize(size);
        for (const char* tab : {"POS", "HISTORY"}) {
            SCOPED_TRACE(tab);
            dock.SetActiveTab(QString::fromLatin1(tab));
            Settle(300);
            ASSERT_TRUE(NextFrame());
            EXPECT_EQ(CutTexts(FindIn(root, QStringLiteral("PosPanel"))), "");
        }
        // The history's symbol filter names what it shows, all symbols before one is picked.
        QQuickItem* symbolFilter = FindIn(root, QStringLiteral("HistorySymbol"));
        ASSERT_TRUE(symbolFilter);
        EXPECT_EQ(symbolFilter->property("displayText").toString(), QStringLiteral("ALL SYMBOLS"));

        // Every function key stands inside the window; the labels go before a key is cut.
        QList<QQuickItem*> keys;
        FindAllIn(FindIn(root, QStringLiteral("StatusBarView")), QStringLiteral("FKey"), keys);
        ASSERT_EQ(keys.size(), 11);
        for (QQuickItem* key : keys)
            EXPECT_LE(key->mapToScene(QPointF(key->width(), 0)).x(), size.width() + 0.5);
        EXPECT_EQ(CutTexts(FindIn(root, QStringLiteral("StatusBarView"))), "");

        // The hotkey rows stand whole inside the ticket panel's lower area, which ends with the panel.
        QQuickItem* liveRows = FindIn(root, QStringLiteral("LiveRows"));
        QQuickItem* stmRows = FindIn(root, QStringLiteral("StmRows"));
        ASSERT_TRUE(liveRows && stmRows);
        EXPECT_LE(stmRows->mapToItem(liveRows, QPointF(0, stmRows->height())).y(), liveRows->height() + 0.5);

        // From 1000 px high, every trading session stands whole in view under the market ticket.
        if (size.height() < 1000)
            continue;
        QList<QQuickItem*> sessions;
        FindAllIn(liveRows, QStringLiteral("SessionRow"), sessions);
        ASSERT_EQ(sessions.size(), 4);
        for (QQuickItem* row : sessions)
            EXPECT_LE(row->mapToItem(liveRows, QPointF(0, row->height())).y(), liveRows->height() + 0.5)
                << row->childItems().value(0)->property("text").toString().toStdString();
    }
}

// A pending ticket's taller form leaves the sessions less room: on a large and a small screen each session row stands
// whole in view, or the area shows its scroll bar and scrolling to its end shows the last row whole.
TEST_F(TextFitInWindow, LimitTicketSessionsShowOrScrollClearly) {
    Open({1600, 1000});
    ASSERT_TRUE(SignIn());
    window->Vm().Ticket()->SetOrderType(QStringLiteral("LIMIT"));
    QQuickItem* root = window->Window()->contentItem();
    for (const QSize size : {QSize(1600, 1000), QSize(1280, 800)}) {
        SCOPED_TRACE(size.width());
        window->Window()->resize(size);
        Settle(300);
        ASSERT_TRUE(NextFrame());
        for (const char* theme : {"light", "dark"}) {
            window->SwitchTheme(QString::fromLatin1(theme), false);
            Shot(QStringLiteral("ticket-limit-%1x%2-%3")
                     .arg(size.width())
                     .arg(size.height())
                     .arg(QLatin1String(theme)));
        }
        QQuickItem* area = FindIn(root, QStringLiteral("StmScroll"));
        ASSERT_TRUE(area);
        QList<QQuickItem*> sessions;
        FindAllIn(area, QStringLiteral("SessionRow"), sessions);
        ASSERT_EQ(sessions.size(), 4);
        QQuickItem* last = sessions.last();
        const auto lastBottom = [&] { return last->mapToItem(area, QPointF(0, last->height())).y(); };
        if (lastBottom() <= area->height() + 0.5)
            continue;
        QQuickItem* bar = nullptr;
        QQuickItem* flick = nullptr;
        for (QQuickItem* child : area->childItems()) {
            if (child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical)
                bar = child;
            if (child->inherits("QQuickFlickable"))
                flick = child;
        }
        ASSERT_TRUE(bar && flick);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->property("policy").toInt(), 2) << "the bar stays shown (ScrollBar.AlwaysOn)";
        // The rows end before the bar, so that it covers no value.
        EXPECT_LE(last->width(), area->width() - bar->width() + 0.5);
        flick->setProperty("contentY", flick->property("contentHeight").toDouble() - flick->height());
        ASSERT_TRUE(NextFrame());
        EXPECT_LE(lastBottom(), area->height() + 0.5);
    }
}

// A limit ticket showing the result of its last send on a 1000 px high screen: the hotkey area ends on a whole
// row, so that no session is cut in half; what does not fit is behind the shown scroll bar.
TEST_F(TextFitInWindow, ALimitTicketsResultLineCutsNoSessionInHalf) {
    Open({1600, 1000});
    ASSERT_TRUE(SignIn());
    app::OrderTicketViewModel* ticket = window->Vm().Ticket();
    ticket->SetOrderType(QStringLiteral("LIMIT"));
    Settle(300);
    ASSERT_TRUE(NextFrame());
    // The result line a send leaves.
    ticket->SetStatus(QStringLiteral("BUY LIMIT 0.10 EURUSD at 1.08000 · placed"));
    QQuickItem* root = window->Window()->contentItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { QQuickItem* s = FindIn(root, QStringLiteral("StatusBox")); return s && s->isVisible(); }, 2000));
    Settle(300);
    ASSERT_TRUE(NextFrame());
    for (const char* theme : {"light", "dark"}) {
        window->SwitchTheme(QString::fromLatin1(theme), false);
        Shot(QStringLiteral("right-column-limit-result-%1").arg(QLatin1String(theme)));
    }
    QQuickItem* area = FindIn(root, QStringLiteral("StmScroll"));
    ASSERT_TRUE(area);
    QList<QQuickItem*> sessions;
    FindAllIn(area, QStringLiteral("SessionRow"), sessions);
    ASSERT_EQ(sessions.size(), 4);
    for (QQuickItem* row : sessions) {
        const double top = row->mapToItem(area, QPointF(0, 0)).y(), bottom = top + row->height();
        EXPECT_FALSE(top < area->height() - 0.5 && bottom > area->height() + 0.5)
            << row->childItems().value(0)->property("text").toString().toStdString() << " from " << top << " to " << bottom
            << " in " << area->height();
    }
    // The form above stands whole.
    QQuickItem* form = FindIn(root, QStringLiteral("Form"));
    ASSERT_TRUE(form);
    EXPECT_LE(form->implicitHeight(), area->mapToItem(form->parentItem(), QPointF(0, 0)).y() + 0.5);
}

// A position's menu is as wide as its widest item: "Modify or close #… EURUSD…" and every other item read whole, and
// the menu stands inside the window, on a small and a large screen.
TEST_F(TextFitInWindow, APositionMenuShowsEveryItemWholeInsideTheWindow) {
    Open({1280, 800});
    ASSERT_TRUE(SignIn());
    api::ApiClient& api = *window->Market().State().Api;
    const auto placed = QCoro::waitFor(api.PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"),
                                                                 QStringLiteral("0.10"), QStringLiteral("0"), QString(),
                                                                 QString(), QUuid::createUuid().toString()));
    ASSERT_TRUE(placed.Ok()) << placed.Error().toStdString();
    const QString id = placed.Value()["position"]["id"].String();
    auto& dock = *window->Vm().Dock();
    dock.SetPositionsView(QStringLiteral("Flat"));
    QCoro::waitFor(window->Market().Book().RefreshPositionsAsync());
    QQuickItem* root = window->Window()->contentItem();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindIn(root, QStringLiteral("PositionRow_") + id) != nullptr; }, 10000));

    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        window->Window()->resize(size);
        Settle(300);
        ASSERT_TRUE(NextFrame());
        QTest::mouseClick(window->Window(), Qt::RightButton, Qt::NoModifier,
                          PlacedCentre(FindIn(root, QStringLiteral("PositionRow_") + id)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return OpenPopupItems(root).size() == 1; }, 3000));
        ASSERT_TRUE(NextFrame());
        WaitForLayout(window->Window());
        QQuickItem* menu = OpenPopupItems(root).value(0);
        QStringList labels;
        QList<QQuickItem*> stack{menu};
        while (!stack.isEmpty()) {
            QQuickItem* item = stack.takeFirst();
            if (item->inherits("QQuickText"))
                labels << item->property("text").toString();
            stack.append(item->childItems());
        }
        EXPECT_TRUE(labels.join(u'|').contains(QStringLiteral("Modify or close #"))) << labels.join(u'|').toStdString();
        EXPECT_EQ(CutTexts(menu), "");
        const QRectF r = SceneRect(menu);
        EXPECT_GE(r.left(), -0.5);
        EXPECT_LE(r.right(), size.width() + 0.5);
        QTest::keyClick(window->Window(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return OpenPopupItems(root).isEmpty(); }, 3000));
        // A press on the same row right after a close is taken as closing it: the next one waits that out.
        QTest::qWait(ui::MenuHost::ReopenGuardMs + 100);
    }
}

// The signed-out shell over a saved session shows "LAST KNOWN · …" in the calendar panel and its whole title: neither
// covers the other nor is cut, on a small and a large screen.
TEST_F(TextFitInWindow, TheLastKnownMarkLeavesTheCalendarTitleWhole) {
    // The server as the sign-in card remembers it after a sign-in (the test signs in without the card).
    settings::TerminalSettings remembered = Settings();
    remembered.LastHost = Host();
    remembered.Save();
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));
    Open({1600, 1000});
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Vm().LiveEcoRows().Count() > 0; }, 10000));
    // Closing the window saves its shell, as the terminal does on every close.
    QSignalSpy closed(window.get(), &app::MainWindow::Closed);
    window->Close();
    ASSERT_TRUE(closed.count() > 0 || closed.wait(10000));
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));

    Open({1280, 800});
    // A new window shows the signed-out shell, as the session controller has it do.
    window->ShowSignedOutShell();
    ASSERT_TRUE(window->Vm().IsLastKnown());
    QQuickItem* eco = FindIn(window->Window()->contentItem(), QStringLiteral("EcoPanelView"));
    ASSERT_TRUE(eco);
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->Window()->resize(size);
        Settle(300);
        ASSERT_TRUE(NextFrame());
        WaitForLayout(window->Window());
        QQuickItem* mark = FindIn(eco, QStringLiteral("LastKnownMark"));
        ASSERT_TRUE(mark);
        EXPECT_TRUE(mark->property("text").toString().startsWith(QStringLiteral("LAST KNOWN \u00B7 ")));
        for (const char* part : {"PART_Number", "PART_Code", "PART_Sub", "ImpactChip", "CountryChip"}) {
            QQuickItem* other = FindIn(eco, QString::fromLatin1(part));
            ASSERT_TRUE(other) << part;
            EXPECT_FALSE(SceneRect(mark).intersects(SceneRect(other)))
                << part << " at " << SceneRect(other).left() << ".." << SceneRect(other).right() << ", the mark at "
                << SceneRect(mark).left() << ".." << SceneRect(mark).right();
        }
        EXPECT_LE(SceneRect(mark).right(), SceneRect(eco).right() + 0.5);
        Shot(QStringLiteral("eco-last-known-%1").arg(size.width()));
        EXPECT_EQ(CutTexts(eco), "");
    }
}

// F1's help line in the chart's action line: on a small and a large screen it is either whole or shortened at a word
// with "…", never cut by the view, and its tip holds every key.
TEST_F(TextFitInWindow, TheHelpLineFitsOrEndsCleanlyWithTheWholeTextInItsTip) {
    Open({1280, 800});
    ASSERT_TRUE(SignIn());
    QQuickItem* root = window->Window()->contentItem();
    QQuickItem* chart = FindIn(root, QStringLiteral("ChartPanelView"));
    ASSERT_TRUE(chart);
    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        window->Window()->resize(size);
        Settle(300);
        QTest::keyClick(window->Window(), Qt::Key_F1);
        ASSERT_TRUE(NextFrame());
        WaitForLayout(window->Window());
        QQuickItem* toast = FindIn(root, QStringLiteral("ActionToast"));
        ASSERT_TRUE(toast);
        QQuickItem* line = FindIn(toast, QStringLiteral("ActionText"));
        ASSERT_TRUE(line);
        const QString shown = line->property("text").toString();
        EXPECT_EQ(CutTexts(toast), "");
        EXPECT_LE(SceneRect(toast).right(), SceneRect(chart).right() + 0.5);
        if (shown == app::WindowKeys::FKeyHelp)
            continue;
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(app::WindowKeys::FKeyHelp.startsWith(shown.chopped(1))) << shown.toStdString();
        QString tip;
        for (QQuickItem* child : toast->childItems())
            if (child->property("tip").isValid())
                tip = child->property("tip").toString();
        EXPECT_EQ(tip, app::WindowKeys::FKeyHelp);
        Shot(QStringLiteral("help-line-%1").arg(size.width()));
    }
}

}  // namespace
}  // namespace ondel::test
