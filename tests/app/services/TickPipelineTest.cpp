#include "SessionSupport.h"

#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"

#include <QTest>

using ondel::app::TickPipeline;
using ondel::api::PriceTickEvent;

TEST(TickFmt, GivesExactlyTheDigitsAsked) {
    const struct {
        double price;
        int digits;
        const char* text;
    } cases[] = {{1.2345, 0, "1"}, {1.2, 3, "1.200"}, {1.234567, 5, "1.23457"}, {1.5, -1, "2"}};
    for (const auto& c : cases)
        EXPECT_EQ(TickPipeline::Fmt(c.price, c.digits), QString::fromLatin1(c.text)) << c.price;
}

class TickPipelineTest : public ondel::test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        State().IsLive = true;
        vm->SetChartSymbol(QStringLiteral("EURUSD"));
        ondel::trading::SpreadRule rule;
        rule.BidMarkup = 0.0002;
        rule.AskMarkup = 0.0001;
        rule.Digits = 5;
        State().SpreadRules.insert(QStringLiteral("EURUSD"), rule);
    }
};

TEST_F(TickPipelineTest, TheTicketShowsTheMarkedSellAndTheBuyPriceOfTheActiveSymbol) {
    service->Ticks().OnTick({.Symbol = QStringLiteral("eurusd"), .Bid = 1.10000, .Ask = 1.10010});
    EXPECT_EQ(vm->TicketSellPrice(), "1.09980");
    EXPECT_EQ(vm->TicketBuyPrice(), "1.10020");
    EXPECT_EQ(State().Quotes.value(QStringLiteral("EURUSD")).Bid, 1.10000);

    // Another symbol leaves the ticket alone.
    service->Ticks().OnTick({.Symbol = QStringLiteral("GBPUSD"), .Bid = 1.3, .Ask = 1.3001});
    EXPECT_EQ(vm->TicketSellPrice(), "1.09980");
}

TEST_F(TickPipelineTest, ATickWithoutABidValuesNothing) {
    service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.10000, .Ask = 1.10010});
    for (double bid : {0.0, -1.0, std::nan("")}) {
        service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = bid, .Ask = 1.2});
        EXPECT_EQ(vm->TicketSellPrice(), "1.09980") << bid;
        EXPECT_EQ(State().Quotes.value(QStringLiteral("EURUSD")).Bid, 1.10000) << bid;
    }
}

TEST_F(TickPipelineTest, NothingIsTakenOrAppliedWhileSignedOut) {
    State().IsLive = false;
    service->Ticks().EnqueueTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.1, .Ask = 1.1001});
    service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.1, .Ask = 1.1001});
    EXPECT_EQ(State().TicksIn.load(), 0);
    EXPECT_TRUE(State().Quotes.isEmpty());
}

TEST_F(TickPipelineTest, ABurstOfOneSymbolCostsOneApplyPerFlush) {
    for (int i = 1; i <= 300; ++i)
        service->Ticks().EnqueueTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.1 + i * 1e-5, .Ask = 1.1002});
    service->Ticks().FlushTicks();
    EXPECT_EQ(State().TicksIn.load(), 300);
    EXPECT_EQ(State().TicksApplied.load(), 1);
    EXPECT_DOUBLE_EQ(State().Quotes.value(QStringLiteral("EURUSD")).Bid, 1.1 + 300 * 1e-5);
}

using TickStreamTest = ondel::test::SessionFixture;

TEST_F(TickStreamTest, LiveTicksFromTheServerReachTheQuotesAndTheTicket) {
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, ondel::app::SignInKind::Success);
    ASSERT_FALSE(State().SymbolOrder.isEmpty());
    vm->SetChartSymbol(State().SymbolOrder.first());
    EXPECT_TRUE(QTest::qWaitFor([&] { return State().TicksApplied.load() > 0 && !vm->TicketBuyPrice().isEmpty(); }, 10000))
        << "stream state " << int(State().Stream->State()) << ", ticks in " << State().TicksIn.load() << ", applied "
        << State().TicksApplied.load();
    EXPECT_FALSE(State().Quotes.isEmpty());
}
