/*
 * Builds the rows of the order, history, log and balance tables from plain records and compares
 * the finished texts, flags and colours. Each row derives its cells from the record it is given,
 * so a test changes one field and reads what follows from it. A history row also yields one child
 * per close, and these share its record.
 */
#include "app/viewmodels/HistoryRowViewModel.h"
#include "app/viewmodels/LogRowViewModel.h"
#include "app/viewmodels/OrderRowViewModel.h"
#include "app/viewmodels/TransactionRowViewModel.h"

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::api::HistoryClose;
using ondel::api::HistoryRow;
using ondel::api::OrderInfo;

namespace {

// Leaves requote and close fields unset, so a test adds them where needed. A price of 0 stands for
// a market order without a price.
OrderInfo RowOrder(const QString& type, const QString& status, double price) {
    OrderInfo o;
    o.Id = "o1";
    o.Ticket = 77;
    o.Symbol = "EURUSD";
    o.IsBuy = true;
    o.Type = type;
    o.Status = status;
    o.Volume = 0.5;
    o.Price = price;
    o.Digits = 5;
    o.CreatedAt = "2026-03-05T14:07:00Z";
    return o;
}

// A winning one-lot trade without closes, close price or event reason; tests add those to reach
// the special cases.
HistoryRow Closed() {
    HistoryRow r;
    r.Id = "h1";
    r.Ticket = 55;
    r.Symbol = "EURUSD";
    r.IsBuy = true;
    r.Volume = 1.0;
    r.OpenPrice = 1.1000;
    r.Digits = 5;
    r.Status = "closed";
    r.RealizedPnl = 12.5;
    r.OpenedAt = "2026-03-05T10:00:00Z";
    r.ClosedAt = "2026-03-05T11:02:05Z";
    return r;
}

}  // namespace

TEST(OrderRow, APendingLimitCanBeModified) {
    const OrderRowViewModel row(RowOrder("LIMIT", "PENDING", 1.08));
    EXPECT_TRUE(row.IsPending());
    EXPECT_TRUE(row.CanModify());
    EXPECT_EQ(row.Tooltip(), "");
    EXPECT_EQ(row.AcceptLabel(), "\u2713 ACCEPT");
    EXPECT_EQ(row.Price(), "1.08000");
    EXPECT_EQ(row.Lots(), "0.50");
    EXPECT_EQ(row.ShortId(), "#77");
    EXPECT_EQ(row.Created(), "03-05 14:07");
}

TEST(OrderRow, AMarketOrderAtTheDealerIsNotModifiable) {
    const OrderRowViewModel row(RowOrder("MARKET", "PENDING", 0));
    EXPECT_EQ(row.StatusText(), "AT DEALER");
    EXPECT_TRUE(row.IsPending());
    // Pending alone is not enough: the limit order above has the same status and can be modified.
    EXPECT_FALSE(row.CanModify());
    // A zero price is shown as blank, not as 0.00000.
    EXPECT_EQ(row.Price(), "");
}

TEST(OrderRow, ARequoteNamesBothPricesOrTheMarket) {
    OrderInfo o = RowOrder("LIMIT", "REQUOTED", 1.08400);
    o.RequotedPrice = 1.08450;
    const OrderRowViewModel limit(o);
    EXPECT_TRUE(limit.IsRequoted());
    EXPECT_FALSE(limit.CanModify());
    EXPECT_EQ(limit.AcceptLabel(), "\u2713 1.08450");
    EXPECT_EQ(limit.Tooltip(), "Dealer offered 1.08450, you requested 1.08400. Accept or reject.");
    // With no requested price to quote, the tip says "market" where the limit order names 1.08400.
    OrderInfo m = RowOrder("MARKET", "REQUOTED", 0);
    m.RequotedPrice = 1.08450;
    EXPECT_EQ(OrderRowViewModel(m).Tooltip(), "Dealer offered 1.08450, you requested market. Accept or reject.");
}

TEST(OrderRow, ACloseOrderNamesTheTicketItCloses) {
    OrderInfo o = RowOrder("MARKET", "FILLED", 0);
    o.ClosesPositionId = "p1";
    o.ClosesTicket = 123;
    // The ticket being closed replaces the order type, so MARKET no longer appears.
    EXPECT_EQ(OrderRowViewModel(o).Type(), "CLOSE #123");
}

TEST(HistoryLine, AVoidedTradeShowsVoidedWithoutColour) {
    HistoryRow r = Closed();
    r.Status = "Voided";
    r.Closes = {HistoryClose{"2026-03-05T10:30:00Z", 0.5, 1.1010, 5, 0, false},
                HistoryClose{"2026-03-05T11:02:05Z", 0.5, 1.1020, 7.5, 0, true}};
    const HistoryRowViewModel line(r);
    EXPECT_EQ(line.Pnl(), "VOIDED");
    EXPECT_EQ(line.Reason(), "VOIDED");
    EXPECT_EQ(line.PnlUp(), std::nullopt);
    EXPECT_EQ(line.RowOpacity(), 0.45);
    // The amount survives only in the tip; 5 + 7.5 from the closes agrees with the 12.50 stored on
    // the trade.
    EXPECT_EQ(line.PnlTip(), "Voided: the result 12.50 was reversed by the broker");
    for (const auto& child : line.Children()) {
        // The children lose their direction too, although both closes made a profit.
        EXPECT_EQ(child->ChildPnlUp(), std::nullopt);
        EXPECT_TRUE(child->IsVoided());
    }
}

TEST(HistoryLine, AStopLossHitWithoutAStoredLevelShowsTheClosePrice) {
    HistoryRow r = Closed();
    r.EventReason = "stop_loss";
    r.ClosePrice = 1.0950;
    r.Closes = {HistoryClose{"2026-03-05T11:02:05Z", 1.0, 1.0950, -50, 0, true}};
    const HistoryRowViewModel line(r);
    // No stop level was stored, so the close price 1.0950 stands in for it, written with the
    // trade's 5 digits.
    EXPECT_EQ(line.Sl(), "1.09500");
    EXPECT_TRUE(line.HitSl());
    EXPECT_TRUE(line.TintSl());
    EXPECT_FALSE(line.HitTp());
    // 10:00:00 to 11:02:05 is 1h 2m 5s, and the seconds are dropped.
    EXPECT_EQ(line.Duration(), "1h 2m");
    EXPECT_EQ(line.Opened(), "03-05 10:00");
}

TEST(HistoryLine, ChildLinesShareTheTradeAndShowTheirClose) {
    HistoryRow r = Closed();
    r.Closes = {HistoryClose{"2026-03-05T10:30:00Z", 0.25, 1.1010, 2.5, 0, false},
                HistoryClose{"2026-03-05T11:02:05Z", 0.75, 1.1020, -1234.5, 0, true}};
    HistoryRowViewModel line(r);
    line.SetGrouped(true);
    EXPECT_TRUE(line.IsGroup());
    // 2.5 - 1234.5 = -1232, while RealizedPnl still says 12.5: a row with closes adds them up.
    EXPECT_EQ(line.Pnl(), "\u22121,232.00");  // the closes' sum
    // Kept in a local because the reference to the child below points into this list.
    const auto children = line.Children();
    ASSERT_EQ(children.size(), 2);
    const auto& child = *children.at(1);
    EXPECT_TRUE(child.IsChild());
    EXPECT_FALSE(child.IsGroup());
    EXPECT_EQ(child.RecordObject(), line.RecordObject());
    // Lots() is the whole trade's volume even on a child; the part closed here is the 0.75 beside
    // it.
    EXPECT_EQ(child.Lots(), "1.00");
    EXPECT_EQ(child.ChildLotsVolume(), "0.75");
    EXPECT_EQ(child.ChildLotsOf(), "of 1.00");
    EXPECT_EQ(child.ChildPnl(), "\u22121,234.50");
    EXPECT_EQ(child.ChildPnlUp(), std::optional<bool>(false));
    EXPECT_EQ(child.ChildClosed(), "03-05 11:02");
    // The span adds up the widths of the visible columns it covers, so hiding the 75 wide symbol
    // column takes it from 212 to 137.
    EXPECT_EQ(child.ChildSpanWidth(), 82 + 75 + 55);
    child.Layout()->Item("symbol")->SetVisible(false);
    EXPECT_EQ(child.ChildSpanWidth(), 82 + 55);
    EXPECT_EQ(line.Cell(), ondel::trading::HistoryGroups::ChildCells{});
}

TEST(LogLine, TodayShowsTheTimeAndEarlierDaysTheDateToo) {
    // The current time is passed in, so the result does not depend on the day the test runs.
    const QDateTime now = QDateTime::fromString("2026-03-05T20:00:00Z", Qt::ISODate);
    EXPECT_EQ(LogRowViewModel("2026-03-05T09:15:07Z", "m", "").TimeTextAt(now), "09:15:07");
    EXPECT_EQ(LogRowViewModel("2026-03-04T09:15:07Z", "m", "").TimeTextAt(now), "04 Mar 09:15:07");
    // A text that is no date is shown as it stands.
    EXPECT_EQ(LogRowViewModel("later", "m", "").TimeTextAt(now), "later");
    const LogRowViewModel a("t", "m", "s");
    LogRowViewModel b = a;
    EXPECT_EQ(a, b);
    b.Layout = TableLayout::Log();
    EXPECT_FALSE(a == b);  // another layout object
}

TEST(BalanceLine, ShowsDateAmountAndDirection) {
    ondel::api::TransactionRow t;
    t.Amount = -1234.5;
    t.CreatedAt = "2026-03-05T14:07:00Z";
    t.Note = "fee";
    const TransactionRowViewModel row(t);
    // The year is included here, unlike in the order and history rows.
    EXPECT_EQ(row.DateText(), "2026-03-05 14:07");
    EXPECT_EQ(row.AmountText(), "\u22121,234.50");
    // The direction comes from the sign of the amount: below zero gives false.
    EXPECT_EQ(row.CreditUp(), std::optional<bool>(false));
    EXPECT_EQ(row.Reason(), "fee");
}
