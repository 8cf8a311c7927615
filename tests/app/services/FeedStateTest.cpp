#include "RecordingChartControl.h"
#include "ServiceFixture.h"

#include "app/services/ChartFeed.h"
#include "app/viewmodels/ChartGridCellViewModel.h"

#include "app/services/FeedState.h"
#include "app/services/TickPipeline.h"
#include "shared/io/Json.h"

#include <array>
#include "support/RawWrites.h"

using ondel::api::StreamState;

// Feed state on virtual time, signed in to a broker named "Dev Broker": the stream's facts are given, the clock is
// the test's.
class FeedStateTest : public ondel::test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        ondel::api::ApiClient control;
        control.SetHost(Host());
        const auto named = QCoro::waitFor(
            ondel::api::Raw(control).PostJsonAsync(QStringLiteral("/dev/branding"), ondel::io::ParseJson(QByteArrayLiteral(R"({"brokerName":"Dev Broker"})"))));
        ASSERT_EQ(named.Status(), 200);
        GoLive();
        // The stream's facts are the test's own: the real stream is stopped, and what it posted on the way is run
        // before the first given second, so its own changes never land between them.
        QCoro::waitFor(State().Stream->StopAsync());
        ASSERT_TRUE(Until([this] { return !State().Stream->IsRunning(); }));
        ui.RunPosted();
        // The window is open (its shell shows): the service judges the feed only then.
        State().ShellActive = true;
    }

    // One clock second with the stream as given; `rxAgeMs` is the age of the stream's last message.
    void Second(StreamState visible, StreamState actual, qint64 rxAgeMs) {
        ui.Advance(1000);
        service->Feed().ApplyStreamFacts(visible, true, actual, rxAgeMs);
    }
    // `seconds` of an outage that the stream shows (visible reconnecting) or hides (visible still connected).
    void Outage(int seconds, bool shown) {
        for (int i = 1; i <= seconds; ++i)
            Second(shown ? StreamState::Reconnecting : StreamState::Connected, StreamState::Reconnecting, i * 1000);
    }
    void Live(int seconds = 1) {
        for (int i = 0; i < seconds; ++i)
            Second(StreamState::Connected, StreamState::Connected, 100);
    }
};

TEST_F(FeedStateTest, AShortDropShowsNothing) {
    Live(3);
    EXPECT_EQ(vm->ConnectionState(), "DEV BROKER");
    Outage(4, false);
    EXPECT_EQ(vm->ConnectionState(), "DEV BROKER");
    EXPECT_TRUE(vm->IsStreamConnected());
    EXPECT_FALSE(vm->FeedStale());
    Live();
    EXPECT_EQ(State().DisconnectSounds, 0);
}

TEST_F(FeedStateTest, ALongOutageShowsReconnectingTurnsStalePlaysOneSoundAndRecovers) {
    Live(3);
    Outage(4, true);
    EXPECT_EQ(vm->ConnectionState(), "RECONNECTING…");
    EXPECT_EQ(State().FeedStateText, "FEED RECONNECTING");
    EXPECT_FALSE(vm->FeedStale());  // not yet: 5 s of grace
    Outage(3, true);
    EXPECT_TRUE(vm->FeedStale());
    EXPECT_TRUE(vm->FeedStaleText().startsWith(QStringLiteral("stale since ")));
    EXPECT_TRUE(vm->Dock()->PricesStale());
    EXPECT_FALSE(State().StaleNotice.isEmpty());
    Outage(60, true);
    EXPECT_EQ(State().DisconnectSounds, 1);  // once per outage

    Live();
    EXPECT_EQ(vm->ConnectionState(), "DEV BROKER");
    EXPECT_EQ(State().FeedStateText, "FEED LIVE");
    EXPECT_FALSE(vm->FeedStale());
    EXPECT_FALSE(vm->Dock()->PricesStale());
    EXPECT_TRUE(State().StaleNotice.isEmpty());

    Outage(12, true);  // a new outage plays again
    EXPECT_EQ(State().DisconnectSounds, 2);
}

TEST_F(FeedStateTest, AConnectedButSilentStreamCountsAsReconnecting) {
    Live();
    Second(StreamState::Connected, StreamState::Connected, 16000);
    EXPECT_EQ(vm->ConnectionState(), "RECONNECTING…");
    EXPECT_FALSE(vm->IsStreamConnected());
    for (int i = 0; i < 6; ++i)
        Second(StreamState::Connected, StreamState::Connected, 17000 + i * 1000);
    EXPECT_TRUE(vm->FeedStale());
}

// A stale feed dims the prices of the grid cells that show one; a cell without a price has nothing to dim.
TEST_F(FeedStateTest, AStaleFeedDimsTheGridCellsThatShowAPrice) {
    std::array<ondel::test::RecordingChartControl, 2> charts;
    std::array<ondel::app::ChartGridCellViewModel, 2> cells;
    service->Charts().AttachGridCells({{&charts[0], &cells[0]}, {&charts[1], &cells[1]}});
    cells[0].SetPriceText(QStringLiteral("1.10000"));
    cells[0].SetPriceLive(true);
    Live();
    Outage(8, true);
    ASSERT_TRUE(vm->FeedStale());
    EXPECT_FALSE(cells[0].PriceLive());
    EXPECT_FALSE(cells[1].PriceLive());
    EXPECT_TRUE(cells[1].PriceText().isEmpty());
    Live();
    EXPECT_TRUE(cells[0].PriceLive());
    EXPECT_FALSE(cells[1].PriceLive()) << "a cell without a price is never shown live";
}

TEST_F(FeedStateTest, TheFirstTickAfterAnOutageClearsTheStaleMarksAtOnce) {
    Live();
    Outage(8, true);
    ASSERT_TRUE(vm->FeedStale());
    service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.1, .Ask = 1.1002});
    EXPECT_FALSE(vm->FeedStale());
    EXPECT_TRUE(vm->FeedStaleText().isEmpty());
}

TEST_F(FeedStateTest, SignedOutOrLostSessionNeverTurnsStale) {
    SignOut();
    Outage(10, true);
    EXPECT_FALSE(vm->FeedStale());
    EXPECT_EQ(State().DisconnectSounds, 0);
}
