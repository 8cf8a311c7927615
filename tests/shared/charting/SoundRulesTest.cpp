// Sound switches of the chart visual settings, and the sound of a close.
#include "shared/charting/SoundRules.h"

#include <gtest/gtest.h>

using ondel::audio::Sound;
using ondel::charting::ChartVisualSettings;
using ondel::charting::SoundRules;

namespace {

TEST(SoundRules, EverySwitchGovernsItsSoundsAndTheMasterSwitchGovernsAll) {
    ChartVisualSettings s;
    for (const auto& sw : SoundRules::Switches()) {
        // Names the switch in a failure message, since every pass of the loop runs the same
        // assertions.
        SCOPED_TRACE(sw.Key.toStdString());
        EXPECT_EQ(SoundRules::ServerKey(sw.Sample), sw.Key);
        SoundRules::SetSwitch(s, sw.Key, false);
        EXPECT_FALSE(SoundRules::Allowed(sw.Sample, s));
        SoundRules::SetSwitch(s, sw.Key, true);
        EXPECT_TRUE(SoundRules::Allowed(sw.Sample, s));
    }
    // The loop leaves each switch it visited on, so this key alone is off here. OrderCancelled
    // falls silent with it, which shows that one switch can cover several sounds, while Connected
    // does not depend on it.
    SoundRules::SetSwitch(s, SoundRules::KeyOrderFilled, false);
    EXPECT_FALSE(SoundRules::Allowed(Sound::OrderCancelled, s));
    EXPECT_TRUE(SoundRules::Allowed(Sound::Connected, s));
    // An unknown key and an absent one both read as on, not off.
    EXPECT_TRUE(SoundRules::Switch(s, QStringLiteral("soundUnknown")));
    EXPECT_TRUE(SoundRules::Switch(s, std::nullopt));
    s.SoundsEnabled = false;
    EXPECT_FALSE(SoundRules::Allowed(Sound::Connected, s));
}

TEST(SoundRules, CloseReasons) {
    EXPECT_EQ(SoundRules::ForClose(QStringLiteral(" Take_Profit ")), Sound::TpHit);
    EXPECT_EQ(SoundRules::ForClose(QStringLiteral("STOP_LOSS")), Sound::SlHit);
    EXPECT_EQ(SoundRules::ForClose(QStringLiteral("stop_out")), Sound::StopOut);
    // Case and outer spaces are ignored but the underscore counts, so "stopout" gets the general
    // close sound, just as an empty reason does.
    EXPECT_EQ(SoundRules::ForClose(QStringLiteral("stopout")), Sound::TradeClosed);
    EXPECT_EQ(SoundRules::ForClose({}), Sound::TradeClosed);
}

}  // namespace
