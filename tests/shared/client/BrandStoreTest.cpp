/*
 * Tests how a build finds its data folder, marks it as its own and closes it to other users, and
 * how notes wait until a log is ready. IdentityFor turns brand values into a folder key, slug and
 * host list; RootFor claims a root through its .brand stamp; Resolve combines both, creates the
 * application's folder and runs the migration step when allowed. Notes and the step are static, so
 * the fixture resets them. Tests that read PendingLines depend on that, because after Startup
 * notes go to the sink instead of waiting.
 */
#include "shared/client/BrandStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

using namespace ondel::client;

namespace {

// A missing file must not read as empty, or the check that an empty stamp stays empty would also
// pass with no stamp at all.
QString StoreReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

void StoreWrite(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// The mask removes the file type bits but keeps setuid, setgid and sticky, so those would fail a
// comparison with 0700 too. A failed stat gives -1, which equals no mode.
int ModeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class BrandStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        BrandStore::ResetNotesForTest();
        BrandStore::SetMigrationStep({});
    }
    // A sink passed to Startup stays registered and may capture a test's local variables, so it
    // has to be dropped before anything notes again.
    void TearDown() override { BrandStore::ResetNotesForTest(); }
    QTemporaryDir local;
    QTemporaryDir roaming;
};

}  // namespace

TEST_F(BrandStoreTest, StoreIdentityOfABrandAndOfNone) {
    EXPECT_EQ(BrandStore::IdentityFor(false, "", "", ""), (BrandStore::StoreIdentity{"OndelVurize", "dev", "", {}}));
    // A name without a slug is not enough: the build still counts as dev and gets no hosts.
    EXPECT_EQ(BrandStore::IdentityFor(true, "Acme Markets", "", "x"), (BrandStore::StoreIdentity{"OndelVurize", "dev", "", {}}));
    // Spaces leave the key, the slug is lowercased, and the host is trimmed and lowercased. A
    // second host is built from the slug.
    EXPECT_EQ(BrandStore::IdentityFor(true, "Acme Markets", "Acme", "Trade.Example.net "),
              (BrandStore::StoreIdentity{"AcmeMarkets", "acme", "Acme Markets", {"trade.example.net", "acme.example.net"}}));
    EXPECT_EQ(BrandStore::IdentityFor(true, "", "acme", "").Key, "OndelVurize");
    // For localhost no slug host is added, and in the next check a default host equal to the slug
    // host is listed once.
    EXPECT_EQ(BrandStore::OwnHosts("acme", "localhost"), QStringList{"localhost"});
    EXPECT_EQ(BrandStore::OwnHosts("acme", "acme.example.net"), QStringList{"acme.example.net"});
    // Only the slash is removed here, which leaves two spaces side by side. A name with no usable
    // character falls back to the default folder.
    EXPECT_EQ(AppDataFolder::FolderName("Acme / Markets_2"), "Acme  Markets_2");
    EXPECT_EQ(AppDataFolder::FolderName("/*!"), "OndelVurize");
}

TEST_F(BrandStoreTest, AnUnbrandedBuildStampsItsRootDevAndNeverMigrates) {
    bool migrated = false;
    // Resolve is called with migration allowed, so only the dev identity can keep this flag false.
    BrandStore::SetMigrationStep([&](auto&&...) { migrated = true; });
    const auto dir = BrandStore::Resolve(local.path(), roaming.path(), BrandStore::IdentityFor(false, "", "", ""),
                                         "terminal", true);
    EXPECT_EQ(dir, local.path() + "/OndelVurize/terminal");
    EXPECT_TRUE(QDir(dir).exists());
    EXPECT_EQ(StoreReadAll(local.path() + "/OndelVurize/.brand"), "dev");
    EXPECT_FALSE(migrated);
}

TEST_F(BrandStoreTest, ABrandMigratesOnceUnlessItIsAHarnessRun) {
    int migrations = 0;
    // Replaces the real migration and writes the marker itself. The marker is what makes the third
    // Resolve skip the step, so the count stays at 1.
    BrandStore::SetMigrationStep([&](const QString&, const QString&, const QString& dataDir, auto&&...) {
        ++migrations;
        QDir().mkpath(dataDir);
        StoreWrite(dataDir + "/.migrated", "");
    });
    const auto acme = BrandStore::IdentityFor(true, "Acme Markets", "Acme", "");
    // A harness run passes false; it neither migrates nor leaves a marker, so the next normal
    // start still does.
    EXPECT_EQ(BrandStore::Resolve(local.path(), roaming.path(), acme, "terminal", false),
              local.path() + "/AcmeMarkets/terminal");
    EXPECT_EQ(migrations, 0);
    BrandStore::Resolve(local.path(), roaming.path(), acme, "terminal", true);
    BrandStore::Resolve(local.path(), roaming.path(), acme, "terminal", true);
    EXPECT_EQ(migrations, 1);
    EXPECT_EQ(StoreReadAll(local.path() + "/AcmeMarkets/.brand"), "acme");
}

TEST_F(BrandStoreTest, AnotherBrandsStampMovesThisBrandToItsOwnRoot) {
    const QString key = "Acme";
    EXPECT_EQ(BrandStore::RootFor(local.path(), key, "first"), local.path() + "/Acme");
    // The stamp "first" is already there, so the slug is appended to the key and the new root gets
    // its own stamp. The other brand's stamp is not touched.
    EXPECT_EQ(BrandStore::RootFor(local.path(), key, "second"), local.path() + "/Acme-second");
    EXPECT_EQ(StoreReadAll(local.path() + "/Acme/.brand"), "first");
    EXPECT_EQ(StoreReadAll(local.path() + "/Acme-second/.brand"), "second");
    EXPECT_EQ(BrandStore::PendingLines(),
              QStringList{QString("brand store %1/Acme belongs to 'first', not 'second': not read").arg(local.path())});

    // An empty stamp counts as this brand's and stays empty.
    StoreWrite(local.path() + "/Empty/.brand", "");
    EXPECT_EQ(BrandStore::RootFor(local.path(), "Empty", "x"), local.path() + "/Empty");
    EXPECT_EQ(StoreReadAll(local.path() + "/Empty/.brand"), "");

    // Both roots taken by other brands: a note, and the path stays in place.
    StoreWrite(local.path() + "/Full/.brand", "one");
    StoreWrite(local.path() + "/Full-three/.brand", "two");
    // Drops the note from the first part. The text is then compared with the last note, since
    // being turned away from Full is noted first.
    BrandStore::ResetNotesForTest();
    EXPECT_EQ(BrandStore::RootFor(local.path(), "Full", "three"), local.path() + "/Full-three");
    EXPECT_EQ(BrandStore::PendingLines().last(),
              QString("brand store %1/Full-three: no usable brand store").arg(local.path()));
}

TEST_F(BrandStoreTest, AFolderThatCannotBeCreatedIsNotedAndThePathKept) {
    // A regular file at the root's path makes creating the folder fail whatever rights the test
    // runs with.
    StoreWrite(local.path() + "/Blocked", "a file where the folder should be");
    const auto dir = BrandStore::Resolve(local.path(), roaming.path(), BrandStore::IdentityFor(true, "Blocked", "b", ""),
                                         "terminal", false);
    EXPECT_EQ(dir, local.path() + "/Blocked/terminal");
    const auto notes = BrandStore::PendingLines();
    ASSERT_FALSE(notes.isEmpty());
    // Only the start is compared, because the error text after the path may vary.
    EXPECT_TRUE(notes.first().startsWith(QString("brand store %1/Blocked: ").arg(local.path())));
}

TEST_F(BrandStoreTest, NotesWaitForTheLogAndThenGoStraightToIt) {
    BrandStore::Note("one");
    BrandStore::Note("two");
    QStringList seen;
    BrandStore::Startup([&](const QString& line) {
        if (line == "two")
            throw std::runtime_error("a failing sink loses one line only");
        seen.append(line);
    });
    BrandStore::Note("three");
    // "two" is lost because the sink threw on it, yet the exception neither escapes Startup nor
    // stops later lines. It isn't queued again either, so nothing is pending.
    EXPECT_EQ(seen, (QStringList{"one", "three"}));
    EXPECT_TRUE(BrandStore::PendingLines().isEmpty());
}

TEST_F(BrandStoreTest, TheDataFolderAndItsStampAreTheOwnersOnly) {
    const auto acme = BrandStore::IdentityFor(true, "Acme", "acme", "");
    const QString dir = BrandStore::Resolve(local.path(), roaming.path(), acme, "terminal", false);
    EXPECT_EQ(ModeOf(local.path() + "/Acme"), 0700);
    EXPECT_EQ(ModeOf(dir), 0700);
    EXPECT_EQ(ModeOf(local.path() + "/Acme/.brand"), 0600);

    // A folder an earlier version left readable by everyone is closed at the next start.
    ASSERT_TRUE(QDir().mkpath(local.path() + "/Open/terminal"));
    ::chmod(QFile::encodeName(local.path() + "/Open").constData(), 0755);
    ::chmod(QFile::encodeName(local.path() + "/Open/terminal").constData(), 0755);
    // Both folders exist already with mode 0755, so this proves that Resolve tightens existing
    // folders and not only those it creates.
    BrandStore::Resolve(local.path(), roaming.path(), BrandStore::IdentityFor(true, "Open", "open", ""), "terminal", false);
    EXPECT_EQ(ModeOf(local.path() + "/Open"), 0700);
    EXPECT_EQ(ModeOf(local.path() + "/Open/terminal"), 0700);
}

TEST_F(BrandStoreTest, StartupCallsTheLogSinkWithoutHoldingTheNotesLock) {
    BrandStore::Note("one");
    // Shared ownership, because the sink remains registered after the thread that passed it has
    // ended.
    auto seen = std::make_shared<QStringList>();
    std::promise<void> done;
    std::thread startup([&done, seen] {
        BrandStore::Startup([seen](const QString& line) {
            // A sink may note again and read the notes: both take the notes lock.
            BrandStore::PendingLines();
            if (line == "one")
                BrandStore::Note("two");
            seen->append(line);
        });
        done.set_value();
    });
    // A deadlocked thread can't be joined, and destroying it unjoined would end the process
    // without a reason. The timeout prints one and aborts instead of hanging the run.
    if (done.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fprintf(stderr, "BrandStore::Startup deadlocked on its notes lock\n");
        std::abort();
    }
    startup.join();
    // "two" is noted while the sink is still handling "one", before "one" is appended. This order
    // therefore requires it to be delivered after that call returns, not from inside it.
    EXPECT_EQ(seen->mid(0, 2), (QStringList{"one", "two"}));
}
