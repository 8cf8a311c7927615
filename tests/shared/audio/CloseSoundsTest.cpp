// One close, reported by several events and answers, sounds once.
#include "shared/audio/CloseSounds.h"

#include <gtest/gtest.h>

#include <vector>

using ondel::audio::CloseSounds;
using ondel::audio::Sound;

namespace {

struct CloseSoundsTest : ::testing::Test {
    qint64 now = 1'000'000;
    std::vector<Sound> played;
    CloseSounds sounds{[this](Sound s) { played.push_back(s); }, [this] { return now; }};
};

TEST_F(CloseSoundsTest, AReasonArrivingAfterAKeylessCloseDoesNotSoundAgain) {
    EXPECT_TRUE(sounds.Play(Sound::TradeClosed, "p1", ""));
    now += 2000;
    // 2000 ms after the close without a key falls inside its five-second window, so the reason
    // that follows belongs to the same close.
    EXPECT_FALSE(sounds.Play(Sound::SlHit, "p1", "stop_loss"));
    now += 60'000;
    // The refused call above still stored its key. Without that, this one, 62 seconds after the
    // first, would be past the five-second window and would sound.
    EXPECT_FALSE(sounds.Play(Sound::SlHit, "p1", "stop_loss"));   // same key within ten minutes
    EXPECT_EQ(played, std::vector<Sound>{Sound::TradeClosed});
    EXPECT_EQ(sounds.Suppressed(), 2);
}

TEST_F(CloseSoundsTest, DifferentReasonsCountAsOneCloseOnlyWhenClose) {
    EXPECT_TRUE(sounds.Play(Sound::TradeClosed, "p1", "a"));
    now += 1000;
    EXPECT_FALSE(sounds.Play(Sound::TradeClosed, "p1", "b"));
    EXPECT_TRUE(sounds.Play(Sound::TradeClosed, "p2", "a"));
    now += 2000;
    // Two different reasons 1000 ms apart were one close, but 2000 ms apart they are two. This
    // window is shorter than the keyless one.
    EXPECT_TRUE(sounds.Play(Sound::TradeClosed, "p2", "c"));
    // Keyless closes: one per five seconds per position, and always without a position.
    EXPECT_TRUE(sounds.Play(Sound::TradeClosed, "p3", ""));
    EXPECT_FALSE(sounds.Play(Sound::TradeClosed, "p3", ""));
    now += 5000;
    // Exactly 5000 ms is already outside the window.
    EXPECT_TRUE(sounds.Play(Sound::TradeClosed, "p3", ""));
    EXPECT_TRUE(sounds.Play(Sound::TradeClosed, "", ""));
    EXPECT_TRUE(sounds.Play(Sound::TradeClosed, "", ""));
    EXPECT_EQ(played.size(), 7u);
}

TEST_F(CloseSoundsTest, OldKeysArePrunedOnceThereAreMany) {
    for (int i = 0; i < 600; ++i)
        sounds.Play(Sound::TradeClosed, QString::number(i), "k");
    EXPECT_EQ(sounds.KeyCount(), 600);
    // One millisecond past the lifetime makes all 600 keys stale, but they go only when the next
    // Play prunes, which leaves just the key it adds.
    now += CloseSounds::KeyTtlMs + 1;
    sounds.Play(Sound::TradeClosed, "fresh", "k");
    EXPECT_EQ(sounds.KeyCount(), 1);
    // A pruned key may sound again.
    EXPECT_TRUE(sounds.Play(Sound::TradeClosed, "1", "k"));
}

}  // namespace
