/*
 * Checks that watchlist changes go through the server and come back into the local list, and that
 * a failed load loses nothing. The fixture has signed in before each test, and Drive runs each
 * asynchronous call to its end, so the list can be read on the next line.
 */
#include "LiveAccountFixture.h"

#include "app/services/MarketSide.h"
#include "app/services/TickPipeline.h"
#include "shared/api/records/SymbolInfo.h"

namespace {

class MarketSideTest : public ondel::test::LiveAccountFixture {
protected:
    ondel::app::MarketSide& Market() { return service->Market(); }
};

TEST_F(MarketSideTest, AddAndRemoveGoToTheServerAndTheListIsReadBack) {
    Drive(Market().LoadWatchlistAsync());
    ASSERT_FALSE(Market().Watchlist().isEmpty());
    EXPECT_FALSE(Market().Watchlist().contains("AUDUSD"));
    // The watchlist first, then every other symbol in server order.
    EXPECT_EQ(Market().GridCandidates(), (QStringList{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "AUDUSD", "US500", "BTCUSD"}));

    // The pair is a message and whether the change was carried out.
    const auto added = Drive(Market().AddToWatchlistAsync(QStringLiteral("AUDUSD")));
    EXPECT_TRUE(added.second) << added.first.toStdString();
    EXPECT_TRUE(Market().Watchlist().contains("AUDUSD"));

    const auto removed = Drive(Market().RemoveFromWatchlistAsync(QStringLiteral("AUDUSD")));
    EXPECT_TRUE(removed.second) << removed.first.toStdString();
    EXPECT_FALSE(Market().Watchlist().contains("AUDUSD"));

    const auto refused = Drive(Market().AddToWatchlistAsync(QStringLiteral("NOPE")));
    EXPECT_EQ(refused, std::make_pair(QStringLiteral("NOPE is not an enabled symbol"), false));
}

TEST_F(MarketSideTest, AFailedLoadKeepsTheListAndRetriesWithThePricesRefresh) {
    Drive(Market().LoadWatchlistAsync());
    const QStringList before = Market().Watchlist();
    ASSERT_FALSE(before.isEmpty());

    // The fault is limited to one GET, so the load below fails and the later retry gets through.
    Fault(QStringLiteral(R"({"path":"/api/trade/watchlist","status":503,"count":1,"method":"GET"})"));
    Drive(Market().LoadWatchlistAsync());
    EXPECT_EQ(Market().Watchlist(), before);
    EXPECT_TRUE(Market().WatchlistFailed());
    EXPECT_TRUE(Market().WatchlistStatus().startsWith("Watchlist not loaded: ")) << Market().WatchlistStatus().toStdString();

    // The test does not load the list again itself: the prices refresh has to set off the retry.
    // That may finish after the refresh does, hence the wait of up to five seconds.
    Drive(service->Ticks().RefreshPricesSnapshotAsync());
    EXPECT_TRUE(QTest::qWaitFor([&] { ui.RunPosted(); return !Market().WatchlistFailed(); }, 5000));
    EXPECT_TRUE(Market().WatchlistStatus().isEmpty());
}

}  // namespace
