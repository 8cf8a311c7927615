// Stop-loss and take-profit changes of one position against the dev server: both legs at once, one leg,
// refusals before sending, and changes whose answer was lost (decided from the re-read book).
#include "TradeFixture.h"

#include "app/services/OrderChanges.h"

using namespace ondel::test;
using ondel::api::SlTpChange;

namespace {

class OrderChangesTest : public TradeFixture {
protected:
    QString Open() {
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market()));
        EXPECT_TRUE(out.second) << out.first.toStdString();
        return State().LastFilledPositionId;
    }
};

TEST_F(OrderChangesTest, BothLegsThenOneLegRemovedShowInTheBook) {
    const QString id = Open();
    EXPECT_EQ(Drive(Changes().ModifyPositionAsync(id, SlTpChange::Set(1.08), SlTpChange::Set(1.09))),
              TradeOutcome("SL 1.08000 · TP 1.09000", true));
    const auto* p = Changes().FindPosition(id);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->SlPrice.value_or(0), 1.08, 1e-9);
    EXPECT_NEAR(p->TpPrice.value_or(0), 1.09, 1e-9);

    EXPECT_EQ(Drive(Changes().ModifyPositionLegAsync(id, false, std::nullopt)), TradeOutcome("TP → removed", true));
    p = Changes().FindPosition(id);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->TpPrice.has_value());
    EXPECT_NEAR(p->SlPrice.value_or(0), 1.08, 1e-9);
    EXPECT_EQ(Changes().PositionsOfSymbol(QStringLiteral("eurusd")).size(), 1);
}

TEST_F(OrderChangesTest, RefusedBeforeSending) {
    const QString id = Open();
    // A buy's stop-loss above its close price.
    EXPECT_FALSE(Drive(Changes().ModifyPositionAsync(id, SlTpChange::Set(1.09), SlTpChange::Keep)).second);
    EXPECT_TRUE(Changes().CheckLegChange(id, true, 1.09).has_value());
    EXPECT_FALSE(Changes().CheckLegChange(id, true, 1.08).has_value());
    EXPECT_EQ(Drive(Changes().ModifyPositionLegAsync(QStringLiteral("nope"), true, 1.08)),
              TradeOutcome("position no longer open", false));
    EXPECT_EQ(Changes().DescribeLegChange(id, true, 1.080004), "EURUSD 0.10 · SL 1.08000  (adjusted to tick size)");
    EXPECT_FALSE(Changes().FindPosition(id)->SlPrice.has_value());
}

TEST_F(OrderChangesTest, AChangeWithoutAnswerIsDecidedFromTheRereadPosition) {
    const QString id = Open();
    const int open = State().Ledger.OpenActions();   // the fill waits for its trading event
    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1","method":"PATCH","drop":"after"})").arg(id));
    EXPECT_EQ(Drive(Changes().ModifyPositionAsync(id, SlTpChange::Set(1.079), SlTpChange::Keep)),
              TradeOutcome("SL 1.07900", true));
    EXPECT_NEAR(Changes().FindPosition(id)->SlPrice.value_or(0), 1.079, 1e-9);

    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1","method":"PATCH","drop":"before"})").arg(id));
    EXPECT_EQ(Drive(Changes().ModifyPositionLegAsync(id, true, 1.078)), TradeOutcome("No response - check your positions", false));
    EXPECT_NEAR(Changes().FindPosition(id)->SlPrice.value_or(0), 1.079, 1e-9);
    EXPECT_EQ(State().Ledger.OpenActions(), open);
}

// The window closes while a change is on the server: the answer (cancelled with the client) finds the window
// gone, touches none of its memory (the fault shows under a memory checker), and the change ends not done.
TEST_F(OrderChangesTest, AChangeAnsweredAfterItsWindowClosedTouchesNothing) {
    const QString id = Open();
    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1","method":"PATCH","delayMs":2000})").arg(id));
    std::optional<TradeOutcome> out;
    std::exception_ptr error;
    auto run = Into(Changes().ModifyPositionAsync(id, SlTpChange::Set(1.08), SlTpChange::Keep), &out, &error);
    service.reset();
    ASSERT_TRUE(Until([&] { return out || error; }));
    if (out) {
        EXPECT_FALSE(out->second) << out->first.toStdString();
    }
}

}  // namespace

namespace {

TEST_F(OrderChangesTest, APendingOrderIsChangedThenCancelled) {
    PreparedOrder limit = Market();
    limit.Type = QStringLiteral("LIMIT");
    limit.Price = 1.07000;
    const TradeOutcome placed = Drive(Send().PlaceTicketOrderAsync(limit));
    ASSERT_EQ(placed, TradeOutcome("BUY LIMIT 0.10 EURUSD @ 1.07000 placed", true));
    const QString id = State().LastOrderId;
    Drive(service->Book().RefreshOrdersAsync());
    ASSERT_TRUE(Changes().FindOrder(id));
    EXPECT_EQ(Changes().DescribeCancel(id), "Cancel EURUSD BUY LIMIT 0.10?");

    EXPECT_EQ(Drive(Changes().ModifyPendingOrderAsync(id, 1.069, SlTpChange::Set(1.06), SlTpChange::Keep)),
              TradeOutcome("order modified · entry 1.06900 · SL 1.06000", true));
    ASSERT_TRUE(Changes().FindOrder(id));
    EXPECT_NEAR(Changes().FindOrder(id)->Price, 1.069, 1e-9);

    EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)), TradeOutcome("order cancelled", true));
    EXPECT_FALSE(Changes().FindOrder(id));
    EXPECT_FALSE(Drive(Changes().CancelOrderAsync(id)).second);
}

// An earlier change of the same position or order handed back again (a proxy's copy of the route's last answer) names
// the same id; only the levels it carries tell it from this change, which never reached the server.
TEST_F(OrderChangesTest, AnEarlierChangeHandedBackAgainIsNotThisChange) {
    const QString position = Open();
    ASSERT_TRUE(Drive(Changes().ModifyPositionAsync(position, SlTpChange::Set(1.07900), SlTpChange::Keep)).second);
    PreparedOrder limit = Market();
    limit.Type = QStringLiteral("LIMIT");
    limit.Price = 1.07000;
    ASSERT_TRUE(Drive(Send().PlaceTicketOrderAsync(limit)).second);
    const QString order = State().LastOrderId;
    Drive(service->Book().RefreshOrdersAsync());
    ASSERT_TRUE(Drive(Changes().ModifyPendingOrderAsync(order, 1.06900, SlTpChange::Keep, SlTpChange::Keep)).second);
    const struct {
        const char* Name;
        bool Position;
        SlTpChange Sl;
        std::optional<double> Entry;
    } cases[] = {
        {"the position's stop loss", true, SlTpChange::Set(1.07800), std::nullopt},
        {"the order's entry", false, SlTpChange::Keep, 1.06800},
        {"the order's stop loss", false, SlTpChange::Set(1.06000), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString path = c.Position ? QStringLiteral("/api/trade/positions/") + position : QStringLiteral("/api/trade/orders/") + order;
        Fault(QStringLiteral(R"({"path":"%1","method":"PATCH","previous":true})").arg(path));
        const TradeOutcome out = c.Position ? Drive(Changes().ModifyPositionAsync(position, c.Sl, SlTpChange::Keep))
                                            : Drive(Changes().ModifyPendingOrderAsync(order, c.Entry, c.Sl, SlTpChange::Keep));
        Control("/dev/reset", QStringLiteral("{}"));
        EXPECT_FALSE(out.second) << out.first.toStdString();
        if (c.Position) {
            EXPECT_NEAR(ServerPositions().value(position).SlPrice.value_or(0), 1.07900, 1e-9);
        } else {
            const auto o = ServerOrder(order);
            ASSERT_TRUE(o);
            EXPECT_NEAR(o->Price, 1.06900, 1e-9);
            EXPECT_FALSE(o->SlPrice.has_value());
        }
    }
}

TEST_F(OrderChangesTest, IdsThatWouldLeaveTheirPathSegmentAreRefused) {
    for (const QString& id : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/b"), QStringLiteral("..\\x"), QString()}) {
        EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)), TradeOutcome(OrderSend::UnsafeIdText, false)) << id.toStdString();
        EXPECT_EQ(Drive(Changes().RejectRequoteAsync(id)), TradeOutcome(OrderSend::UnsafeIdText, false));
    }
    EXPECT_TRUE(OrderSend::IsPathSafeId(QStringLiteral("ord-1.2")));
}

}  // namespace

namespace {

using ondel::api::BulkLevel;

TEST_F(OrderChangesTest, ModifyAllOnBothRoads) {
    const QString a = Open(), b = Open();
    // One request for all ids; the server refuses the id it does not hold.
    const auto direct = Drive(Changes().ModifyBulkAsync({a, b, QStringLiteral("gone")}, BulkLevel::Price(QStringLiteral("1.08")), std::nullopt));
    EXPECT_EQ(direct.Text, "Modify SL: 2 set · 1 skipped");
    EXPECT_FALSE(direct.Ok);
    ASSERT_EQ(direct.Rows.size(), 3);
    EXPECT_FALSE(direct.Rows[2].Ok);
    EXPECT_FALSE(direct.Rows[2].Error.isEmpty());
    EXPECT_EQ(LastOwnLine(), "Modify all EURUSD: 2 of 3 changed, 1 refused");
    EXPECT_NEAR(Changes().FindPosition(b)->SlPrice.value_or(0), 1.08, 1e-9);

    // A money amount is converted per position with the account's rates: 50 USD on 0.10 lot of EURUSD in a USD
    // account is 0.00500 above the open price.
    Drive(service->Book().RefreshAccountAsync());
    const auto amount = Drive(Changes().ModifyBulkAsync({a, b}, std::nullopt, BulkLevel::Amount(QStringLiteral("50"))));
    EXPECT_EQ(amount.Text, "Modify TP: 2 set");
    ASSERT_EQ(amount.Rows.size(), 2);
    const auto* held = Changes().FindPosition(a);
    ASSERT_TRUE(held);
    EXPECT_NEAR(held->TpPrice.value_or(0), held->OpenPrice + 0.00500, 1e-9);
}

TEST_F(OrderChangesTest, BreakEvenMovesOnlyPositionsInProfit) {
    const QString buy = Open();
    const TradeOutcome sold = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("SELL"))));
    ASSERT_TRUE(sold.second);
    const QString sell = State().LastFilledPositionId;
    // The market rises: the buy is in profit, the sell is not.
    SetMarket(1.08600, 1.08610);

    const TradeOutcome out = Drive(Changes().BreakEvenAsync({buy, sell, QStringLiteral("gone")}));

    EXPECT_FALSE(out.second);
    EXPECT_TRUE(out.first.startsWith("Break-even: 1 set · 1 skipped\n")) << out.first.toStdString();
    EXPECT_TRUE(out.first.contains("not in profit")) << out.first.toStdString();
    EXPECT_NEAR(Changes().FindPosition(buy)->SlPrice.value_or(0), Ask, 1e-9);
    EXPECT_FALSE(Changes().FindPosition(sell)->SlPrice.has_value());

    // On the server, for a whole group: the sell is refused there, the buy is already at break-even.
    const auto group = Drive(Changes().ModifyBulkAsync({buy, sell}, BulkLevel::BreakEven, std::nullopt));
    ASSERT_EQ(group.Rows.size(), 2);
    EXPECT_FALSE(group.Ok);
}

}  // namespace

namespace {

TEST_F(OrderChangesTest, CommentsAndOriginsAreKeptInTheSettings) {
    auto& s = State().Settings;
    Changes().SetComment(QStringLiteral("p1"), QStringLiteral("  first "));
    Changes().SetComment(QStringLiteral("p1"), QStringLiteral("second"));
    EXPECT_EQ(s.TradeComments.value(QStringLiteral("p1")), "second");
    Changes().SetComment(QStringLiteral("p1"), QStringLiteral("   "));
    EXPECT_FALSE(s.TradeComments.contains(QStringLiteral("p1")));

    Changes().SetOrigin({}, QStringLiteral("1-click"));
    EXPECT_TRUE(s.TradeOrigins.isEmpty());
    Changes().SetOrigin(QStringLiteral("p2"), QStringLiteral("Buy hotkey"));
    EXPECT_EQ(s.TradeOrigins.value(QStringLiteral("p2")), "Buy hotkey");
    EXPECT_TRUE(s.LastSaveError().isEmpty()) << s.LastSaveError().toStdString();
}

}  // namespace
