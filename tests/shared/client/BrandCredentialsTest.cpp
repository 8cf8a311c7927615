/*
 * Checks how saved sign-ins are named, cleared, carried over from an older naming scheme and
 * listed. An entry's target joins brand, application and key, which keeps brands and applications
 * apart in one store. The tests run on in-memory backends, either installed as the shared backend
 * or passed in directly. Account listing works on plain maps keyed by host and account.
 */
#include "shared/client/BrandCredentials.h"
#include "shared/client/MemoryCredentialBackend.h"
#include "shared/client/SavedAccounts.h"

#include <gtest/gtest.h>

using namespace ondel::client;

TEST(BrandCredentials, NamesTargetsWithCaseFreeHostsAndAccountsAsTyped) {
    struct Case {
        QString key;
        QString target;
    };
    // The key is trimmed and lower-cased up to the bar; what follows the bar keeps its case, so
    // AbC12 stays as typed.
    const Case cases[] = {
        {" Session:Trade.Example.NET|AbC12 ", "ondel:acme:terminal:session:trade.example.net|AbC12"},
        {"session:TRADE.example.net", "ondel:acme:terminal:session:trade.example.net"},
        {"Trade.Example.net", "ondel:acme:terminal:trade.example.net"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(BrandCredentials::Target("ACME", "terminal", c.key), c.target);
    }
    EXPECT_EQ(CredentialStore::SessionKey(" Trade.X ", " Ab1 "), "session:trade.x|Ab1");
    EXPECT_EQ(BrandCredentials::LegacyPrefix("backoffice"), "OnDelBackofficeNative:");
    EXPECT_EQ(BrandCredentials::LegacyPrefix("terminal"), "OnDelVurizeNative:");
    // The prefix needs its colon: "session:" leaves an empty host, while a bare "session" is
    // itself taken as the host.
    const std::pair<const char*, const char*> hosts[] = {
        {" SESSION:Trade.X|Ab", "trade.x"}, {"session:", ""}, {"session", "session"}, {"Trade.X", "trade.x"}, {"session:a", "a"}};
    for (const auto& [key, host] : hosts) {
        SCOPED_TRACE(key);
        EXPECT_EQ(BrandCredentials::HostOf(key), host);
    }
}

TEST(BrandCredentials, ClearAllTouchesOnlyThisBrandAndApplication) {
    // The test keeps its own share of the backend, so it can write foreign entries and count what
    // is left after clearing.
    auto memory = std::make_shared<MemoryCredentialBackend>();
    BrandCredentials::SetBackend(memory);
    ASSERT_TRUE(BrandCredentials::Save("session:trade.x|1", "1", "a"));
    ASSERT_TRUE(BrandCredentials::Save("session:trade.x", "1", "a"));
    memory->Write("ondel:other:terminal:session:trade.x", "1", "b", "");
    memory->Write("ondel:dev:backoffice:session:trade.x", "1", "c", "");
    EXPECT_EQ(BrandCredentials::Load("SESSION:trade.X|1"), (CredentialRead{true, "1", "a"}));
    EXPECT_EQ(BrandCredentials::ClearAll(), 2);
    EXPECT_EQ(memory->List("ondel:").size(), 2);
    // The backend is shared static state, so an empty one replaces it and later tests do not see
    // these entries.
    BrandCredentials::SetBackend(std::make_shared<MemoryCredentialBackend>());
}

TEST(BrandCredentials, CarriesOverOnlyEntriesOfOwnHostsAndNeverOverwrites) {
    MemoryCredentialBackend memory;
    memory.Write("OnDelVurizeNative:session:Trade.Acme.net|Ab", "Ab", "s1", "");
    memory.Write("OnDelVurizeNative:trade.acme.net", "2", "s2", "");
    memory.Write("OnDelVurizeNative:session:trade.other.net|3", "3", "s3", "");
    memory.Write("OnDelVurizeNative:session:acme.net|4", "4", "old", "");
    memory.Write("ondel:acme:terminal:session:acme.net|4", "4", "kept", "");
    memory.Write("OnDelBackofficeNative:session:trade.acme.net|5", "5", "s5", "");
    const QStringList own{"trade.acme.net", "acme.net"};

    EXPECT_EQ(BrandCredentials::MigrateLegacy(memory, "dev", "terminal", own), 0);
    EXPECT_EQ(BrandCredentials::MigrateLegacy(memory, "acme", "terminal", {}), 0);
    // Two of the six entries are copied. The foreign host, the other application's entry and the
    // account that already has a new entry are passed over, and the last keeps its secret.
    EXPECT_EQ(BrandCredentials::MigrateLegacy(memory, "acme", "terminal", own), 2);
    EXPECT_EQ(memory.Read("ondel:acme:terminal:session:trade.acme.net|Ab"), (CredentialRead{true, "Ab", "s1"}));
    EXPECT_TRUE(memory.Read("ondel:acme:terminal:trade.acme.net").Found);
    EXPECT_FALSE(memory.Read("ondel:acme:terminal:session:trade.other.net|3").Found);
    EXPECT_EQ(memory.Read("ondel:acme:terminal:session:acme.net|4").Secret, "kept");
    // Asks for "ab" although "Ab" was written, so the lookup in this backend ignores case.
    EXPECT_TRUE(memory.Read("OnDelVurizeNative:session:trade.acme.net|ab").Found);   // old entries stay

    // Uninstall: every entry of the brand's prefix, and the old ones of own hosts.
    EXPECT_EQ(BrandCredentials::DeleteAll(memory, "acme", "terminal", own), 6);
    EXPECT_EQ(memory.List("").size(), 2);
    EXPECT_TRUE(memory.Read("OnDelVurizeNative:session:trade.other.net|3").Found);
    EXPECT_TRUE(memory.Read("OnDelBackofficeNative:session:trade.acme.net|5").Found);
}

TEST(SavedAccounts, ListsTheHostsAccountsLastAccountFirstThenByNumber) {
    // The host is matched without regard to case, so TRADE.X counts as trade.x. The entry with a
    // blank account and the one of trade.y must not appear.
    const QMap<QString, QString> servers{{"trade.x|10", " Live-1 "}, {"trade.x|9", "Live"},    {"TRADE.X|abc", "Demo"},
                                         {"trade.x|2", "Live"},       {"trade.x| ", "Live"},   {"trade.y|1", "Other"},
                                         {"trade.x|-3", "Live"}};
    const QMap<QString, QString> plans{{"trade.x|10", " Gold "}};
    const QMap<QString, QString> names{{"trade.x|10", "Ann"}};
    // The check receives the host trimmed and in lower case, not " Trade.X " as passed in.
    const auto list = SavedAccounts::For(servers, " Trade.X ", [](const QString& h, const QString& a) { return h == "trade.x" && a == "9"; },
                                         " abc ", plans, names);
    QStringList accounts;
    for (const auto& a : list)
        accounts.append(a.Account);
    // The last used account leads although it is not a number. The rest sort by value, so 10 comes
    // after 9; as text it would come before 2.
    EXPECT_EQ(accounts, (QStringList{"abc", "-3", "2", "9", "10"}));
    EXPECT_EQ(list[4], (SavedAccount{"10", "Live-1", false, "Gold", "Ann"}));
    EXPECT_EQ(list[4].Label(), "Gold \u00B7 Ann \u00B7 10");
    EXPECT_TRUE(list[3].Remembered);
    // A blank host matches nothing instead of listing the accounts of all hosts.
    EXPECT_TRUE(SavedAccounts::For(servers, "  ", {}, "", {}, {}).isEmpty());
}
