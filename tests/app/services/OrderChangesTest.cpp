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
    EXPECT_EQ(State().Ledger.OpenActions(), 0);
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
    EXPECT_EQ(State().Ledger.OpenActions(), 0);
}

TEST_F(OrderChangesTest, AChangeWithoutAnswerIsDecidedFromTheRereadPosition) {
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
