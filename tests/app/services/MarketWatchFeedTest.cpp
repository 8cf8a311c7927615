#include "SessionSupport.h"
#include "LiveAccountFixture.h"

#include "app/services/ChartFeed.h"
#include "app/services/MarketSide.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"

#include <QTest>

using ondel::app::MwLiveGroupViewModel;
using ondel::app::MwLiveRowViewModel;

namespace {

// "TITLE: SYM SYM | TITLE: SYM" for the market watch as built.
QString Layout(ondel::app::MarketWatchViewModel& watch) {
    QStringList groups;
    for (int g = 0; g < watch.Groups().Count(); ++g) {
        MwLiveGroupViewModel& group = *watch.Groups().Raw(g);
        QStringList rows;
        for (int r = 0; r < group.Rows().Count(); ++r)
            rows << group.Rows().Raw(r)->Symbol();
        groups << group.Title() + (group.IsCollapsed() ? QStringLiteral("(collapsed)") : QString()) + QStringLiteral(": ") +
                      rows.join(u' ');
    }
    return groups.join(QStringLiteral(" | "));
}

class WatchGroupsTest : public ondel::test::LiveAccountFixture {
protected:
    // Categories that differ in letter case share a group; a blank one goes to "OTHER". EURUSD is "Forex" and
    // XAUUSD "Metals" on the server.
    void BeforeSignIn() override {
        Control("/dev/symbol-category", QStringLiteral(R"({"symbol":"GBPUSD","category":"FOREX"})"));
        Control("/dev/symbol-category", QStringLiteral(R"({"symbol":"USDJPY","category":" "})"));
    }
    ondel::app::MarketSide& Market() { return service->Market(); }
    ondel::app::MarketWatchViewModel& Watch() { return *vm->MarketWatch(); }
};

TEST_F(WatchGroupsTest, GroupsFollowTheWatchlistAndKeepTheirRowsAndCollapsedState) {
    ASSERT_TRUE(service->Charts().SelectSymbol(QStringLiteral("usdjpy")));
    Drive(Market().LoadWatchlistAsync());
    EXPECT_EQ(Layout(Watch()), "FOREX: EURUSD GBPUSD | OTHER: USDJPY | METALS: XAUUSD");
    MwLiveRowViewModel* eur = Watch().Find(QStringLiteral("EURUSD"));
    ASSERT_NE(eur, nullptr);
    EXPECT_EQ(eur->Bid(), "1.08500") << "a known quote fills the row when it is made";
    EXPECT_EQ(eur->SymbolId(), "eurusd");
    EXPECT_TRUE(Watch().Find(QStringLiteral("USDJPY"))->IsSelected());
    EXPECT_FALSE(eur->IsSelected());

    // Collapsing goes to the server; the next load keeps it, and keeps the row objects.
    Watch().ToggleCollapsed(Watch().Groups().Raw(0));
    EXPECT_TRUE(Market().CollapsedCategories().contains(QStringLiteral("FOREX")));
    EXPECT_TRUE(Until([&] {
        const auto answer = Drive(State().Api->FetchWatchlistAsync());
        return answer.Ok() && answer.Value().Get(u"collapsedCategories").Size() == 1;
    }));
    const auto removed = Drive(Market().RemoveFromWatchlistAsync(QStringLiteral("GBPUSD")));
    ASSERT_TRUE(removed.second) << removed.first.toStdString();
    EXPECT_EQ(Layout(Watch()), "FOREX(collapsed): EURUSD | OTHER: USDJPY | METALS: XAUUSD");
    EXPECT_EQ(Watch().Find(QStringLiteral("EURUSD")), eur);
    EXPECT_EQ(Watch().Find(QStringLiteral("GBPUSD")), nullptr);
    // The add popup offers what the watchlist lacks, in server order.
    const auto candidates = Market().AddCandidates();
    QStringList offered;
    for (const auto& c : candidates)
        offered << c.first;
    ASSERT_EQ(offered, (QStringList{"GBPUSD", "AUDUSD", "US500", "BTCUSD"}));
    EXPECT_EQ(candidates[0].second, Market().DescribeSymbol(QStringLiteral("gbpusd")));
    EXPECT_FALSE(candidates[0].second.isEmpty());
}

TEST_F(WatchGroupsTest, TicksReachTheirRowWithTheAccountsMarkupsAndABadBidChangesNothing) {
    ondel::trading::SpreadRule rule;
    rule.BidMarkup = 0.0002;
    rule.AskMarkup = 0.0001;
    rule.Digits = 5;
    State().SpreadRules.insert(QStringLiteral("EURUSD"), rule);
    Drive(Market().LoadWatchlistAsync());
    MwLiveRowViewModel* eur = Watch().Find(QStringLiteral("EURUSD"));
    ASSERT_NE(eur, nullptr);

    // A ticket opened beside the main one follows its symbol's ticks too.
    ondel::app::OrderTicketViewModel bound;
    bound.SetSymbol(QStringLiteral("EURUSD"));
    bound.SetDigits(5);
    State().BoundTickets.append(&bound);

    auto& ticks = service->Ticks();
    ticks.EnqueueTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.10000, .Ask = 1.10010});
    ticks.FlushTicks();
    EXPECT_EQ(eur->Bid(), "1.09980");
    EXPECT_EQ(eur->Ask(), "1.10020");
    EXPECT_EQ(bound.SellText(), "1.09980");
    EXPECT_EQ(bound.BuyText(), "1.10020");

    for (double bid : {0.0, -1.0, std::nan("")}) {
        ticks.OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = bid, .Ask = 1.2});
        EXPECT_EQ(eur->Bid(), "1.09980") << bid;
        EXPECT_EQ(eur->Ask(), "1.10020") << bid;
    }
    // Another symbol's tick leaves the row alone; a symbol outside the watchlist has no row to reach.
    ticks.OnTick({.Symbol = QStringLiteral("GBPUSD"), .Bid = 1.3, .Ask = 1.3001});
    ticks.OnTick({.Symbol = QStringLiteral("AUDUSD"), .Bid = 0.66, .Ask = 0.6601});
    EXPECT_EQ(eur->Bid(), "1.09980");
    EXPECT_EQ(Watch().Find(QStringLiteral("GBPUSD"))->Bid(), "1.30000");
    EXPECT_EQ(bound.SellText(), "1.09980");
    State().BoundTickets.clear();
}

TEST_F(WatchGroupsTest, PickingASymbolSelectsItsRowAndTheTicketFollows) {
    Drive(Market().LoadWatchlistAsync());
    service->Ticks().OnTick({.Symbol = QStringLiteral("GBPUSD"), .Bid = 1.27000, .Ask = 1.27012});
    EXPECT_FALSE(service->Charts().SelectSymbol(QStringLiteral("NOPE")));
    ASSERT_TRUE(service->Charts().SelectSymbol(QStringLiteral("gbpusd")));
    EXPECT_EQ(vm->ChartSymbol(), "GBPUSD");
    EXPECT_EQ(vm->Ticket()->Symbol(), "GBPUSD");
    EXPECT_TRUE(Watch().Find(QStringLiteral("GBPUSD"))->IsSelected());
    EXPECT_FALSE(Watch().Find(QStringLiteral("EURUSD"))->IsSelected());
    EXPECT_EQ(vm->TicketSellPrice(), "1.27000");

    service->Ticks().OnTick({.Symbol = QStringLiteral("GBPUSD"), .Bid = 1.27100, .Ask = 1.27112});
    EXPECT_EQ(vm->Ticket()->SellText(), "1.27100");
    EXPECT_EQ(vm->TicketSellPrice(), "1.27100");
    EXPECT_EQ(vm->TicketBuyPrice(), vm->Ticket()->BuyText());
}

TEST_F(WatchGroupsTest, TheTicketSizesInTheAccountCurrencyThroughTheSymbolsRate) {
    Drive(Market().LoadWatchlistAsync());
    ASSERT_TRUE(service->Charts().SelectSymbol(QStringLiteral("USDJPY")));
    SetMarket(150.000, 150.010, QStringLiteral("USDJPY"));
    // Yen amounts become dollars at the live USDJPY price, not one for one.
    ASSERT_TRUE(vm->Ticket()->Rate().has_value());
    EXPECT_NEAR(*vm->Ticket()->Rate(), 1 / 150.005, 1e-6);
}

// The whole path: sign in to the dev server, the watchlist's rows appear, a price the server publishes
// reaches its row through the stream, the 16 ms flush and the row's tick.
class LiveWatchTest : public ondel::test::SessionFixture {
protected:
    // The market stands still but for the prices the test publishes.
    QStringList ServerArgs() const override {
        return SessionFixture::ServerArgs() << QStringLiteral("--tick-ms") << QStringLiteral("0");
    }
};

TEST_F(LiveWatchTest, AfterSignInTheWatchlistShowsAndATickChangesItsRow) {
    ASSERT_EQ(SignIn(account.Number, account.Password).Kind, ondel::app::SignInKind::Success);
    auto& watch = *vm->MarketWatch();
    EXPECT_EQ(Layout(watch), "FOREX: EURUSD GBPUSD USDJPY | METALS: XAUUSD");
    EXPECT_TRUE(watch.Status().isEmpty());
    MwLiveRowViewModel* eur = watch.Find(QStringLiteral("EURUSD"));
    ASSERT_NE(eur, nullptr);
    EXPECT_FALSE(eur->Bid().isEmpty()) << "the price snapshot fills the rows before the first tick";

    ASSERT_TRUE(QTest::qWaitFor([&] { ui.RunPosted(); return State().Stream->State() == ondel::api::StreamState::Connected; }, 10000));
    ASSERT_EQ(Control(QStringLiteral("/dev/market"), QStringLiteral(R"({"symbol":"EURUSD","bid":"1.23456","ask":"1.23470"})")), 200);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            ui.RunPosted();
            ui.Advance(16);
            return std::abs(eur->BidValue() - 1.23456) < 0.001;
        },
        10000))
        << eur->Bid().toStdString();
    EXPECT_DOUBLE_EQ(eur->BidValue(), service->Ticks().SellPriceFor(QStringLiteral("EURUSD")));
    EXPECT_DOUBLE_EQ(eur->AskValue(), service->Ticks().BuyPriceFor(QStringLiteral("EURUSD")));
}

}  // namespace
