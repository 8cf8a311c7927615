/*
 * Checks how the terminal settings turn into JSON and back, how they load from the main file or
 * its backup, and how old values, per-account sections and panel sizes are adjusted. The file
 * tests put text into a temporary folder, load it by path, and then look at the values together
 * with LoadedFrom and LoadProblem, which say where those values came from. Saving goes through a
 * background writer shared by the whole process, so a test has to flush that writer before it
 * reads a file back. Save failures arrive as a signal from a shared events object, which needs a
 * running event loop on top of the flush.
 */
#include "shared/charting/ChartCanvasOptions.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/settings/PanelLayout.h"
#include "shared/settings/TerminalSettings.h"
#include "support/WrongKinds.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace ondel::settings;
using Source = ondel::io::SafeJsonFile::Source;

namespace {

// The fatal assertion leaves only this helper when the file cannot be opened, so the calling test
// runs on with the failure recorded. Opening for writing replaces earlier content, and closing at
// the end of the scope puts the text on disk before the caller goes on.
void Write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A file that is missing and one that is empty both give an empty array, so a non-empty result
// proves that the file exists and has content.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Belongs between a save and any look at its result, because the write happens on the shared
// background writer. The wait is limited to five seconds so that a stuck writer cannot hang the
// run.
void Flush() { ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)); }

}  // namespace

TEST(TerminalSettingsJson, DefaultsAreWrittenInDeclarationOrderIndentedWithoutTheLegacyKey) {
    const QString text = QString::fromUtf8(TerminalSettings().ToJson());
    EXPECT_TRUE(text.startsWith("{\n  \"ConfirmSlTpDrag\": true,\n  \"ConfirmChartOrders\": true,")) << text.toStdString();
    // A window position that was not set is written out as null; the key is not dropped.
    EXPECT_TRUE(text.contains("\"WindowX\": null")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"SubpaneHeight\": 96,"));
    EXPECT_TRUE(text.contains("\"GridSymbols\": [\n    null,"));
    // Loading still understands PositionLabels for migration, but with no value held the key is
    // left out, unlike WindowX, which appears as null.
    EXPECT_FALSE(text.contains("PositionLabels"));
    EXPECT_FALSE(text.contains("ActiveAccountKey"));
    EXPECT_TRUE(text.endsWith("\"Theme\": \"light\",\n  \"Accounts\": {}\n}")) << text.toStdString();
    // Key order: the file follows the declaration order throughout.
    EXPECT_LT(text.indexOf("\"Canvas\""), text.indexOf("\"TimeZone\""));
    EXPECT_LT(text.indexOf("\"TradeNotesSeen\""), text.indexOf("\"LayoutLeftBottomHeight\""));
}

TEST(TerminalSettingsJson, AnAccountSectionWithNothingSetWritesAllTwentyKeys) {
    TerminalSettings s;
    AccountTradingPrefs p;
    // Absent values must still be written as null. Leaving them out would bring the key count
    // below 20.
    p.BuyHotkey.reset();
    s.Accounts.insert("h|1", p);
    const auto root = ondel::io::ParseJson(s.ToJson())["Accounts"]["h|1"];
    EXPECT_EQ(root.Names().size(), 20);
    EXPECT_TRUE(root["BuyHotkey"].IsNull());
    EXPECT_TRUE(root["LayoutVersion"].IsNull());
}

TEST(TerminalSettingsJson, RoundTripsEveryKindOfValue) {
    TerminalSettings s;
    s.GridSymbols[1] = "EURUSD";
    s.RecentHosts = {"a.example", "b.example"};
    s.AccountServers.insert("h|1", "Live-2");
    s.WindowX = -12.5;
    s.SoundVolume = 40;
    s.TableColumns["positions"].insert("symbol", "80");
    s.TradeNotesSeen.insert("p1", 20000);
    // The canvas is held as parsed JSON and not as typed fields, so its members are looked up by
    // name after the round trip.
    s.Canvas = ondel::io::ParseJson(QByteArray(R"({"bg":"#AA112233","grid":true})"));
    AccountTradingPrefs p;
    p.ShowEma = true;
    p.LayoutLeftWidth = 320;
    p.SoundVolume = 55;
    s.Accounts.insert("h|1", p);
    const auto back = TerminalSettings::FromJson(QString::fromUtf8(s.ToJson()));
    ASSERT_TRUE(back);
    // Comparing the full text also covers the keys that have no check of their own here. A value
    // lost on reading would come back as its default and change the text.
    EXPECT_EQ(back->ToJson(), s.ToJson());
    EXPECT_EQ(back->Accounts.value("h|1"), p);
    EXPECT_EQ(back->Canvas["bg"].String(), "#AA112233");
}

TEST(TerminalSettingsJson, ReadsStrictlyAndLetterCaseMatters) {
    struct Case { const char* text; bool damaged; };
    const Case cases[] = {
        {R"({"SoundVolume": "50"})", true},            // a number given as text
        {R"({"RememberMe": 1})", true},               // a number for a switch
        {R"({"SoundVolume": 50.5})", true},           // not a whole number
        {R"({"Theme": "dark", })", true},             // trailing comma
        {R"({"theme": "dark", "Unknown": 1})", false},  // wrong case and unknown keys are skipped
        {R"({"LastHost": null, "RecentHosts": null})", false},
    };
    // Damage shows up as an exception and skipped keys do not, so both outcomes are caught and
    // compared with the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool threw = false;
        std::optional<TerminalSettings> s;
        try {
            s = TerminalSettings::FromJson(QString::fromUtf8(c.text));
        } catch (const std::exception&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.damaged);
        if (!c.damaged) {
            ASSERT_TRUE(s);
            // Neither accepted row sets a key spelled exactly Theme, so the default stays. If
            // letter case were ignored, the row with "theme" would give "dark" here.
            EXPECT_EQ(s->Theme, "light");
        }
    }
    // A document that is just null does not throw. It returns an empty optional, which is why
    // loading can word this case differently from a damaged file.
    EXPECT_FALSE(TerminalSettings::FromJson("null"));
}

TEST(TerminalSettingsFile, LoadTellsWhereTheValuesCameFrom) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    // With neither a main file nor a backup the defaults are used and no problem is reported, as
    // on a first start.
    auto none = TerminalSettings::LoadFrom(path);
    EXPECT_EQ(none.LoadedFrom, Source::None);
    EXPECT_EQ(none.LoadProblem, "");

    // The text is valid JSON but holds no settings, so the backup is read and the main file's
    // content is set aside under .corrupt.
    Write(path, "null");
    Write(path + ".bak", R"({"Theme": "dark"})");
    auto fromBackup = TerminalSettings::LoadFrom(path);
    EXPECT_EQ(fromBackup.LoadedFrom, Source::Backup);
    EXPECT_EQ(fromBackup.LoadProblem, "settings file is empty or not valid");
    EXPECT_EQ(fromBackup.Theme, "dark");
    EXPECT_TRUE(QFile::exists(path + ".corrupt"));

    Write(path, R"({"SoundVolume": "50"})");
    // The backup from the step above would otherwise be picked up and hide the fall back to
    // defaults.
    QFile::remove(path + ".bak");
    auto damaged = TerminalSettings::LoadFrom(path);
    // The source is None just as for a missing file, so only LoadProblem tells the two apart. The
    // volume is the default 100, not the 50 that was given as text.
    EXPECT_EQ(damaged.LoadedFrom, Source::None);
    EXPECT_TRUE(damaged.LoadProblem.startsWith("settings file is damaged (")) << damaged.LoadProblem.toStdString();
    EXPECT_EQ(damaged.SoundVolume, 100);
}

// The chart canvas is read as strictly as the rest: a known member of the wrong kind damages the file, while a
// member this version does not know is kept for the version that wrote it.
TEST(TerminalSettingsJson, ACanvasMemberOfTheWrongKindDamagesTheFile) {
    struct Case { const char* canvas; bool damaged; };
    // Null is judged member by member: GridH may not be null while BgColor may. MarginTopPct takes
    // a fraction such as 12.5, but ScaleTextSize must be a whole number.
    const Case cases[] = {
        {R"({"GridH": "yes"})", true},
        {R"({"GridH": null})", true},
        {R"({"ScaleTextSize": 12.5})", true},
        {R"({"ScaleTextSize": "12"})", true},
        {R"({"MarginTopPct": "10"})", true},
        {R"({"BgColor": 7})", true},
        {R"({"GridH": false, "ScaleTextSize": 12, "MarginTopPct": 12.5, "BgColor": null})", false},
        {R"({"FutureRibbon": "yes", "gridh": 1})", false},   // not known here: not judged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.canvas);
        // The canvas sits beside a Theme that differs from the default, so an accepted case also
        // proves that the rest of the file was read.
        const QString text = QStringLiteral(R"({"Theme": "dark", "Canvas": %1})").arg(QString::fromLatin1(c.canvas));
        bool threw = false;
        std::optional<TerminalSettings> s;
        try {
            s = TerminalSettings::FromJson(text);
        } catch (const std::exception&) {
            threw = true;
        }
        EXPECT_EQ(threw, c.damaged);
        if (!c.damaged) {
            ASSERT_TRUE(s);
            EXPECT_EQ(s->Theme, "dark");
        }
    }
}

namespace {

// Settings with every member given a value that shows its kind: no null, numbers that are not whole numbers
// written with a fraction, every list and map with an entry, an account section with every value present.
QByteArray EveryMemberSet() {
    TerminalSettings s;
    s.GridSymbols = {"EURUSD", "GBPUSD", "XAUUSD", "BTCUSD"};
    s.GridTimeframes = {"M5", "H1", "H4", "D1"};
    s.LastHost = "trade.example";
    s.LastAccount = "1001";
    s.LastAccountMode = "live";
    s.RecentHosts = {"trade.example"};
    s.AccountServers.insert("trade.example|1001", "Live-2");
    s.AccountPlans.insert("trade.example|1001", "Pro");
    s.AccountNames.insert("trade.example|1001", "Ann Example");
    s.LastServerName = "Live-2";
    s.WindowX = 10.5;
    s.WindowY = 20.5;
    s.WindowWidth = 1280.5;
    s.WindowHeight = 800.5;
    s.SoundVolume = 40;
    s.DiagnosticsSince = "2026-01-02T03:04:05+00:00";
    s.SubpaneHeight = 96.5;
    s.VolumeUpColor = "#22AA44";
    s.VolumeDownColor = "#AA2244";
    // Going through the typed options writes their members into the canvas, so those get
    // wrong-kind cases too. The three values with .5 mark numbers that may have a fraction.
    ondel::charting::ChartCanvasOptions canvas;
    canvas.MarginTopPct = 10.5;
    canvas.MarginBottomPct = 8.5;
    canvas.RightBars = 4.5;
    s.Canvas = ondel::io::ParseJson(canvas.ToJson());
    // Left unset, this key would be missing from the text, and no wrong-kind case could be built
    // for it.
    s.LegacyPositionLabels = "on";
    s.HistoryView = "flat";
    s.HistorySort = "symbol:asc";
    s.LayoutLeftWidth = 320.5;
    s.LayoutRightWidth = 330.5;
    s.LayoutBottomHeight = 240.5;
    s.EcoCountries = {"US"};
    s.BuyHotkey = "F9";
    s.SellHotkey = "F10";
    s.TradeComments.insert("p1", "note");
    s.TableColumns["positions"].insert("symbol", "80");
    s.TradeOrigins.insert("p1", "chart");
    s.TradeNotesSeen.insert("p1", 20000);
    s.LayoutLeftBottomHeight = 250.5;
    s.LayoutStmHeight = 260.5;
    s.LayoutRightBottomHeight = 270.5;
    s.LayoutVersion = 2;
    // Capture has to follow the assignments above, because it copies the current values into the
    // account section; taken earlier, the section would miss them. The width is then changed from
    // 320.5 to 300.5 so that the section differs from the top level.
    AccountTradingPrefs p = s.Capture();
    p.LayoutLeftWidth = 300.5;
    s.Accounts.insert("trade.example|1001", p);
    return s.ToJson();
}

}  // namespace

// Every member the settings are read from, at every depth, given each kind it is not: the file counts as damaged and
// the backup copy is read, through the terminal's own load. Null is a value only of texts, lists and maps (not of an
// account section), and of the numbers and switches that may be absent.
TEST(TerminalSettingsFile, AnyMemberOfTheWrongKindDamagesTheFileAndTheBackupIsRead) {
    const QByteArray full = EveryMemberSet();
    // Returns true where null is a proper value, so that null is not counted as a wrong kind
    // there. For example, SoundVolume inside the account section may be null, while the top-level
    // SoundVolume and the section's ConfirmTicketOrders may not. The host name itself contains a
    // dot, so the path is compared as a whole or by prefix and is not split at dots.
    const auto cases = ondel::fixture::WrongKindCases(full, [](const QString& path, const ondel::io::JsonElement& e) {
        // Texts, lists and maps read null as empty; an account section must be there whole.
        if (e.IsString() || e.IsArray() || e.IsObject())
            return path != "Accounts.trade.example|1001";
        if (path == "WindowX" || path == "WindowY")
            return true;
        // An account section's own values may be absent, its four confirmations may not.
        return path.startsWith("Accounts.") && !path.contains(".Confirm");
    });
    // Every member of the file is in the table.
    const auto defaults = ondel::io::ParseJson(TerminalSettings().ToJson());
    // Only top-level names are compared here. A new setting that EveryMemberSet does not produce
    // in the text fails this check, which is the reminder to add it there.
    for (const QString& key : defaults.Names())
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const auto& c) { return c.Path == key; })) << key.toStdString();

    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    QByteArray backup = full;
    // Theme is the one difference between the two files, so "dark" proves that the backup was
    // read. The replacement depends on the exact spacing of the written JSON; if it matched
    // nothing, the Theme check in the loop would fail.
    backup.replace("\"Theme\": \"light\"", "\"Theme\": \"dark\"");
    int readAnyway = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Path + " = " + QString::fromUtf8(c.Value)).toStdString());
        // Both files are written anew for each case, because a load sets the damaged main file
        // aside and would otherwise influence the next case.
        Write(path, c.Text);
        Write(path + ".bak", backup);
        const auto s = TerminalSettings::LoadFrom(path);
        // Adds one for a load that did not use the backup, so the final check shows how many kinds
        // were wrongly accepted out of the total.
        readAnyway += s.LoadedFrom != Source::Backup;
        EXPECT_EQ(s.LoadedFrom, Source::Backup);
        EXPECT_TRUE(s.LoadProblem.startsWith("settings file is damaged (")) << s.LoadProblem.toStdString();
        EXPECT_EQ(s.Theme, "dark");
        // The copy must hold this case's text, so the one left by the previous case has to be
        // replaced.
        EXPECT_EQ(Read(path + ".corrupt"), c.Text);
    }
    EXPECT_EQ(readAnyway, 0) << "of " << cases.size();

    // The unaltered text must load from the main file. Without this check, the cases above could
    // be failing for a reason unrelated to the member they change.
    Write(path, full);
    EXPECT_EQ(TerminalSettings::LoadFrom(path).LoadedFrom, Source::Primary);
}

TEST(TerminalSettingsFile, AWrongKindCanvasIsReadFromTheBackupWithItsUnknownMembersKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    Write(path, R"({"Theme": "light", "Canvas": {"GridH": "yes"}})");
    Write(path + ".bak", R"({"Theme": "dark", "Canvas": {"GridH": false, "FutureRibbon": {"on": true}}})");
    auto s = TerminalSettings::LoadFrom(path);
    EXPECT_EQ(s.LoadedFrom, Source::Backup);
    EXPECT_TRUE(s.LoadProblem.startsWith("settings file is damaged (")) << s.LoadProblem.toStdString();
    EXPECT_EQ(s.Theme, "dark");
    EXPECT_EQ(s.Canvas["GridH"].Bool(), false);
    EXPECT_TRUE(QFile::exists(path + ".corrupt"));

    // SavePath decides where Save writes and has to be set first. The save then replaces the bad
    // main file with the values taken from the backup, including the canvas member that these
    // settings do not know.
    s.SavePath = path;
    s.Save();
    Flush();
    const auto saved = ondel::io::ParseJson(Read(path));
    EXPECT_EQ(saved["Canvas"]["GridH"].Bool(), false);
    EXPECT_EQ(saved["Canvas"]["FutureRibbon"]["on"].Bool(), true);
    EXPECT_EQ(TerminalSettings::LoadFrom(path).LoadedFrom, Source::Primary);
}

TEST(TerminalSettingsFile, LoadMigratesOldLayoutsAndPositionLabels) {
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    // With layout version 1, a bottom height of about 232 is dropped: 232.4 becomes 0, while 240
    // is kept as a size the user chose. In the account section the dropped height is a present 0,
    // and the null one stays absent.
    Write(path, R"({"LayoutVersion": 1, "LayoutBottomHeight": 232.4, "LayoutLeftBottomHeight": 240,
                    "PositionLabels": "OFF", "PositionLines": "Grouped",
                    "Accounts": {"h|1": {"LayoutBottomHeight": 232, "LayoutRightBottomHeight": null}}})");
    auto s = TerminalSettings::LoadFrom(path);
    EXPECT_EQ(s.LayoutBottomHeight, 0);
    EXPECT_EQ(s.LayoutLeftBottomHeight, 240);
    EXPECT_EQ(s.LayoutVersion, 2);
    // The old PositionLabels value is matched in any letter case and wins over "Grouped". It is
    // cleared afterwards so that it cannot override a later choice.
    EXPECT_EQ(s.PositionLines, "Off");
    EXPECT_FALSE(s.LegacyPositionLabels);
    const auto section = s.Accounts.value("h|1");
    EXPECT_EQ(section.LayoutBottomHeight, 0.0);
    EXPECT_FALSE(section.LayoutRightBottomHeight);
    EXPECT_EQ(section.LayoutVersion, 2);

    // The spelling is normalised as well: "grouped" gets its capital, and values that are not
    // recognised, such as "bars", become "Each".
    const std::pair<const char*, const char*> lines[] = {{"grouped", "Grouped"}, {"All", "Each"}, {"bars", "Each"}};
    for (const auto& [given, expected] : lines) {
        TerminalSettings t;
        t.PositionLines = given;
        t.MigratePositionLines();
        EXPECT_EQ(t.PositionLines, expected);
    }
}

TEST(TerminalSettingsAccounts, EachAccountKeepsItsOwnSectionAcrossSwitches) {
    QTemporaryDir dir;
    TerminalSettings s;
    s.SavePath = dir.filePath("settings.json");
    int applied = 0;
    s.AccountApplied = [&] { ++applied; };

    // Host and account are trimmed and the host is lower-cased, so this call and the later
    // "TRADE.example" with " 1001 " share the key trade.example|1001.
    s.UseAccount(" Trade.Example ", "1001");
    s.ConfirmTicketOrders = false;
    s.BuyHotkey = "F9";
    s.HistorySort = "symbol:asc";
    s.LayoutLeftWidth = 333;
    // Switching first stores the current values in the section of the account being left, so the
    // edits above need no save of their own.
    s.UseAccount("trade.example", "2002");
    EXPECT_FALSE(s.ConfirmTicketOrders);  // a first-time account starts from the current values
    s.ConfirmTicketOrders = true;
    s.BuyHotkey = "";
    s.UseAccount("TRADE.example", " 1001 ");
    EXPECT_FALSE(s.ConfirmTicketOrders);
    EXPECT_EQ(s.BuyHotkey, "F9");
    EXPECT_EQ(s.HistorySort, "symbol:asc");
    EXPECT_EQ(s.LayoutLeftWidth, 333);
    EXPECT_EQ(applied, 3);
    s.UseAccount("trade.example", "1001");  // the same account again: nothing happens
    EXPECT_EQ(applied, 3);
    EXPECT_TRUE(s.Accounts.value("trade.example|2002").ConfirmTicketOrders);
    // No Save call is made in this test. The switches themselves queue the write, and the flush
    // waits for it.
    Flush();
    const auto back = TerminalSettings::LoadFrom(s.SavePath);
    EXPECT_EQ(back.Accounts.size(), 2);
}

TEST(TerminalSettingsFile, ARunOfFailedWritesIsReportedOnce) {
    QTemporaryDir dir;
    TerminalSettings s;
    // A plain file standing where a folder is needed makes the write fail without relying on
    // access rights.
    Write(dir.filePath("plain-file"), "x");
    s.SavePath = dir.filePath("plain-file/settings.json");  // a folder that cannot exist
    // The spy must be connected before the first save, or the one report would be missed.
    QSignalSpy failed(&SettingsEvents::Instance(), &SettingsEvents::SaveFailed);
    s.Save();
    Flush();
    s.Save();
    Flush();
    // Flushing waits for the writer only. This wait also turns the event loop, which a queued
    // signal needs in order to arrive, and the extra 50 ms gives a wrong second report time to
    // show up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.count() >= 1; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(s.LastSaveError().isEmpty());
    // One successful write clears the stored error.
    s.SavePath = dir.filePath("settings.json");
    s.Save();
    Flush();
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.LastSaveError().isEmpty(); }, 2000));
    EXPECT_FALSE(Read(s.SavePath).isEmpty());
}

TEST(PanelLayout, CleansMigratesAndSplits) {
    using S = PanelLayout::Sizes;
    // Sizes that are too small are dropped and sizes that are too large are cut to the limit. So
    // 119 becomes absent, 600 becomes 520 and 900 becomes 700, while a value exactly at a limit,
    // such as 300, stays. A size that is not a number is treated as absent.
    const S cleaned = PanelLayout::Clean(S{300, std::nan(""), 600, 119, 520, 900});
    EXPECT_EQ(cleaned, (S{300, std::nullopt, 520, std::nullopt, 520, 700}));
    EXPECT_FALSE(PanelLayout::Clean(S{299.9}).LeftWidth);
    EXPECT_EQ(PanelLayout::Clean(S{600}).LeftWidth, 560);

    // The three heights lie on both sides of the cut: 232.4 and 231.6 count as 232 and are
    // dropped, 232.6 is kept. From version 2 on the same numbers stay untouched.
    const S old{330, std::nullopt, 232.4, 232.6, 231.6};
    EXPECT_EQ(PanelLayout::Migrate(old, 1), (S{330, std::nullopt, std::nullopt, 232.6, std::nullopt}));
    EXPECT_EQ(PanelLayout::Migrate(old, 2), old);

    // The two parts add up to one less than the height given, 450 and 550 out of 1001. A height of
    // 0 gives two zeros and no negative part.
    EXPECT_EQ(PanelLayout::LeftSplit(1001), std::make_pair(450.0, 550.0));
    EXPECT_EQ(PanelLayout::LeftSplit(0), std::make_pair(0.0, 0.0));
    // The default height is held between 120 and 520, however small or large the input is.
    EXPECT_EQ(PanelLayout::BottomDefault(100), 120);
    EXPECT_EQ(PanelLayout::BottomDefault(3000), 520);
    // With the larger middle arguments, the result comes down to the last argument rounded up,
    // 150.2 to 151.
    EXPECT_EQ(PanelLayout::AccountDefault(600, 100, 100, 100, 150.2), 288);
    EXPECT_EQ(PanelLayout::AccountDefault(600, 100, 200, 200, 150.2), 151);
}

TEST(PanelLayout, TheAssistantToggleIsGuardedAgainstQuickAndDoublePresses) {
    // A press 600 after the previous one is ignored and one 700 after it passes. A third argument
    // of 2 is ignored however long ago the last press was.
    EXPECT_TRUE(PanelLayout::IgnoreAssistantToggle(10600, 10000, 1));
    EXPECT_FALSE(PanelLayout::IgnoreAssistantToggle(10700, 10000, 1));
    EXPECT_FALSE(PanelLayout::IgnoreAssistantToggle(10700, 0, 1));
    EXPECT_TRUE(PanelLayout::IgnoreAssistantToggle(50000, 0, 2));
    // All six sizes start with a value, so an absent StmHeight can only come from the reset.
    EXPECT_EQ(PanelLayout::Reset(PanelLayout::Sizes{1, 2, 3, 4, 5, 6}, PanelLayout::Splitter::Assistant).StmHeight,
              std::nullopt);
    EXPECT_EQ(SettingsTabs::KeysOf(SettingsTabs::Notifications), QStringList({"SoundsEnabled", "SoundVolume"}));
}
