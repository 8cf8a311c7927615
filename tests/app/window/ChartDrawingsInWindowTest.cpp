#include "ChartWindowFixture.h"

#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/views/ChartPanel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/window/ChartHost.h"
#include "shared/api/ApiClient.h"
#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/ChartControl.h"
#include "shared/charting/ChartIndicatorStore.h"
#include "shared/charting/DrawingsStore.h"
#include "shared/charting/DrawingsSync.h"
#include "shared/charting/drawings/DrawingSet.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared_ui/overlays/ConfirmOverlay.h"
#include "support/QuickClick.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTimer>
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

using charting::ChartControl;
using charting::ChartDrawing;
using charting::DrawingKind;
using charting::DrawingList;

// The chart's drawings in the real main window signed in to the dev server: what the trader draws is kept in the
// account's file and on the server, through conflicts, closes, re-made windows and undo.
class ChartDrawingsInWindowTest : public ChartWindowFixture {
protected:
    static inline const QString Second = QStringLiteral("100300");
    QStringList OtherAccounts() const override { return {Second}; }
    app::ChartFeed& Charts() { return window->Market().Charts(); }
    charting::DrawingsStore& Store() { return Charts().Drawings(); }

    // A trend line by two clicks at a height of the plot, left selected.
    ChartDrawing DrawTrendLine(double fy) { return DrawTrendLine(0.3, fy, 0.3, 0.1); }
    ChartDrawing DrawTrendLine(double fx, double fy, double width, double rise) {
        const qsizetype before = Chart().Drawings().size();
        Chart().SetTool(DrawingKind::TrendLine);
        ClickAt(At(fx, fy));
        ClickAt(At(fx + width, fy + rise));
        EXPECT_EQ(Chart().Drawings().size(), before + 1);
        // The next press must not make a double click of this one.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        return Chart().Drawings().isEmpty() ? ChartDrawing() : Chart().Drawings().last();
    }
    static QStringList Ids(const DrawingList& list) {
        QStringList ids;
        for (const ChartDrawing& d : list)
            ids << d.Id();
        return ids;
    }
    QStringList ChartIds() { return Ids(Chart().Drawings()); }
    // The server's copy of a symbol, read through a client of the account's own.
    api::RemoteDrawings ServerCopy(api::ApiClient& client, const QString& symbol) {
        return QCoro::waitFor(client.DrawingsRemote()->GetAsync(symbol, {}));
    }
    api::RemoteDrawings ServerCopy(const QString& symbol) { return ServerCopy(*window->Market().State().Api, symbol); }
    QStringList ServerIds(const QString& symbol) { return Ids(ServerCopy(symbol).Drawings.value_or(DrawingList())); }
    // Another device of the account, signed in on its own.
    std::unique_ptr<api::ApiClient> OtherDevice() {
        auto client = std::make_unique<api::ApiClient>();
        client->SetHost(Host());
        const auto login = QCoro::waitFor(client->LoginAsync(Number, Password, false));
        EXPECT_TRUE(login.Ok()) << login.Error().toStdString();
        return client;
    }
    void Control(const char* path, const char* body) {
        api::ApiClient control;
        control.SetHost(Host());
        const auto r = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(QString::fromLatin1(path), io::ParseJson(body)));
        ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    }
    // The trader switches to the second account in this window, as the switch card does: staged, then committed.
    void SwitchInPlace() {
        const auto staged = QCoro::waitFor(window->Market().Session().SignInAsync(
            Host(), Second, QStringLiteral("pass-") + Second, {}, std::nullopt, false, true));
        ASSERT_EQ(staged.Kind, app::SignInKind::Success) << staged.Message.toStdString();
        QCoro::waitFor(window->SwitchInPlaceAsync());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Market().IsLive() && window->Market().State().LiveAccount == Second; }, 10000));
    }
    int Requests(const QString& line) {
        api::ApiClient control;
        control.SetHost(Host());
        const auto r = QCoro::waitFor(control.GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        for (const auto& item : r.Value()["requests"].Items())
            n += item.String().startsWith(line);
        return n;
    }
    QByteArray FileBytes(const QString& path) {
        io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5));
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Another device saves a newer copy while our push is on its way, and the trader deletes a line before the answer
// comes: the 409 keeps that edit (the newer copy is not installed over it), the other device's line joins it, and
// both reach the server.
TEST_F(ChartDrawingsInWindowTest, AConflictWithANewerCopyKeepsTheEditMadeMeanwhileAndPushesIt) {
    OpenLive();
    const QString symbol = Charts().ChartSymbol();
    const ChartDrawing a = DrawTrendLine(0.3);
    const ChartDrawing b = DrawTrendLine(0.5);
    ASSERT_EQ(Chart().SelectedDrawing().value_or(ChartDrawing()).Id(), b.Id());
    charting::DrawingsSync* sync = Store().Sync();
    ASSERT_TRUE(sync);
    ASSERT_TRUE(sync->IsDirty(symbol));

    // The other device's copy is newer than our edits' stamp.
    auto other = OtherDevice();
    const ChartDrawing theirs(QStringLiteral("theirs"), DrawingKind::HorizontalLine, 0, 1.5, 0, 1.5);
    const auto put = QCoro::waitFor(other->DrawingsRemote()->PutAsync(symbol, 0, {theirs}, {}));
    ASSERT_EQ(put.Status, 200);
    ASSERT_GT(put.UpdatedAt, Store().Set()->SyncTime(symbol));

    // The moment our push is sent, the trader deletes the selected line: the answer is not back yet.
    const int pushes = sync->Pushes, conflicts = sync->Conflicts;
    int conflictsAtDelete = -1;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (sync->Pushes == pushes)
            return;
        watch.stop();
        conflictsAtDelete = sync->Conflicts;
        QTest::keyClick(W(), Qt::Key_Delete);
    });
    watch.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync->Conflicts > conflicts; }, 5000));
    ASSERT_EQ(conflictsAtDelete, conflicts) << "the delete came while the push was on its way";
    const QStringList both{a.Id(), theirs.Id()};
    EXPECT_EQ(ChartIds(), both);

    // The kept edit goes to the server after the debounce, with the other device's line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerIds(symbol) == both; }, 10000)) << ServerIds(symbol).join(u',').toStdString();
    EXPECT_EQ(ChartIds(), both);
    EXPECT_FALSE(sync->IsDirty(symbol));
}

// Two devices of the account change one symbol's drawings, each without having read the other's change: this window
// through the chart (a drag, the Delete key, a new line), the other device through a sync of its own. Whether the
// other device saves before this window's edit or between the edit and its push, every change of both ends up on the
// chart and the server: a drawing moved on both keeps this window's place; a move here against a delete there keeps
// the moved one, a delete here wins over a move there; every new drawing is kept. The journal names each drawing a
// conflict decided, and how; nothing else.
TEST_F(ChartDrawingsInWindowTest, TwoDevicesChangesAreAllKeptWhicheverSavesFirst) {
    enum class Act { Move, Delete, New };
    static const char* const ActNames[] = {"move", "delete", "new"};
    OpenLive();
    const QString symbol = Charts().ChartSymbol();
    charting::DrawingsSync* sync = Store().Sync();
    ASSERT_TRUE(sync);
    auto device = OtherDevice();
    auto otherSet = std::make_shared<charting::DrawingSet>();
    charting::DrawingsSync other(otherSet, std::shared_ptr<api::IDrawingsRemote>(device->DrawingsRemote()),
                                 *window->Market().State().Ui);
    other.DebounceMs = 600'000;   // the other device pushes when the case says so
    const auto prints = [](const DrawingList& list) {
        QStringList out;
        for (const ChartDrawing& d : list)
            out << d.Id() + u'@' + QString::number(d.Y1(), 'g', 12) + u'/' + QString::number(d.Y2(), 'g', 12);
        return out;
    };
    const auto toldOf = [&](Act mine, Act theirs) {
        const QString head = QStringLiteral("Drawings ") + symbol + QStringLiteral(": ");
        if (mine == Act::Move && theirs == Act::Move)
            return head + QStringLiteral("kept your version of Trend line changed on another device");
        if (mine == Act::Move && theirs == Act::Delete)
            return head + QStringLiteral("kept your version of Trend line deleted on another device");
        if (mine == Act::Delete && theirs == Act::Move)
            return head + QStringLiteral("kept your delete of Trend line changed on another device");
        return QString();
    };
    const auto toldCount = [&](const QString& message) {
        int n = 0;
        for (const auto& line : window->Market().Journal().Lines())
            n += message.isEmpty() ? line.Message.startsWith(QStringLiteral("Drawings ")) : line.Message == message;
        return n;
    };

    int cell = 0;
    for (const bool otherFirst : {true, false}) {
        for (const Act mine : {Act::Move, Act::Delete, Act::New}) {
            for (const Act theirs : {Act::Move, Act::Delete, Act::New}) {
                SCOPED_TRACE(std::string(otherFirst ? "the other device saves first" : "this window edits first") + ", here " +
                             ActNames[int(mine)] + ", there " + ActNames[int(theirs)]);
                // Both devices hold the same copy, with a fresh line both act on, in a place of its own.
                const double fx = 0.05 + 0.3 * (cell % 3), fy = 0.25 + 0.1 * (cell / 3);
                ++cell;
                const ChartDrawing target = DrawTrendLine(fx, fy, 0.2, 0.03);
                QTest::keyClick(W(), Qt::Key_Escape);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !sync->IsDirty(symbol) && ServerIds(symbol) == ChartIds(); }, 10000));
                QCoro::waitFor(other.PullAsync(symbol));
                ASSERT_EQ(prints(*otherSet->For(symbol)), prints(Chart().Drawings()));
                const DrawingList base = Chart().Drawings();
                const QString told = toldOf(mine, theirs);
                const int toldBefore = toldCount({}), decidedBefore = told.isEmpty() ? 0 : toldCount(told);

                ChartDrawing movedThere = target.WithY1(target.Y1() + 0.0005).WithY2(target.Y2() + 0.0005);
                const ChartDrawing newThere(QStringLiteral("there%1").arg(cell), DrawingKind::HorizontalLine, 0, 1.5, 0, 1.5);
                const auto actThere = [&] {
                    DrawingList& list = *otherSet->For(symbol);
                    const qsizetype at = Ids(list).indexOf(target.Id());
                    ASSERT_GE(at, 0);
                    if (theirs == Act::Move)
                        list[at] = movedThere;
                    else if (theirs == Act::Delete)
                        list.removeAt(at);
                    else
                        list.append(newThere);
                    other.NoteChanged(symbol);
                    const int pushes = other.Pushes, conflicts = other.Conflicts;
                    QCoro::waitFor(other.PushAsync(symbol));
                    ASSERT_EQ(other.Pushes, pushes + 1);
                    ASSERT_EQ(other.Conflicts, conflicts) << "the other device saved over the copy it held";
                    ASSERT_FALSE(other.IsDirty(symbol));
                };
                ChartDrawing movedHere, newHere;
                const auto actHere = [&] {
                    const int pushes = sync->Pushes;
                    if (mine == Act::New) {
                        newHere = DrawTrendLine(fx, fy - 0.04, 0.2, 0.0);
                        QTest::keyClick(W(), Qt::Key_Escape);
                    } else {
                        // The trader picks the line, then drags or deletes it.
                        const QPoint on = At(fx + 0.1, fy + 0.015);
                        ClickAt(on);
                        ASSERT_EQ(Chart().SelectedDrawing().value_or(ChartDrawing()).Id(), target.Id());
                        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
                        if (mine == Act::Delete) {
                            QTest::keyClick(W(), Qt::Key_Delete);
                        } else {
                            QTest::mousePress(W(), Qt::LeftButton, {}, on);
                            for (int step = 1; step <= 3; ++step) {
                                QTest::qWait(16);
                                QTest::mouseMove(W(), on + QPoint(0, 6 * step));
                            }
                            QTest::mouseRelease(W(), Qt::LeftButton, {}, on + QPoint(0, 18));
                            ASSERT_TRUE(NextFrame());
                            const qsizetype at = ChartIds().indexOf(target.Id());
                            ASSERT_GE(at, 0);
                            movedHere = Chart().Drawings().at(at);
                            ASSERT_NE(movedHere.Y1(), target.Y1()) << "dragged";
                        }
                        QTest::keyClick(W(), Qt::Key_Escape);
                    }
                    ASSERT_TRUE(sync->IsDirty(symbol));
                    ASSERT_EQ(sync->Pushes, pushes) << "the edit is still inside the debounce";
                };
                if (otherFirst) {
                    actThere();
                    actHere();
                } else {
                    actHere();
                    actThere();
                }
                if (HasFatalFailure())
                    return;

                // What both kept: this window's list with the other device's change of the line and its new line.
                DrawingList expected;
                for (const ChartDrawing& d : base) {
                    if (d.Id() != target.Id()) {
                        expected.append(d);
                    } else if (mine == Act::Move) {
                        expected.append(movedHere);
                    } else if (mine == Act::New && theirs == Act::Move) {
                        expected.append(movedThere);
                    } else if (mine == Act::New && theirs == Act::New) {
                        expected.append(d);
                    }
                }
                if (mine == Act::New)
                    expected.append(newHere);
                if (theirs == Act::New)
                    expected.append(newThere);
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return !sync->IsDirty(symbol) && prints(ServerCopy(symbol).Drawings.value_or(DrawingList())) == prints(expected);
                }, 15000)) << "server: " << prints(ServerCopy(symbol).Drawings.value_or(DrawingList())).join(u' ').toStdString()
                           << "\nwanted: " << prints(expected).join(u' ').toStdString();
                EXPECT_EQ(prints(Chart().Drawings()), prints(expected));
                if (!told.isEmpty())
                    EXPECT_EQ(toldCount(told) - decidedBefore, 1) << qPrintable(told);
                EXPECT_EQ(toldCount({}) - toldBefore, told.isEmpty() ? 0 : 1) << "one line for each drawing a conflict decided";
                if (HasFailure())
                    return;
            }
        }
    }
}

// A line drawn just before an in-place switch goes up under its own account before the switch. When that push fails,
// the account's next sign-in pushes it with another symbol on the chart; a newer copy another device saved meanwhile
// keeps its line beside the trader's.
TEST_F(ChartDrawingsInWindowTest, ALineDrawnBeforeAnInPlaceSwitchReachesTheServer) {
    OpenLive();
    const QString symbol = Charts().ChartSymbol();
    const QString other = symbol == u"EURUSD" ? QStringLiteral("GBPUSD") : QStringLiteral("EURUSD");
    const ChartDrawing first = DrawTrendLine(0.3);
    ASSERT_TRUE(Store().Sync()->IsDirty(symbol));
    SwitchInPlace();
    EXPECT_EQ(Ids(ServerCopy(*OtherDevice(), symbol).Drawings.value_or(DrawingList())), QStringList{first.Id()})
        << "pushed under its own session before the switch";

    for (const bool newerElsewhere : {false, true}) {
        SCOPED_TRACE(newerElsewhere ? "a newer copy elsewhere" : "alone");
        QTest::qWait(300);
        // Back on the first account, the chart on the same symbol: the next line's push fails during the switch.
        QCoro::waitFor(window->Market().Session().EndSessionAsync(true, true));
        ASSERT_TRUE(SignIn());
        ASSERT_TRUE(Charts().SelectSymbol(symbol));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Chart().Model().Symbol == symbol && !Chart().Model().Candles->isEmpty(); }, 5000));
        ASSERT_TRUE(NextFrame());
        const QStringList before = ChartIds();
        const ChartDrawing line = DrawTrendLine(newerElsewhere ? 0.6 : 0.45);
        Control("/dev/fault", R"({"path":"/api/trade/drawings","method":"PUT","status":503,"count":-1})");
        SwitchInPlace();
        Control("/dev/reset", "{}");
        auto device = OtherDevice();
        ASSERT_FALSE(Ids(ServerCopy(*device, symbol).Drawings.value_or(DrawingList())).contains(line.Id()));
        QStringList expected = before + QStringList{line.Id()};
        if (newerElsewhere) {
            const ChartDrawing theirs(QStringLiteral("theirs"), DrawingKind::HorizontalLine, 0, 1.5, 0, 1.5);
            const auto held = ServerCopy(*device, symbol);
            DrawingList copy = held.Drawings.value_or(DrawingList());
            copy.append(theirs);
            const auto put = QCoro::waitFor(device->DrawingsRemote()->PutAsync(symbol, held.UpdatedAt, copy, {}));
            ASSERT_EQ(put.Status, 200);
            expected.append(theirs.Id());
        }
        // Another symbol on the chart, signed out and in again.
        ASSERT_TRUE(Charts().SelectSymbol(other));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Chart().Model().Symbol == other; }, 5000));
        QCoro::waitFor(window->Market().Session().EndSessionAsync(true, true));
        ASSERT_TRUE(SignIn());
        ASSERT_NE(Charts().ChartSymbol(), symbol);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Ids(ServerCopy(*device, symbol).Drawings.value_or(DrawingList())) == expected; }, 6000))
            << Ids(ServerCopy(*device, symbol).Drawings.value_or(DrawingList())).join(u',').toStdString();
        EXPECT_EQ(Ids(*Store().Set()->For(symbol)), expected);
        EXPECT_TRUE(FileBytes(Store().Path()).contains(line.Id().toUtf8()));
    }
}

// An in-place switch sends the pushes still waiting for their debounce at once, under the account they belong to, and
// does not wait for the retry of one that fails: its next sign-in pushes it. The debounce is set far off, so that only
// the switch can have sent them.
TEST_F(ChartDrawingsInWindowTest, AnInPlaceSwitchSendsTheWaitingPushesAtOnce) {
    OpenLive();
    const QString symbol = Charts().ChartSymbol();
    const QString put = QStringLiteral("PUT /api/trade/drawings");
    const ChartDrawing first = DrawTrendLine(0.3);
    Store().Sync()->DebounceMs = 600'000;
    SwitchInPlace();
    EXPECT_EQ(Ids(ServerCopy(*OtherDevice(), symbol).Drawings.value_or(DrawingList())), QStringList{first.Id()});

    QCoro::waitFor(window->Market().Session().EndSessionAsync(true, true));
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(Charts().SelectSymbol(symbol));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Chart().Model().Symbol == symbol && !Chart().Model().Candles->isEmpty(); }, 5000));
    ASSERT_TRUE(NextFrame());
    const ChartDrawing second = DrawTrendLine(0.6);
    Store().Sync()->DebounceMs = 600'000;
    Control("/dev/fault", R"({"path":"/api/trade/drawings","method":"PUT","status":503,"count":-1})");
    const int puts = Requests(put);
    SwitchInPlace();
    EXPECT_EQ(Requests(put), puts + 1) << "tried once at the switch, not again before it went on";
    Control("/dev/reset", "{}");
    EXPECT_FALSE(Ids(ServerCopy(*OtherDevice(), symbol).Drawings.value_or(DrawingList())).contains(second.Id()));
}

// A window made again in the same process (the account's scope still in use) signs in and reads the account's file:
// it never writes an empty document over the drawings it holds, here a line the server never got.
TEST_F(ChartDrawingsInWindowTest, AWindowMadeAgainNeverWritesOverTheDrawingsFile) {
    OpenLive();
    const QString symbol = Charts().ChartSymbol();
    const ChartDrawing line = DrawTrendLine(0.4);
    const QString path = Store().Path();
    ASSERT_TRUE(FileBytes(path).contains(line.Id().toUtf8()));
    ASSERT_TRUE(ServerIds(symbol).isEmpty());
    window.reset();   // gone inside the debounce: the line is only in the file
    ASSERT_TRUE(FileBytes(path).contains(line.Id().toUtf8()));

    Open();
    EXPECT_TRUE(FileBytes(path).contains(line.Id().toUtf8())) << "opened";
    ASSERT_TRUE(SignIn());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ChartIds() == QStringList{line.Id()}; }, 5000));
    EXPECT_TRUE(FileBytes(path).contains(line.Id().toUtf8())) << "signed in";
    EXPECT_FALSE(FileBytes(path + QStringLiteral(".bak")).trimmed() == "{}");
    // The line the first window never pushed goes up now.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerIds(symbol) == QStringList{line.Id()}; }, 10000));
}

// Clearing every drawing through the menu's card and undoing at once, six times (every other time with the chart's
// candles loaded anew in between): each undo brings every drawing back, and no clear reaches the server, whose copy
// keeps the three lines throughout.
TEST_F(ChartDrawingsInWindowTest, ClearAllThenUndoRestoresEveryDrawingAndSendsNoClear) {
    OpenLive();
    const QString symbol = Charts().ChartSymbol();
    for (const double fy : {0.2, 0.4, 0.6})
        DrawTrendLine(fy);
    const QStringList lines = ChartIds();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerIds(symbol) == lines; }, 10000));
    QTest::keyClick(W(), Qt::Key_Escape);

    for (int run = 1; run <= 6; ++run) {
        SCOPED_TRACE(run);
        QQuickItem* draw = FindIn(Panel(), QStringLiteral("DrawButton"));
        ASSERT_TRUE(draw);
        QTest::mouseClick(W(), Qt::LeftButton, {}, PlacedCentre(draw));
        QQuickItem* clear = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (clear = FindIn(W()->contentItem(), QStringLiteral("Draw___clear"))); }, 2000));
        WaitForLayout(W());
        QTest::mouseClick(W(), Qt::LeftButton, {}, PlacedCentre(clear));
        ui::ConfirmOverlay* card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (card = window->Host().PendingConfirm()); }, 2000));
        EXPECT_EQ(window->ChartPanel().ConfirmDetail(), QStringLiteral("Delete all 3 drawings on ") + symbol + u'?');
        WaitForLayout(W());
        QTest::mouseClick(W(), Qt::LeftButton, {}, PlacedCentre(card->AcceptButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Chart().Drawings().isEmpty(); }, 2000));
        // Every other run, the trader picks the chart's own symbol again first: its candles load anew.
        if (run % 2 == 0) {
            QSignalSpy bound(&Charts(), &app::ChartFeed::ChartSlotBound);
            ASSERT_TRUE(Charts().SelectSymbol(symbol));
            // Bound anew, or the answer was refused (a tick had moved the chart past it) and the chart kept its
            // candles: either way the load is over.
            ASSERT_TRUE(QTest::qWaitFor([&] { return bound.count() > 0 || !window->Vm().ChartStatus().startsWith(u"loading"); }, 10000))
                << window->Vm().ChartStatus().toStdString();
        }
        // The trader's undo, a moment after the card went.
        QTest::qWait(150);
        QTest::keyClick(W(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ChartIds() == lines; }, 1000)) << ChartIds().join(u',').toStdString();
        EXPECT_EQ(ServerIds(symbol), lines);
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
    QTest::qWait(2000);   // past the debounce
    EXPECT_EQ(ServerIds(symbol), lines);
    EXPECT_EQ(ChartIds(), lines);
}

// The chart's context menu opened and closed with Escape, then "Clear all drawings" from it and the card's accept:
// the keyboard focus is the chart's again each time, and after a click on the chart Ctrl+Z brings the drawings back,
// run after run.
TEST_F(ChartDrawingsInWindowTest, ClearAllFromTheContextMenuThenCtrlZRestoresTheDrawings) {
    OpenLive();
    for (const double fy : {0.3, 0.6})
        DrawTrendLine(fy);
    const QStringList lines = ChartIds();
    ASSERT_EQ(lines.size(), 2);
    QTest::keyClick(W(), Qt::Key_Escape);
    const QPoint empty = At(0.8, 0.15);
    const QString menuRow = QStringLiteral("ChartMenu_Clear all drawings (2)\u2026");
    const auto openMenu = [&]() -> QQuickItem* {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mouseMove(W(), empty);
        QTest::mouseClick(W(), Qt::RightButton, {}, empty);
        QQuickItem* row = nullptr;
        if (!QTest::qWaitFor([&] { return (row = FindIn(W()->contentItem(), menuRow)) != nullptr; }, 2000))
            return nullptr;
        WaitForLayout(W());
        return row;
    };
    for (int run = 1; run <= 20; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(openMenu());
        QTest::keyClick(W(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !FindIn(W()->contentItem(), menuRow); }, 2000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return W()->activeFocusItem() == ChartItem(); }, 1000)) << "back on the chart";
        QQuickItem* clear = openMenu();
        ASSERT_TRUE(clear);
        QTest::mouseClick(W(), Qt::LeftButton, {}, PlacedCentre(clear));
        ui::ConfirmOverlay* card = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (card = window->Host().PendingConfirm()); }, 2000));
        WaitForLayout(W());
        QTest::mouseClick(W(), Qt::LeftButton, {}, PlacedCentre(card->AcceptButton()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Chart().Drawings().isEmpty(); }, 2000));
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        EXPECT_TRUE(QTest::qWaitFor([&] { return W()->activeFocusItem() == ChartItem(); }, 1000)) << "the chart has the keys again";
        ClickAt(empty);
        QTest::keyClick(W(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return ChartIds() == lines; }, 1000))
            << ChartIds().join(u',').toStdString() << " focus "
            << (W()->activeFocusItem() ? W()->activeFocusItem()->metaObject()->className() : "none");
    }
}

// While another symbol's candles load, the chart already holds that symbol's drawings: a Delete, a Ctrl+Z and the
// clear-all card in that moment never reach the previous symbol's lines, and every edit is pushed under the symbol
// whose drawings it changed.
TEST_F(ChartDrawingsInWindowTest, EditsWhileTheNextSymbolLoadsActOnItsDrawings) {
    OpenLive();
    const QString first = Charts().ChartSymbol();
    const QString second = first == u"EURUSD" ? QStringLiteral("GBPUSD") : QStringLiteral("EURUSD");
    const auto loaded = [&](const QString& symbol) {
        return QTest::qWaitFor([&] { return Chart().Model().Symbol == symbol && !Chart().Model().Candles->isEmpty(); }, 5000);
    };
    const auto listOf = [&](const QString& symbol) { return Ids(*Store().Set()->For(symbol)); };
    // A switch's candles come a moment late, so that the edits below fall while they load even when the machine
    // holds this thread back long enough for a prompt answer to land inside the switch.
    const auto slowCandles = [&](const QString& symbol) {
        const QByteArray rule = "{\"path\":\"/api/trade/candles?symbol=" + symbol.toLatin1() + "&tf=" + Chart().Model().Tf.toLatin1() +
                                "\",\"delayMs\":800}";
        Control("/dev/fault", rule.constData());
    };
    const ChartDrawing a = DrawTrendLine(0.4);
    ASSERT_EQ(Chart().SelectedDrawing().value_or(ChartDrawing()).Id(), a.Id());

    // The switch has started; its candles are not back yet.
    slowCandles(second);
    ASSERT_TRUE(Charts().SelectSymbol(second));
    ASSERT_TRUE(Chart().Model().Candles->isEmpty());
    EXPECT_TRUE(ChartIds().isEmpty()) << "the new symbol's (empty) drawings";
    window->Host().ConfirmClearDrawings();
    EXPECT_FALSE(window->Host().PendingConfirm()) << window->ChartPanel().ConfirmDetail().toStdString();
    QTest::keyClick(W(), Qt::Key_Delete);
    ASSERT_TRUE(loaded(second));
    EXPECT_EQ(listOf(first), QStringList{a.Id()});

    const ChartDrawing b = DrawTrendLine(0.6);
    slowCandles(first);
    ASSERT_TRUE(Charts().SelectSymbol(first));
    ASSERT_TRUE(Chart().Model().Candles->isEmpty());
    EXPECT_EQ(ChartIds(), QStringList{a.Id()});
    QTest::keyClick(W(), Qt::Key_Z, Qt::ControlModifier);   // nothing of this symbol to undo yet
    ASSERT_TRUE(loaded(first));
    EXPECT_EQ(ChartIds(), QStringList{a.Id()});
    EXPECT_EQ(listOf(second), QStringList{b.Id()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerIds(first) == QStringList{a.Id()} && ServerIds(second) == QStringList{b.Id()}; }, 10000))
        << ServerIds(first).join(u',').toStdString() << " / " << ServerIds(second).join(u',').toStdString();
}

// The terminal stopped while writing the indicators file, leaving it empty beside its backup: the next start reads the
// backup, so the chart keeps its indicators, and the next save keeps them instead of rotating the empty file in.
TEST_F(ChartDrawingsInWindowTest, AnEmptyIndicatorsFileBesideItsBackupKeepsTheChartsIndicators) {
    OpenLive();
    ASSERT_TRUE(window->Host().AddIndicator(charting::IndicatorKind::RSI, &Chart()));
    io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5));
    ASSERT_TRUE(window->Host().AddIndicator(charting::IndicatorKind::ATR, &Chart()));
    io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5));
    const QString path = charting::ChartIndicatorStore::PathFor();
    ASSERT_TRUE(FileBytes(path + QStringLiteral(".bak")).contains("RSI"));
    window.reset();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }
    // A new run of the program reads its files afresh.
    charting::ChartIndicatorStore::Reset();
    charting::ChartLegendStore::Reset();

    OpenLive();
    const auto kinds = [&] {
        QList<charting::IndicatorKind> out;
        for (const auto& a : Chart().Model().Studies())
            out << a.Kind;
        return out;
    };
    EXPECT_TRUE(kinds().contains(charting::IndicatorKind::RSI));
    ASSERT_TRUE(window->Host().AddIndicator(charting::IndicatorKind::CCI, &Chart()));
    EXPECT_TRUE(FileBytes(path).contains("RSI"));
    EXPECT_TRUE(FileBytes(path + QStringLiteral(".bak")).contains("RSI"));
}

// A line drawn just before the terminal closes, or signs out, is pushed before the session ends, not left for the
// account's next sign-in.
TEST_F(ChartDrawingsInWindowTest, ClosingOrSigningOutPushesWhatIsPendingFirst) {
    for (const bool close : {true, false}) {
        SCOPED_TRACE(close ? "close" : "sign out");
        OpenLive();
        const QString symbol = Charts().ChartSymbol();
        const ChartDrawing line = DrawTrendLine(close ? 0.3 : 0.6);
        ASSERT_TRUE(Store().Sync()->IsDirty(symbol));
        if (close) {
            W()->close();
        } else {
            QCoro::waitFor(window->Market().Session().EndSessionAsync(true, true));
        }
        auto other = OtherDevice();
        EXPECT_TRUE(QTest::qWaitFor([&] { return Ids(ServerCopy(*other, symbol).Drawings.value_or(DrawingList())).contains(line.Id()); }, 8000));
        window.reset();
    }
}

}  // namespace
}  // namespace ondel::test
