/*
 * Checks how the login's server list is read from JSON, how one server is picked from it and how
 * an account's kind is held against the chosen server. Input that can't be used leads to a
 * fallback or an empty answer, not to an error.
 */
#include "shared/client/ServerList.h"

#include <gtest/gtest.h>

using namespace ondel::client;

namespace {
ondel::io::JsonElement J(const char* text) { return ondel::io::ParseJson(QByteArray(text)); }
}  // namespace

TEST(ServerList, ReadsTheBrandingListOrFallsBackToTheBrandsTwoServers) {
    // The brand "Acme FX-1!" keeps its letters and digits only, which gives AcmeFX1 plus Live and
    // Demo.
    const QList<ServerChoice> fallback = {{"AcmeFX1Live", "LIVE"}, {"AcmeFX1Demo", "DEMO"}};
    // None of these holds a usable server: an empty list, no name, an unknown kind, and the wrong
    // JSON type outside or inside.
    for (const char* answer : {R"({"servers":[]})", R"({"servers":[{"kind":"live"}]})",
                               R"({"servers":[{"name":"X","kind":"contest"}]})", R"([])", R"({"servers":{}})"}) {
        EXPECT_EQ(ServerList::FromBranding(J(answer), "Acme FX-1!"), fallback) << answer;
    }
    // Names and kinds are trimmed and the kind is put in capitals. "acme-real" repeats the first
    // name in other case and is dropped, as is the 3.
    const auto list = ServerList::FromBranding(
        J(R"({"servers":[{"name":" Acme-Real ","kind":" LiVe "},{"name":"acme-real","kind":"demo"},3,{"name":"Acme-Demo","kind":"demo"}]})"),
        "Acme");
    EXPECT_EQ(list, (QList<ServerChoice>{{"Acme-Real", "LIVE"}, {"Acme-Demo", "DEMO"}}));
    // Nothing of this brand is left after cleaning, so a built-in name stands in.
    EXPECT_EQ(ServerList::Fallback("?!")[0].Name, "OnDelVurizeLive");
}

TEST(ServerList, PicksRememberedThenKindThenLiveThenFirst) {
    const QList<ServerChoice> list = {{"D1", "DEMO"}, {"L1", "LIVE"}, {"D2", "DEMO"}};
    // A remembered name matches in any case and goes before the kind.
    EXPECT_EQ(ServerList::Pick(list, "d2", "")->Name, "D2");
    EXPECT_EQ(ServerList::Pick(list, "gone", "demo")->Name, "D1");
    // With no kind to go by, the live server is taken although D1 stands first.
    EXPECT_EQ(ServerList::Pick(list, "gone", "")->Name, "L1");
    EXPECT_EQ(ServerList::Pick({{"D1", "DEMO"}}, "", "")->Name, "D1");
    EXPECT_FALSE(ServerList::Pick({}, "x", "LIVE"));
    EXPECT_EQ(ServerList::ForKind(list, "demo", "d2")->Name, "D2");
    EXPECT_EQ(ServerList::ForKind(list, "DEMO", "none")->Name, "D1");
    // Unlike Pick, ForKind does not fall back to a server of another kind.
    EXPECT_FALSE(ServerList::ForKind({{"L1", "LIVE"}}, "demo", ""));
}

TEST(ServerList, WordsAndChecksTheAccountsServerKind) {
    EXPECT_EQ(ServerList::MismatchText("live"), "This account belongs to the Live server.");
    EXPECT_EQ(ServerList::MismatchText(""), "This account belongs to the Demo server.");
    EXPECT_EQ(ServerList::KindFromRefusal("Login failed: This is a DEMO account"), "DEMO");
    EXPECT_EQ(ServerList::KindFromRefusal("wrong password"), "");
    EXPECT_TRUE(ServerList::Matches("DEMO", " demo "));
    EXPECT_TRUE(ServerList::Matches("DEMO", ""));
    // An empty or unknown kind is let through; only a known kind that differs is a mismatch.
    EXPECT_TRUE(ServerList::Matches("DEMO", "contest"));
    EXPECT_FALSE(ServerList::Matches("DEMO", "LIVE"));
    // With the first flag set no mode is sent, even though the kind is known.
    EXPECT_FALSE(LoginServerRules::AccountModeToSend(true, false, "LIVE"));
    EXPECT_EQ(LoginServerRules::AccountModeToSend(false, false, "LIVE"), "LIVE");
}
