// Texts a trader reads in the live window fit where they stand, on the smallest common screen (1280 × 800) and on a
// larger one: dock cells and headers are never cut, every function key is on screen with its key, and the ticket
// panel's hotkeys and sessions blocks are in view.
#include "WindowFixture.h"

#include "app/services/Books.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "shared/api/ApiClient.h"

#include <QUuid>

namespace ondel::test {
namespace {

using TextFitInWindow = WindowFixture;

// Every shown text under item that is cut with an ellipsis, named by its text.
QStringList CutTexts(QQuickItem* under) {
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
    return cut;
}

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

    for (const QSize size : {QSize(1280, 800), QSize(1600, 1000), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        window->Window()->resize(size);
        for (const char* tab : {"POS", "HISTORY"}) {
            SCOPED_TRACE(tab);
            dock.SetActiveTab(QString::fromLatin1(tab));
            Settle(300);
            ASSERT_TRUE(NextFrame());
            EXPECT_EQ(CutTexts(FindIn(root, QStringLiteral("PosPanel"))), QStringList());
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
        EXPECT_EQ(CutTexts(FindIn(root, QStringLiteral("StatusBarView"))), QStringList());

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

}  // namespace
}  // namespace ondel::test
