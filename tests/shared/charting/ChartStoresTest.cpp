/*
 * Checks the stores that keep a chart's indicators, collapsed legends and studies in JSON files,
 * one set of files for each account. The early tests cover keys, migration and parsing without a
 * scope. The others run in a fixture that points the stores at a temporary folder and collects the
 * notices they raise. Saves are written in the background, so a test flushes before it looks at
 * the disk, and it resets the in-memory stores when the next load must come from the file. Much of
 * the rest concerns damaged or empty files and their backups.
 */
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/ChartIndicatorStore.h"
#include "shared/charting/ChartStoreFile.h"
#include "shared/charting/Indicators.h"
#include "shared/charting/StudiesStore.h"
#include "shared/io/BackgroundFileWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

using namespace ondel::charting;

namespace {

// Returns void because a fatal gtest assertion can only be used in such a function. The file is
// closed on return, so a load straight afterwards sees the whole text.
void WriteStoreFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A file that cannot be opened reads as empty, so callers that care whether it exists check that
// separately.
QByteArray ReadStoreFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves only queue their write. This waits up to ten seconds for the queue to reach the disk, and
// callers assert the result before reading files.
bool FlushStores() { return ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(10)); }

// The smallest useful entry: source, colour, id and visibility are left out, so a load has to fill
// them in.
QByteArray EntryJson(const QString& kind, int period) {
    return QStringLiteral(R"({"kind":"%1","params":{"period":%2}})").arg(kind).arg(period).toUtf8();
}

// The chart stores over a scope of their own in a temporary data folder; notices collected.
struct StoreScope : ::testing::Test {
    // Declared before the scope, which takes its path on construction; being destroyed in reverse
    // order, the folder also outlasts the scope.
    QTemporaryDir dir;
    ChartAccountScope scope{dir.path()};
    QStringList notices;

    void SetUp() override {
        // The scope pointer and the stores' contents are static, so what an earlier test loaded
        // has to be dropped before this one begins.
        StudiesStore::Scope = &scope;
        ChartIndicatorStore::Reset();
        ChartLegendStore::Reset();
        ChartStoreFile::SetNotice([this](const QString& text) { notices << text; });
        // The host is given in mixed case on purpose: file names carry it in lower case, as the
        // damaged-file test expects.
        scope.Use(QStringLiteral("Trade.Example"), QStringLiteral("1001"));
    }
    void TearDown() override {
        // Queued writes must land while the folder still exists. The notice handler and the scope
        // pointer refer to this fixture, so both are cleared before it goes.
        FlushStores();
        ChartStoreFile::SetNotice({});
        StudiesStore::Scope = nullptr;
        ChartIndicatorStore::Reset();
        ChartLegendStore::Reset();
    }
    QStringList Aside(const QString& pattern) const { return QDir(dir.path()).entryList({pattern}, QDir::Files); }
};

TEST(ChartIndicatorStore, KeysAreTheTrimmedUpperSymbolAndTheSlot) {
    const struct {
        QString symbol, slot, key;
    } cases[] = {
        {QStringLiteral(" eurusd "), QStringLiteral("single"), QStringLiteral("EURUSD|single")},
        {QString(), QStringLiteral("g1"), QStringLiteral("|g1")},
        {QStringLiteral("XAUUSD"), QStringLiteral("g2"), QStringLiteral("XAUUSD|g2")},
    };
    // Only the symbol is trimmed and raised; the slot is taken as given. A null symbol still gives
    // a usable key, "|g1".
    for (const auto& c : cases)
        EXPECT_EQ(ChartIndicatorStore::Key(c.symbol, c.slot), c.key);
}

TEST(ChartIndicatorStore, MigrationGivesTheSingleChartTheLegacyListAndEveryChartTheOldEmaPair) {
    // Neither list holds an EMA, so an EMA found in a result must have come from the old pair.
    QList<ActiveIndicator> twelve, nine;
    for (int i = 0; i < 12; ++i)
        twelve << ActiveIndicator::WithDefaults(IndicatorKind::RSI);
    for (int i = 0; i < 9; ++i)
        nine << ActiveIndicator::WithDefaults(IndicatorKind::MACD);
    // Collects the EMA periods in list order, with -1 for an EMA that has no period.
    const auto periods = [](const QList<ActiveIndicator>& list) {
        QList<double> out;
        for (const auto& a : list)
            if (a.Kind == IndicatorKind::EMA)
                out << a.Params->Get("period").value_or(-1);
        return out;
    };
    const struct {
        bool single;
        QList<ActiveIndicator> legacy;
        bool ema;
        qsizetype count;
        QList<double> emaPeriods;
    } cases[] = {
        {true, twelve, true, 10, {}},
        {true, nine, true, 10, {20}},
        {false, twelve, true, 2, {20, 50}},
        {false, nine, false, 0, {}},
        {true, {}, false, 0, {}},
    };
    for (const auto& c : cases) {
        const auto list = ChartIndicatorStore::Migrate(c.single, c.legacy, c.ema);
        EXPECT_EQ(list.size(), c.count);
        EXPECT_EQ(periods(list), c.emaPeriods);
    }
    const auto pair = ChartIndicatorStore::Migrate(false, {}, true);
    EXPECT_EQ(pair[0].Style, IndicatorStyle(QStringLiteral("close"), 0xFFF5A623, 0, 0));
    EXPECT_EQ(pair[1].Style, IndicatorStyle(QStringLiteral("close"), 0xFF5B9CFF, 0, 0));
    EXPECT_EQ(pair[0].Params->Items(), (QList<std::pair<QString, double>>{{QStringLiteral("period"), 20}}));
    // Entries made together must still have different ids.
    EXPECT_NE(pair[0].Id, pair[1].Id);
}

TEST(StudiesStore, AnEntryRoundTripsAndUnknownKindsAreDropped) {
    ActiveIndicator ema(IndicatorKind::EMA, std::make_shared<ondel::charting::IndicatorParams>(
                                                ondel::charting::IndicatorParams{{QStringLiteral("period"), 20}}));
    ema.Style = IndicatorStyle(QStringLiteral("close"), 0xFFF5A623, 0, 0);
    ema.Id = QStringLiteral("abc1234567");
    const auto entry = StudiesStore::ToEntry(ema);
    const QByteArray text = StudiesStore::SerializeList({entry});
    // The whole text is compared, so indentation and key order are part of the format. The colour
    // is written as an unsigned decimal: 4294288931 is 0xFFF5A623.
    EXPECT_EQ(text, QByteArray("[\n  {\n    \"kind\": \"EMA\",\n    \"params\": {\n      \"period\": 20\n    },\n"
                               "    \"source\": \"close\",\n    \"color\": 4294288931,\n    \"width\": 0,\n"
                               "    \"id\": \"abc1234567\",\n    \"visible\": true,\n    \"lineStyle\": 0\n  }\n]"));
    const auto back = StudiesStore::ParseList(text);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1);
    EXPECT_EQ(back->at(0), entry);
    const auto again = StudiesStore::FromEntry(back->at(0));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Id, ema.Id);
    // The parameters are held by pointer, so both sides are dereferenced to compare contents
    // instead of addresses.
    EXPECT_EQ(*again->Params, *ema.Params);
    EXPECT_EQ(again->Style, ema.Style);

    // Only a kind and a period: visible, on close, defaults kept, a fresh id; "ema" and no kind are no kind.
    const auto list = StudiesStore::ParseList(
        "[" + EntryJson("ema", 9) + R"(,{"params":{"period":3}},)" + EntryJson("EMA", 50) + R"(,{"kind":"BOLL","source":null}])");
    ASSERT_TRUE(list);
    QList<ActiveIndicator> loaded;
    // Parsing and understanding are separate steps: all four entries pass ParseList, then
    // FromEntry refuses the two without a known kind. Kinds are case-sensitive, so "ema" is not
    // "EMA".
    for (const auto& e : *list)
        if (auto a = StudiesStore::FromEntry(e))
            loaded << *a;
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].Kind, IndicatorKind::EMA);
    EXPECT_EQ(loaded[0].Params->Get("period"), 50);
    EXPECT_TRUE(loaded[0].Visible);
    EXPECT_EQ(loaded[0].Style, IndicatorStyle(QStringLiteral("close"), 0, 0, 0));
    // The entry carries no id, so a ten-character one is made for it.
    EXPECT_EQ(loaded[0].Id.size(), 10);
    EXPECT_EQ(loaded[1].Style.Source, QStringLiteral("close"));
    // An entry without parameters gets the default ones of its kind.
    EXPECT_EQ(*loaded[1].Params, *ondel::charting::Indicators::DefaultParams(IndicatorKind::BOLL));

    // Strict reading: comments, trailing commas and numbers in quotes are not the file's.
    for (const QByteArray& bad : {QByteArray(R"([{"kind":"MA","color":"12"}])"), QByteArray(R"([{"kind":"MA"},])"),
                                 QByteArray("// x\n[]"), QByteArray("[null]"), QByteArray("{}")})
        EXPECT_FALSE(StudiesStore::ParseList(bad)) << bad.toStdString();
    // No text, blanks and null all mean an empty list, which is not the same as the missing result
    // of a failed parse above.
    for (const QByteArray& empty : {QByteArray(), QByteArray(" \n"), QByteArray("null"), QByteArray("[]")})
        EXPECT_EQ(StudiesStore::ParseList(empty), QList<StudiesStore::Entry>()) << empty.toStdString();
}

TEST_F(StoreScope, AStoredListLoadsItsFirstTenValidEntriesAndAnEmptyListIsNotMigratedAgain) {
    QByteArray twelve = "[", eleven = "[";
    for (int i = 0; i < 12; ++i)
        twelve += (i ? "," : "") + EntryJson(QStringLiteral("MA"), i + 1);
    // Entry 3 has no kind, which leaves ten valid ones out of eleven. If the limit were applied
    // before the invalid entries were dropped, only nine would load.
    for (int i = 0; i < 11; ++i)
        eleven += (i ? "," : "") + (i == 3 ? QByteArray(R"({"params":{}})") : EntryJson(QStringLiteral("MA"), i + 1));
    // Both lists are still open at this point; the closing brackets are in the text around them.
    WriteStoreFile(ChartIndicatorStore::PathFor(), R"({"EURUSD|single":)" + twelve + R"(],"EURUSD|g0":)" + eleven +
                                                       R"(],"EURUSD|g1":[],"EURUSD|g2":[{"kind":"ema"}],"EURUSD|g3":null})");
    const auto single = ChartIndicatorStore::Load(QStringLiteral("EURUSD|single"));
    ASSERT_TRUE(single);
    ASSERT_EQ(single->size(), 10);
    // Periods run from 1 to 12, so a last period of 10 shows that the first ten were kept, in
    // order.
    EXPECT_EQ(single->back().Params->Get("period"), 10);
    EXPECT_EQ(ChartIndicatorStore::Load(QStringLiteral("EURUSD|g0"))->size(), 10);
    // A stored list counts as stored even when it is empty or holds nothing valid. Null and a
    // missing key give no list at all, and only that leaves a chart open to migration.
    EXPECT_EQ(ChartIndicatorStore::Load(QStringLiteral("EURUSD|g1")), QList<ActiveIndicator>());
    EXPECT_EQ(ChartIndicatorStore::Load(QStringLiteral("EURUSD|g2")), QList<ActiveIndicator>());
    EXPECT_FALSE(ChartIndicatorStore::Load(QStringLiteral("EURUSD|g3")));
    EXPECT_FALSE(ChartIndicatorStore::Load(QStringLiteral("GBPUSD|single")));
    EXPECT_TRUE(notices.isEmpty());

    // A save is seen at once and written whole; another account reads its own file, even without a reset.
    ChartIndicatorStore::Save(QStringLiteral("GBPUSD|single"), {ActiveIndicator::WithDefaults(IndicatorKind::RSI)});
    // Read before the flush, so the answer has to come from memory.
    EXPECT_EQ(ChartIndicatorStore::Load(QStringLiteral("GBPUSD|single"))->size(), 1);
    ASSERT_TRUE(FlushStores());
    const auto reread = ChartIndicatorStore::Parse(ReadStoreFile(ChartIndicatorStore::PathFor()));
    ASSERT_TRUE(reread);
    // The charts that were not saved are still in the file, since a save writes the whole
    // document. The key that held null is gone.
    EXPECT_EQ(reread->keys(), (QStringList{"EURUSD|g0", "EURUSD|g1", "EURUSD|g2", "EURUSD|single", "GBPUSD|single"}));
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("2002"));
    EXPECT_FALSE(ChartIndicatorStore::Load(QStringLiteral("GBPUSD|single")));
    // Without an account there is no path, so the save has nowhere to go and a later load finds
    // nothing.
    scope.Clear();
    ChartIndicatorStore::Save(QStringLiteral("GBPUSD|single"), {});
    EXPECT_FALSE(ChartIndicatorStore::Load(QStringLiteral("GBPUSD|single")));
    EXPECT_TRUE(ChartIndicatorStore::PathFor().isEmpty());
}

// A damaged file is never the base of a save: it is set aside under a stamped name (journalled once), its backup
// used when sound, and the first save of the session writes beside it instead of over it.
TEST_F(StoreScope, ADamagedIndicatorsFileIsKeptAsideAndItsBackupUsed) {
    // A fixed clock makes the stamp in the file name predictable.
    ChartStoreFile::SetClock([] { return QDateTime(QDate(2026, 12, 18), QTime(10, 5, 7), Qt::UTC); });
    const QString path = ChartIndicatorStore::PathFor();
    // The text breaks off in the middle of an entry, so it cannot be parsed, and there is no
    // backup yet.
    WriteStoreFile(path, R"({"EURUSD|single": [{"kind": "RSI")");
    EXPECT_FALSE(ChartIndicatorStore::Load(QStringLiteral("EURUSD|single")));
    // Loading alone sets the file aside; no save is needed for that.
    EXPECT_EQ(Aside(QStringLiteral("indicators@*.json.damaged-*")),
              QStringList{QStringLiteral("indicators@trade.example_1001.json.damaged-20261218T100507Z")});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0].startsWith(QStringLiteral("indicators@trade.example_1001.json could not be read (not valid); started empty")))
        << notices[0].toStdString();
    ChartIndicatorStore::Save(QStringLiteral("EURUSD|single"), {ActiveIndicator::WithDefaults(IndicatorKind::ATR)});
    ASSERT_TRUE(FlushStores());
    // The damaged bytes must survive the save unchanged, so that they can still be examined or
    // repaired by hand.
    EXPECT_EQ(ReadStoreFile(QDir(dir.path()).filePath(Aside(QStringLiteral("indicators@*.damaged-*"))[0])),
              R"({"EURUSD|single": [{"kind": "RSI")");

    // The next damage of the same file: the sound backup of the earlier save comes back.
    ChartIndicatorStore::Save(QStringLiteral("EURUSD|single"), {ActiveIndicator::WithDefaults(IndicatorKind::CCI)});
    ASSERT_TRUE(FlushStores());   // the ATR list is the backup now
    WriteStoreFile(path, "\x7f garbage");
    // Without the reset the load would answer from memory and not notice the damage on disk.
    ChartIndicatorStore::Reset();
    const auto restored = ChartIndicatorStore::Load(QStringLiteral("EURUSD|single"));
    ASSERT_TRUE(restored);
    ASSERT_EQ(restored->size(), 1);
    EXPECT_EQ(restored->at(0).Kind, IndicatorKind::ATR);
    // The clock still gives the same instant, so the second copy needs a name of its own;
    // replacing the first would leave only one file.
    EXPECT_EQ(Aside(QStringLiteral("indicators@*.damaged-*")).size(), 2);
    ASSERT_EQ(notices.size(), 2);
    EXPECT_TRUE(notices[1].contains(QStringLiteral("restored from the backup copy"))) << notices[1].toStdString();
    // The clock is static and not part of TearDown, so the test gives it back itself.
    ChartStoreFile::SetClock({});
}

// An empty file beside a sound backup is a write cut short: every store reads the backup (the empty file set aside),
// and the next save keeps what it held instead of rotating the empty file into the backup.
TEST_F(StoreScope, AnEmptyFileBesideItsBackupReadsTheBackupInEveryStore) {
    // Each check reads through its store and asks for exactly what the matching save wrote, so a
    // store that came up empty fails it.
    const auto indicators = [] {
        const auto list = ChartIndicatorStore::Load(QStringLiteral("EURUSD|single"));
        return list && list->size() == 1 && list->at(0).Kind == IndicatorKind::RSI;
    };
    const auto legends = [] { return ChartLegendStore::Collapsed(QStringLiteral("EURUSD|g0")); };
    const auto studies = [] {
        const auto list = StudiesStore::Load();
        return list.size() == 1 && list[0].Kind == IndicatorKind::ATR;
    };
    struct Case {
        const char* name;
        std::function<QString()> path;
        std::function<void()> save;   // written twice, so the first save is the backup
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"indicators", [] { return ChartIndicatorStore::PathFor(); },
         [] { ChartIndicatorStore::Save(QStringLiteral("EURUSD|single"), {ActiveIndicator::WithDefaults(IndicatorKind::RSI)}); },
         indicators},
        {"legends", [] { return ChartLegendStore::PathFor(); }, [] { ChartLegendStore::Save(QStringLiteral("EURUSD|g0"), true); }, legends},
        {"studies", [] { return StudiesStore::PathFor(); }, [] { StudiesStore::Save({ActiveIndicator::WithDefaults(IndicatorKind::ATR)}); },
         studies},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first save creates the file and the second moves that version into the backup. Both
        // are flushed separately so that two real writes take place.
        c.save();
        ASSERT_TRUE(FlushStores());
        c.save();
        ASSERT_TRUE(FlushStores());
        ASSERT_FALSE(ReadStoreFile(c.path() + QStringLiteral(".bak")).isEmpty());
        // Cuts the main file to zero bytes, then drops what the stores remember, so the check has
        // to go to the disk.
        WriteStoreFile(c.path(), QByteArray());
        ChartIndicatorStore::Reset();
        ChartLegendStore::Reset();
        EXPECT_TRUE(c.holds());
        // This save follows the recovery. Reading the store again afterwards shows that the
        // recovered content was written and not lost with the empty file.
        c.save();
        ASSERT_TRUE(FlushStores());
        ChartIndicatorStore::Reset();
        ChartLegendStore::Reset();
        EXPECT_TRUE(c.holds()) << "after the next save";
        EXPECT_FALSE(ReadStoreFile(c.path()).trimmed().isEmpty());
    }
    // One notice for each store: the reload after the repairing save must not raise another.
    EXPECT_EQ(notices.size(), 3) << notices.join(u'\n').toStdString();
    for (const QString& n : notices)
        EXPECT_TRUE(n.contains(QStringLiteral("(empty); restored from the backup copy"))) << n.toStdString();
    // Without a backup an empty file is simply an empty document.
    QFile::remove(StudiesStore::PathFor() + QStringLiteral(".bak"));
    WriteStoreFile(StudiesStore::PathFor(), QByteArray());
    EXPECT_TRUE(StudiesStore::Load().isEmpty());
    EXPECT_EQ(notices.size(), 3);
}

TEST_F(StoreScope, LegendsKeepOnlyCollapsedChartsAndEverySaveRewritesTheFile) {
    ChartLegendStore::Save(QStringLiteral("EURUSD|g0"), true);
    ChartLegendStore::Save(QStringLiteral("EURUSD|g1"), true);
    // Saving false removes the key instead of storing false, so g1 leaves no trace in the file
    // checked below.
    ChartLegendStore::Save(QStringLiteral("EURUSD|g1"), false);
    EXPECT_TRUE(ChartLegendStore::Collapsed(QStringLiteral("EURUSD|g0")));
    EXPECT_FALSE(ChartLegendStore::Collapsed(QStringLiteral("EURUSD|g1")));
    ASSERT_TRUE(FlushStores());
    EXPECT_EQ(ReadStoreFile(ChartLegendStore::PathFor()), QByteArray("{\n  \"EURUSD|g0\": true\n}"));
    // The file is deleted behind the store's back. A save that skipped unchanged content would
    // leave it missing.
    QFile::remove(ChartLegendStore::PathFor());
    ChartLegendStore::Save(QStringLiteral("XAUUSD|single"), false);   // nothing changed, written all the same
    ASSERT_TRUE(FlushStores());
    EXPECT_TRUE(QFile::exists(ChartLegendStore::PathFor()));
    // A false entry in the text is dropped on reading too, but a value that is not a boolean makes
    // the whole document unreadable.
    EXPECT_EQ(ChartLegendStore::Parse(R"({"A|single":false,"B|g0":true})"), (ChartLegendStore::Document{{"B|g0", true}}));
    EXPECT_FALSE(ChartLegendStore::Parse(R"({"A|single":1})"));
}

TEST_F(StoreScope, StudiesFollowTheScopeAndAdoptTheUnscopedFileOnce) {
    // SetUp has already chosen an account, so it is cleared first. With no scope a load is empty
    // and a save leaves no file in the folder.
    scope.Clear();
    EXPECT_TRUE(StudiesStore::Load().isEmpty());
    StudiesStore::Save({ActiveIndicator::WithDefaults(IndicatorKind::MA)});
    ASSERT_TRUE(FlushStores());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // The name without an account is the unscoped file that the first account to load its studies
    // takes over.
    WriteStoreFile(QDir(dir.path()).filePath(QStringLiteral("studies.json")), "[" + EntryJson(QStringLiteral("EMA"), 50) + "]");
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
    const auto adopted = StudiesStore::Load();
    ASSERT_EQ(adopted.size(), 1);
    EXPECT_EQ(adopted[0].Params->Get("period"), 50);
    // The old file is renamed with the account's number. That is why the second account finds
    // nothing to adopt and starts empty.
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("studies.json.adopted-1001"))));
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("2002"));
    EXPECT_TRUE(StudiesStore::Load().isEmpty());
}

}  // namespace
