// Stop-loss and take-profit changes of one position against the dev server: both legs at once, one leg,
// refusals before sending, and changes whose answer was lost (decided from the re-read book).
#include "TradeFixture.h"

#include "app/services/OrderChanges.h"

using namespace ondel::test;
using ondel::api::SlTpChange;

namespace {

class OrderChangesTest : public TradeFixture {
protected:
    ondel::app::OrderChanges& Changes() { return service->Changes(); }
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

TEST_F(OrderChangesTest, DISABLED_AChangeWithoutAnswerIsDecidedFromTheRereadPosition) {
    const QString id = Open();
    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1","method":"PATCH","drop":"after"})").arg(id));
    EXPECT_EQ(Drive(Changes().ModifyPositionAsync(id, SlTpChange::Set(1.079), SlTpChange::Keep)),
              TradeOutcome("SL 1.07900", true));
    EXPECT_NEAR(Changes().FindPosition(id)->SlPrice.value_or(0), 1.079, 1e-9);

    Fault(QStringLiteral(R"({"path":"/api/trade/positions/%1","method":"PATCH","drop":"before"})").arg(id));
    EXPECT_EQ(Drive(Changes().ModifyPositionLegAsync(id, true, 1.078)), TradeOutcome("No response - check your positions", false));
    EXPECT_NEAR(Changes().FindPosition(id)->SlPrice.value_or(0), 1.079, 1e-9);
    EXPECT_EQ(State().Ledger.OpenActions(), 0);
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

TEST_F(OrderChangesTest, IdsThatWouldLeaveTheirPathSegmentAreRefused) {
    for (const QString id : {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("a/b"), QStringLiteral("..\\x"), QString()}) {
        EXPECT_EQ(Drive(Changes().CancelOrderAsync(id)), TradeOutcome(OrderSend::UnsafeIdText, false)) << id.toStdString();
        EXPECT_EQ(Drive(Changes().RejectRequoteAsync(id)), TradeOutcome(OrderSend::UnsafeIdText, false));
    }
    EXPECT_TRUE(OrderSend::IsPathSafeId(QStringLiteral("ord-1.2")));
}

}  // namespace
