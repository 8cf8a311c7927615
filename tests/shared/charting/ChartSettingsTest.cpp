/*
 * Checks how chart settings are read, cleaned, written and merged with a server's copy. The first
 * half works on values alone: colours, canvas options and the JSON document, where settings are
 * mostly compared through their written text. The second half drives ChartSettingsSync against an
 * in-memory Server whose read and write operations are coroutines. A save reads and merges until
 * the sync is marked as loaded, and after that it only writes. A Gate can hold the first write
 * open, which lets the tests overlap saves or destroy the sync while one is under way.
 */
#include "shared/charting/ChartColor.h"
#include "shared/charting/ChartSettingsSync.h"
#include "shared/charting/ChartVisJson.h"
#include "shared/charting/ChartVisualSettings.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::charting;
using ondel::io::JsonElement;
using ondel::io::ParseJson;

namespace {
// Pass a list to learn which keys were refused; without one they are dropped silently.
ChartVisualSettings Read(const char* json, QStringList* skipped = nullptr) {
    return ChartVisualSettings::FromJson(ParseJson(QByteArray(json)), skipped);
}
// Comparing the written text covers all written keys at once, including their order and which
// optional ones are absent.
QByteArray Doc(const ChartVisualSettings& s) { return ChartVisJson::Write(s); }
}  // namespace

TEST(ChartColor, NormalizesSixAndEightDigitColours) {
    struct Case { QString in; QString out; };
    // Outer blanks go, one leading '#' is optional and the digits become upper case. A wrong
    // length, a second '#' or a digit outside hex gives a null string.
    const Case cases[] = {
        {"  #26a69a ", "#26A69A"}, {"8026a69a", "#8026A69A"}, {"#12345", QString()}, {"", QString()},
        {"##26A69A", QString()},   {QString(), QString()},    {"#26A69G", QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChartColor::Normalize(c.in), c.out) << c.in.toStdString();
        // QString treats null and empty as equal, so the comparison above would not notice an
        // empty string returned in place of null.
        EXPECT_EQ(ChartColor::Normalize(c.in).isNull(), c.out.isNull());
    }
}

TEST(ChartColor, ReadersAcceptBothForms) {
    // Six digits get full alpha, hence the leading FF. The 7 is the fallback handed back for text
    // that cannot be read.
    EXPECT_EQ(ChartVisualSettings::ParseArgb("#26A69A", 7), 0xFF26A69Au);
    EXPECT_EQ(ChartVisualSettings::ParseArgb("#8026a69a", 7), 0x8026A69Au);   // "#AARRGGBB" keeps its alpha
    // ParseArgb is strict: the '#' is required and blanks are not trimmed. ChartInk::Parse below
    // takes both forms and reports failure as nullopt instead of a fallback.
    for (const QString& bad : {QString("26A69A"), QString(""), QString(), QString(" #26A69A"), QString("#26A69"),
                               QString("#26A69AX")})
        EXPECT_EQ(ChartVisualSettings::ParseArgb(bad, 7), 7u) << bad.toStdString();
    EXPECT_EQ(ChartInk::Parse("80102030"), 0x80102030u);
    EXPECT_EQ(ChartInk::Parse(" #102030"), 0xFF102030u);
    EXPECT_EQ(ChartInk::Parse("#1234"), std::nullopt);
    EXPECT_NEAR(ChartInk::Luma(0xFFFFFFFF), 255, 1e-9);

    ChartCanvasOptions c;
    // No canvas, a canvas with default options and one that follows the theme all give no answer,
    // which callers must tell apart from "not dark".
    EXPECT_EQ(ChartInk::DarkBackground(nullptr), std::nullopt);
    EXPECT_EQ(ChartInk::DarkBackground(&c), std::nullopt);
    c.BgColor = "#000000";
    c.BgColor2 = "#FFFFFF";
    c.BgMode = "gradient";
    // Black and white average (0 + 255) / 2 = 127.5, just under the limit of 128, so the gradient
    // counts as dark.
    EXPECT_EQ(ChartInk::DarkBackground(&c), true);   // mean luma 127.5
    c.BgFollowTheme = true;
    EXPECT_EQ(ChartInk::DarkBackground(&c), std::nullopt);
    c.BgFollowTheme = false;
    c.BgMode = "solid";
    c.BgColor = "#808080";
    // The limit itself is already light: 0x80 in all three channels gives 128, and only values
    // below that are dark.
    EXPECT_EQ(ChartInk::DarkBackground(&c), false);   // luma exactly 128
}

TEST(ChartCanvasOptions, NormalizedIsCanonical) {
    ChartCanvasOptions c;
    c.BgMode = "Gradient";
    c.CrossStyle = "wavy";
    c.NavButtons = "NEVER";
    c.ScaleTextSize = 20;
    c.MarginTopPct = std::nan("");
    c.MarginBottomPct = -3;
    c.RightBars = 1000;
    c.GridVColor = "#abc";
    c.CrossColor = "ff102030";
    // Words are lowered in case and an unknown one falls back to its default. Numbers are pulled
    // into range, text size to 9..16, margins to 0..40 and right bars to 0..500, while a margin
    // that is not a number takes the default 10.
    const ChartCanvasOptions n = c.Normalized();
    EXPECT_EQ(n.BgMode, "gradient");
    EXPECT_EQ(n.CrossStyle, "dashed");
    EXPECT_EQ(n.NavButtons, "never");
    EXPECT_EQ(n.ScaleTextSize, 16);
    EXPECT_EQ(n.MarginTopPct, 10);
    EXPECT_EQ(n.MarginBottomPct, 0);
    EXPECT_EQ(n.RightBars, 500);
    // Three-digit colours are not expanded; what cannot be normalized becomes empty.
    EXPECT_EQ(n.GridVColor, "");
    EXPECT_EQ(n.CrossColor, "#FF102030");
    EXPECT_EQ(c.BgMode, "Gradient");   // the source is untouched
    c.ScaleTextSize = 5;
    c.MarginTopPct = 55;
    c.RightBars = -1;
    EXPECT_EQ(c.Normalized().ScaleTextSize, 9);
    EXPECT_EQ(c.Normalized().MarginTopPct, 40);
    EXPECT_EQ(c.Normalized().RightBars, 0);
    // The defaults must already be canonical, or merely normalizing untouched options would look
    // like a change.
    EXPECT_EQ(ChartCanvasOptions().Normalized(), ChartCanvasOptions());
}

TEST(ChartCanvasOptions, LocalJsonFormRoundTrips) {
    ChartCanvasOptions c;
    c.BgMode = "gradient";
    c.BgColor = "#80102030";
    c.ScaleTextSize = 12;
    c.MarginTopPct = 12.5;
    c.GridV = true;
    const QByteArray json = c.ToJson();
    // The local form keeps the member names' own capitals and a fixed key order, unlike the
    // camel-case server document tested further down.
    EXPECT_TRUE(json.startsWith(R"({"BgFollowTheme":false,"BgMode":"gradient","BgColor":"#80102030")")) << json.constData();
    EXPECT_EQ(ChartCanvasOptions::FromJson(ParseJson(json)), c);
    // A value of the wrong type leaves that option at its default and an unknown key is passed
    // over; neither stops the size after it from being read.
    const auto partial = ChartCanvasOptions::FromJson(ParseJson(R"({"GridV":"yes","ScaleTextSize":14,"Other":1})"));
    EXPECT_FALSE(partial.GridV);
    EXPECT_EQ(partial.ScaleTextSize, 14);
    EXPECT_EQ(ChartCanvasOptions::FromJson(ParseJson("[]")), ChartCanvasOptions());
}

TEST(ChartVisualSettings, DefaultsAndIndependentClones) {
    ChartVisualSettings s;
    EXPECT_FALSE(s.SoundError);
    EXPECT_TRUE(s.SoundsEnabled && s.SoundOrderFilled && s.SoundAlertTriggered);
    EXPECT_FALSE(s.ShowGrid);
    EXPECT_TRUE(s.Canvas.GridH);
    s.Extra = ChartVisualSettings::ExtraMap{{"theme", ParseJson("\"dark\"")}};
    // A clone serves as the baseline of a merge. If it shared the canvas or the extra entries with
    // its source, later edits would change both sides and no longer show up as changes.
    ChartVisualSettings copy = s.Clone();
    copy.Canvas.GridV = true;
    (*copy.Extra)[0].second = ParseJson("1");
    EXPECT_FALSE(s.Canvas.GridV);
    EXPECT_EQ(s.Extra->at(0).second.ToJson(), "\"dark\"");
}

TEST(ChartVisJson, ReadsTheDocument) {
    EXPECT_EQ(Doc(Read("{}")), Doc(ChartVisualSettings()));
    // A root that is not an object reads as an empty document and gives plain defaults.
    EXPECT_EQ(Doc(Read("[1,2]")), Doc(ChartVisualSettings()));
    EXPECT_EQ(Doc(Read("null")), Doc(ChartVisualSettings()));

    // Keys match whatever their case, but writing always uses the camel-case name, so an odd
    // spelling does not survive a round trip.
    const auto caps = Read(R"({"ShowGrid":true,"CANDLEUPCOLOR":"#112233"})");
    EXPECT_TRUE(caps.ShowGrid);
    EXPECT_EQ(caps.CandleUpColor, "#112233");
    EXPECT_TRUE(Doc(caps).startsWith(R"({"candleUpColor":"#112233","candleDownColor")"));
    EXPECT_TRUE(Doc(caps).contains(R"("showGrid":true)"));

    // The stored form has three states: true, false and absent. Null reads as absent and is not
    // written back, while an explicit false is kept and written in its fixed place.
    const auto tagNull = Read(R"({"slTpTagPnlAlways":null})");
    EXPECT_FALSE(tagNull.SlTpTagPnlAlwaysStored.has_value());
    EXPECT_FALSE(Doc(tagNull).contains("slTpTagPnlAlways"));
    const auto tagFalse = Read(R"({"slTpTagPnlAlways":false})");
    EXPECT_EQ(tagFalse.SlTpTagPnlAlwaysStored, false);
    EXPECT_FALSE(tagFalse.SlTpTagPnlAlways);
    EXPECT_TRUE(Doc(tagFalse).contains(R"("showOhlcBar":true,"slTpTagPnlAlways":false,"oneClickDefault")"));

    const auto local = Read(R"({"canvas":{"gridV":true},"ChartStyle":"bars","positionlines":"Off"})");
    // These keys are recognised, again in any case, but not taken from this document. They must
    // not land in Extra either, or the next write would send them back.
    EXPECT_EQ(local.ChartStyle, "candles");
    EXPECT_FALSE(local.Canvas.GridV);
    EXPECT_FALSE(local.Extra.has_value());
    EXPECT_EQ(Doc(local), Doc(ChartVisualSettings()));

    const auto nullText = Read(R"({"candleDownColor":null})");
    // For a text value null is kept as null and written as null; it does not turn into the default
    // colour.
    EXPECT_TRUE(nullText.CandleDownColor.isNull());
    EXPECT_TRUE(Doc(nullText).contains(R"("candleDownColor":null)"));
}

TEST(ChartVisJson, OneBadValueSkipsOnlyThatKey) {
    QStringList skipped;
    const auto s = Read(R"({"showGrid":"yes","candleUpColor":"#112233","soundError":true,"candleDownColor":5,"x":1})",
                        &skipped);
    // Refused keys are reported in document order. The unknown "x" is no error: it goes to Extra.
    EXPECT_EQ(skipped, QStringList({"showGrid", "candleDownColor"}));
    EXPECT_EQ(s.CandleUpColor, "#112233");
    EXPECT_TRUE(s.SoundError);
    EXPECT_FALSE(s.ShowGrid);
    // A refused value leaves the default standing, and the keys around it are still applied.
    EXPECT_EQ(s.CandleDownColor, "#F0506E");
    ASSERT_TRUE(s.Extra);
    EXPECT_EQ(s.Extra->size(), 1);
    EXPECT_FALSE(Read(R"({"showGrid":null,"oneClickDefault":true})").ShowGrid);
    EXPECT_TRUE(Read(R"({"showGrid":null,"oneClickDefault":true})").OneClickDefault);
}

TEST(ChartVisJson, RoundTripKeepsUnknownKeysInOrder) {
    const QByteArray in =
        R"({"zeta":[1,{"a":2.50}],"showGrid":true,"alpha":{"b":null,"c":"t"},"soundError":true,"mid":1e3})";
    const auto s = Read(in);
    const QByteArray out = Doc(s);
    EXPECT_TRUE(out.endsWith(R"("soundError":true,"zeta":[1,{"a":2.50}],"alpha":{"b":null,"c":"t"},"mid":1e3})")) << out.constData();
    // Once written, a document is stable: reading and writing it again gives the same bytes.
    EXPECT_EQ(Doc(Read(out)), out);
    EXPECT_EQ(ChartSettingsSync::ToJson(s).ToJson(), out);
}

TEST(ChartSettingsSync, ThreeWayMerge) {
    ChartVisualSettings baseline;
    baseline.Extra = ChartVisualSettings::ExtraMap{{"shared", ParseJson("1")}, {"mine", ParseJson("2")}};
    ChartVisualSettings local = baseline.Clone();
    local.ShowGrid = true;                                  // changed here
    local.SlTpTagPnlAlwaysStored = true;                    // new here
    (*local.Extra)[1].second = ParseJson("3");              // changed here, gone on the server
    local.Extra->append({"added", ParseJson("\"n\"")});     // new here
    ChartVisualSettings remote;
    remote.CandleUpColor = "#010203";                       // changed elsewhere
    remote.SoundError = true;                               // changed elsewhere
    remote.ShowGrid = false;

    // A value that differs between baseline and local wins; otherwise the remote one stands.
    // ShowGrid went from false to true here and beats the remote false, while the up colour was
    // untouched here and takes the remote #010203.
    const ChartVisualSettings merged = ChartSettingsSync::MergeChanges(baseline, local, remote);
    EXPECT_TRUE(merged.ShowGrid);
    EXPECT_EQ(merged.CandleUpColor, "#010203");
    EXPECT_TRUE(merged.SoundError);
    EXPECT_EQ(merged.SlTpTagPnlAlwaysStored, true);
    ASSERT_TRUE(merged.Extra);
    QStringList keys;
    for (const auto& [k, v] : *merged.Extra)
        keys << k;
    EXPECT_EQ(keys, QStringList({"mine", "added"}));       // "shared" was removed elsewhere and not changed here
    EXPECT_EQ(merged.Extra->at(0).second.ToJson(), "3");

    // Unchanged here: the server's value and absence stand.
    ChartVisualSettings same = baseline.Clone();
    same.SlTpTagPnlAlwaysStored = false;
    ChartVisualSettings base2 = same.Clone();
    // Baseline and local agree on a stored false and on both extra entries, so their absence in
    // the remote copy counts as a removal and wins.
    const auto kept = ChartSettingsSync::MergeChanges(base2, same, remote);
    EXPECT_FALSE(kept.SlTpTagPnlAlwaysStored.has_value());
    EXPECT_FALSE(kept.Extra.has_value());
    EXPECT_TRUE(kept.SoundError);
}

namespace {
using Result = ondel::api::ApiResult<std::shared_ptr<ChartVisualSettings>>;
using Written = ondel::api::ApiResult<JsonElement>;

// Its only job is a signal that a coroutine can wait for, so a test decides when a held write goes
// on.
class Gate : public QObject {
    Q_OBJECT
signals:
    void Open();
};

// Stands in for the server and records what reaches it. The operations it hands out capture its
// address, so it has to outlive the saves that use them.
struct Server {
    ChartVisualSettings copy;
    int reads = 0;
    QList<QByteArray> writes;
    QString readError;
    bool readFails = false;
    bool writeFails = false;
    Gate* holdFirstWrite = nullptr;

    ChartSettingsSync::Read ReadOp() {
        return [this](std::stop_token) -> QCoro::Task<Result> {
            // Counted before the failure check, so failed reads are included too.
            ++reads;
            if (readFails)
                co_return Result::Fail(readError, 500, "");
            co_return Result::Success(std::make_shared<ChartVisualSettings>(copy), 200);
        };
    }
    ChartSettingsSync::Write WriteOp() {
        return [this](const ChartVisualSettings& s, std::stop_token) -> QCoro::Task<Written> {
            // The text is taken before the coroutine can suspend. The settings arrive by
            // reference, and their owner may be gone by the time the gate opens.
            const QByteArray doc = Doc(s);
            if (holdFirstWrite && writes.isEmpty()) {
                Gate* gate = holdFirstWrite;
                // Cleared before waiting, so a second write is not held even though the list of
                // writes is still empty at that moment.
                holdFirstWrite = nullptr;
                co_await qCoro(gate, &Gate::Open);
            }
            // Recorded only after the wait, so the list shows the order in which writes land. A
            // refused write is recorded as well.
            writes << doc;
            if (writeFails)
                co_return Written::Fail("refused", 400, "");
            co_return Written::Success(JsonElement(), 200);
        };
    }
};
}  // namespace

TEST(ChartSettingsSync, SaveReadsAndMergesOnceThenWritesAsIs) {
    Server server;
    server.copy.CandleUpColor = "#0A0B0C";
    ChartSettingsSync sync;
    ChartVisualSettings baseline, current;
    current.ShowGrid = true;
    // The sync is not loaded yet, so this save reads first. Only ShowGrid differs from the
    // baseline, which is why the result carries both the server's colour and the local grid.
    const auto first = QCoro::waitFor(sync.SaveAsync(baseline, current, server.ReadOp(), server.WriteOp()));
    EXPECT_TRUE(first.Ok);
    EXPECT_TRUE(first.Error.isEmpty());
    ASSERT_TRUE(first.Saved);
    EXPECT_EQ(first.Saved->CandleUpColor, "#0A0B0C");
    EXPECT_TRUE(first.Saved->ShowGrid);
    EXPECT_TRUE(sync.Loaded);

    // Still without the server's colour: a second read and merge would bring #0A0B0C back, and the
    // last write would then differ from the current settings.
    const auto second = QCoro::waitFor(sync.SaveAsync(current, current, server.ReadOp(), server.WriteOp()));
    EXPECT_TRUE(second.Ok);
    EXPECT_EQ(server.reads, 1);
    EXPECT_EQ(server.writes.last(), Doc(current));   // written unchanged, over the server's copy
}

TEST(ChartSettingsSync, UnreadableServerCopyWritesNothing) {
    struct Case { QString error; QString text; };
    // The reason is added in brackets only when there is one, so an empty error leaves no empty
    // brackets.
    const Case cases[] = {
        {"timeout", "chart settings could not be read from the server, nothing saved (timeout)"},
        {"", "chart settings could not be read from the server, nothing saved"},
    };
    for (const auto& c : cases) {
        Server server;
        server.readFails = true;
        server.readError = c.error;
        ChartSettingsSync sync;
        const auto o = QCoro::waitFor(sync.SaveAsync({}, {}, server.ReadOp(), server.WriteOp()));
        EXPECT_FALSE(o.Ok);
        EXPECT_EQ(o.Error, c.text);
        EXPECT_FALSE(o.Saved);
        EXPECT_TRUE(server.writes.isEmpty());
        // Staying unloaded makes the next save try the read again instead of writing over a copy
        // that was never seen.
        EXPECT_FALSE(sync.Loaded);
    }
    Server refusing;
    refusing.writeFails = true;
    ChartSettingsSync sync;
    const auto o = QCoro::waitFor(sync.SaveAsync({}, {}, refusing.ReadOp(), refusing.WriteOp()));
    EXPECT_FALSE(o.Ok);
    EXPECT_EQ(o.Error, "refused");
    EXPECT_TRUE(sync.Loaded);   // the merge happened; the next save writes without reading
}

TEST(ChartSettingsSync, OverlappingSavesRunInTurnAndTheNewestLandsLast) {
    Gate gate;
    Server server;
    server.holdFirstWrite = &gate;
    ChartSettingsSync sync;
    // Marking the sync as loaded skips the read, so the first save goes straight to the held
    // write.
    sync.MarkLoaded();
    ChartVisualSettings a, b, c;
    a.CandleUpColor = "#AAAAAA";
    b.CandleUpColor = "#BBBBBB";
    c.CandleUpColor = "#CCCCCC";
    // A QCoro task starts running as soon as it is called. The first save therefore already stands
    // at the gate when the other two are made, and those queue behind it.
    auto ta = sync.SaveAsync({}, a, server.ReadOp(), server.WriteOp());
    auto tb = sync.SaveAsync({}, b, server.ReadOp(), server.WriteOp());
    auto tc = sync.SaveAsync({}, c, server.ReadOp(), server.WriteOp());
    EXPECT_TRUE(server.writes.isEmpty());   // the first write is still on its way, the others wait
    emit gate.Open();
    const auto oa = QCoro::waitFor(std::move(ta));
    const auto ob = QCoro::waitFor(std::move(tb));
    const auto oc = QCoro::waitFor(std::move(tc));
    ASSERT_EQ(server.writes.size(), 2);
    EXPECT_TRUE(server.writes[0].contains("#AAAAAA"));
    EXPECT_TRUE(server.writes[1].contains("#CCCCCC"));   // b was overtaken and never sent
    ASSERT_TRUE(oa.Saved);
    EXPECT_EQ(oa.Saved->CandleUpColor, "#AAAAAA");
    // The overtaken save still ends well: it reports the settings of the newer save that took its
    // place, not its own.
    EXPECT_TRUE(ob.Ok) << ob.Error.toStdString();
    ASSERT_TRUE(ob.Saved);
    EXPECT_EQ(ob.Saved->CandleUpColor, "#CCCCCC");
    EXPECT_EQ(oc.Saved, ob.Saved);
}

// The chart closed while its save is on the server: the answer finds the sync gone and leaves its memory alone
// (the fault shows under a memory checker); the save ends unsaved.
TEST(ChartSettingsSync, ASaveAnsweredAfterTheSyncIsGoneTouchesNothing) {
    Gate gate;
    Server server;
    server.holdFirstWrite = &gate;
    auto sync = std::make_unique<ChartSettingsSync>();
    sync->MarkLoaded();
    auto task = sync->SaveAsync({}, {}, server.ReadOp(), server.WriteOp());
    // The sync is destroyed while its write waits at the gate; the task, its settings and the
    // server live on.
    sync.reset();
    emit gate.Open();
    // The save must still come to an end here, or this wait would not return.
    const auto o = QCoro::waitFor(std::move(task));
    EXPECT_FALSE(o.Ok);
    EXPECT_FALSE(o.Saved);
}

#include "ChartSettingsTest.moc"
