/*
 * Runs the secret-service credential backend against a real keyring, first directly, then
 * underneath CredentialStore and BrandCredentials. Entries stay in the keyring from one test to
 * the next, so the fixture clears its own prefix before a test runs. Entries written under another
 * prefix have to be removed by the test that made them.
 */
#include "shared/client/BrandCredentials.h"
#include "shared/client/SecretServiceCredentialBackend.h"

#include <gtest/gtest.h>

using namespace ondel::client;

namespace {

class SecretStore : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so the deletes below do not touch a keyring that
        // was not declared private, and the test body does not run.
        if (qEnvironmentVariable("ONDEL_PRIVATE_KEYRING") != "1")
            GTEST_SKIP() << "needs the private keyring of with-keyring.sh";
        for (const QString& t : backend.List("ondel-test:"))
            backend.Delete(t);
    }
    SecretServiceCredentialBackend backend;
};

}  // namespace

TEST_F(SecretStore, EntriesRoundTripAndAreListedReplacedAndDeleted) {
    ASSERT_TRUE(backend.Write("ondel-test:session:trade.x|Ab1", "Ab1", "cookie=1; é", "test sign-in"));
    ASSERT_TRUE(backend.Write("ondel-test:session:trade.x", "Ab1", "", "test sign-in"));
    // This entry has a foreign prefix: the lists below must leave it out, and it must outlive the
    // deletes. SetUp would not clear it, so the test does so at its end.
    ASSERT_TRUE(backend.Write("ondel-other:session:trade.x", "9", "s", "other"));
    EXPECT_EQ(backend.Read("ONDEL-TEST:session:TRADE.X|Ab1"), (CredentialRead{true, "Ab1", "cookie=1; é"}));
    // An empty secret reads back as empty, not as missing.
    EXPECT_EQ(backend.Read("ondel-test:session:trade.x"), (CredentialRead{true, "Ab1", ""}));
    QStringList listed = backend.List("Ondel-Test:");
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"ondel-test:session:trade.x", "ondel-test:session:trade.x|Ab1"}));

    // A write to the same target in another case replaces the entry, user included.
    ASSERT_TRUE(backend.Write("ondel-test:SESSION:trade.x", "77", "new", "test sign-in"));
    EXPECT_EQ(backend.Read("ondel-test:session:trade.x"), (CredentialRead{true, "77", "new"}));
    EXPECT_EQ(backend.List("ondel-test:").size(), 2);

    EXPECT_TRUE(backend.Delete("ondel-test:session:trade.x|Ab1"));
    // A second delete of the same target finds nothing and reports false.
    EXPECT_FALSE(backend.Delete("ondel-test:session:trade.x|Ab1"));
    EXPECT_FALSE(backend.Read("ondel-test:session:trade.x|Ab1").Found);
    EXPECT_EQ(backend.List("ondel-test:").size(), 1);
    EXPECT_TRUE(backend.Read("ondel-other:session:trade.x").Found);
    backend.Delete("ondel-other:session:trade.x");
}

TEST_F(SecretStore, AFailedStoreKeepsTheEntryItWouldHaveReplaced) {
    ASSERT_TRUE(backend.Write("ondel-test:session:trade.x|Ab1", "Ab1", "sid=old", "test sign-in"));
    // A collection the store cannot write to stands for a locked keyring or a cancelled prompt.
    SecretServiceCredentialBackend failing("ondel_test_none");
    EXPECT_FALSE(failing.Write("ondel-test:session:trade.x|Ab1", "Ab1", "sid=new", "test sign-in"));
    EXPECT_EQ(backend.Read("ondel-test:session:trade.x|Ab1"), (CredentialRead{true, "Ab1", "sid=old"}));
    EXPECT_EQ(backend.List("ondel-test:"), QStringList{"ondel-test:session:trade.x|Ab1"});
}

TEST_F(SecretStore, SavedSessionsOfThisBrandGoThroughTheSecretStore) {
    BrandCredentials::SetBackend(std::make_shared<SecretServiceCredentialBackend>());
    const QString key = CredentialStore::SessionKey(" Trade.Example.NET ", " AB12 ");
    ASSERT_TRUE(CredentialStore::Save(key, "AB12", "sid=abc"));
    ASSERT_TRUE(CredentialStore::Save("session:trade.example.net", "AB12", "sid=abc"));
    // The saved key carries the brand prefix ondel:dev:terminal:, and the spaces given to
    // SessionKey are gone.
    EXPECT_TRUE(backend.Read("ondel:dev:terminal:session:trade.example.net|AB12").Found);
    EXPECT_EQ(CredentialStore::Load("SESSION:TRADE.example.net|AB12"), (CredentialRead{true, "AB12", "sid=abc"}));
    // Targets compare without regard to case, as in every credential store.
    EXPECT_TRUE(CredentialStore::Exists("session:trade.example.net|ab12"));

    // Carry-over of an earlier version's entry of an own host.
    ASSERT_TRUE(backend.Write("OnDelVurizeNative:session:trade.example.net|7", "7", "old", "old"));
    EXPECT_EQ(BrandCredentials::MigrateLegacy(backend, "acme", "terminal", {"trade.example.net"}), 1);
    EXPECT_EQ(backend.Read("ondel:acme:terminal:session:trade.example.net|7"), (CredentialRead{true, "7", "old"}));
    // Migration copies and leaves the old entry in place, so two go here: the acme copy and the
    // old one. The two dev entries remain for ClearAll, which also counts 2.
    EXPECT_EQ(BrandCredentials::DeleteAll(backend, "acme", "terminal", {"trade.example.net"}), 2);

    EXPECT_EQ(CredentialStore::ClearAll(), 2);
    EXPECT_FALSE(CredentialStore::Exists(key));
}
