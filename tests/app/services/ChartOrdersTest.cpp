// Pending orders from the chart and the local open gates (side restrictions, margin after the order) against
// the dev server: what is refused is journalled and never reaches the server; what goes is sent once.
#include "TradeFixture.h"

#include "app/services/ChartFeed.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"

using namespace ondel::test;

namespace {

class ChartOrdersTest : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Going live loaded the account, the symbols and the stream's quote; the trader picks the chart's symbol.
        ASSERT_TRUE(State().Account.has_value());
        ASSERT_GT(State().Symbols.value("EURUSD").ContractSize, 0);
        ASSERT_TRUE(service->Charts().SelectSymbol(QStringLiteral("EURUSD")));
        ASSERT_EQ(vm->ChartDigits(), 5);
    }

    int ServerOrderCount() { return int(ServerOrders().size()); }
    QString LastJournal() { return LastOwnLine(); }
};

TEST_F(ChartOrdersTest, AValidChartOrderIsPlacedOnceAndShowsInThePendingBook) {
    EXPECT_EQ(Send().CheckChartOrder("BUY", "LIMIT", 1.080004, "0.1"), std::nullopt);
    const TradeOutcome out = Drive(Send().PlaceChartOrderAsync("BUY", "LIMIT", 1.080004, "0.1"));
    EXPECT_EQ(out, TradeOutcome("BUY LIMIT 0.1 EURUSD @ 1.08000", true));
    EXPECT_EQ(LastJournal(), "BUY LIMIT 0.1 EURUSD @ 1.08000 placed");
    ASSERT_EQ(service->Book().Orders().size(), 1);
    EXPECT_DOUBLE_EQ(service->Book().Orders()[0].Price, 1.08);
    EXPECT_EQ(ServerOrderCount(), 1);
}

TEST_F(ChartOrdersTest, TheMarginGateRefusesWhenFreeMarginIsShort) {
    // 10,000 USD at 1:100 carries about 9 lots of EURUSD.
    const auto fits = Send().MarginGateFor("EURUSD", true, 1.0, Ask);
    ASSERT_TRUE(fits && fits->Priced);
    EXPECT_FALSE(fits->Blocked);
    EXPECT_EQ(Send().OpenGateFor("EURUSD", true, 1.0, Ask), QString());

    const QString refusal = Send().OpenGateFor("EURUSD", true, 20.0, Ask);
    EXPECT_EQ(refusal, "Margin (live): need 21,702.00 · free 10,000.00 USD");

    // A chart order is priced at its own level.
    const TradeOutcome chart = Drive(Send().PlaceChartOrderAsync("BUY", "LIMIT", 1.08, "20"));
    EXPECT_EQ(chart, TradeOutcome("Margin (live): need 21,600.00 · free 10,000.00 USD", false));
    EXPECT_EQ(LastJournal(), "BUY LIMIT 20 EURUSD @ 1.08000 not sent: " + chart.first);

    // The ticket's own send checks the same gate before it takes a slot.
    const TradeOutcome ticket = Drive(Send().PlaceTicketOrderAsync(Market("BUY", 20.0)));
    EXPECT_EQ(ticket, TradeOutcome(refusal, false));
    EXPECT_EQ(ServerOrderCount(), 0);

    // A margin gate that cannot price the order does not refuse it.
    EXPECT_EQ(Send().MarginGateFor("NOTLISTED", true, 20.0, Ask), std::nullopt);
    EXPECT_EQ(Send().MarginGateFor("EURUSD", true, 0, Ask), std::nullopt);
    EXPECT_EQ(Send().CheckChartOrder("BUY", "LIMIT", 1.08, "lots"), std::nullopt);
}

TEST_F(ChartOrdersTest, LocalRefusalsAreJournalledAndNeverSent) {
    struct Case {
        const char* side;
        const char* type;
        double price;
        std::function<void(ondel::app::ServiceState&)> given;
        QString reason;
    };
    const Case cases[] = {
        {"BUY", "LIMIT", 1.090004, {}, "BUY LIMIT price must be below 1.08510"},
        {"SELL", "STOP", 1.09, {}, "SELL STOP price must be below 1.08500"},
        {"BUY", "STOP", 1.09,
         [](ondel::app::ServiceState& s) { s.Symbols["EURUSD"].TradingMode = ondel::api::SideMode::SellOnly; },
         "Sell only: EURUSD can be sold but not bought right now."},
        {"BUY", "LIMIT", 1.08, [](ondel::app::ServiceState& s) { s.Quotes.clear(); }, "No live price for this symbol yet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason.toStdString());
        const auto symbols = State().Symbols;
        const auto quotes = State().Quotes;
        if (c.given)
            c.given(State());
        const TradeOutcome out = Drive(Send().PlaceChartOrderAsync(c.side, c.type, c.price, "0.1"));
        EXPECT_EQ(out, TradeOutcome(c.reason, false));
        EXPECT_EQ(LastJournal(), QStringLiteral("%1 %2 0.1 EURUSD @ %3 not sent: %4")
                                     .arg(c.side, c.type, QString::number(c.price, 'f', 5), c.reason));
        State().Symbols = symbols;
        State().Quotes = quotes;
    }

    // The broker makes the account close-only: a trading state that may not open refuses before anything else,
    // and journals nothing.
    Control("/dev/trading-state", QStringLiteral(R"({"account":"%1","tradingState":"close_only"})").arg(account.Number));
    ASSERT_TRUE(UntilAdvancing([&] { return vm->Ticket()->TradingState() == ondel::trading::TradingState::CloseOnly; }));
    const QString last = LastJournal();
    EXPECT_EQ(Drive(Send().PlaceChartOrderAsync("BUY", "LIMIT", 1.08, "0.1")),
              TradeOutcome("Close-only: you can close positions but not open new ones.", false));
    EXPECT_EQ(LastJournal(), last);
    EXPECT_EQ(ServerOrderCount(), 0);
}

TEST_F(ChartOrdersTest, AFailedSendIsReportedAndNeverSentAgain) {
    // Refused by the server: nothing placed. Carried out but unanswered: placed once, found by its key and told so.
    Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","status":400,"error":"INVALID_VOLUME"})"));
    const TradeOutcome refused = Drive(Send().PlaceChartOrderAsync("SELL", "LIMIT", 1.09, "0.1"));
    EXPECT_FALSE(refused.second);
    EXPECT_EQ(LastJournal(), "SELL LIMIT 0.1 EURUSD @ 1.09000 failed: " + refused.first);
    EXPECT_EQ(ServerOrderCount(), 0);

    Fault(QStringLiteral(R"({"path":"/api/trade/orders","method":"POST","drop":"after"})"));
    const TradeOutcome lost = Drive(Send().PlaceChartOrderAsync("SELL", "LIMIT", 1.09, "0.1"));
    EXPECT_EQ(lost, TradeOutcome("SELL LIMIT 0.1 EURUSD @ 1.09000", true));
    EXPECT_EQ(LastJournal(), "SELL LIMIT 0.1 EURUSD @ 1.09000 placed · confirmed after no response");
    EXPECT_EQ(ServerOrderCount(), 1);
    EXPECT_EQ(service->Book().Orders().size(), 1);
}

}  // namespace
