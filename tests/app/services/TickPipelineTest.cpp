#include "SessionSupport.h"

#include "app/services/ChartFeed.h"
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

// Signed in with the market held still: the ticks are the test's own, through the service's intake.
class TickPipelineTest : public ondel::test::ServiceFixture {
protected:
    QStringList ServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0"), QStringLiteral("--always-open")}; }
    void SetUp() override {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The stream's first quotes land while the sign-in runs: the conversion quote the tests expect is the
        // server's own, whichever comes first.
        ondel::api::ApiClient control;
        control.SetHost(Host());
        const auto held = QCoro::waitFor(control.PostJsonAsync(
            QStringLiteral("/dev/market"), ondel::io::ParseJson(R"({"symbol":"USDJPY","bid":150.0,"ask":150.02})")));
        ASSERT_EQ(held.Status(), 200);
        GoLive();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(service->Charts().SelectSymbol(QStringLiteral("EURUSD")));
        // The account's markups, as the prices snapshot would carry them.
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
    SignOut();
    const auto in = State().TicksIn.load();
    const auto before = State().Quotes.value(QStringLiteral("EURUSD"));
    service->Ticks().EnqueueTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.1, .Ask = 1.1001});
    service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.1, .Ask = 1.1001});
    EXPECT_EQ(State().TicksIn.load(), in);
    EXPECT_EQ(State().Quotes.value(QStringLiteral("EURUSD")).Bid, before.Bid);
}

TEST_F(TickPipelineTest, ABurstOfOneSymbolCostsOneApplyPerFlush) {
    service->Ticks().FlushTicks();
    const auto in = State().TicksIn.load(), applied = State().TicksApplied.load();
    for (int i = 1; i <= 300; ++i)
        service->Ticks().EnqueueTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.1 + i * 1e-5, .Ask = 1.1002});
    service->Ticks().FlushTicks();
    EXPECT_EQ(State().TicksIn.load(), in + 300);
    EXPECT_EQ(State().TicksApplied.load(), applied + 1);
    EXPECT_DOUBLE_EQ(State().Quotes.value(QStringLiteral("EURUSD")).Bid, 1.1 + 300 * 1e-5);
}

using TickStreamTest = ondel::test::SessionFixture;

TEST_F(TickStreamTest, LiveTicksFromTheServerReachTheQuotesAndTheTicket) {
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, ondel::app::SignInKind::Success);
    ASSERT_FALSE(State().SymbolOrder.isEmpty());
    vm->SetChartSymbol(State().SymbolOrder.first());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            ui.RunPosted();
            ui.Advance(16);
            return State().TicksApplied.load() > 0 && !vm->TicketBuyPrice().isEmpty();
        },
        10000))
        << "stream state " << int(State().Stream->State()) << " (" << State().Stream->LastError().value_or("").toStdString() << "), ticks in " << State().TicksIn.load() << ", applied "
        << State().TicksApplied.load();
    EXPECT_FALSE(State().Quotes.isEmpty());
}

// The schedule is judged once a minute per symbol: a window's end still closes the market in its minute, and
// symbols read again are judged again at once.
TEST_F(TickPipelineTest, TheMarketClosesAtItsWindowsEndAndFollowsSymbolsReadAgain) {
    auto& ticks = service->Ticks();
    const QDateTime now = ui.UtcNow();
    const int minute = now.time().hour() * 60 + now.time().minute();
    if (minute + 5 >= 24 * 60)
        ui.Advance(qint64(24 * 60 - minute + 1) * 60000);  // past midnight: a window never runs past it
    const QDateTime at = ui.UtcNow();
    const int day = at.date().dayOfWeek() % 7;
    const int m = at.time().hour() * 60 + at.time().minute();
    const auto hhmm = [](int v) { return QStringLiteral("%1:%2").arg(v / 60, 2, 10, QLatin1Char('0')).arg(v % 60, 2, 10, QLatin1Char('0')); };
    const auto readWith = [&](int closeMinute) {
        ondel::api::SymbolInfo info = State().Symbols.value(QStringLiteral("EURUSD"));
        info.Sessions = QList<ondel::api::TradingWindow>{{day, QStringLiteral("00:00"), hhmm(closeMinute)}};
        service->Session().RebuildSymbols({info});
    };
    readWith(m + 2);
    EXPECT_FALSE(ticks.IsMarketClosed(QStringLiteral("EURUSD")));
    ui.Advance(60000);
    EXPECT_FALSE(ticks.IsMarketClosed(QStringLiteral("eurusd")));
    ui.Advance(60000);
    EXPECT_TRUE(ticks.IsMarketClosed(QStringLiteral("EURUSD"))) << "the window ends at its minute";
    readWith(m + 5);
    EXPECT_FALSE(ticks.IsMarketClosed(QStringLiteral("EURUSD"))) << "a longer window read again opens it at once";
}

TEST_F(TickPipelineTest, ASnapshotSetsRulesAndClosedFlagsButNeverOverwritesALiveQuote) {
    using ondel::client::FeedStaleness;
    auto& ticks = service->Ticks();
    ticks.OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.10000, .Ask = 1.10010});
    State().Quotes.insert(QStringLiteral("EURGBP"), {1.25, 1.2502});
    State().Seeded.insert(QStringLiteral("EURGBP"));
    vm->Ticket()->SetSymbol(QStringLiteral("EURUSD"));
    vm->Ticket()->SetDigits(5);

    const qint64 now = ui.UtcNow().toMSecsSinceEpoch();
    ticks.ApplyPricesSnapshot(ondel::io::ParseJson(QStringLiteral(R"({"prices":[
        {"symbol":"EURUSD","bid":1.2,"ask":1.2001,"askMarkup":0.0001,"bidMarkup":0,"digits":5},
        {"symbol":"EURGBP","bid":"1.30000","ask":"1.30020","marketClosed":true},
        {"symbol":"NZDUSD","bid":150.0,"ask":150.02,"marketClosed":"yes"},
        {"bid":1,"ask":2}, {"symbol":"","bid":1,"ask":2}],
        "fx":{"accountCurrency":"USD","quotes":[{"symbol":"USDJPY","bid":150.0,"ask":150.02,"tickAt":%1}]}})")
                                                         .arg(now)
                                                         .toUtf8()));

    // The live quote stays; the new rule applies to it.
    EXPECT_EQ(ticks.TickFor(QStringLiteral("EURUSD")).Bid, 1.1);
    EXPECT_NEAR(ticks.BuyPriceFor(QStringLiteral("EURUSD")), 1.1002, 1e-9);
    EXPECT_NEAR(ticks.SellPriceFor(QStringLiteral("EURUSD")), 1.1, 1e-9);
    EXPECT_EQ(vm->TicketBuyPrice(), "1.10020");
    // A seeded quote gives way to the snapshot, a text number reads as a number.
    EXPECT_EQ(ticks.TickFor(QStringLiteral("eurgbp")).Bid, 1.3);
    EXPECT_FALSE(State().Seeded.contains(QStringLiteral("EURGBP")));
    // Symbols the stream has not priced (the server lists none of EURGBP, NZDUSD, XAGUSD): the snapshot's quote, or none.
    EXPECT_EQ(ticks.TickFor(QStringLiteral("NZDUSD")).Ask, 150.02);
    EXPECT_EQ(ticks.TickFor(QStringLiteral("XAGUSD")).Bid, 0);

    // Only JSON true closes a market; the reason for a missing price follows feed, market, then quotes.
    EXPECT_TRUE(ticks.IsMarketClosed(QStringLiteral("EURGBP")));
    EXPECT_FALSE(ticks.IsMarketClosed(QStringLiteral("NZDUSD")));
    EXPECT_EQ(ticks.PriceProblem(QStringLiteral("EURGBP")), "Market closed");
    EXPECT_EQ(ticks.PriceProblem(QStringLiteral("EURUSD")), "Off quotes - try again");
    const QDateTime since = ui.UtcNow().addSecs(-90);
    State().Staleness.Stale = true;
    State().Staleness.Since = since;
    EXPECT_EQ(ticks.PriceProblem(QStringLiteral("EURGBP")), FeedStaleness::TradingPausedText(since));
    EXPECT_EQ(ticks.FriendlyFor(QStringLiteral("OFF_QUOTES")), FeedStaleness::TradingPausedText(since));

    // Rates into the account currency: none needed, from the FX book, or unknown.
    EXPECT_EQ(ticks.RateFor(QStringLiteral("EURUSD")), 1.0);
    const auto jpy = ticks.RateFor(QStringLiteral("EURJPY"));
    ASSERT_TRUE(jpy.has_value());
    EXPECT_NEAR(*jpy, 1 / 150.0, 1e-4);
    EXPECT_FALSE(ticks.RateFor(QStringLiteral("XAUCHF")).has_value());
    EXPECT_EQ(ticks.AccountCurrency(), "USD");
}
