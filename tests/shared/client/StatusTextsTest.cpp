#include "shared/client/LastKnownText.h"
#include "shared/client/LiveLabels.h"
#include "shared/client/StatusLine.h"
#include "shared/client/StatusTones.h"
#include "shared/client/UserMenuText.h"
#include "shared/core/DisplayTime.h"

#include <gtest/gtest.h>

using namespace ondel::client;

TEST(LastKnownText, CarriesTheDateOnlyWhenTheDayDiffers) {
    ondel::core::DisplayTime::SetMode("UTC");
    const QDateTime saved(QDate(2026, 5, 3), QTime(23, 59), Qt::UTC);
    EXPECT_EQ(LastKnownText::For(saved, saved.addSecs(30)), "LAST KNOWN \u00b7 23:59 UTC");
    EXPECT_EQ(LastKnownText::For(saved, saved.addSecs(120)), "LAST KNOWN \u00b7 03 May 23:59 UTC");
}

TEST(StatusLine, SplitsAtTheLastSeparatorAndComposesWithTheBrand) {
    using P = std::pair<QString, QString>;
    EXPECT_EQ(StatusLine::Split("Acme Markets \u00b7 Connected"), P("Acme Markets", "Connected"));
    EXPECT_EQ(StatusLine::Split(" \u00b7 Connected"), P("", "\u00b7 Connected"));
    EXPECT_EQ(StatusLine::Split("A \u00b7 B \u00b7 C"), P("A \u00b7 B", "C"));
    EXPECT_EQ(StatusLine::Compose("", "Acme"), P("Acme", "Offline"));
    EXPECT_EQ(StatusLine::Compose("x", "Acme"), P("Acme", "X"));
    EXPECT_EQ(StatusLine::Compose("CONNECTING", "Acme"), P("Acme", "Connecting"));
    EXPECT_EQ(StatusLine::Compose("", ""), P("", ""));
    EXPECT_TRUE(StatusLine::ShowsBrand("A \u00b7 B"));
}

TEST(StatusTones, BadgeAndToneFollowTheAccountMode) {
    EXPECT_EQ(StatusTones::BadgeText(" live "), "LIVE");
    EXPECT_EQ(StatusTones::BadgeText("contest"), "");
    EXPECT_EQ(StatusTones::ForAccountMode("demo"), StatusTone::Info);
    EXPECT_EQ(StatusTones::BrushKey(StatusTones::ForAccountMode("LIVE")), "BrushOk");
    EXPECT_EQ(StatusTones::BrushKey(StatusTone(9)), "BrushMut");
    EXPECT_TRUE(LiveLabels::IsLive(" Margin Level (%) "));
    EXPECT_FALSE(LiveLabels::IsLive("balance"));
}

TEST(UserMenuText, PersonalAreaOnlyForAPlainHostOverHttps) {
    EXPECT_EQ(UserMenuText::PersonalAreaUrl("trade.example.com")->toString(), "https://trade.example.com/room/profile");
    EXPECT_EQ(UserMenuText::PersonalAreaUrl("trade.example.com:8443")->toString(), "https://trade.example.com:8443/room/profile");
    for (const char* bad : {"https://trade.example.com", "trade.example.com/x", "a@b", "", "a b"})
        EXPECT_FALSE(UserMenuText::PersonalAreaUrl(bad)) << bad;
    EXPECT_EQ(UserMenuText::AccountLine("LIVE", ""), "Live");
    EXPECT_EQ(UserMenuText::AccountLine("demo", " 12345 "), "Demo \u00b7 12345");
}
