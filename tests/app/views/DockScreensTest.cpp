/*
 * Draws each dock tab in the dark and the light theme and checks that the picture is not one flat
 * colour. For each theme the theme is applied first, then a fresh main view model is filled with
 * sample data and shown through a DockScene. Each tab is then selected, given time to settle and
 * grabbed. With a screenshot folder set, the pictures are saved too, along with one of a narrow
 * flat view.
 */
#include "DockFixture.h"
#include "DockScene.h"

#include "app/viewmodels/MainViewModel.h"
#include "shared/trading/positions/PositionsFooter.h"
#include "shared_ui/ThemeService.h"

#include <QDateTime>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::app;
using namespace ondel::app::test;

namespace {

// A desk with something in every tab: groups and single positions (one close at the dealer), pending
// orders (one requoted), orders, closed trades (one in parts, one on its stop loss, one voided), the
// balance and the journal, and both footers.
void Fill(MainViewModel& main) {
    DockViewModel& dock = *main.Dock();
    // Times of today, as the live terminal shows them: a fixed old date hides how wide the time columns must be.
    const QDate today = QDateTime::currentDateTimeUtc().date();
    // Gives an ISO string in UTC: at(1, 9, 0) is yesterday at 09:00, in the same form AddPosition
    // uses for the opening time.
    const auto at = [&](int daysAgo, int hour, int minute) {
        return QDateTime(today.addDays(-daysAgo), QTime(hour, minute), Qt::UTC).toString(Qt::ISODate);
    };
    main.SetChartSymbol("EURUSD");
    dock.SetEventsConnected(true);
    dock.SetEventsState("");
    // p1 to p3 share EURUSD, two buys and a sell, while XAUUSD and GBPJPY have one position each.
    const struct { const char* id; qint64 ticket; const char* symbol; bool buy; double lots, open, bid; } positions[] = {
        {"p1", 10452, "EURUSD", true, 0.50, 1.08512, 1.08655}, {"p2", 10453, "EURUSD", true, 0.20, 1.08730, 1.08655},
        {"p3", 10460, "EURUSD", false, 0.30, 1.08902, 1.08655}, {"p4", 10471, "XAUUSD", true, 0.10, 2311.45, 2318.20},
        {"p5", 10480, "GBPJPY", false, 1.00, 191.234, 191.455}};
    for (const auto& p : positions) {
        auto row = AddPosition(dock, p.id, p.ticket, p.symbol, p.buy, p.lots, p.open);
        // AddPosition gives every row five digits and a contract size of 100000, so a copy of the
        // info is adjusted per symbol and handed back through Update before the first tick.
        ondel::api::PositionInfo info = row->Info();
        info.Digits = QString(p.symbol) == "XAUUSD" ? 2 : QString(p.symbol) == "GBPJPY" ? 3 : 5;
        info.ContractSize = QString(p.symbol) == "XAUUSD" ? 100 : 100000;
        if (QString(p.id) == "p1")
            info.SlPrice = 1.08300;
        if (QString(p.id) == "p4")
            info.TpPrice = 2350.00;
        if (QString(p.id) == "p5")
            info.ClosePendingOrderId = "o-close";
        row->Update(info);
        row->Tick(p.bid, p.bid + 0.0002, QString(p.symbol) == "GBPJPY" ? 0.0066 : 1.0);
        if (QString(p.id) == "p2")
            row->SetComment("scalp <b>NFP</b>");
    }
    // AddPosition synced the groups before the levels and prices were set, so they are synced
    // again. The next line relies on there being at least one group.
    dock.SyncGroups();
    dock.Groups().Raw(0)->SetIsExpanded(true);
    dock.SetCount("POS", 5);
    // The figures follow the table by hand: buys are 0.50 + 0.20 + 0.10 = 0.8 lots and sells 0.30
    // + 1.00 = 1.3. Change them, and the count of 5, along with the rows.
    dock.SetFooterCells(ondel::trading::PositionsFooter::Cells(5, 0.8, 1.3, -3.42, 1.75));
    dock.SetFooterPnl("+44.92");
    dock.SetFooterPnlUp(true);

    ondel::api::OrderInfo limit;
    limit.Id = "o1"; limit.Ticket = 20011; limit.Symbol = "EURUSD"; limit.Type = "LIMIT"; limit.Status = "PENDING";
    limit.IsBuy = true; limit.Volume = 0.5; limit.Price = 1.08100; limit.Digits = 5; limit.SlPrice = 1.07800;
    limit.CreatedAt = at(0, 9, 12);
    // Starts as a copy, so the symbol, side, volume and creation time stay those of the limit
    // order; the stop loss is cleared.
    ondel::api::OrderInfo requote = limit;
    requote.Id = "o2"; requote.Ticket = 20012; requote.Type = "MARKET"; requote.Status = "REQUOTED"; requote.Price = 1.08650;
    requote.RequotedPrice = 1.08662; requote.SlPrice.reset();
    // Each list gets a row object of its own, because a row is built with the layout of the list
    // that shows it.
    for (const auto& o : {limit, requote}) {
        dock.Pending().Append(std::make_shared<OrderRowViewModel>(o, dock.PendingLayout()));
        dock.AllOrders().Append(std::make_shared<OrderRowViewModel>(o, dock.OrdersLayout()));
    }
    // Goes into the list of all orders only, so the pending count below stays at 2.
    ondel::api::OrderInfo filled = limit;
    filled.Id = "o3"; filled.Ticket = 20001; filled.Type = "MARKET"; filled.Status = "FILLED";
    dock.AllOrders().Append(std::make_shared<OrderRowViewModel>(filled, dock.OrdersLayout()));
    dock.SetCount("PENDING", 2);

    auto trade = [&](const char* id, qint64 ticket, bool buy, double pnl, const char* reason, const char* status, int closes) {
        ondel::api::HistoryRow r;
        r.Id = id; r.Ticket = ticket; r.Symbol = "EURUSD"; r.IsBuy = buy; r.Volume = 1.0; r.OpenPrice = 1.08000; r.Digits = 5;
        r.ClosePrice = 1.08250; r.Status = status; r.RealizedPnl = pnl; r.SlPrice = 1.07800; r.Commission = -3.5; r.Swap = -0.42;
        r.OpenedAt = at(1, 9, 0); r.ClosedAt = at(0, 10, 5); r.EventReason = reason;
        // Splits the trade evenly. h1 with two closes gets 0.5 lots and a profit of 125 in each,
        // at 1.082 and 1.0825, and only the last close has its final flag true. With no closes the
        // loop is skipped, so nothing is divided by zero.
        for (int i = 0; i < closes; ++i)
            r.Closes.append(ondel::api::HistoryClose{at(0, 10, i), 1.0 / closes, 1.082 + 0.0005 * i,
                                                     pnl / closes, 0, i == closes - 1});
        dock.History().Append(std::make_shared<HistoryRowViewModel>(r, dock.HistoryLayout()));
    };
    trade("h1", 9901, true, 250, "", "closed", 2);
    trade("h2", 9902, false, -120.4, "stop_loss", "closed", 1);
    trade("h3", 9903, true, 35.2, "", "voided", 1);
    dock.RebuildHistoryLines();
    dock.ToggleHistoryGroup(dock.HistoryLines().Raw(0));
    dock.SetHistoryParts({{"", "3 TRADES", "", ""}});
    // These texts are fixed but fit the sample rows: 250 - 120.40 = 129.60 without the voided
    // trade's 35.20, and the deposit of 1000 less the withdrawal of 250 gives 750.
    dock.SetHistoryFundsParts({{"PROFIT", "+129.60", "up", ""}, {"DEPOSITS", "750.00", "", ""}, {"BALANCE", "10,879.60", "", ""}});
    dock.SetHistoryFundsWarn("The balance moved by more than the trades explain");
    dock.SetHistoryPnlValue("+129.60");
    dock.SetHistoryPnlUp(true);

    ondel::api::TransactionRow deposit;
    deposit.Id = "t1"; deposit.Type = "DEPOSIT"; deposit.Amount = 1000; deposit.Status = "COMPLETED";
    deposit.Note = "Wire transfer"; deposit.CreatedAt = at(4, 8, 0);
    ondel::api::TransactionRow withdrawal = deposit;
    withdrawal.Id = "t2"; withdrawal.Type = "WITHDRAWAL"; withdrawal.Amount = -250; withdrawal.Note = "Card";
    for (const auto& t : {deposit, withdrawal})
        dock.Balance().Append(std::make_shared<TransactionRowViewModel>(t, dock.BalanceLayout()));
    dock.Log().Append(LogRowViewModel(at(0, 10, 5), "Closed #9901 EURUSD 0.50 @ 1.08200 · 38ms", "order"));
    dock.Log().Append(LogRowViewModel(at(0, 10, 4), "Live prices connected", "stream"));
    dock.Log().Append(LogRowViewModel(at(0, 10, 3), "Settings saved", "terminal"));
}

// Compares every third pixel in both directions with the top left one and stops at the first
// difference. Details thinner than three pixels can slip through. An empty image counts as
// uniform, so a failed grab fails the test as well.
bool Uniform(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

}  // namespace

// Every tab in both themes draws (and, with ONDEL_SCREENSHOT_DIR set, is saved as dock-<tab>-<theme>.png;
// scripts/screenshot-dock.sh runs it under Xvfb).
TEST(DockScreens, EveryTabDrawsInBothThemes) {
    const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    for (const char* theme : {"dark", "light"}) {
        ondel::ui::ThemeService::Apply(theme, false, nullptr);
        // Declared before the scene, so the panel is destroyed before the view model it uses as
        // its context.
        MainModel model;
        MainViewModel& main = model.vm;
        Fill(main);
        DockScene scene(main.Dock() ? &main : nullptr, {1180, 300});
        ASSERT_TRUE(scene.Panel()) << scene.Errors().toStdString();
        for (const char* tab : {"POS", "PENDING", "ORDERS", "HISTORY", "BALANCE", "LOG"}) {
            main.Dock()->SetActiveTab(tab);
            // Gives the newly selected tab time to lay out and draw; a grab taken at once could
            // still show the previous one.
            scene.Settle(150);
            const QImage image = scene.Window().grabWindow();
            EXPECT_FALSE(Uniform(image)) << tab << " " << theme;
            if (!dir.isEmpty())
                image.save(QDir(dir).filePath(QStringLiteral("dock-%1-%2.png").arg(QString::fromLatin1(tab).toLower(), theme)));
        }
        // An extra picture with nothing asserted on it: ungrouped positions with the event stream
        // offline. The panel follows the window to 900 pixels through the scene's width
        // connection, and the longer wait covers the resize.
        if (!dir.isEmpty()) {
            main.Dock()->SetActiveTab("POS");
            main.Dock()->SetPositionsView("Flat");
            main.Dock()->SetEventsConnected(false);
            main.Dock()->SetEventsState("STREAM OFFLINE");
            scene.Window().resize(900, 300);
            scene.Settle(200);
            scene.Window().grabWindow().save(QDir(dir).filePath(QStringLiteral("dock-flat-narrow-%1.png").arg(theme)));
        }
    }
}
