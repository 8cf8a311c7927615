/*
 * Exercises the files that remember which smart rules have already fired, so that a restart does
 * not fire them again. PathFor names one file per server and account, Save writes it and keeps the
 * previous good copy as a .bak, and Load falls back to that copy when the main file is damaged.
 * LoadEach is the last resort that rescues single positions. Throughout, unreadable data must be
 * reported and never taken for a rule that has not fired.
 */
#include "shared/trading/smartrules/SmartRulesFiles.h"
#include "support/WrongKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ondel::trading;

TEST(SmartRulesFiles, BuildsOneFilePerServerAndAccount) {
    const QString path = SmartRulesFiles::PathFor("/data", "  Live Server/2 ", " 10023 ");
    // The server text is trimmed and lower-cased, and its space and slash each become an
    // underscore, so it cannot add a folder level. Separators are unified because they differ on
    // Windows.
    EXPECT_EQ(QDir::fromNativeSeparators(path), "/data/smart-rules/live_server_2/10023.json");

    struct Case { QString in; QString out; };
    // Outer dots are removed, as a name like ".." would lead out of the folder. If nothing is
    // left, "_" stands in. Letters beyond ASCII are kept and lower-cased.
    const Case cases[] = {
        {"...", "_"}, {"   ", "_"}, {QString(), "_"}, {".a.b.", "a.b"},
        {"Trade-1_x", "trade-1_x"}, {"Ünï cødé", "ünï_cødé"}, {"a:b\\c", "a_b_c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(SmartRulesFiles::Safe(c.in), c.out);
    }
}

TEST(SmartRulesFiles, MigratesFromTheLegacyFileOnlyWithoutAnOwnFile) {
    // The first argument says whether the account has its own file, the second whether the legacy
    // one exists. An own file wins, or old markers would replace newer ones.
    EXPECT_TRUE(SmartRulesFiles::ShouldMigrate(false, true));
    EXPECT_FALSE(SmartRulesFiles::ShouldMigrate(true, true));
    EXPECT_FALSE(SmartRulesFiles::ShouldMigrate(false, false));
}

TEST(SmartRulesFiles, WritesAndReadsBackEveryField) {
    SmartRulesFiles::StateMap states;
    SmartRules::State a;
    a.BreakEvenDone = true;
    a.ArmedVolume = 0.3;
    a.LastRequestedSl = 1.10235;
    SmartRules::State b;
    b.PartialDone = true;
    states.insert("pos-1", a);
    states.insert("pos-2", b);

    const QByteArray json = SmartRulesFiles::ToJson(states);
    // The second state never set a stop, and that is written as null rather than left out.
    EXPECT_TRUE(json.contains("\"LastRequestedSl\": null"));
    EXPECT_LT(json.indexOf("BreakEvenDone"), json.indexOf("PartialDone"));
    EXPECT_EQ(SmartRulesFiles::Parse(json), states);
}

TEST(SmartRulesFiles, ReadsMissingFieldsAsDefaultsAndRejectsOtherShapes) {
    const auto parsed = SmartRulesFiles::Parse(R"({"9": {"PartialDone": true, "LastRequestedSl": null}})");
    ASSERT_TRUE(parsed.has_value());
    SmartRules::State expected;
    expected.PartialDone = true;
    EXPECT_EQ(parsed->value("9"), expected);
    // An empty object is a valid file without positions; the texts below give no value at all.
    // Callers must keep the two apart.
    EXPECT_EQ(SmartRulesFiles::Parse("{}"), SmartRulesFiles::StateMap{});

    for (const char* bad : {R"({"9": {"PartialDone": tr)", "[]", R"({"9": 5})", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(SmartRulesFiles::Parse(bad).has_value());
    }
}

namespace {
SmartRulesFiles::StateMap OnePartialDone() {
    SmartRules::State st;
    st.PartialDone = true;
    st.ArmedVolume = 1.0;
    return {{"77", st}};
}

// The file is closed when f goes out of scope, so the bytes are on disk before the next Load.
// Folders are not created here.
void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file and an empty one both give empty bytes.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

TEST(SmartRulesFiles, ADamagedMainFileFallsBackToTheBackupAndNeverRotatesOverIt) {
    QTemporaryDir dir;
    const QString path = SmartRulesFiles::PathFor(dir.path(), "live", "1");
    // The account's folder does not exist yet in the fresh directory; Save creates it.
    ASSERT_TRUE(SmartRulesFiles::Save(path, OnePartialDone()).Ok);
    ASSERT_TRUE(SmartRulesFiles::Save(path, OnePartialDone()).Ok);  // the backup now holds the state too
    // A text cut off in the middle of a value, as an interrupted write would leave it.
    Write(path, "{\"77\": {\"PartialDone\": tr");

    const auto loaded = SmartRulesFiles::Load(path);
    ASSERT_TRUE(loaded.Value.has_value());
    EXPECT_EQ(*loaded.Value, OnePartialDone());  // the partial close cannot fire a second time
    EXPECT_EQ(loaded.From, ondel::io::SafeJsonFile::Source::Backup);
    EXPECT_FALSE(loaded.Problem.isEmpty());

    // The next save keeps a readable backup, not the damaged text.
    ASSERT_TRUE(SmartRulesFiles::Save(path, {}).Ok);
    EXPECT_EQ(SmartRulesFiles::Parse(Read(path + ".bak")), OnePartialDone());
}

// A marker of the wrong kind never reads as a rule that has not fired: the file counts as damaged and the backup
// copy is read, as for the settings file; every member, every kind it is not.
TEST(SmartRulesFiles, AnyMemberOfTheWrongKindDamagesTheFileAndTheBackupIsRead) {
    SmartRules::State fired;
    fired.BreakEvenDone = true;
    fired.PartialDone = true;
    fired.ArmedVolume = 1.5;
    fired.LastRequestedSl = 1.10235;
    const QByteArray full = SmartRulesFiles::ToJson({{"77", fired}});
    // The lambda picks out LastRequestedSl, the one member for which null is a proper value.
    const auto cases = ondel::fixture::WrongKindCases(full, [](const QString& path, const ondel::io::JsonElement&) {
        return path == "77.LastRequestedSl";
    });
    // The 28 cases are counted because the loop below would pass without checking anything if the
    // helper returned none.
    EXPECT_EQ(cases.size(), 5u + 7 + 7 + 5 + 4);

    QTemporaryDir dir;
    const QString path = SmartRulesFiles::PathFor(dir.path(), "live", "1");
    ASSERT_TRUE(SmartRulesFiles::Save(path, OnePartialDone()).Ok);
    ASSERT_TRUE(SmartRulesFiles::Save(path, OnePartialDone()).Ok);  // the backup holds it too
    int readAnyway = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Path + " = " + QString::fromUtf8(c.Value)).toStdString());
        // Both files are written anew for each case, so nothing left by the previous one can
        // decide the result.
        Write(path, c.Text);
        Write(path + ".bak", SmartRulesFiles::ToJson(OnePartialDone()));
        const auto loaded = SmartRulesFiles::Load(path);
        // The expectations do not stop the loop, so this tally can report how many of all cases
        // slipped through.
        readAnyway += loaded.From != ondel::io::SafeJsonFile::Source::Backup;
        EXPECT_EQ(loaded.From, ondel::io::SafeJsonFile::Source::Backup);
        EXPECT_EQ(loaded.Value, OnePartialDone());
        EXPECT_TRUE(loaded.Problem.startsWith("settings file is damaged (")) << loaded.Problem.toStdString();
        EXPECT_FALSE(SmartRulesFiles::Parse(c.Text).has_value());
    }
    EXPECT_EQ(readAnyway, 0) << "of " << cases.size();

    // The undamaged text must come back from the main file. Its state differs from the backup's,
    // so the value alone shows which one was read.
    Write(path, full);
    EXPECT_EQ(SmartRulesFiles::Load(path).Value, (SmartRulesFiles::StateMap{{"77", fired}}));
}

TEST(SmartRulesFiles, LoadTellsMissingFromUnreadable) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.json");
    const auto missing = SmartRulesFiles::Load(path);
    // A missing file is a normal first start: an empty map and no problem. A damaged one without a
    // backup gives no value, so it cannot pass for an account whose rules have never fired.
    EXPECT_EQ(missing.Value, SmartRulesFiles::StateMap{});
    EXPECT_TRUE(missing.Problem.isEmpty());

    Write(path, "not json");
    const auto damaged = SmartRulesFiles::Load(path);
    EXPECT_FALSE(damaged.Value.has_value());
    EXPECT_FALSE(damaged.Problem.isEmpty());
}

TEST(SmartRulesFiles, ReadsTheLegacyFileWithoutTouchingIt) {
    QTemporaryDir dir;
    const QString legacy = dir.filePath(SmartRulesFiles::LegacyFileName);
    EXPECT_FALSE(SmartRulesFiles::LoadLegacy(dir.path()).has_value());
    Write(legacy, SmartRulesFiles::ToJson(OnePartialDone()));
    EXPECT_EQ(SmartRulesFiles::LoadLegacy(dir.path()), OnePartialDone());
    Write(legacy, "{broken");
    EXPECT_FALSE(SmartRulesFiles::LoadLegacy(dir.path()).has_value());
    // The broken text is still there byte for byte: reading neither repairs nor removes the legacy
    // file.
    EXPECT_EQ(Read(legacy), "{broken");
}

// Neither the file nor a backup reads whole: every position whose markers read keeps them, the others are named as
// unread, and a file that names no position readably says so. Unread positions are written back unreadable.
TEST(SmartRulesFiles, WithoutAGoodBackupEachPositionIsReadOnItsOwn) {
    QTemporaryDir dir;
    const QString path = SmartRulesFiles::PathFor(dir.path(), "live", "1");
    // Write does not create folders, and no Save has run yet to do it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    SmartRules::State kept;
    kept.PartialDone = true;
    kept.ArmedVolume = 0.2;
    struct Case {
        const char* name;
        QByteArray text;
        QStringList unread;
        bool noneKnown;
    };
    // In the first case 77 reads whole, while 78 and 79 are named as unread. In the second, one
    // readable entry for 78 does not outweigh the unreadable one. The truncated text yields no
    // position names, so the unread list is empty and only the flag tells that something was lost.
    const Case cases[] = {
        {"a marker of the wrong kind",
         R"({"77": {"PartialDone": true, "ArmedVolume": 0.2}, "78": {"PartialDone": "yes"}, "79": null})", {"78", "79"}, false},
        {"a position named twice, once unreadable",
         R"({"77": {"PartialDone": true, "ArmedVolume": 0.2}, "78": {"PartialDone": true}, "78": [1]})", {"78"}, false},
        {"no JSON object", R"({"77": {"PartialDone": tr)", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A backup left by the Save of an earlier case could be read whole and hide the damage
        // under test.
        QFile::remove(path + ".bak");
        Write(path, c.text);
        const auto loaded = SmartRulesFiles::LoadEach(path);
        EXPECT_FALSE(loaded.Problem.isEmpty());
        EXPECT_EQ(loaded.Unread, c.unread);
        EXPECT_EQ(loaded.NoneKnown, c.noneKnown);
        const SmartRulesFiles::StateMap read = c.noneKnown ? SmartRulesFiles::StateMap() : SmartRulesFiles::StateMap{{"77", kept}};
        EXPECT_EQ(loaded.Read, read);

        // The unread names are handed back to Save. Leaving them out would drop these positions
        // from the file, and the next start would treat their rules as not yet fired.
        ASSERT_TRUE(SmartRulesFiles::Save(path, loaded.Read, loaded.Unread).Ok);
        const auto again = SmartRulesFiles::LoadEach(path);
        EXPECT_EQ(again.Read, loaded.Read);
        EXPECT_EQ(again.Unread, loaded.Unread) << "still unread after a save";
    }
}
