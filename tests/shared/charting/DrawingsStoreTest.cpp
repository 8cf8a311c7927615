#include "shared/async/Await.h"
#include "shared/async/Clock.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/DrawingsStore.h"
#include "shared/charting/drawings/DrawingsJson.h"
#include "shared/io/BackgroundFileWriter.h"
#include "support/WrongKinds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoroTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace ondel::charting;

namespace {

// Saves are queued on the background writer: a test that reads the file waits for it, as an exit would.
bool Saved(DrawingsStore& store) {
    return store.Save() && ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(10));
}

ChartDrawing StoredLine(const QString& id, double price) {
    return ChartDrawing(id, DrawingKind::HorizontalLine, 0, price, 0, price);
}

TEST(DrawingsStore, TheDocumentRoundTripsThroughItsAccountFileKeepingWhatItDoesNotKnow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ChartAccountScope scope(dir.path());
    ondel::async::VirtualDispatcher ui;
    DrawingsStore store(QStringLiteral("drawings.json"), scope, ui);
    EXPECT_TRUE(store.Path().isEmpty());   // no account, no file
    EXPECT_FALSE(store.Save());

    scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
    store.Reload();
    ASSERT_TRUE(store.Path().endsWith(QStringLiteral("drawings@trade.example_1001.json"))) << store.Path().toStdString();
    const QByteArray drawing =
        R"({"Id":"x1","Kind":"Fibonacci","T1":1700000000000,"Y1":1.0855,"T2":1700003600000,"Y2":1.0755,)"
        R"("Levels":[0,0.5,1],"Points":[{"T":1,"Y":2}],"FutureOption":{"deep":[1,2.50]},"Text":"caf\u00e9"})";
    const auto parsed = DrawingSet::ParseDrawing(ondel::io::ParseJson(drawing));
    ASSERT_TRUE(parsed);
    store.Set()->For("eurusd")->append(*parsed);
    store.Set()->For("gbpusd");
    store.Set()->Defaults()->Set(int(DrawingKind::Rectangle), DrawingDefaults{0xFF00FF00u, 1.5, DrawingLineStyle::Dashed, 0.4, 7, true, false, 14});
    store.Set()->SetSyncTime(DrawingSet::DefaultsKey, 42);
    ASSERT_TRUE(Saved(store));
    const auto mode = QFileInfo(store.Path()).permissions();
    EXPECT_FALSE(mode & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));

    DrawingsStore reread(QStringLiteral("drawings.json"), scope, ui);
    reread.Reload();
    const DrawingSet& set = *reread.Set();
    EXPECT_EQ(set.SeriesKeys(), (QStringList{"EURUSD", "GBPUSD"}));
    const auto list = reread.Set()->For("EURUSD");
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(DrawingsJson::Write(list->at(0)), DrawingsJson::Write(*parsed));   // every member, unknown ones too
    EXPECT_EQ(list->at(0).Levels()->size(), 3);
    EXPECT_EQ(list->at(0).Text(), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(set.Defaults()->Find(int(DrawingKind::Rectangle)),
              (DrawingDefaults{0xFF00FF00u, 1.5, DrawingLineStyle::Dashed, 0.4, 7, true, false, 14}));
    EXPECT_EQ(set.SyncTime(DrawingSet::DefaultsKey), 42);

    // Another account starts from its own (empty) file.
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("2002"));
    reread.Reload();
    EXPECT_TRUE(reread.Set()->SeriesKeys().isEmpty());
}

// A process killed while the file was damaged: the drawings come back from the backup, and the next save
// does not rotate the damaged file over it.
TEST(DrawingsStore, ADamagedFileFallsBackToItsBackup) {
    QTemporaryDir dir;
    ChartAccountScope scope(dir.path());
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
    ondel::async::VirtualDispatcher ui;
    DrawingsStore store(QStringLiteral("drawings.json"), scope, ui);
    store.Reload();
    store.Set()->For("EURUSD")->append(StoredLine("first", 1.1));
    ASSERT_TRUE(Saved(store));
    store.Set()->For("EURUSD")->append(StoredLine("second", 1.2));
    ASSERT_TRUE(Saved(store));   // the first save is now the backup

    for (const QByteArray& damage : {QByteArray(), QByteArray(R"({"EURUSD": [{"Id":"fir)"), QByteArray("\x7f\x45garbage")}) {
        SCOPED_TRACE(damage.toStdString());
        QFile file(store.Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damage);
        file.close();
        DrawingsStore after(QStringLiteral("drawings.json"), scope, ui);
        after.Reload();
        ASSERT_FALSE(after.Set()->For("EURUSD")->isEmpty());
        EXPECT_EQ(after.Set()->For("EURUSD")->at(0).Id(), "first");
        ASSERT_TRUE(Saved(after));
        EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("drawings@*.json.damaged-*")}, QDir::Files).isEmpty());
        DrawingsStore again(QStringLiteral("drawings.json"), scope, ui);
        again.Reload();
        EXPECT_FALSE(again.Set()->For("EURUSD")->isEmpty());
    }
}

// A store reads the account's file when it is made, so its first save writes back what the file held; once the scope
// has moved to another account without a reload, it saves nothing over that account's file.
TEST(DrawingsStore, ItReadsTheFileWhenMadeAndNeverSavesOverAFileItDidNotRead) {
    QTemporaryDir dir;
    ChartAccountScope scope(dir.path());
    ondel::async::VirtualDispatcher ui;
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
    {
        DrawingsStore first(QStringLiteral("drawings.json"), scope, ui);
        first.Set()->For("EURUSD")->append(StoredLine("kept", 1.1));
        ASSERT_TRUE(Saved(first));
    }
    DrawingsStore made(QStringLiteral("drawings.json"), scope, ui);
    ASSERT_EQ(made.Set()->For("EURUSD")->size(), 1);
    ASSERT_TRUE(Saved(made));
    const QString firstPath = made.Path();

    scope.Use(QStringLiteral("trade.example"), QStringLiteral("2002"));
    {
        DrawingsStore other(QStringLiteral("drawings.json"), scope, ui);
        other.Set()->For("GBPUSD")->append(StoredLine("theirs", 1.3));
        ASSERT_TRUE(Saved(other));
    }
    EXPECT_FALSE(made.Save());
    ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(10));
    DrawingsStore reread(QStringLiteral("drawings.json"), scope, ui);
    EXPECT_EQ(reread.Set()->SeriesKeys(), QStringList{"GBPUSD"});
    QFile kept(firstPath);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("\"kept\""));
}

void WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QStringList IdsOf(const DrawingList& list) {
    QStringList ids;
    for (const ChartDrawing& d : list)
        ids << d.Id();
    return ids;
}

// The file an account switch reads: the first readable drawing of an id wins within a chart key, across the members
// of its timeframes and letter cases too, while another symbol keeps its own drawing of that id.
TEST(DrawingsStore, TheFirstReadableDrawingOfAnIdWinsInEachChartKey) {
    QTemporaryDir dir;
    ChartAccountScope scope(dir.path());
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
    const auto line = [](const char* id, const char* y) {
        return QStringLiteral(R"({"Id":"%1","Kind":"HorizontalLine","T1":0,"Y1":%2,"T2":0,"Y2":1})").arg(id, y);
    };
    const QString text = QStringLiteral(R"({"EURUSD|H1": [%1, %2, %3, %4, %5], "eurusd": [%6, %7], "GBPUSD": [%8]})")
                             .arg(line("dup", "1.1"), line("other", "1.2"), line("dup", "1.3"), line("late", "\"1.4\""),
                                  line("late", "1.5"), line("dup", "1.6"), line("x", "1.7"), line("dup", "2.1"));
    WriteFile(scope.PathFor(QStringLiteral("drawings.json")), text.toUtf8());
    ondel::async::VirtualDispatcher ui;
    DrawingsStore store(QStringLiteral("drawings.json"), scope, ui);
    struct Row {
        const char* symbol;
        QStringList ids;
        QList<double> prices;
    };
    const Row rows[] = {
        {"EURUSD", {"dup", "other", "late", "x"}, {1.1, 1.2, 1.5, 1.7}},
        {"GBPUSD", {"dup"}, {2.1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.symbol);
        const DrawingList& list = *store.Set()->For(QString::fromLatin1(r.symbol));
        EXPECT_EQ(IdsOf(list), r.ids);
        QList<double> prices;
        for (const ChartDrawing& d : list)
            prices << d.Y1();
        EXPECT_EQ(prices, r.prices);
    }
}

// A server holding one copy per key, as the dev server does: a push made against an older copy than its own is refused
// with that copy (409); any other is kept, stamped later than both.
class CopyServer : public ondel::api::IDrawingsRemote {
public:
    struct Copy {
        qint64 UpdatedAt = 0;
        DrawingList Drawings;
    };
    QHash<QString, Copy> Copies;
    QCoro::Task<ondel::api::RemoteDrawings> GetAsync(QString key, std::stop_token) override {
        const Copy c = Copies.value(key);
        co_return ondel::api::RemoteDrawings{200, c.UpdatedAt, c.Drawings};
    }
    QCoro::Task<ondel::api::RemoteDrawings> PutAsync(QString key, qint64 updatedAt, DrawingList drawings,
                                                     std::stop_token) override {
        Copy& c = Copies[key];
        if (updatedAt < c.UpdatedAt)
            co_return ondel::api::RemoteDrawings{409, c.UpdatedAt, c.Drawings};
        c.UpdatedAt = std::max(c.UpdatedAt, updatedAt) + 1000;
        c.Drawings = drawings;
        co_return ondel::api::RemoteDrawings{200, c.UpdatedAt, std::nullopt};
    }
};

// An account's file whose sync marks cannot be read: a stamp or the stamps' member of another kind, or confirmed
// stamps that are no object. The edits it holds count as never confirmed: the account's load pushes them, and the
// newer copy another device saved meanwhile is merged with them instead of replacing them.
TEST(DrawingsStore, ASyncMarkThatCannotBeReadCountsAsAnEditTheServerNeverGot) {
    using ondel::charting::DrawingDefaults;
    const QString symbol = QStringLiteral("EURUSD");
    const QString defaults = DrawingSet::DefaultsKey;
    const ChartDrawing a = StoredLine("a", 1.1);
    DrawingSet document;
    document.For(symbol)->append({a, StoredLine("mine", 1.2)});   // "mine" drawn here since the server held {a}
    document.SetHeld(symbol, {a});
    document.Confirm(symbol, 1000);
    document.SetSyncTime(symbol, 2000);
    const auto red = DrawingDefaults::From(ChartDrawing::New(DrawingKind::TrendLine, 0, 0, 0, 0).WithColor(0xFFFF0000u));
    document.Defaults()->Set(int(DrawingKind::TrendLine), red);
    document.Confirm(defaults, 1000);
    document.SetSyncTime(defaults, 2000);
    const QByteArray full = document.ToJson();

    std::vector<ondel::fixture::WrongKindCase> cases;
    for (auto& c : ondel::fixture::WrongKindCases(full, [](const QString&, const ondel::io::JsonElement&) { return false; }))
        if (c.Path.startsWith(QLatin1String("$sync")) || c.Path.startsWith(QLatin1String("$confirmed")))
            cases.push_back(std::move(c));
    ASSERT_EQ(cases.size(), size_t(2 * (5 + 6 + 6)));   // each member, and each stamp of its two keys

    int lost = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE((c.Path + " = " + QString::fromUtf8(c.Value)).toStdString());
        QTemporaryDir dir;
        ChartAccountScope scope(dir.path());
        scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
        WriteFile(scope.PathFor(QStringLiteral("drawings.json")), c.Text);
        ondel::async::VirtualDispatcher ui;
        DrawingsStore store(QStringLiteral("drawings.json"), scope, ui);
        auto server = std::make_shared<CopyServer>();
        // Another device saved over the copy this one held.
        server->Copies.insert(symbol, {5000, {a, StoredLine("theirs", 1.3)}});
        const ChartDrawing rect = ChartDrawing(defaults + QStringLiteral(":Rectangle"), DrawingKind::Rectangle, 0, 0, 0, 0);
        server->Copies.insert(defaults, {5000, {rect}});
        store.AttachRemote(server);

        // The account's load, as the terminal makes it: unconfirmed edits go up, then the chart's pull.
        store.Sync()->PushUnconfirmed();
        ui.Advance(1);
        QCoro::waitFor(store.PullAsync(symbol));
        for (int i = 0; i < 20 && store.PushesPending(); ++i)
            ui.Advance(1500);
        EXPECT_FALSE(store.PushesPending());

        const QStringList onServer = IdsOf(server->Copies.value(symbol).Drawings);
        lost += !onServer.contains("mine");
        EXPECT_EQ(IdsOf(*store.Set()->For(symbol)), (QStringList{"a", "mine", "theirs"}));
        EXPECT_EQ(onServer, (QStringList{"a", "mine", "theirs"}));
        EXPECT_TRUE(store.Set()->Defaults()->Find(int(DrawingKind::TrendLine)));
        EXPECT_TRUE(store.Set()->Defaults()->Find(int(DrawingKind::Rectangle)));
        EXPECT_EQ(server->Copies.value(defaults).Drawings.size(), 2) << "the tool defaults of both devices";
    }
    EXPECT_EQ(lost, 0) << "of " << cases.size();
}

// A server that holds every answer until told, so that an account switch can come while a pull is on its way.
class HeldRemote : public ondel::api::IDrawingsRemote {
public:
    QStringList Gets;
    int Puts = 0;
    bool Released = false;
    QCoro::Task<ondel::api::RemoteDrawings> GetAsync(QString symbol, std::stop_token) override {
        Gets << symbol;
        while (!Released)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        DrawingList newer;
        newer.append(ChartDrawing(QStringLiteral("server"), DrawingKind::HorizontalLine, 0, 1.3, 0, 1.3));
        co_return ondel::api::RemoteDrawings{200, 4'000'000'000'000, newer};
    }
    QCoro::Task<ondel::api::RemoteDrawings> PutAsync(QString, qint64 updatedAt, DrawingList, std::stop_token) override {
        ++Puts;
        co_return ondel::api::RemoteDrawings{200, updatedAt, std::nullopt};
    }
};

// A pull of the first account that answers after a switch installs nothing into the second account's document,
// writes no file for it, and does not go on to the symbol.
TEST(DrawingsStore, AnAnswerOfThePreviousAccountNeverReachesTheNextOne) {
    QTemporaryDir dir;
    ChartAccountScope scope(dir.path());
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
    ondel::async::VirtualDispatcher ui;
    DrawingsStore store(QStringLiteral("drawings.json"), scope, ui);
    auto remote = std::make_shared<HeldRemote>();
    store.AttachRemote(remote);
    store.Reload();
    bool pulled = false;
    QCoro::connect(store.PullAsync(QStringLiteral("EURUSD")), &store, [&pulled] { pulled = true; });
    ASSERT_EQ(remote->Gets, QStringList{DrawingSet::DefaultsKey});

    scope.Use(QStringLiteral("trade.example"), QStringLiteral("2002"));
    store.Reload();
    remote->Released = true;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        ui.RunPosted();
        return pulled;
    }, 3000));
    EXPECT_EQ(remote->Gets, QStringList{DrawingSet::DefaultsKey});
    EXPECT_TRUE(store.Set()->Defaults()->IsEmpty());
    EXPECT_TRUE(store.Set()->SeriesKeys().isEmpty());
    ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(10));
    EXPECT_FALSE(QFileInfo::exists(store.Path()));
    EXPECT_EQ(remote->Puts, 0);
}

// A server that answers every push with the status it is given, at once or after `DelayMs` of the dispatcher's time.
class AnsweringRemote : public ondel::api::IDrawingsRemote {
public:
    explicit AnsweringRemote(ondel::async::Dispatcher& ui) : _ui(ui) {}
    int Status = 200;
    int Puts = 0;
    qint64 DelayMs = 0;
    QCoro::Task<ondel::api::RemoteDrawings> GetAsync(QString, std::stop_token) override {
        co_return ondel::api::RemoteDrawings{200, 0, DrawingList()};
    }
    QCoro::Task<ondel::api::RemoteDrawings> PutAsync(QString, qint64 updatedAt, DrawingList, std::stop_token) override {
        ++Puts;
        if (DelayMs > 0)
            co_await ondel::async::DelayAsync(_ui, DelayMs);
        co_return ondel::api::RemoteDrawings{Status, Status == 200 ? updatedAt : 0, std::nullopt};
    }

private:
    ondel::async::Dispatcher& _ui;
};

// The flush before a session ends sends what waits for its debounce at once and ends when it is answered; a push that
// fails is tried once, not again at its retry (which still comes later); one that is never answered is given up after
// about 5 s.
TEST(DrawingsSync, AFlushSendsWaitingPushesAtOnceAndGivesUpAfterAboutFiveSeconds) {
    ondel::async::VirtualDispatcher ui;
    auto set = std::make_shared<DrawingSet>();
    auto remote = std::make_shared<AnsweringRemote>(ui);
    DrawingsSync sync(set, remote, ui);
    const auto flushed = [&sync] {
        auto done = std::make_shared<bool>(false);
        QCoro::connect(sync.FlushAsync(), &sync, [done] { *done = true; });
        return done;
    };
    EXPECT_TRUE(*flushed());

    set->For("EURUSD")->append(StoredLine("a", 1.1));
    sync.NoteChanged(QStringLiteral("EURUSD"));
    remote->DelayMs = 50;
    auto done = flushed();
    EXPECT_EQ(remote->Puts, 1) << "sent at once, not after the debounce";
    ui.Advance(40);
    EXPECT_FALSE(*done);
    ui.Advance(20);
    EXPECT_TRUE(*done);
    EXPECT_FALSE(sync.IsDirty(QStringLiteral("EURUSD")));
    ui.Advance(2000);
    EXPECT_EQ(remote->Puts, 1);

    remote->Status = 0;
    sync.NoteChanged(QStringLiteral("EURUSD"));
    done = flushed();
    ui.Advance(60);
    EXPECT_TRUE(*done);
    EXPECT_EQ(remote->Puts, 2);
    EXPECT_TRUE(sync.IsDirty(QStringLiteral("EURUSD")));
    ui.Advance(DrawingsSync::RetryMs[0]);
    EXPECT_EQ(remote->Puts, 3) << "the retry still comes";

    remote->DelayMs = 60'000;
    sync.NoteChanged(QStringLiteral("EURUSD"));
    done = flushed();
    ui.Advance(4900);
    EXPECT_FALSE(*done);
    ui.Advance(200);
    EXPECT_TRUE(*done);
    EXPECT_TRUE(sync.IsDirty(QStringLiteral("EURUSD")));
}

// A server client that fails outright while asked for the tool defaults.
class ThrowingRemote : public ondel::api::IDrawingsRemote {
public:
    QStringList Gets;
    QCoro::Task<ondel::api::RemoteDrawings> GetAsync(QString symbol, std::stop_token) override {
        Gets << symbol;
        throw std::runtime_error("no answer");
        co_return ondel::api::RemoteDrawings{};
    }
    QCoro::Task<ondel::api::RemoteDrawings> PutAsync(QString, qint64, DrawingList, std::stop_token) override {
        co_return ondel::api::RemoteDrawings{};
    }
};

// A pull that fails for the tool defaults never asks for the symbol, and its task still ends without an error.
TEST(DrawingsStore, APullThatFailsForTheDefaultsEndsQuietlyWithoutTheSymbol) {
    QTemporaryDir dir;
    ChartAccountScope scope(dir.path());
    scope.Use(QStringLiteral("trade.example"), QStringLiteral("1001"));
    ondel::async::VirtualDispatcher ui;
    DrawingsStore store(QStringLiteral("drawings.json"), scope, ui);
    auto remote = std::make_shared<ThrowingRemote>();
    store.AttachRemote(remote);
    EXPECT_NO_THROW(QCoro::waitFor(store.PullAsync(QStringLiteral("EURUSD"))));
    EXPECT_EQ(remote->Gets, QStringList{DrawingSet::DefaultsKey});
}

}  // namespace
