#include "RecordingChartControl.h"
#include "TradeFixture.h"

#include "app/services/ChartFeed.h"
#include "app/viewmodels/ChartGridCellViewModel.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/DrawingsSync.h"
#include "shared/charting/drawings/DrawingSet.h"

#include "shared/io/BackgroundFileWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

using ondel::app::ChartFeed;
using ondel::app::ChartGridCellViewModel;
using ondel::charting::ChartAccountScope;
using ondel::charting::ChartDrawing;
using ondel::charting::DrawingList;
using ondel::charting::DrawingSet;
using ondel::charting::DrawingsSync;
using ondel::test::RecordingChartControl;

// A line carrying a member this program does not know.
ChartDrawing Line(const QString& id, double price) {
    return *DrawingSet::ParseDrawing(
        ondel::io::ParseJson(QStringLiteral(R"({"Id":"%1","Kind":"HorizontalLine","T1":0,"Y1":%2,"T2":0,"Y2":%2,)"
                                            R"("Note":"kept"})")
                                 .arg(id)
                                 .arg(price, 0, 'f', 5)
                                 .toUtf8()));
}

QString Note(const ChartDrawing& d) {
    for (const auto& [name, value] : d.Unknown() ? *d.Unknown() : ChartDrawing::Members())
        if (name == QLatin1String("Note"))
            return value.String();
    return {};
}

// A server that refuses a time equal to its own copy's: the first puts go `lag` milliseconds older than sent,
// so the dev server answers 409 with its copy, at exactly the time the sync sent when `lag` is 1.
class EqualTimeRefusal : public ondel::api::IDrawingsRemote {
public:
    explicit EqualTimeRefusal(std::shared_ptr<ondel::api::IDrawingsRemote> inner) : _inner(std::move(inner)) {}
    QCoro::Task<ondel::api::RemoteDrawings> GetAsync(QString symbol, std::stop_token cancel) override {
        co_return co_await _inner->GetAsync(symbol, cancel);
    }
    QCoro::Task<ondel::api::RemoteDrawings> PutAsync(QString symbol, qint64 updatedAt, DrawingList drawings,
                                                     std::stop_token cancel) override {
        sent.append(updatedAt);
        if (refusals > 0) {
            --refusals;
            updatedAt -= lag;
        }
        co_return co_await _inner->PutAsync(symbol, updatedAt, drawings, cancel);
    }

    int refusals = 1;
    qint64 lag = 1;
    QList<qint64> sent;

private:
    std::shared_ptr<ondel::api::IDrawingsRemote> _inner;
};

class ChartDrawingsTest : public ondel::test::TradeFixture {
protected:
    ChartDrawingsTest() { chartScope = &scope; }

    void SetUp() override {
        TradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        State().LiveAccount = account.Number;
        const auto symbols = Drive(State().Api->FetchAllSymbolsAsync());
        ASSERT_TRUE(symbols.Ok()) << symbols.Error().toStdString();
        for (const auto& info : symbols.Value()) {
            State().Symbols.insert(info.Name.toUpper(), info);
            State().SymbolOrder.append(info.Name);
        }
        Charts().AttachChart(&main);
        service->UseChartAccount(Host(), account.Number);
    }

    ChartFeed& Charts() { return service->Charts(); }
    void Select(const QString& symbol) { Drive(Charts().SelectChartAsync(symbol, QStringLiteral("H1"))); }
    // Lets the pulls started without waiting come back.
    void Settle() { Until([] { return false; }, 300); }

    int Requests(const QString& line) {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        for (const auto& item : r.Value()["requests"].Items())
            n += item.String() == line;
        return n;
    }
    // Another device of the same account writes the server's copy.
    void ServerHas(const QString& symbol, const DrawingList& drawings) {
        const auto put = Drive(State().Api->DrawingsRemote()->PutAsync(symbol, 0, drawings, {}));
        ASSERT_EQ(put.Status, 200);
    }
    DrawingList ServerCopy(const QString& symbol) {
        const auto got = Drive(State().Api->DrawingsRemote()->GetAsync(symbol, {}));
        EXPECT_EQ(got.Status, 200);
        return got.Drawings.value_or(DrawingList());
    }
    // The file as it stands once the queued saves are written, as at an exit.
    QByteArray File() {
        ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(10));
        QFile f(Charts().Drawings().Path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The trader draws on the main chart.
    void Draw(const ChartDrawing& drawing) {
        main.model.Drawings->append(drawing);
        emit main.DrawingsChanged();
    }

    std::shared_ptr<ondel::api::IDrawingsRemote> Remote() {
        return std::shared_ptr<ondel::api::IDrawingsRemote>(State().Api->DrawingsRemote());
    }
    qint64 ServerTime(const QString& symbol) { return Drive(Remote()->GetAsync(symbol, {})).UpdatedAt; }

    QTemporaryDir dir;
    ChartAccountScope scope{dir.path()};
    RecordingChartControl main;
};

TEST_F(ChartDrawingsTest, EachSymbolIsPulledOncePerAccount) {
    const QString get = QStringLiteral("GET /api/trade/drawings");
    Settle();
    const int before = Requests(get);
    Select(QStringLiteral("EURUSD"));
    Settle();
    const int first = Requests(get);
    EXPECT_EQ(first, before + 2);   // the tool defaults, then the symbol
    Select(QStringLiteral("GBPUSD"));
    Select(QStringLiteral("eurusd"));
    Settle();
    EXPECT_EQ(Requests(get), first + 2);   // only GBPUSD's pair
    EXPECT_TRUE(Charts().DrawingsPulled(QStringLiteral("EURUSD")));

    service->UseChartAccount(Host(), QStringLiteral("200300"));
    EXPECT_FALSE(Charts().DrawingsPulled(QStringLiteral("GBPUSD")));
    Settle();   // the switch binds the main chart again, which pulls its symbol for the new account
    EXPECT_EQ(Requests(get), first + 4);
    Select(QStringLiteral("EURUSD"));
    Select(QStringLiteral("GBPUSD"));
    Settle();
    EXPECT_EQ(Requests(get), first + 6);
}

TEST_F(ChartDrawingsTest, TheHeaderCountsTheMainChartsDrawingsAndFollowsTheServersCopy) {
    ServerHas(QStringLiteral("EURUSD"), {Line("a", 1.1), Line("b", 1.2), Line("c", 1.3)});
    Select(QStringLiteral("GBPUSD"));
    Settle();
    EXPECT_EQ(chart.drawingsCount, "");
    EXPECT_EQ(main.drawingReplacements, 0);

    Select(QStringLiteral("EURUSD"));
    ASSERT_TRUE(Until([&] { return main.drawingReplacements == 1; }));
    EXPECT_EQ(chart.drawingsCount, "(3)");
    ASSERT_EQ(main.model.Drawings->size(), 3);
    EXPECT_EQ(main.model.Drawings.get(), Charts().Drawings().Set()->For("eurusd").get());   // the document's own list
    EXPECT_EQ(Note(main.model.Drawings->at(0)), "kept");
    EXPECT_TRUE(File().contains("\"Note\":\"kept\""));   // the installed copy is saved at once

    // Another account's document has none of them.
    service->UseChartAccount(Host(), QStringLiteral("200300"));
    EXPECT_TRUE(main.model.Drawings->isEmpty());
    EXPECT_EQ(chart.drawingsCount, "");
}

TEST_F(ChartDrawingsTest, AServerCopyOfTheToolDefaultsOnlyUpdatesTheDefaults) {
    Select(QStringLiteral("EURUSD"));
    Settle();
    const int replacements = main.drawingReplacements;
    const QString countBefore = chart.drawingsCount;
    // The defaults travel as one drawing per kind.
    ServerHas(DrawingSet::DefaultsKey,
              {ChartDrawing(QStringLiteral("$defaults:TrendLine"), ondel::charting::DrawingKind::TrendLine, 0, 0, 0, 0)
                   .WithColor(4294901760u)
                   .WithWidth(3)
                   .WithStyle(ondel::charting::DrawingLineStyle::Dashed)});
    Drive(Charts().Drawings().PullAsync(QStringLiteral("EURUSD")));
    Settle();
    ASSERT_TRUE(main.defaults);
    EXPECT_EQ(main.defaults.get(), Charts().Drawings().Set()->Defaults().get());
    const auto trend = main.defaults->Find(int(ondel::charting::DrawingKind::TrendLine));
    ASSERT_TRUE(trend);
    EXPECT_EQ(trend->Color, 4294901760u);
    EXPECT_EQ(trend->Width, 3);
    EXPECT_EQ(trend->Style, ondel::charting::DrawingLineStyle::Dashed);
    EXPECT_EQ(main.drawingReplacements, replacements);
    EXPECT_EQ(chart.drawingsCount, countBefore);
}

TEST_F(ChartDrawingsTest, AReplacementForAGridSymbolOnlyRefreshesTheGrid) {
    RecordingChartControl cellChart;
    ChartGridCellViewModel cell;
    Charts().AttachGridCells({{&cellChart, &cell}});
    Charts().SetGridMode(true);
    Drive(Charts().SelectCellAsync(0, QStringLiteral("GBPUSD"), QStringLiteral("M15")));
    Charts().SetGridMode(false);
    Select(QStringLiteral("EURUSD"));
    Draw(Line("mine", 1.08));
    ASSERT_EQ(chart.drawingsCount, "(1)");
    const int mainReplacements = main.drawingReplacements;
    const int dirty = cellChart.dirty;

    ServerHas(QStringLiteral("GBPUSD"), {Line("g1", 1.25), Line("g2", 1.26)});
    Drive(Charts().Drawings().PullAsync(QStringLiteral("GBPUSD")));
    ASSERT_TRUE(Until([&] { return cellChart.model.Drawings->size() == 2; }));
    EXPECT_GT(cellChart.dirty, dirty);
    EXPECT_EQ(main.drawingReplacements, mainReplacements);
    EXPECT_EQ(chart.drawingsCount, "(1)");
    EXPECT_EQ(cellChart.drawingBinds, 0);   // grid charts get the list directly, without a pull of their own
}

TEST_F(ChartDrawingsTest, AnEditIsSavedAndUploadedOnceAfterTheDebounce) {
    Select(QStringLiteral("EURUSD"));
    Settle();
    const QString put = QStringLiteral("PUT /api/trade/drawings");
    const int puts = Requests(put);

    Draw(Line("one", 1.1));
    EXPECT_TRUE(File().contains("\"Id\":\"one\""));
    // The file holds the edit under its new stamp at once: an exit inside the debounce still pushes it later.
    EXPECT_TRUE(File().contains(QByteArray::number(Charts().Drawings().Set()->SyncTime(QStringLiteral("EURUSD")))));
    EXPECT_EQ(QFileInfo(Charts().Drawings().Path()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(chart.drawingsCount, "(1)");
    ui.Advance(1000);
    Draw(Line("two", 1.2));
    ui.Advance(1000);   // the first edit's push would have gone at 1.5 s
    Settle();
    EXPECT_EQ(Requests(put), puts);
    ui.Advance(600);
    ASSERT_TRUE(Until([&] { return !Charts().Drawings().Sync()->IsDirty(QStringLiteral("EURUSD")); }));
    EXPECT_EQ(Requests(put), puts + 1);
    const auto server = ServerCopy(QStringLiteral("EURUSD"));
    ASSERT_EQ(server.size(), 2);
    EXPECT_EQ(server[1].Id(), "two");
    EXPECT_EQ(Note(server[1]), "kept");
    // The server's time is adopted and saved.
    const qint64 stamp = Charts().Drawings().Set()->SyncTime(QStringLiteral("EURUSD"));
    EXPECT_TRUE(File().contains(QByteArray::number(stamp)));
}

// Our push meets a newer copy of another device: the trader's line, which the server never got, stays beside the
// other copy's lines in the chart's own list, and all of them go up after the debounce.
TEST_F(ChartDrawingsTest, AConflictWithANewerCopyKeepsTheUnpushedEditBesideIt) {
    Select(QStringLiteral("EURUSD"));
    Settle();
    const auto list = main.model.Drawings;
    // Another device saves after our pull; our edit is older than its copy.
    ServerHas(QStringLiteral("EURUSD"), {Line("theirs", 1.3), Line("theirs2", 1.4)});
    Draw(Line("mine", 1.1));
    const int replacements = main.drawingReplacements;

    ui.Advance(1500);
    ASSERT_TRUE(Until([&] { return main.drawingReplacements == replacements + 1; }));
    EXPECT_EQ(Charts().Drawings().Sync()->Conflicts, 1);
    EXPECT_EQ(main.model.Drawings, list);   // the same list object, the other copy's lines added
    const auto ids = [](const DrawingList& l) {
        QStringList out;
        for (const ChartDrawing& d : l)
            out << d.Id();
        return out;
    };
    EXPECT_EQ(ids(*list), (QStringList{"mine", "theirs", "theirs2"}));
    EXPECT_EQ(chart.drawingsCount, "(3)");
    EXPECT_TRUE(File().contains("\"Id\":\"mine\"") && File().contains("\"Id\":\"theirs2\""));

    ui.Advance(1500);
    ASSERT_TRUE(Until([&] { return !Charts().Drawings().Sync()->IsDirty(QStringLiteral("EURUSD")); }));
    EXPECT_EQ(ids(ServerCopy(QStringLiteral("EURUSD"))), (QStringList{"mine", "theirs", "theirs2"}));
    EXPECT_EQ(Charts().Drawings().Sync()->Conflicts, 1);
}

// This device recolours line c, deletes a and draws b while its pushes fail; another device moves c and d by +0.01,
// deletes e and adds "phone". The conflict is settled drawing by drawing: c was edited here, so it keeps this
// device's colour and place (and the journal says so); d takes the other device's move; a stays deleted here and e
// there; b and "phone" are both kept. The server then reads the same.
TEST_F(ChartDrawingsTest, AConflictKeepsEachDrawingsNewerVersionUnlessItWasEditedHere) {
    const QString symbol = QStringLiteral("EURUSD");
    Select(symbol);
    Settle();
    DrawingsSync& sync = *Charts().Drawings().Sync();
    for (const auto& [id, price] : {std::pair{"a", 1.1}, std::pair{"c", 1.2}, std::pair{"d", 1.3}, std::pair{"e", 1.4}})
        Draw(Line(QString::fromLatin1(id), price));
    ui.Advance(1500);
    ASSERT_TRUE(Until([&] { return !sync.IsDirty(symbol); }));
    const auto ids = [](const DrawingList& l) {
        QStringList out;
        for (const ChartDrawing& d : l)
            out << d.Id();
        return out;
    };
    ASSERT_EQ(ids(ServerCopy(symbol)), (QStringList{"a", "c", "d", "e"}));

    Fault(QStringLiteral(R"({"path":"/api/trade/drawings","method":"PUT","status":503,"count":-1})"));
    DrawingList& list = *main.model.Drawings;
    list[1] = list[1].WithColor(0xFFFF0000u);
    emit main.DrawingsChanged();
    list.removeAt(0);
    emit main.DrawingsChanged();
    Draw(Line(QStringLiteral("b"), 1.5));
    const int pushes = sync.Pushes;
    ui.Advance(1500);
    ASSERT_TRUE(Until([&] { return sync.Pushes == pushes + 1; }));
    Settle();
    ASSERT_TRUE(sync.IsDirty(symbol));

    Control("/dev/reset", "{}");
    const auto held = Drive(Remote()->GetAsync(symbol, {}));
    DrawingList other = held.Drawings.value_or(DrawingList());
    ASSERT_EQ(ids(other), (QStringList{"a", "c", "d", "e"}));
    const ChartDrawing movedC = other[1].WithY1(other[1].Y1() + 0.01).WithY2(other[1].Y2() + 0.01);
    const ChartDrawing movedD = other[2].WithY1(other[2].Y1() + 0.01).WithY2(other[2].Y2() + 0.01);
    other = {other[0], movedC, movedD, Line(QStringLiteral("phone"), 1.6)};
    ASSERT_EQ(Drive(Remote()->PutAsync(symbol, held.UpdatedAt, other, {})).Status, 200);

    const int conflicts = sync.Conflicts;
    ui.Advance(DrawingsSync::RetryMs[0]);
    ASSERT_TRUE(Until([&] { return sync.Conflicts == conflicts + 1; }));
    const QStringList merged{"c", "d", "b", "phone"};
    EXPECT_EQ(ids(list), merged);
    const auto shows = [](const ChartDrawing& d, quint32 color, double y) {
        return d.Color() == color && std::abs(d.Y1() - y) < 1e-9 && std::abs(d.Y2() - y) < 1e-9;
    };
    EXPECT_TRUE(shows(list[0], 0xFFFF0000u, 1.2)) << "c: this device's colour and place";
    EXPECT_TRUE(shows(list[1], movedD.Color(), 1.31)) << "d: the other device's move";
    int told = 0;
    for (const auto& line : service->Journal().Lines())
        told += line.Message == u"Drawings EURUSD: kept your version of Horizontal line changed on another device";
    EXPECT_EQ(told, 1);

    ui.Advance(1500);
    ASSERT_TRUE(Until([&] { return !sync.IsDirty(symbol); }));
    const DrawingList server = ServerCopy(symbol);
    EXPECT_EQ(ids(server), merged);
    EXPECT_TRUE(shows(server.value(0), 0xFFFF0000u, 1.2));
    EXPECT_TRUE(shows(server.value(1), movedD.Color(), 1.31));
    // Read again from its file, the document holds the same, and nothing is left to merge.
    auto reread = DrawingSet::FromJson(File());
    ASSERT_TRUE(reread);
    EXPECT_EQ(ids(*reread->For(symbol)), merged);
    EXPECT_EQ(reread->Held(symbol).size(), 4);
}

// Another device saves over the copy both held; then this device, whose edits are stamped later (its clock runs an
// hour ahead), pushes by each way a push goes: the debounce, the flush at a close, the push of unconfirmed edits at an
// account's load and the push a pull decides on. Each is made against the copy it was based on, so the server refuses
// it, and both devices' lines end up on the server.
TEST_F(ChartDrawingsTest, EveryWayOfPushingMergesACopySavedElsewhereMeanwhile) {
    struct PushWay {
        const char* name;
        QString symbol;
        bool restart;   // a new sync over the document read back, as after a restart
        std::function<void(DrawingsSync&, const QString&)> push;
    };
    const PushWay ways[] = {
        {"debounce", QStringLiteral("EURUSD"), false, [&](DrawingsSync&, const QString&) { ui.Advance(1500); }},
        {"flush", QStringLiteral("GBPUSD"), false, [&](DrawingsSync& sync, const QString&) { Drive(sync.FlushAsync()); }},
        {"account load", QStringLiteral("USDJPY"), true, [&](DrawingsSync& sync, const QString&) {
             sync.PushUnconfirmed();
             ui.Advance(1);
         }},
        {"pull", QStringLiteral("AUDUSD"), true, [&](DrawingsSync& sync, const QString& symbol) { Drive(sync.PullAsync(symbol)); }},
    };
    const auto ids = [](const DrawingList& l) {
        QStringList out;
        for (const ChartDrawing& d : l)
            out << d.Id();
        return out;
    };
    const auto ahead = [] { return QDateTime::currentMSecsSinceEpoch() + 3'600'000; };
    for (const PushWay& way : ways) {
        SCOPED_TRACE(way.name);
        auto set = std::make_shared<DrawingSet>();
        auto sync = std::make_unique<DrawingsSync>(set, Remote(), ui, ahead);
        set->For(way.symbol)->append(Line("a", 1.1));
        sync->NoteChanged(way.symbol);
        Drive(sync->PushAsync(way.symbol));
        ASSERT_FALSE(sync->IsDirty(way.symbol));
        const auto held = Drive(Remote()->GetAsync(way.symbol, {}));
        ASSERT_EQ(ids(held.Drawings.value_or(DrawingList())), QStringList{"a"});
        ASSERT_EQ(Drive(Remote()->PutAsync(way.symbol, held.UpdatedAt, {Line("a", 1.1), Line("theirs", 1.2)}, {})).Status, 200);

        sync->DebounceMs = way.restart ? 600'000 : 1500;
        set->For(way.symbol)->append(Line("mine", 1.3));
        sync->NoteChanged(way.symbol);
        if (way.restart) {
            auto reread = DrawingSet::FromJson(set->ToJson());
            ASSERT_TRUE(reread);
            set = std::make_shared<DrawingSet>(*reread);
            sync = std::make_unique<DrawingsSync>(set, Remote(), ui, ahead);
        }
        way.push(*sync, way.symbol);
        const QStringList both{"a", "mine", "theirs"};
        EXPECT_TRUE(UntilAdvancing([&] { return !sync->IsDirty(way.symbol) && ids(ServerCopy(way.symbol)) == both; }))
            << ids(ServerCopy(way.symbol)).join(u',').toStdString();
        EXPECT_EQ(ids(*set->For(way.symbol)), both);
        EXPECT_GE(sync->Conflicts, 1);
    }
}

// An edit noted while the previous push is on its way goes up against the copy that push left on the server: no
// conflict with this device's own copy.
TEST_F(ChartDrawingsTest, AnEditMadeWhileAPushIsOnItsWayIsPushedOverThatPushesCopy) {
    const QString symbol = QStringLiteral("EURUSD");
    auto set = std::make_shared<DrawingSet>();
    DrawingsSync sync(set, Remote(), ui);
    set->For(symbol)->append(Line("a", 1.1));
    sync.NoteChanged(symbol);
    bool answered = false;
    QCoro::connect(sync.PushAsync(symbol), &main, [&] { answered = true; });
    ASSERT_FALSE(answered);
    set->For(symbol)->append(Line("b", 1.2));
    sync.NoteChanged(symbol);
    ASSERT_TRUE(Until([&] { return answered; }));
    EXPECT_TRUE(sync.IsDirty(symbol));
    EXPECT_EQ(set->ConfirmedTime(symbol), ServerTime(symbol));

    ui.Advance(1500);
    ASSERT_TRUE(Until([&] { return !sync.IsDirty(symbol); }));
    EXPECT_EQ(sync.Conflicts, 0);
    EXPECT_EQ(sync.Pushes, 2);
    EXPECT_EQ(ServerCopy(symbol).size(), 2);
}

TEST_F(ChartDrawingsTest, AnInstalledCopyKeepsTheFirstDrawingOfAnId) {
    ServerHas(QStringLiteral("EURUSD"), {Line("dup", 1.1), Line("other", 1.2), Line("dup", 1.3)});
    Select(QStringLiteral("EURUSD"));
    ASSERT_TRUE(Until([&] { return main.drawingReplacements == 1; }));
    ASSERT_EQ(main.model.Drawings->size(), 2);
    EXPECT_EQ(main.model.Drawings->at(0).Id(), "dup");
    EXPECT_EQ(main.model.Drawings->at(0).Y1(), 1.1);
    EXPECT_EQ(main.model.Drawings->at(1).Id(), "other");
}

TEST_F(ChartDrawingsTest, AConflictAtAnEqualTimeIsPushedAgainAtOnceAndOnlyOnce) {
    ServerHas(QStringLiteral("EURUSD"), {Line("theirs", 1.3)});
    const qint64 server = ServerTime(QStringLiteral("EURUSD"));
    auto remote = std::make_shared<EqualTimeRefusal>(Remote());
    auto set = std::make_shared<DrawingSet>();
    set->For(QStringLiteral("EURUSD"))->append(Line("mine", 1.1));
    set->Confirm(QStringLiteral("EURUSD"), server);   // made against the server's copy
    DrawingsSync sync(set, remote, ui);

    sync.NoteChanged(QStringLiteral("EURUSD"));
    ui.Advance(1500);
    ASSERT_TRUE(Until([&] { return !sync.IsDirty(QStringLiteral("EURUSD")); }));
    EXPECT_EQ(sync.Conflicts, 1);
    EXPECT_EQ(remote->sent, (QList<qint64>{server, server + 1}));
    const auto copy = ServerCopy(QStringLiteral("EURUSD"));
    ASSERT_EQ(copy.size(), 1);
    EXPECT_EQ(copy[0].Id(), "mine");

    // A server that keeps refusing is asked once more, not forever; the key stays dirty for its next change.
    remote->refusals = 5;
    remote->lag = 2;
    remote->sent.clear();
    sync.NoteChanged(QStringLiteral("EURUSD"));
    const qint64 again = ServerTime(QStringLiteral("EURUSD"));
    ASSERT_EQ(set->ConfirmedTime(QStringLiteral("EURUSD")), again);
    ui.Advance(1500);
    ASSERT_TRUE(Until([&] { return remote->sent.size() == 2; }));
    Settle();
    EXPECT_EQ(remote->sent, (QList<qint64>{again, again + 1}));
    EXPECT_TRUE(sync.IsDirty(QStringLiteral("EURUSD")));
}

// A document read again after a restart: only the keys stamped since the server last confirmed them go up, whatever
// a chart shows; tool defaults the server never got stay beside newer defaults of another device.
TEST_F(ChartDrawingsTest, AnAccountLoadPushesOnlyUnconfirmedKeysAndKeepsUnpushedDefaults) {
    using ondel::charting::DrawingKind;
    const QString defaults = DrawingSet::DefaultsKey;
    const QString put = QStringLiteral("PUT /api/trade/drawings");
    // Another device's tool defaults, newer than anything here.
    const ChartDrawing rect = ChartDrawing(defaults + QStringLiteral(":Rectangle"), DrawingKind::Rectangle, 0, 0, 0, 0).WithColor(0xFF00FF00u);
    ASSERT_EQ(Drive(Remote()->PutAsync(defaults, 0, {rect}, {})).Status, 200);
    ServerHas(QStringLiteral("GBPUSD"), {Line("server", 1.2)});
    const qint64 server = ServerTime(defaults);

    auto set = std::make_shared<DrawingSet>();
    set->For(QStringLiteral("EURUSD"))->append(Line("mine", 1.1));
    set->SetSyncTime(QStringLiteral("EURUSD"), 500);        // edited, never confirmed
    set->For(QStringLiteral("GBPUSD"))->append(Line("old", 1.3));
    set->Confirm(QStringLiteral("GBPUSD"), 400);            // as the server last held it
    set->Defaults()->Set(int(DrawingKind::TrendLine), ondel::charting::DrawingDefaults::From(
                                                          ChartDrawing::New(DrawingKind::TrendLine, 0, 0, 0, 0).WithColor(0xFFFF0000u)));
    set->Confirm(defaults, 100);
    set->SetSyncTime(defaults, 200);                        // older than the other device's
    const auto reread = DrawingSet::FromJson(set->ToJson());
    ASSERT_TRUE(reread);
    set = std::make_shared<DrawingSet>(*reread);
    DrawingsSync sync(set, Remote(), ui);
    const int puts = Requests(put);
    sync.PushUnconfirmed();
    ui.Advance(1);
    ASSERT_TRUE(Until([&] { return !sync.IsDirty(QStringLiteral("EURUSD")); }));
    EXPECT_EQ(ServerCopy(QStringLiteral("EURUSD")).size(), 1);
    EXPECT_EQ(ServerCopy(QStringLiteral("GBPUSD")).at(0).Id(), "server") << "a confirmed key is left alone";

    // The defaults' push met the newer copy: both tools' defaults are kept and go up after the debounce.
    EXPECT_TRUE(set->Defaults()->Find(int(DrawingKind::TrendLine)));
    EXPECT_TRUE(set->Defaults()->Find(int(DrawingKind::Rectangle)));
    EXPECT_GT(set->SyncTime(defaults), server);
    ui.Advance(1500);
    ASSERT_TRUE(Until([&] { return !sync.IsDirty(defaults); }));
    EXPECT_EQ(ServerCopy(defaults).size(), 2);
    EXPECT_EQ(Requests(put), puts + 3);   // EURUSD, the refused defaults, the kept defaults
}

TEST_F(ChartDrawingsTest, StampsRiseWhenTheClockStepsBackAndStopAtTheLargestTime) {
    qint64 clock = 2'000'000;
    auto set = std::make_shared<DrawingSet>();
    DrawingsSync sync(set, Remote(), ui, [&clock] { return clock; });
    sync.DebounceMs = 3'600'000;   // nothing is pushed here
    sync.NoteChanged(QStringLiteral("EURUSD"));
    clock = 1'000'000;
    sync.NoteChanged(QStringLiteral("eurusd"));
    sync.NoteChanged(QStringLiteral("EURUSD"));
    EXPECT_EQ(set->SyncTime(QStringLiteral("EURUSD")), 2'000'002);

    // A stamp at the largest time (from a file or a server) stays there instead of wrapping to a negative one.
    constexpr qint64 Max = std::numeric_limits<qint64>::max();
    set->For(QStringLiteral("GBPUSD"))->append(Line("g", 1.25));
    set->SetSyncTime(QStringLiteral("GBPUSD"), Max);
    sync.NoteChanged(QStringLiteral("GBPUSD"));
    EXPECT_EQ(set->SyncTime(QStringLiteral("GBPUSD")), Max);
    EXPECT_EQ(DrawingsSync::After(Max), Max);
    Drive(sync.PushAsync(QStringLiteral("GBPUSD")));
    EXPECT_FALSE(sync.IsDirty(QStringLiteral("GBPUSD")));
    EXPECT_EQ(set->SyncTime(QStringLiteral("GBPUSD")), ServerTime(QStringLiteral("GBPUSD")));   // the server's time
    EXPECT_EQ(ServerCopy(QStringLiteral("GBPUSD")).size(), 1);
}

TEST_F(ChartDrawingsTest, AFailedPushIsTriedAgainAfter5sThen30sThen2Minutes) {
    Select(QStringLiteral("EURUSD"));
    Settle();
    DrawingsSync& sync = *Charts().Drawings().Sync();
    Fault(QStringLiteral(R"({"path":"/api/trade/drawings","method":"PUT","status":503,"count":3})"));
    Draw(Line("one", 1.1));
    const int before = sync.Pushes;
    const auto step = [&](qint64 ms, int pushes) {
        ui.Advance(ms - 1);
        Settle();
        EXPECT_EQ(sync.Pushes, before + pushes - 1) << "before " << ms << " ms";
        ui.Advance(1);
        EXPECT_TRUE(Until([&] { return sync.Pushes == before + pushes; })) << "at " << ms << " ms";
        Settle();
    };
    step(1500, 1);
    step(5'000, 2);
    step(30'000, 3);
    step(120'000, 4);
    EXPECT_FALSE(sync.IsDirty(QStringLiteral("EURUSD")));
    ui.Advance(600'000);
    Settle();
    EXPECT_EQ(sync.Pushes, before + 4);
    ASSERT_EQ(ServerCopy(QStringLiteral("EURUSD")).size(), 1);
}

}  // namespace
