#include "shared/charting/drawings/DrawingSet.h"
#include "shared/charting/drawings/DrawingsJson.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ondel::charting;

namespace {

QStringList Ids(const DrawingList& list) {
    QStringList ids;
    for (const auto& d : list)
        ids << d.Id();
    return ids;
}

DrawingSet Read(const QByteArray& text) {
    const auto set = DrawingSet::FromJson(text);
    EXPECT_TRUE(set) << text.toStdString();
    return set.value_or(DrawingSet());
}

TEST(DrawingSet, ReadsForgivingDocumentsAndDropsOnlyUnreadableDrawings) {
    DrawingSet set = Read(QByteArrayLiteral(R"({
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
            {"Id":"huge","Kind":"TrendLine","T1":1,"Y1":1e999,"T2":2,"Y2":1},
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
    EXPECT_EQ(set.SeriesKeys(), QStringList{"EURUSD"});
    const DrawingList& list = *set.For("EURUSD");
    const QStringList ids = Ids(list);
    ASSERT_EQ(ids.size(), 3) << ids.join(',').toStdString();
    EXPECT_EQ(ids[0], "a");    // the first drawing of an id wins
    EXPECT_EQ(list[0].Kind(), DrawingKind::TrendLine);
    EXPECT_EQ(ids[1], "b");
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{12}$").match(ids[2]).hasMatch()) << ids[2].toStdString();
    EXPECT_EQ(list[2].Text(), "no id");
    EXPECT_EQ(list[1].Kind(), DrawingKind::HorizontalLine);
    EXPECT_EQ(list[1].Style(), DrawingLineStyle::Dotted);
    EXPECT_EQ(list[1].Y1(), 1.15);
    EXPECT_FALSE(list[1].Lots());
    EXPECT_EQ(list[1].Opacity(), 1);   // missing members keep a new drawing's values
    EXPECT_EQ(list[1].FontSize(), 12);
    EXPECT_EQ(list[1].Width(), 0);

    ASSERT_EQ(set.Defaults()->Size(), 1);
    const auto trend = set.Defaults()->Find(int(DrawingKind::TrendLine));
    ASSERT_TRUE(trend);
    EXPECT_EQ(trend->Color, 255u);
    EXPECT_EQ(trend->Width, 2);
    EXPECT_EQ(trend->Opacity, 1);
    EXPECT_EQ(trend->FontSize, 12);
    // A stamp that cannot be read counts as an edit the server never got.
    EXPECT_EQ(set.SyncKeys(), (QStringList{"EURUSD", "GBPUSD", "USDJPY"}));
    EXPECT_EQ(set.SyncTime("eurusd"), 1700000000000);
    EXPECT_FALSE(set.Unconfirmed("EURUSD"));
    EXPECT_TRUE(set.Unconfirmed("GBPUSD"));
    EXPECT_TRUE(set.Unconfirmed("usdjpy"));

    // Reading the same id-less drawing twice gives two different ids.
    const QByteArray idless = R"({"X":[{"Kind":"Flag","T1":0,"Y1":0,"T2":0,"Y2":0}]})";
    EXPECT_NE(Ids(*Read(idless).For("X")), Ids(*Read(idless).For("X")));
}

// Each drawing is read strictly inside a tolerant document: a comment or a trailing comma inside its own object (its
// points included) drops that drawing alone, while between drawings they are fine. A tool defaults entry reads only the
// eight members of a style: a drawing's member of the wrong type beside them is ignored, one of its own is not.
TEST(DrawingSet, DrawingsAreStrictInsideATolerantDocumentAndDefaultsReadTheirOwnMembers) {
    DrawingSet set = Read(QByteArrayLiteral(R"({
        "EURUSD": [
            {"Id":"a","Kind":"TrendLine","T1":1,"Y1":1,"T2":2,"Y2":1}, // after a drawing
            {"Id":"comment", /* inside */ "Kind":"TrendLine","T1":1,"Y1":1,"T2":2,"Y2":1},
            {"Id":"line","Kind":"TrendLine","T1":1,"Y1":1,"T2":2,"Y2":1 // inside, at the end
            },
            {"Id":"comma","Kind":"TrendLine","T1":1,"Y1":1,"T2":2,"Y2":1,},
            {"Id":"points","Kind":"Path","T1":1,"Y1":1,"T2":2,"Y2":1,"Points":[{"T":1,"Y":1},]},
            /* between */ {"Id":"s\"}//,","Kind":"Ray","T1":1,"Y1":1,"T2":2,"Y2":1,"Text":"a /* b */ c"},
        ],
        "$defaults": {
            "Ray": {"Color": 7, "Text": 5, "Id": 3, "Levels": "x", "Width": 2},
            "Rectangle": {"Color": 9, "Width": "2"},
        }
    })"));
    EXPECT_EQ(Ids(*set.For("EURUSD")), (QStringList{"a", "s\"}//,"}));
    EXPECT_EQ(set.For("EURUSD")->last().Text(), "a /* b */ c");
    ASSERT_EQ(set.Defaults()->Size(), 1);
    const auto ray = set.Defaults()->Find(int(DrawingKind::Ray));
    ASSERT_TRUE(ray);
    EXPECT_EQ(ray->Color, 7u);
    EXPECT_EQ(ray->Width, 2);
    EXPECT_EQ(ray->FontSize, 12);
}

// A damaged file must read as damaged: an empty set would be saved over it and rotate it into the backup.
TEST(DrawingSet, DamagedTextReadsAsDamagedAndAnEmptyDocumentAsEmpty) {
    for (const QByteArray& text : {QByteArray(""), QByteArray("{"), QByteArray(R"({"EURUSD": [{"Id":"a")"),
                                   QByteArray("\x00\x01garbage", 9), QByteArray("[]"), QByteArray("42")})
        EXPECT_FALSE(DrawingSet::FromJson(text)) << text.toStdString();
    EXPECT_EQ(DrawingSet().ToJson(), "{}");
    const DrawingSet empty = Read("{}");
    EXPECT_TRUE(empty.SeriesKeys().isEmpty());
    EXPECT_TRUE(empty.Defaults()->IsEmpty());
    // A key without drawings survives as an empty list.
    DrawingSet set;
    set.For("usdjpy");
    EXPECT_EQ(set.ToJson(), "{\r\n  \"USDJPY\": []\r\n}");
    EXPECT_EQ(Read(set.ToJson()).SeriesKeys(), QStringList{"USDJPY"});
}

TEST(DrawingSet, WritesEveryMemberInOrderAndKeepsUnknownMembers) {
    const QByteArray drawing =
        R"({"Id":"x1","Kind":"Fibonacci","T1":1700000000000,"Y1":1.0855,"T2":1700003600000,"Y2":1.0755,)"
        R"("Levels":[0,0.5,1],"Points":[{"T":1,"Y":2}],"FutureOption":{"deep":[1,2.50]},"Text":"caf\u00e9",)"
        R"("Tfs":["H1",null],"LevelColors":[4294901760],"LevelsOff":[false,true],"Lots":0.5})";
    const auto d = DrawingSet::ParseDrawing(ondel::io::ParseJson(drawing));
    ASSERT_TRUE(d);
    EXPECT_EQ(DrawingsJson::Write(*d),
              R"({"Id":"x1","Kind":"Fibonacci","T1":1700000000000,"Y1":1.0855,"T2":1700003600000,"Y2":1.0755,)"
              R"("Color":0,"Width":0,"Levels":[0,0.5,1],"Points":[{"T":1,"Y":2}],"Style":"Solid","Opacity":1,"Fill":0,)"
              R"("ExtendLeft":false,"CenterColor":0,"LabelColor":0,"StopColor":0,"TargetColor":0,"ExtendRight":false,)"
              R"("Locked":false,"Hidden":false,"Text":"café","FontSize":12,"Lots":0.5,"MiddlePoint":false,)"
              R"("PriceLabels":false,"Bold":false,"Italic":false,"Tfs":["H1",null],"LevelColors":[4294901760],)"
              R"("LevelsOff":[false,true],"FibTrendLine":false,"FibReverse":false,"FibHidePrice":false,)"
              R"("FibBackground":false,"FutureOption":{"deep":[1,2.50]}})");
    // The written text reads back as the same drawing, unknown members included.
    const auto again = DrawingSet::ParseDrawing(ondel::io::ParseJson(DrawingsJson::Write(*d)));
    ASSERT_TRUE(again);
    EXPECT_EQ(DrawingsJson::Write(*again), DrawingsJson::Write(*d));

    DrawingSet set;
    set.For("eurusd")->append(*d);
    set.For("eurusd")->append(ChartDrawing::New(DrawingKind::Measure, 0, 1, 2, 3));   // never stored
    set.Defaults()->Set(int(DrawingKind::Rectangle), DrawingDefaults{7, 1.5, DrawingLineStyle::Dashed, 0.4, 9, true, false, 14});
    set.SetSyncTime(DrawingSet::DefaultsKey, 42);
    const DrawingSet read = Read(set.ToJson());
    ASSERT_EQ(read.SeriesKeys(), QStringList{"EURUSD"});
    DrawingSet copy = read;
    ASSERT_EQ(copy.For("EURUSD")->size(), 1);
    EXPECT_EQ(DrawingsJson::Write(copy.For("EURUSD")->at(0)), DrawingsJson::Write(*d));
    EXPECT_EQ(read.Defaults()->Find(int(DrawingKind::Rectangle)),
              (DrawingDefaults{7, 1.5, DrawingLineStyle::Dashed, 0.4, 9, true, false, 14}));
    EXPECT_EQ(read.SyncTime(DrawingSet::DefaultsKey), 42);
}

// What the server confirmed is kept beside the stamps, so an edit it never got is known as such after a restart.
// A file from before (no "$confirmed") reads every stamp as confirmed; an older reader skips the member.
TEST(DrawingSet, ConfirmedStampsSurviveTheFileAndOlderFilesReadAsConfirmed) {
    DrawingSet set;
    set.Confirm(QStringLiteral("EURUSD"), 100);
    set.SetSyncTime(QStringLiteral("EURUSD"), 250);   // edited since
    set.SetSyncTime(QStringLiteral("GBPUSD"), 300);   // never confirmed
    set.Confirm(DrawingSet::DefaultsKey, 40);
    const QByteArray text = set.ToJson();
    EXPECT_TRUE(text.contains(R"("$confirmed": {)")) << text.toStdString();
    const DrawingSet read = Read(text);
    struct Row {
        const char* key;
        qint64 stamp, confirmed;
        bool unconfirmed;
    };
    for (const Row& r : {Row{"EURUSD", 250, 100, true}, Row{"gbpusd", 300, 0, true}, Row{"$defaults", 40, 40, false}}) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(read.SyncTime(QString::fromLatin1(r.key)), r.stamp);
        EXPECT_EQ(read.ConfirmedTime(QString::fromLatin1(r.key)), r.confirmed);
        EXPECT_EQ(read.Unconfirmed(QString::fromLatin1(r.key)), r.unconfirmed);
    }

    const DrawingSet old = Read(R"({"EURUSD": [], "$sync": {"EURUSD": 250, "$defaults": 40}})");
    EXPECT_FALSE(old.Unconfirmed(QStringLiteral("EURUSD")));
    EXPECT_EQ(old.ConfirmedTime(QStringLiteral("EURUSD")), 250);
    // Nothing confirmed yet is written too: its absence would read as an older file's.
    DrawingSet fresh;
    fresh.SetSyncTime(QStringLiteral("EURUSD"), 7);
    EXPECT_TRUE(Read(fresh.ToJson()).Unconfirmed(QStringLiteral("EURUSD")));
}

// What the server last held of a key survives the file, so that a drawing edited or deleted here is still known as
// such after a restart; a file from before holds none (every drawing then counts as drawn here), and an edited drawing
// reads as changed against it.
TEST(DrawingSet, TheServersLastCopySurvivesTheFileAndOlderFilesHoldNone) {
    DrawingSet set;
    const ChartDrawing a(QStringLiteral("a"), DrawingKind::HorizontalLine, 0, 1.1, 0, 1.1);
    const ChartDrawing c(QStringLiteral("c"), DrawingKind::TrendLine, 1, 1.2, 2, 1.3);
    set.For(QStringLiteral("EURUSD"))->append({a, c});
    set.Confirm(QStringLiteral("EURUSD"), 100);
    set.SetHeld(QStringLiteral("EURUSD"), {a, c, ChartDrawing(QStringLiteral("m"), DrawingKind::Measure, 0, 1, 0, 1)});
    set.SetSyncTime(QStringLiteral("EURUSD"), 200);
    const QByteArray text = set.ToJson();
    EXPECT_TRUE(text.contains(R"("$held": {)")) << text.toStdString();
    EXPECT_EQ(Read(text).ToJson(), text);
    const DrawingSet read = Read(text);
    EXPECT_EQ(read.Held(QStringLiteral("eurusd")).keys().size(), 2) << "a measure is never sent, so never held";
    EXPECT_EQ(read.Held(QStringLiteral("EURUSD")).value(QStringLiteral("c")), DrawingSet::Fingerprint(c));
    EXPECT_NE(DrawingSet::Fingerprint(c.WithColor(0xFFFF0000u)), DrawingSet::Fingerprint(c));
    EXPECT_EQ(DrawingSet::Fingerprint(*DrawingSet::ParseDrawing(ondel::io::ParseJson(DrawingsJson::Write(c)))), DrawingSet::Fingerprint(c));

    const DrawingSet old = Read(R"({"EURUSD": [], "$sync": {"EURUSD": 250}, "$confirmed": {"EURUSD": 100}})");
    EXPECT_TRUE(old.Held(QStringLiteral("EURUSD")).isEmpty());
    EXPECT_TRUE(old.Unconfirmed(QStringLiteral("EURUSD")));
}

// No record holds a non-finite number, so the document always writes: an edit to NaN keeps the old value.
TEST(DrawingSet, ANonFiniteEditIsRefusedAndTheDocumentStillWrites) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ChartDrawing d = ChartDrawing::New(DrawingKind::TrendLine, 1, 1.1, 2, 1.2);
    EXPECT_EQ(d.WithY2(nan), d);
    EXPECT_EQ(d.WithY1(inf).Y1(), 1.1);
    EXPECT_EQ(d.WithWidth(nan).Width(), 0);
    EXPECT_EQ(d.WithOpacity(-inf).Opacity(), 1);
    EXPECT_EQ(d.WithFontSize(nan).FontSize(), 12);
    EXPECT_FALSE(d.WithLots(nan).Lots());
    EXPECT_FALSE(d.WithLevels(QList<double>{0.5, nan}).Levels());
    EXPECT_FALSE(d.WithPoints(QList<DrawingPoint>{{1, inf}}).Points());
    EXPECT_EQ(d.WithAnchors(5, nan, 6, 1.3).Y1(), 1.1);
    EXPECT_EQ(d.WithAnchors(5, nan, 6, 1.3).T1(), 5);
    EXPECT_EQ(ChartDrawing("z", DrawingKind::Text, 0, nan, 0, inf).Y1(), 0);

    DrawingSet set;
    set.For("EURUSD")->append(d.WithY2(nan));
    const QByteArray text = set.ToJson();
    EXPECT_TRUE(text.contains(R"("Y2":1.2)")) << text.toStdString();
    EXPECT_FALSE(text.contains("null"));
}

}  // namespace
