/*
 * Checks when the market data service starts and stops its timers, which of several services may
 * end the shared sound session, and what a local reset clears. The fixture supplies one service,
 * its view model and a ui whose posted work and clock are moved by hand. Some tests build more
 * services on the same view model, because the sound session lives in one process-wide instance
 * they all compete for.
 */
#include "ServiceFixture.h"

#include "app/services/TickPipeline.h"
#include "shared/audio/SoundService.h"

using ondel::api::StreamState;

using MarketDataServiceTest = ondel::test::ServiceFixture;

TEST_F(MarketDataServiceTest, StartsSignedOutWithTheClockRunningAndTheFlushOnlyWhileLive) {
    EXPECT_FALSE(service->IsLive());
    // Minus one stands for "not reached". Zero could not, as a sign-in under way may rightly read
    // 0 ms.
    EXPECT_EQ(State().ChartReadyMs, -1);
    EXPECT_EQ(State().ListsReadyMs, -1);
    EXPECT_EQ(service->SinceSignIn(), -1);
    EXPECT_FALSE(State().Stream->IsRunning());
    EXPECT_EQ(State().Stream->State(), StreamState::Stopped);
    EXPECT_FALSE(State().Events->IsRunning());
    EXPECT_EQ(State().Events->State(), StreamState::Stopped);
    EXPECT_TRUE(service->ClockRunning());
    EXPECT_FALSE(service->Ticks().FlushRunning()) << "no ticks to flush while signed out";
    service->SetLive(true);
    EXPECT_TRUE(service->Ticks().FlushRunning());
    service->SetLive(false);
    EXPECT_FALSE(service->Ticks().FlushRunning());
    // Live again first, so that the flush has to be stopped by Dispose itself and not by the
    // SetLive(false) above.
    service->SetLive(true);

    service->Dispose();
    EXPECT_FALSE(service->ClockRunning());
    EXPECT_FALSE(service->Ticks().FlushRunning());
}

TEST_F(MarketDataServiceTest, OnlyTheSoundOwnerSwitchesTheSessionOff) {
    ondel::app::MarketDataService other(*vm, {.Ui = &ui, .Settings = ondel::settings::TerminalSettings{}});
    auto& sounds = ondel::audio::SoundService::Instance();
    service->SoundSessionOn();
    // The other service never took the session, so its call must leave the flag set.
    other.SoundSessionOff();
    EXPECT_TRUE(sounds.SessionActive);
    EXPECT_TRUE(service->OwnsSoundSession());

    other.SoundSessionOn();  // a replacing window takes the session over
    // The former owner's late call is ignored; otherwise closing the old window would silence the
    // new one.
    service->SoundSessionOff();
    EXPECT_TRUE(sounds.SessionActive);
    other.SoundSessionOff();
    EXPECT_FALSE(sounds.SessionActive);
}

// A window closed while signing in: the sign-in's end comes after the dispose and must not leave the sound gate
// reading a service that is then destroyed.
TEST_F(MarketDataServiceTest, ASignInEndingAfterTheCloseTakesNoSoundSession) {
    auto& sounds = ondel::audio::SoundService::Instance();
    {
        ondel::app::MarketDataService closed(*vm, {.Ui = &ui, .Settings = ondel::settings::TerminalSettings{}});
        closed.Dispose();
        closed.SoundSessionOn();
        EXPECT_FALSE(closed.OwnsSoundSession());
        EXPECT_FALSE(sounds.SessionActive);
    }
    {
        // Nothing switches this one off: leaving the scope must release the session through the
        // destructor alone.
        ondel::app::MarketDataService live(*vm, {.Ui = &ui, .Settings = ondel::settings::TerminalSettings{}});
        live.SoundSessionOn();
    }
    EXPECT_FALSE(sounds.SessionActive);
    sounds.Enabled = false;
    sounds.Play(ondel::audio::Sound::TradeOpened);   // the gate reads no service that is gone
    // The instance outlives the test, so the flag is put back for whatever runs next in the
    // process.
    sounds.Enabled = true;
}

TEST_F(MarketDataServiceTest, ResetLocalSignsOutAndEmptiesTheAccountTablesButNotTheLog) {
    GoLive();
    ASSERT_TRUE(service->OwnsSoundSession());
    auto& dock = *vm->Dock();
    for (auto* list : {dock.PositionsModel(), dock.PendingModel(), dock.HistoryModel(), dock.BalanceModel()}) {
        // Bare objects are enough, as only rows are counted; two of them show up a reset that
        // removes just one.
        list->InsertObject(0, std::make_shared<QObject>());
        list->InsertObject(1, std::make_shared<QObject>());
    }
    dock.Log().Append(ondel::app::LogRowViewModel{});
    const int lines = dock.Log().Count();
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
    EXPECT_EQ(dock.Log().Count(), lines);

    // A reset while going live is under way stops the sign-in's timer, and the sign-in does not report success.
    std::optional<ondel::app::SignInResult> again;
    std::exception_ptr error;
    // Started without waiting, so that the test can step in halfway; the end shows as either a
    // result or an exception.
    auto run = ondel::test::Into(SignInTask(), &again, &error);
    const auto pump = [&](const std::function<bool()>& done) {
        return QTest::qWaitFor([&] {
            ui.RunPosted();
            ui.Advance(5);
            return done();
        }, 10000);
    };
    // Also stops on an early result or exception, so a failed sign-in is reported by the next
    // assertion instead of using up the ten seconds.
    ASSERT_TRUE(pump([&] { return service->IsLive() || again || error; }));
    ASSERT_TRUE(service->IsLive());
    EXPECT_GE(service->SinceSignIn(), 0);
    service->ResetLocal(false);
    EXPECT_EQ(service->SinceSignIn(), -1);
    ASSERT_TRUE(pump([&] { return again || error; }));
    // Ending with an exception is accepted too; only a result of Success is ruled out.
    if (again) {
        EXPECT_NE(again->Kind, ondel::app::SignInKind::Success) << again->Message.toStdString();
    }
    EXPECT_FALSE(service->IsLive());
}
