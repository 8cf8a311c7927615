/*
 * Checks how a brand's data folder is filled from older shared folders and how it is removed
 * again, with temporary directories in place of the local and roaming roots. Plain tests cover the
 * helpers that recognise host names, pick files to skip and filter JSON; the Migration fixture
 * then runs BrandStore::Resolve with migration allowed, and the uninstall tests call CleanUp.
 * Notes and step hooks are static in BrandStore, so they outlive a test and the fixture has to
 * clear them. Outcomes are read from the files left on disk, the marker or log text and the
 * pending notes.
 */
#include "shared/client/BrandStore.h"
#include "shared/client/ClientServices.h"
#include "shared/client/MemoryCredentialBackend.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondel::client;

namespace {

const QStringList Own{"trade.example.net"};

// Returns "<missing>" when the file can't be opened, so a failed comparison shows the cause and an
// empty file is not confused with an absent one.
QString ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// QFile does not create directories, so the parent path is made first. A failed ASSERT_TRUE leaves
// only this helper: the failure is recorded, but the calling test carries on.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Lists files only, so an empty folder left behind does not show. Hidden files must be included
// because .migrated and .brand are part of what is checked, and the sort is needed because
// QDirIterator promises no order.
QStringList Tree(const QString& root) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(root).relativeFilePath(it.next()));
    out.sort();
    return out;
}

class Migration : public ::testing::Test {
protected:
    void SetUp() override {
        BrandStore::ResetNotesForTest();
        ClientServices::Install();
    }
    // The hooks are cleared as well as the notes, so a step set by one test can't run in the next.
    void TearDown() override {
        BrandStore::SetMigrationStep({});
        BrandStore::SetCarryOverStep({});
        BrandStore::ResetNotesForTest();
    }
    // The key stays "Brand" whatever the slug, so the data folder is Brand/terminal under the
    // local root. The slug decides which legacy folder is searched, and the final true allows the
    // migration to run.
    QString Resolve(const QString& slug) {
        return BrandStore::Resolve(local.path(), roaming.path(),
                                   BrandStore::StoreIdentity{"Brand", slug, "Brand", {"trade.example.net", "sornet.example.net"}},
                                   "terminal", true);
    }
    QTemporaryDir local;
    QTemporaryDir roaming;
};

}  // namespace

TEST(BrandStoreHosts, TellsForeignHostsFromOwnPlatformAndUnrelatedOnes) {
    // True means the text names another brand's host. A "feed-" prefix is looked through:
    // feed-trade belongs to the own host trade, feed-other to a foreign one. The api and feed
    // hosts count as the platform's, and a host under another domain is not foreign either.
    const std::pair<const char*, bool> cases[] = {
        {"other.example.net", true},
        {"api.example.net", false},
        {"feed.example.net", false},
        {"feed-trade.example.net", false},
        {"feed-other.example.net", true},
        {"trade.example.org", false},
        {"trade.example.net", false},
        {"servers from https://Other.Example.NET:443/x", true},
        {"other.example.net.json", false},   // a file name, not a host
        {"example.net", false},
    };
    for (const auto& [text, foreign] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(BrandStore::NamesForeignHost(text, Own), foreign);
    }
    // The ending decides: a.b.c.log is refused as a file name, while q.json.bak.net is kept
    // although json and bak occur inside it. Hosts come back in the order of the text.
    EXPECT_EQ(BrandStore::HostsIn("a.b.com x-y.c.d.io q.json.bak.net readme.txt a.b.c.log"),
              (QStringList{"a.b.com", "x-y.c.d.io", "q.json.bak.net"}));
}

TEST(BrandStoreHosts, SkipsRunFilesAndTheOtherApplicationsFiles) {
    struct Case {
        const char* name;
        bool terminal;
        bool backoffice;
    };
    // The two flags are the expected skip for the terminal and for the back office. Run files are
    // skipped by both, and a chart file by neither. Files without an application prefix, such as
    // settings.json.bak, are skipped for the back office only, and the capital in
    // "Backoffice-layout.json" shows that case is ignored.
    const Case cases[] = {
        {"terminal-running.marker", true, true}, {"terminal-crash-20260101.log", true, true},
        {"layout.adopted-1.json", true, true},   {".migrated", true, true},
        {"Backoffice-layout.json", true, false}, {"terminal-errors.log", false, true},
        {"settings.json.bak", false, true},      {"journal-2026.log", false, true},
        {"chart-EURUSD.json", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BrandStore::SkipForApp(c.name, "terminal"), c.terminal);
        EXPECT_EQ(BrandStore::SkipForApp(c.name, "backoffice"), c.backoffice);
    }
}

TEST(BrandStoreHosts, FiltersJsonEntriesThatNameOtherBrandsHosts) {
    struct Case {
        const char* name;
        QString text;
        std::optional<QString> expected;
        int dropped;
    };
    // Sign-in keys are blanked rather than removed, and each one counts: LastHost plus the four
    // that depend on it make 5, while Theme stays. In the second row one array item and one
    // property go, which makes 2; the null item stays and 1.50 keeps its written form. A root that
    // is itself foreign leaves no document, hence nullopt, and text that doesn't parse passes
    // through unchanged.
    const Case cases[] = {
        {"sign-in keys of a foreign last host", R"({"LastHost":"other.example.net","LastEmail":"a@b.c","LastAccount":"7","LastAccountMode":"LIVE","LastServerName":"X","Theme":"dark"})",
         "{\n  \"LastHost\": \"\",\n  \"LastEmail\": \"\",\n  \"LastAccount\": \"\",\n  \"LastAccountMode\": \"\",\n  \"LastServerName\": \"\",\n  \"Theme\": \"dark\"\n}", 5},
        {"array items and property names", R"({"Servers":[{"host":"trade.example.net"},{"host":"other.example.net"},null],"other.example.net|1":"x","n":1.50})",
         "{\n  \"Servers\": [\n    {\n      \"host\": \"trade.example.net\"\n    },\n    null\n  ],\n  \"n\": 1.50\n}", 2},
        {"a string root naming a foreign host", R"("other.example.net")", std::nullopt, 1},
        {"not JSON", "{broken", "{broken", 0},
        {"null", "null", "null", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 so that the rows expecting 0 also prove that FilterJson sets the count.
        int dropped = -1;
        EXPECT_EQ(BrandStore::FilterJson(c.text, Own, dropped), c.expected);
        EXPECT_EQ(dropped, c.dropped);
    }
}

TEST_F(Migration, CopiesTheBrandsShareOnceAndWritesTheMarker) {
    const QString legacy = roaming.filePath("SornetVurize");
    Write(legacy + "/settings.json", R"({"LastHost":"other.example.net","LastEmail":"a@b.c"})");
    Write(legacy + "/chart.png", "png");
    Write(legacy + "/terminal-running.marker", "x");
    Write(legacy + "/terminal-crash-1.log", "x");
    Write(legacy + "/backoffice-layout.json", "{}");
    Write(legacy + "/.hidden", "x");
    Write(legacy + "/.cache/a.txt", "x");
    Write(legacy + "/other.example.net/a.json", "{}");
    Write(legacy + "/api.example.net/a.json", "{}");
    Write(legacy + "/feed-trade.example.net/a.json", "{}");
    Write(legacy + "/trade.example.org/a.txt", "x");
    Write(legacy + "/other.example.net.json", "[\"other.example.net\", \"trade.example.net\"]");
    Write(legacy + "/only.json", "\"https://other.example.net\"");

    const QString dir = Resolve("sornettrader");
    // The run files, the back office file and everything hidden stay behind. The folder
    // other.example.net is dropped because of its name, but the file other.example.net.json is
    // copied with its content filtered.
    EXPECT_EQ(Tree(dir), (QStringList{".migrated", "api.example.net/a.json", "chart.png", "feed-trade.example.net/a.json",
                                      "other.example.net.json", "settings.json", "trade.example.org/a.txt"}));
    // Only the text up to the date is compared, since the time differs on each run.
    EXPECT_TRUE(ReadAll(dir + "/.migrated").startsWith("source: " + legacy + "\r\ndate (UTC): "));
    EXPECT_EQ(ReadAll(dir + "/other.example.net.json"), "[\n  \"trade.example.net\"\n]");
    // The 6 files are the tree above without the marker. The 2 dropped files are
    // other.example.net/a.json and only.json, whose root string is foreign. The 4 entries are
    // LastHost and LastEmail in settings.json, one array item in other.example.net.json and the
    // root of only.json. Skipped run files and hidden files are not counted.
    EXPECT_EQ(BrandStore::PendingLines().join("\n").toStdString(),
              ("brand store sornettrader/terminal: migrated from " + legacy +
               ": 6 files, 2 files and 4 entries of other brands dropped").toStdString());
    // The copy is staged in a sibling folder ending in ".migrating", which must be gone once the
    // run succeeds.
    EXPECT_FALSE(QFileInfo::exists(dir + ".migrating"));

    // Once: later data in the legacy folder is not picked up while the marker is there.
    Write(legacy + "/late.txt", "x");
    Resolve("sornettrader");
    EXPECT_FALSE(QFileInfo::exists(dir + "/late.txt"));

    // Without the marker it runs again and merges, keeping the data folder's own files.
    Write(dir + "/chart.png", "mine");
    QFile::remove(dir + "/.migrated");
    Resolve("sornettrader");
    EXPECT_TRUE(QFileInfo::exists(dir + "/late.txt"));
    EXPECT_EQ(ReadAll(dir + "/chart.png"), "mine");
    EXPECT_TRUE(QFileInfo::exists(dir + "/.migrated"));
}

TEST_F(Migration, FallsBackToTheNextLegacyFolderOrToNone) {
    // With only OndelVurize present, kelmoraglobal has to fall back to it.
    Write(roaming.filePath("OndelVurize/a.txt"), "x");
    const QString kelmora = Resolve("kelmoraglobal");
    EXPECT_TRUE(ReadAll(kelmora + "/.migrated").startsWith("source: " + roaming.filePath("OndelVurize") + "\r\n"));
    EXPECT_TRUE(QFileInfo::exists(kelmora + "/a.txt"));

    QTemporaryDir other;
    // OndelVurize still exists in the roaming root, yet acme gets "none": the shared folder is not
    // a fallback for every slug. The marker is written even though nothing was copied, so the
    // search is not repeated.
    const QString dir = BrandStore::Resolve(other.path(), roaming.path(), BrandStore::StoreIdentity{"Acme", "acme", "Acme", Own},
                                            "terminal", true);
    EXPECT_TRUE(ReadAll(dir + "/.migrated").startsWith("source: none\r\ndate (UTC): "));
    EXPECT_EQ(Tree(dir), QStringList{".migrated"});
}

TEST_F(Migration, AFailedMigrationLeavesNoStagingAndNoMarkerAndIsTriedAgain) {
    Write(roaming.filePath("SornetVurize/a.txt"), "x");
    // A file where the data folder should be makes the last step fail.
    const QString dir = local.filePath("Brand/terminal");
    Write(dir, "in the way");
    Resolve("sornettrader");
    EXPECT_FALSE(QFileInfo::exists(dir + ".migrating"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/.migrated"));
    // The comparison is exact, so a failure must leave this one note and no other.
    EXPECT_EQ(BrandStore::PendingLines(),
              QStringList{"brand store sornettrader/terminal: migration failed (IOException); starting empty"});

    QFile::remove(dir);
    // Removing the obstacle is enough for a retry, because the failed run left no marker to say it
    // was done.
    Resolve("sornettrader");
    EXPECT_TRUE(QFileInfo::exists(dir + "/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(dir + "/.migrated"));
}

TEST(BrandStoreUninstall, RemovesOnlyThisBrandsDataAndNeverASharedLegacyFolder) {
    struct Case {
        const char* name;
        QString slug;
        QString stamp;
        bool backofficeInstalled;
        QString message;
        QStringList left;
    };
    // With the back office installed only the terminal folder goes, which makes 1. Without it the
    // whole Brand root and the brand's own legacy folder go too. When the root's stamp names acme,
    // the root is left alone and only SornetVurize is removed, again 1. OndelVurize survives in
    // all rows, as it may hold other brands' data.
    const Case cases[] = {
        {"back office still installed", "sornettrader", "sornettrader", true,
         "sornettrader/terminal: removed 1 folders and 2 sign-in entries",
         {"L/Brand/.brand", "L/Brand/backoffice/b.txt", "L/BrandBackofficeNative/Update.exe", "R/OndelVurize/x.txt", "R/SornetVurize/x.txt"}},
        {"the last application", "sornettrader", "sornettrader", false,
         "sornettrader/terminal: removed 3 folders and 2 sign-in entries", {"R/OndelVurize/x.txt"}},
        {"a root of another brand", "sornettrader", "acme", false, "sornettrader/terminal: removed 1 folders and 2 sign-in entries",
         {"L/Brand/.brand", "L/Brand/backoffice/b.txt", "L/Brand/terminal/t.txt", "R/OndelVurize/x.txt"}},
        {"a legacy folder shared by every brand stays", "kelmoraglobal", "kelmoraglobal", false,
         "kelmoraglobal/terminal: removed 3 folders and 2 sign-in entries", {"R/OndelVurize/x.txt", "R/SornetVurize/x.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        const QString l = tmp.filePath("L"), r = tmp.filePath("R");
        Write(l + "/Brand/.brand", c.stamp.toUtf8());
        Write(l + "/Brand/terminal/t.txt", "x");
        Write(l + "/Brand/backoffice/b.txt", "x");
        if (c.backofficeInstalled)
            Write(l + "/BrandBackofficeNative/Update.exe", "x");
        Write(r + "/SornetVurize/x.txt", "x");
        Write(r + "/Kelmora/x.txt", "x");
        Write(r + "/OndelVurize/x.txt", "x");
        MemoryCredentialBackend credentials;
        // Three entries are seeded and every row expects two removed and one left, even where no
        // back office is installed.
        credentials.Write("ondel:" + c.slug + ":terminal:session:trade.example.net|1", "1", "s", "");
        credentials.Write("OnDelVurizeNative:session:trade.example.net|1", "1", "s", "");
        credentials.Write("ondel:" + c.slug + ":backoffice:session:trade.example.net|1", "1", "s", "");
        const QString log = tmp.filePath("uninstall.log");
        EXPECT_EQ(BrandStore::CleanUp(l, r, "Brand", c.slug, "terminal", Own, "Brand", credentials, log), c.message);
        QStringList left = Tree(tmp.path());
        // The log lies inside the tree being listed, so it is taken out before the comparison.
        left.removeAll("uninstall.log");
        // Kelmora's file is left out of the comparison for sornettrader. In the kelmoraglobal row
        // it stays in, so its absence from the expected list proves that this brand's legacy
        // folder was deleted.
        if (c.slug == "sornettrader")
            left.removeAll("R/Kelmora/x.txt");
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(credentials.List("").size(), 1);
        EXPECT_TRUE(ReadAll(log).endsWith(" UTC  " + c.message + "\r\n"));
    }
}

TEST(BrandStoreUninstall, RemovesThisBrandsOwnFilesFromTheSharedLegacyFolder) {
    QTemporaryDir tmp;
    const QString l = tmp.filePath("L"), r = tmp.filePath("R");
    Write(l + "/Brand/.brand", "kelmoraglobal");
    // A file is the brand's own when its name or a parent folder carries the own host, in any
    // letter case and with a prefix such as "journal-" or "feed-".
    const QStringList own{"R/OndelVurize/journal-trade.example.net-7.json", "R/OndelVurize/feed-trade.example.net.log",
                          "R/OndelVurize/trade.example.net/chart.png", "R/OndelVurize/sub/TRADE.example.net.json.bak"};
    // These only resemble the own host: a letter joined in front, a longer host that begins with
    // it, and a subdomain of it. Matching by plain substring would delete them.
    const QStringList others{"R/OndelVurize/journal-other.example.net-7.json", "R/OndelVurize/settings.json",
                             "R/OndelVurize/sub/x.txt", "R/OndelVurize/xtrade.example.net.json",
                             "R/OndelVurize/trade.example.net.other.org.json", "R/OndelVurize/go.trade.example.net.log"};
    for (const QString& f : own + others)
        Write(tmp.filePath(f), "x");
    MemoryCredentialBackend credentials;
    BrandStore::CleanUp(l, r, "Brand", "kelmoraglobal", "terminal", Own, "Brand", credentials, QString());
    // Nothing under L is expected, so the stamped Brand root must be gone as well.
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(Tree(tmp.path()), expected);
}

TEST(BrandStoreUninstall, ADevBuildAndAKeptChoiceRemoveNothing) {
    MemoryCredentialBackend credentials;
    credentials.Write("ondel:dev:terminal:x", "1", "s", "");
    EXPECT_EQ(BrandStore::CleanUp("/nonexistent", "/nonexistent", "OndelVurize", "dev", "terminal", {}, "", credentials, ""),
              "dev build: nothing removed");
    EXPECT_EQ(BrandStore::StartUninstall(true), (std::pair<bool, QString>{false, "This copy is not installed."}));

    QTemporaryDir cache;
    // Set before the log path is asked for, so that the log lands in the temporary folder.
    qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
    const QString log = BrandStore::UninstallLogPath("dev", "terminal");
    EXPECT_EQ(log, cache.filePath("ondel-uninstall-dev-terminal.log"));

    // CleanUpThisBuild takes no paths, so the marker has to lie where this build looks for it, not
    // under a temporary root.
    const QString marker = BrandStore::KeepDataPath(BrandStore::LocalAppData(), "OndelVurize", "terminal");
    Write(marker, "keep");
    auto shared = std::make_shared<MemoryCredentialBackend>();
    shared->Write("ondel:dev:terminal:x", "1", "s", "");
    EXPECT_EQ(BrandStore::CleanUpThisBuild(shared), "dev/terminal: user data kept (box unticked)");
    // The clean-up consumes the marker, so the choice to keep data holds for one uninstall, while
    // the sign-in entry stays.
    EXPECT_FALSE(QFileInfo::exists(marker));
    EXPECT_EQ(shared->List("").size(), 1);
    EXPECT_TRUE(ReadAll(log).endsWith(" UTC  dev/terminal: user data kept (box unticked)\r\n"));
    qunsetenv("XDG_CACHE_HOME");
}
