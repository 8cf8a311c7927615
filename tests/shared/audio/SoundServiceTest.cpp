/*
 * Drives SoundService with a recording device in place of the real one. Play and Preview decide,
 * log and count before they return, while the device is called from another thread. Counters such
 * as Played and Gated can therefore be read at once, but PlayCount and NativeCalls have to be
 * waited for. Holding the device inside its first play makes the queue behind it predictable.
 */
#include "shared/audio/SoundService.h"
#include "shared/audio/WavVolume.h"

#include <gtest/gtest.h>

#include <QTest>

#include <condition_variable>
#include <mutex>

using namespace ondel::audio;

namespace {

// Records device calls; the first play can be held so that later requests queue up behind it.
class FakeDevice : public SoundDevice {
public:
    int Outputs = 1;
    // Has to be set before the first Play, since only that call looks at it to any effect.
    bool HoldFirst = false;
    std::mutex Lock;
    std::condition_variable Cv;
    bool Released = false;
    QList<QByteArray> Plays;
    int Stops = 0;

    int OutputCount() override { return Outputs; }
    void Play(const QByteArray& wav) override {
        // A unique_lock is needed because the wait gives the mutex up, so PlayCount and Release
        // can still get in while a play is held.
        std::unique_lock lock(Lock);
        // Recorded before the wait, so a test can see that the first play has arrived while it is
        // still held.
        Plays << wav;
        if (HoldFirst && Plays.size() == 1)
            Cv.wait(lock, [this] { return Released; });
    }
    void Stop() override {
        std::lock_guard lock(Lock);
        ++Stops;
    }
    void Release() {
        {
            std::lock_guard lock(Lock);
            // The flag is kept as well as the notification, so a release that comes before the
            // wait is not lost.
            Released = true;
        }
        Cv.notify_all();
    }
    int PlayCount() {
        std::lock_guard lock(Lock);
        return int(Plays.size());
    }
};

struct Fixture {
    SoundService Service;
    std::shared_ptr<FakeDevice> Device = std::make_shared<FakeDevice>();
    QStringList Lines;
    Fixture() {
        Service.SetDevice(Device);
        // The callback keeps this, so a Fixture has to stay where it was built.
        Service.SetLog([this](const QString& l) { Lines << l; });
    }
};

}  // namespace

TEST(SoundService, SwitchesSessionAndGateDecideWhatIsPlayedAndLogged) {
    Fixture f;
    f.Service.Enabled = false;
    f.Service.Play(Sound::TradeOpened);
    f.Service.Preview(Sound::TradeClosed);  // a preview ignores every switch
    // The preview reaches the device but is not counted as played.
    EXPECT_EQ(f.Service.Played, 0);
    ASSERT_EQ(f.Lines.size(), 1);
    EXPECT_TRUE(f.Lines[0].startsWith("sound TradeOpened from SoundServiceTest.")) << f.Lines[0].toStdString();
    EXPECT_TRUE(f.Lines[0].endsWith(" (muted)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Device->PlayCount() == 1; }, 2000));

    f.Service.Enabled = true;
    f.Service.RequireSession = true;
    f.Service.Play(Sound::MarginCall);
    // A session is required and none is active, so the sound is gated. Its log line carries no
    // note in brackets, unlike the muted and switched-off cases.
    EXPECT_EQ(f.Service.Gated, 1);
    EXPECT_FALSE(f.Lines.last().endsWith(")"));

    f.Service.SessionActive = true;
    int asked = 0;
    f.Service.SetGate([&asked](Sound s) {
        ++asked;
        return s != Sound::MarginCall;
    });
    f.Service.Play(Sound::MarginCall);
    EXPECT_TRUE(f.Lines.last().endsWith(" (switched off)"));
    EXPECT_EQ(f.Service.Gated, 2);
    EXPECT_EQ(asked, 1);   // a gate that counts what it is asked counts each sound once
    f.Service.Play(Sound::TpHit);
    EXPECT_EQ(f.Service.Played, 1);
    EXPECT_EQ(f.Service.LastPlayed(), Sound::TpHit);
}

TEST(SoundService, OfARunOfQueuedSoundsOnlyTheNewestIsPlayed) {
    Fixture f;
    f.Device->HoldFirst = true;
    f.Service.Play(Sound::Notification);
    // The device must be holding the first sound before more are queued, or that sound could
    // itself be replaced by a newer one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Device->PlayCount() == 1; }, 2000));
    for (int i = 0; i < 9; ++i)
        f.Service.Play(Sound::TradeOpened);
    f.Service.Play(Sound::StopOut);
    f.Device->Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Device->PlayCount() == 2; }, 2000));
    // Gives a queued sound that should have been dropped time to show up before the count is
    // checked again.
    QTest::qWait(50);
    EXPECT_EQ(f.Device->PlayCount(), 2);
    EXPECT_EQ(f.Device->Plays.last(), f.Service.PreparedClip(Sound::StopOut));
    // The nine dropped sounds never became device calls: one call for the held sound, one for the
    // newest.
    EXPECT_EQ(f.Service.NativeCalls, 2);
}

TEST(SoundService, AVolumeChangePreparesEachClipAgainAndStopRepeatPostsOnlyOnceStarted) {
    Fixture f;
    f.Service.StopRepeat();  // nothing was ever posted: nothing to stop
    QTest::qWait(20);
    EXPECT_EQ(f.Device->Stops, 0);

    const QByteArray full = f.Service.PreparedClip(Sound::TradeOpened);
    f.Service.SetVolumePercent(50);
    EXPECT_EQ(f.Service.PreparedCount(), 0);
    const QByteArray half = f.Service.PreparedClip(Sound::TradeOpened);
    EXPECT_NE(full, half);
    // Setting the same volume again is no change, so the clip prepared at 50 percent is kept.
    f.Service.SetVolumePercent(50);
    EXPECT_EQ(f.Service.PreparedCount(), 1);
    EXPECT_DOUBLE_EQ(WavVolume::Gain(50), 0.25);
}

TEST(SoundService, WithoutAnOutputDeviceNothingIsPlayedAndThatIsLoggedOnce) {
    Fixture f;
    f.Device->Outputs = 0;
    f.Service.Play(Sound::TradeOpened);
    f.Service.Play(Sound::TradeClosed);
    // The first two requests may merge into one call, so the pause lets them finish and the third
    // request makes a second call certain.
    QTest::qWait(100);
    f.Service.Play(Sound::TradeClosed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Service.NativeCalls >= 2; }, 2000));
    EXPECT_EQ(f.Device->PlayCount(), 0);
    EXPECT_EQ(f.Lines.filter("no audio output device").size(), 1);
}

TEST(SoundService, PlayAssetKeepsTheNewest500Names) {
    Fixture f;
    f.Service.Silent = true;
    for (int i = 0; i < 510; ++i)
        f.Service.PlayAsset(QStringLiteral("clip-%1").arg(i), 0.5);
    const auto names = f.Service.AssetRequests();
    EXPECT_EQ(names.size(), 500);
    // Of 510 names the ten oldest, clip-0 to clip-9, are dropped, while Played still counts all
    // 510.
    EXPECT_EQ(names.first(), "clip-10");
    EXPECT_EQ(f.Service.Played, 510);
}

TEST(SoundService, PlaysThroughTheSystemDeviceOrDoesNothingWithoutOne) {
    // The real device: with an output the clip is handed to Qt Multimedia, without one nothing fails.
    SoundService service;
    QStringList lines;
    service.SetLog([&](const QString& l) { lines << l; });
    const int outputs = service.OutputDeviceCount();
    service.Play(Sound::Connected);
    // NativeCalls goes up with or without an output, so this wait works on a machine that has no
    // sound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.NativeCalls == 1; }, 3000));
    if (outputs == 0) {
        EXPECT_EQ(lines.filter("no audio output device").size(), 1);
    }
}
