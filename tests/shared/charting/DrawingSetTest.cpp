/*
 * Checks how the drawings document is read from JSON, written back and kept in a file per account.
 * The DrawingSet tests work on text in memory and show which input is dropped, merged or filled
 * with defaults. The DrawingsStore test takes the same document through a temporary directory: the
 * scope chooses the account, Reload moves the store to that account's file, Save writes it, and a
 * second store reads it back.
 */
#include "shared/async/Clock.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/DrawingSet.h"
#include "shared/charting/DrawingsStore.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondel::charting;

namespace {

// Keeps the list's order, so comparing two results checks order as well as membership.
QStringList Ids(const DrawingList& list) {
    QStringList ids;
    for (const auto& d : list)
        ids << DrawingSet::IdOf(d);
    return ids;
}

TEST(DrawingSet, ReadsForgivingDocumentsAndDropsOnlyUnreadableDrawings) {
    // "eurusd" and "EURUSD|M5" end up under one key, since letter case and the timeframe suffix
    // are ignored. Of their drawings only "a", "b" and the one without an id remain: an unusable
    // or absent Kind, a quoted price, a negative colour or a fractional time drops that drawing
    // alone. Comments and trailing commas do not stop the read.
    const DrawingSet set = DrawingSet::FromJson(QByteArrayLiteral(R"({
        // a comment between members
        "eurusd": [
            {"Id":"a","Kind":"TrendLine","T1":1,"Y1":1.1,"T2":2,"Y2":1.2},
            {"Id":"measure","Kind":"Measure","T1":1,"Y1":1,"T2":2,"Y2":2},
            {"Id":"nokind","Kind":"Triangle","T1":1,"Y1":1,"T2":2,"Y2":2},
            {"Id":"number","Kind":1,"T1":1,"Y1":1,"T2":2,"Y2":2},
            {"Id":"missing","T1":1,"Y1":1,"T2":2,"Y2":2},
            {"Id":"quoted","Kind":"TrendLine","T1":1,"Y1":"1.1","T2":2,"Y2":1.2},
            {"Id":"negative","Kind":"TrendLine","T1":1,"Y1":1,"T2":2,"Y2":1,"Color":-1},
            {"Id":"fraction","Kind":"TrendLine","T1":1.5,"Y1":1,"T2":2,"Y2":1},
            {"Id":"b","kind":"horizontalline","t1":5,"y1":1.15,"T2":5,"Y2":1.15,"style":"DOTTED","Lots":null}
        ],
        "EURUSD|M5": [
            {"Id":"a","Kind":"Ray","T1":0,"Y1":0,"T2":0,"Y2":0},
            {"Kind":"Text","T1":0,"Y1":0,"T2":0,"Y2":0,"Text":"no id"},
        ],
        "GBPUSD": {"not":"an array"},
        "$other": {"x": 1},
        "$defaults": {"trendline": {"Color": 255, "Width": 2}, "Unknown": {"Width": 9}, "Blob": {"Width": 9}},
        "$sync": {"eurusd": 1700000000000, "gbpusd": "1", "usdjpy": 1.5},
    })"));
    // GBPUSD is no array and gives no key, and the members starting with $ are not series.
    EXPECT_EQ(set.SeriesKeys(), QStringList{"EURUSD"});
    // For adds a key that is missing, so it is called on a mutable copy and the parsed set stays
    // as read.
    DrawingSet copy = set;
    const DrawingList& list = *copy.For("EURUSD");
    const QStringList ids = Ids(list);
    ASSERT_EQ(ids.size(), 3) << ids.join(',').toStdString();
    EXPECT_EQ(ids[0], "a");    // the first drawing of an id wins
    EXPECT_EQ(ids[1], "b");
    // A drawing without an id is given one of 12 lowercase hex digits.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{12}$").match(ids[2]).hasMatch()) << ids[2].toStdString();
    EXPECT_EQ(list[2]["Text"].String(), "no id");
    // "b" was written with "kind", "horizontalline" and "DOTTED", so member names and enum values
    // are matched without regard to case.
    EXPECT_EQ(DrawingSet::KindOf(list[1]), DrawingKind::HorizontalLine);
    EXPECT_EQ(DrawingEnums::ReadStyle(list[1]["style"]), DrawingLineStyle::Dotted);

    // "trendline" is matched to its kind; "Unknown" and "Blob" are not and leave no entry.
    ASSERT_EQ(set.Defaults()->Size(), 1);
    const auto trend = set.Defaults()->Find(int(DrawingKind::TrendLine));
    ASSERT_TRUE(trend);
    EXPECT_EQ(trend->Color, 255u);
    EXPECT_EQ(trend->Width, 2);
    EXPECT_EQ(trend->Opacity, 1);    // missing members take the record's own defaults
    EXPECT_EQ(trend->FontSize, 12);
    // Only whole-number times are kept: the quoted "1" and 1.5 are dropped together with their
    // keys.
    EXPECT_EQ(set.SyncKeys(), QStringList{"EURUSD"});
    EXPECT_EQ(set.SyncTime("eurusd"), 1700000000000);

    // Reading the same id-less drawing twice gives two different ids.
    const DrawingSet again = DrawingSet::FromJson(QByteArrayLiteral(R"({"X":[{"Kind":"Flag","T1":0,"Y1":0,"T2":0,"Y2":0}]})"));
    const DrawingSet twice = DrawingSet::FromJson(QByteArrayLiteral(R"({"X":[{"Kind":"Flag","T1":0,"Y1":0,"T2":0,"Y2":0}]})"));
    // The temporary copies live until the end of the full expression, so the lists stay valid
    // while Ids reads them.
    EXPECT_NE(Ids(*DrawingSet(again).For("X")), Ids(*DrawingSet(twice).For("X")));
}

TEST(DrawingSet, EmptyAndBrokenDocuments) {
    EXPECT_EQ(DrawingSet().ToJson(), "{}");
    // Empty text, a cut-off object, a root that is no object and an empty object all read as an
    // empty set.
    for (const QByteArray& text : {QByteArray(""), QByteArray("{"), QByteArray("[]"), QByteArray("{}")}) {
        const DrawingSet set = DrawingSet::FromJson(text);
        EXPECT_TRUE(set.SeriesKeys().isEmpty()) << text.toStdString();
        EXPECT_TRUE(set.Defaults()->IsEmpty());
    }
    // A key without drawings survives as an empty list.
    DrawingSet set;
    // Called for its side effect: it creates the key, in upper case, with no drawings.
    set.For("usdjpy");
    const DrawingSet read = DrawingSet::FromJson(set.ToJson());
    EXPECT_EQ(read.SeriesKeys(), QStringList{"USDJPY"});
}

TEST(DrawingsStore, TheDocumentRoundTripsThroughItsAccountFileKeepingWhatItDoesNotKnow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The store sees account changes made on the scope later, so the scope is declared first and
    // outlives it.
    ChartAccountScope scope(dir.path());
    ondel::async::VirtualDispatcher ui;
    DrawingsStore store(QStringLiteral("drawings.json"), scope, ui);
    EXPECT_TRUE(store.Path().isEmpty());   // no account, no file
    EXPECT_FALSE(store.Save());

    scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
    store.Reload();
    // The account goes between the file's stem and extension: "@", the first argument of Use, "_",
    // then the second.
    ASSERT_TRUE(store.Path().endsWith(QStringLiteral("drawings@trade.example_1001.json"))) << store.Path().toStdString();
    const QByteArray drawing =
        R"({"Id":"x1","Kind":"Fibonacci","T1":1700000000000,"Y1":1.0855,"T2":1700003600000,"Y2":1.0755,)"
        R"("Levels":[0,0.5,1],"Points":[{"T":1,"Y":2}],"FutureOption":{"deep":[1,2.50]},"Text":"caf\u00e9"})";
    store.Set()->For("eurusd")->append(*DrawingSet::ParseDrawing(ondel::io::ParseJson(drawing)));
    store.Set()->For("gbpusd");
    store.Set()->Defaults()->Set(int(DrawingKind::Rectangle), DrawingDefaults{0xFF00FF00u, 1.5, DrawingLineStyle::Dashed, 0.4, 7, true, false, 14});
    // The tool defaults carry a sync time under their own key, just as a series does.
    store.Set()->SetSyncTime(DrawingSet::DefaultsKey, 42);
    ASSERT_TRUE(store.Save());
    const auto mode = QFileInfo(store.Path()).permissions();
    // The file must give neither read nor write access to group or others.
    EXPECT_FALSE(mode & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));

    // A separate store, so the checks below see what came through the file and not the first
    // store's memory.
    DrawingsStore reread(QStringLiteral("drawings.json"), scope, ui);
    reread.Reload();
    const DrawingSet& set = *reread.Set();
    // GBPUSD was only touched through For, yet its empty list is kept.
    EXPECT_EQ(set.SeriesKeys(), (QStringList{"EURUSD", "GBPUSD"}));
    const auto list = reread.Set()->For("EURUSD");
    ASSERT_EQ(list->size(), 1);
    // Both sides go through the same JSON writer, so members and values are compared, not the
    // file's layout.
    EXPECT_EQ(list->at(0).ToJson(), ondel::io::ParseJson(drawing).ToJson());   // every member, as written
    EXPECT_EQ(set.Defaults()->Find(int(DrawingKind::Rectangle)),
              (DrawingDefaults{0xFF00FF00u, 1.5, DrawingLineStyle::Dashed, 0.4, 7, true, false, 14}));
    EXPECT_EQ(set.SyncTime(DrawingSet::DefaultsKey), 42);
    EXPECT_TRUE(QFile(store.Path()).open(QIODevice::ReadOnly));

    // Another account starts from its own (empty) file.
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("2002"));
    reread.Reload();
    // Set is asked for again, since the reference above was taken before this reload.
    EXPECT_TRUE(reread.Set()->SeriesKeys().isEmpty());
}

}  // namespace
