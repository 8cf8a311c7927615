#include "ServiceFixture.h"

#include "app/services/TickPipeline.h"
#include "shared/audio/SoundService.h"

using ondel::api::StreamState;

using MarketDataServiceTest = ondel::test::ServiceFixture;

TEST_F(MarketDataServiceTest, StartsSignedOutWithItsTimersRunning) {
    EXPECT_FALSE(service->IsLive());
    EXPECT_EQ(State().ChartReadyMs, -1);
    EXPECT_EQ(State().ListsReadyMs, -1);
    EXPECT_EQ(service->SinceSignIn(), -1);
    EXPECT_FALSE(State().Stream->IsRunning());
    EXPECT_EQ(State().Stream->State(), StreamState::Stopped);
    EXPECT_FALSE(State().Events->IsRunning());
    EXPECT_EQ(State().Events->State(), StreamState::Stopped);
    EXPECT_TRUE(service->ClockRunning());
    EXPECT_TRUE(service->Ticks().FlushRunning());

    service->Dispose();
    EXPECT_FALSE(service->ClockRunning());
    EXPECT_FALSE(service->Ticks().FlushRunning());
}

TEST_F(MarketDataServiceTest, OnlyTheSoundOwnerSwitchesTheSessionOff) {
    ondel::app::MarketDataService other(*vm, {.Ui = &ui, .Settings = ondel::settings::TerminalSettings{}});
    auto& sounds = ondel::audio::SoundService::Instance();
    service->SoundSessionOn();
    other.SoundSessionOff();
    EXPECT_TRUE(sounds.SessionActive);
    EXPECT_TRUE(service->OwnsSoundSession());

    other.SoundSessionOn();  // a replacing window takes the session over
    service->SoundSessionOff();
    EXPECT_TRUE(sounds.SessionActive);
    other.SoundSessionOff();
    EXPECT_FALSE(sounds.SessionActive);
}

TEST_F(MarketDataServiceTest, ResetLocalSignsOutAndEmptiesTheAccountTablesButNotTheLog) {
    auto& dock = *vm->Dock();
    for (auto* list : {dock.PositionsModel(), dock.PendingModel(), dock.HistoryModel(), dock.BalanceModel()}) {
        list->InsertObject(0, std::make_shared<QObject>());
        list->InsertObject(1, std::make_shared<QObject>());
    }
    dock.Log().Append(ondel::app::LogRowViewModel{});
    State().IsLive = true;
    State().SignInStartedTs = State().HiResNowNs() - 2'000'000;
    EXPECT_GE(service->SinceSignIn(), 2.0);
    service->SoundSessionOn();
    const int gen = State().GoLiveGen;

    service->ResetLocal(false);

    EXPECT_FALSE(service->IsLive());
    EXPECT_EQ(State().GoLiveGen, gen + 1);
    EXPECT_EQ(service->SinceSignIn(), -1);
    EXPECT_FALSE(service->OwnsSoundSession());
    EXPECT_FALSE(ondel::audio::SoundService::Instance().SessionActive);
    EXPECT_EQ(vm->ConnectionState(), "SIGNED OUT");
    for (auto* list : {dock.PositionsModel(), dock.PendingModel(), dock.HistoryModel(), dock.BalanceModel()})
        EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(dock.Log().Count(), 1);
}
