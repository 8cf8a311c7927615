/*
 * Exercises Books, which holds the client's positions, orders, history, balance and log lines,
 * against a server whose market stands still. The usual path is that a helper changes the server
 * through an API client, a Refresh call on Books is awaited, and the outcome is read from Books or
 * State() and from the dock's rows. Several tests start a request, let something newer happen, and
 * then expect the late answer to leave the newer state alone. Others compare raw row pointers
 * across refreshes, since a row object has to survive while its data is unchanged. Tables of
 * inputs cover the static text and date helpers.
 */
#include "ServiceFixture.h"

#include "app/app/Brand.h"
#include "app/services/Books.h"
#include "app/viewmodels/HistoryRowViewModel.h"
#include "app/viewmodels/LogRowViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/TransactionRowViewModel.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/OrderRowViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/io/Json.h"
#include "shared/trading/history/HistoryMerge.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QUuid>
#include "support/RawWrites.h"

using ondel::api::HistoryRow;
using ondel::api::OrderInfo;
using ondel::api::PositionInfo;

namespace {

// Blocks the test on a coroutine by spinning a nested event loop, so replies, timers and signals
// are delivered while it waits. State can therefore change during the call in ways that have
// nothing to do with the awaited task.
template <typename T>
T Await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}
void Await(QCoro::Task<void>&& task) { QCoro::waitFor(std::move(task)); }

// The trading helpers go through State().Api and not through Books, so a test refreshes the book
// itself before it reads the effect of a trade.
class BooksTest : public ondel::test::ServiceFixture {
protected:
    // The market stands still: the prices that move are the tests' own.
    QStringList ServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0")}; }
    // An ASSERT that fails in the base SetUp only leaves that function. Without the check, GoLive
    // would run on a fixture that is half built.
    void SetUp() override {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        // Live through the window's own sign-in: the books' first loads have run when a test starts.
        GoLive();
    }

    ondel::app::Books& Book() { return service->Book(); }
    ondel::app::DockViewModel& Dock() { return *vm->Dock(); }

    // Opens a 0.10 lot market position and returns its id; despite the name it sells when the side
    // is SELL. Each call sends a fresh UUID, so two identical trades stay two requests. The check
    // is an EXPECT because ASSERT cannot be used in a function that returns a value.
    QString Buy(const QString& symbol, const QString& side = QStringLiteral("BUY")) {
        const auto r = Await(State().Api->PlaceMarketOrderAsync(symbol, side, QStringLiteral("0.10"), QStringLiteral("0"),
                                                                QString(), QString(), QUuid::createUuid().toString()));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return r.Value()["position"]["id"].String();
    }
    // Places a buy limit at 0.90000 and returns the order's id. A buy limit waits for the price to
    // fall to it, and since the market does not move, the order stays pending until a test cancels
    // it.
    QString PlaceLimit() {
        const auto r = Await(State().Api->PlacePendingOrderAsync(
            QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("LIMIT"), QStringLiteral("0.10"),
            QStringLiteral("0.90000"), QString(), QString(), QUuid::createUuid().toString()));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return r.Value()["order"]["id"].String();
    }
    // Posts to one of the server's /dev endpoints through a client of its own that knows only the
    // host, leaving the session under test untouched. A failed ASSERT here ends this helper and
    // marks the test as failed, but the calling test runs on.
    void Control(const char* path, const QString& json) {
        ondel::api::ApiClient control;
        control.SetHost(Host());
        const auto r = Await(ondel::api::Raw(control).PostJsonAsync(QString::fromLatin1(path), ondel::io::ParseJson(json.toUtf8())));
        ASSERT_EQ(r.Status(), 200) << path;
    }
    // Closes the whole position: the first test expects its row to be gone after the next refresh.
    void Close(const QString& id) {
        ASSERT_TRUE(Await(State().Api->ClosePositionAsync(id, QStringLiteral("0"), std::nullopt, std::nullopt)).Ok());
    }
};

// Follows two positions through two refreshes, with one closed in between, and checks that the
// dock mirrors the book and that the remaining row is not rebuilt.
TEST_F(BooksTest, PositionsBookFillsTheDockAndKeepsRowsAcrossRefreshes) {
    const QString a = Buy(QStringLiteral("EURUSD"));
    const QString b = Buy(QStringLiteral("USDJPY"), QStringLiteral("SELL"));
    int changed = 0;
    QObject::connect(&Book(), &ondel::app::Books::PositionsChanged, [&] { ++changed; });

    Await(Book().RefreshPositionsAsync());
    ASSERT_EQ(Book().Positions().size(), 2);
    ASSERT_EQ(Dock().Positions().Count(), 2);
    EXPECT_EQ(changed, 1);
    EXPECT_FALSE(Dock().FooterLeft().isEmpty());
    // The index found in the book is used directly on the dock's list, which holds only while both
    // keep the same order. Sorting one of them alone would make this pick the wrong row.
    auto* rowB = Dock().Positions().Raw(Book().Positions().indexOf(
        *std::find_if(Book().Positions().begin(), Book().Positions().end(), [&](const PositionInfo& p) { return p.Id == b; })));
    EXPECT_DOUBLE_EQ(rowB->MinLot(), 0.01);

    Close(a);
    Await(Book().RefreshPositionsAsync());
    ASSERT_EQ(Dock().Positions().Count(), 1);
    EXPECT_EQ(Dock().Positions().Raw(0), rowB);  // the surviving row keeps its object

    // A closed position is still named by its ticket in close texts.
    const QString ref = Book().CloseRef(a, std::nullopt);
    EXPECT_TRUE(ref.startsWith('#')) << ref.toStdString();
    // With an id that was never held and no position to describe, the text falls back to a plain
    // word.
    EXPECT_EQ(Book().CloseRef(QStringLiteral("never-seen"), std::nullopt), "position");
    PositionInfo p;
    // Ticket 0 counts as no ticket, so the text is put together from volume, side and symbol. The
    // volume gets two decimals: 0.1 becomes "0.10".
    p.Ticket = 0;
    p.Volume = 0.1;
    p.IsBuy = false;
    p.Symbol = QStringLiteral("USDJPY");
    EXPECT_EQ(Book().CloseRef(QStringLiteral("never-seen"), p), "0.10 SELL USDJPY");
}

// The task starts running when it is called, so its request predates the local change, and
// PositionsApplied is what outdates it. The server still holds the position throughout; only the
// local list was cleared. An applied late answer would therefore show up as one position instead
// of none.
TEST_F(BooksTest, AnswerStartedBeforeALocalChangeIsDropped) {
    Buy(QStringLiteral("EURUSD"));
    auto late = Book().RefreshPositionsAsync();  // on its way
    State().Positions.clear();
    Book().PositionsApplied();
    Await(std::move(late));
    EXPECT_TRUE(Book().Positions().isEmpty());

    Await(Book().RefreshPositionsAsync());  // a request started after the change is applied
    EXPECT_EQ(Book().Positions().size(), 1);
}

// Covers two reasons to drop an answer about orders: a newer request was already answered, or the
// live account changed in the meantime. The second half checks the list of all orders, with its
// order and its row objects.
TEST_F(BooksTest, OrdersBooksFollowCancelsAndNeverLandInAnotherAccount) {
    const QString id = PlaceLimit();
    Await(Book().RefreshOrdersAsync());
    ASSERT_EQ(Dock().Pending().Count(), 1);
    EXPECT_EQ(Dock().Pending().Raw(0)->Info().Id, id);

    // An older answer arriving after a newer one does not bring the cancelled order back.
    auto old = Book().RefreshOrdersAsync();
    // The cancel falls between the two requests, and the older one is awaited last. Applying
    // answers simply in order of arrival could put the cancelled order back.
    ASSERT_TRUE(Await(State().Api->CancelOrderAsync(id)).Ok());
    Await(Book().RefreshOrdersAsync());
    Await(std::move(old));
    EXPECT_TRUE(Book().Orders().isEmpty());
    EXPECT_EQ(Dock().Pending().Count(), 0);

    // This order exists on the server, so the held answer is not empty. An empty book after the
    // switch then proves that the answer was refused, not that there was nothing to show.
    PlaceLimit();
    // The answer is held back, so that the switch surely comes first.
    Control("/dev/fault", QStringLiteral(R"({"path":"/api/trade/orders","method":"GET","delayMs":300,"count":1})"));
    auto switched = Book().RefreshOrdersAsync();
    State().LiveAccount = QStringLiteral("999999");
    Await(std::move(switched));
    EXPECT_TRUE(Book().Orders().isEmpty());
    // Back to the signed-in account, so that the answers to the refreshes below belong to the live
    // account again.
    State().LiveAccount = account.Number;

    // The market order supplies the FILLED entry. Together with the cancelled limit and the one
    // still pending, the list now holds each of the three statuses checked below.
    Buy(QStringLiteral("EURUSD"));
    Await(Book().RefreshAllOrdersAsync());
    QStringList statuses;
    for (int i = 0; i < Dock().AllOrders().Count(); ++i)
        statuses << Dock().AllOrders().Raw(i)->Info().Status;
    EXPECT_TRUE(statuses.contains("CANCELLED")) << statuses.join(',').toStdString();
    EXPECT_TRUE(statuses.contains("PENDING"));
    EXPECT_TRUE(statuses.contains("FILLED"));
    // Rows built on a worker come back living on this thread, newest first; unchanged orders keep their rows.
    QList<QObject*> rows;
    // The thread check matters because a QObject belongs to the thread that created it until it is
    // moved. A row left on the worker thread would get its queued signals and events there and not
    // in the window's thread.
    for (int i = 0; i < Dock().AllOrders().Count(); ++i) {
        rows << Dock().AllOrders().Raw(i);
        EXPECT_EQ(rows.last()->thread(), QThread::currentThread());
        if (i > 0)
            EXPECT_GE(Dock().AllOrders().Raw(i - 1)->Info().CreatedAt, Dock().AllOrders().Raw(i)->Info().CreatedAt);
    }
    // Nothing changed on the server since the last refresh, so every pointer has to match at the
    // same index; new objects with equal contents would fail here.
    Await(Book().RefreshAllOrdersAsync());
    ASSERT_EQ(Dock().AllOrders().Count(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(Dock().AllOrders().Raw(i), rows[i]);
}

// Needs no request: the orders are handed straight to ApplyAllOrders. PENDING and REQUOTED both
// count as working orders, while FILLED appears only in the full list.
TEST_F(BooksTest, AllOrdersFetchedElsewhereSplitIntoPendingAndOrdersTabs) {
    auto order = [](const char* id, const char* status, const char* created) {
        OrderInfo o;
        o.Id = id;
        o.Status = status;
        o.CreatedAt = created;
        return o;
    };
    // The input is deliberately out of date order. The pending list keeps the order given, a then
    // c, whereas the full list sorts by creation time: b (3 January), c (2 January), a (1
    // January).
    Book().ApplyAllOrders({order("a", "PENDING", "2026-01-01"), order("b", "FILLED", "2026-01-03"),
                           order("c", "REQUOTED", "2026-01-02")});
    ASSERT_EQ(Book().Orders().size(), 2);
    EXPECT_EQ(Book().Orders()[0].Id, "a");
    EXPECT_EQ(Book().Orders()[1].Id, "c");
    ASSERT_EQ(Dock().AllOrders().Count(), 3);
    EXPECT_EQ(Dock().AllOrders().Raw(0)->Info().Id, "b");  // newest first
    EXPECT_EQ(Dock().AllOrders().Raw(2)->Info().Id, "a");
}

// HistorySeq separates the two kinds of load: a load that replaces the history raises it, a merge
// of newer rows does not.
TEST_F(BooksTest, HistoryLoadsInFullThenAsksOnlyForNewerRows) {
    const QString a = Buy(QStringLiteral("EURUSD"));
    Close(a);
    Await(Book().RefreshHistoryAsync());  // not loaded yet: a full load
    EXPECT_TRUE(State().HistoryLoaded);
    ASSERT_EQ(State().HistoryAll.size(), 1);
    // Fewer rows than the server's cap: the whole history is known, so widening the range fetches nothing.
    EXPECT_LT(State().HistoryCoveredFrom, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    // Kept to tell later whether the second refresh replaced the history or only added to it.
    const quint32 seq = State().HistorySeq;
    // The covered range already starts before 1970, so asking for rows back to 1970 has nothing to
    // fetch and no request is left in flight.
    Await(Book().FetchOlderHistoryAsync(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC)));
    EXPECT_FALSE(State().HistoryOlderInFlight);

    const QString b = Buy(QStringLiteral("USDJPY"));
    Close(b);
    Await(Book().RefreshHistoryAsync());
    EXPECT_EQ(State().HistorySeq, seq);  // merged, not a replacing load
    ASSERT_EQ(State().HistoryAll.size(), 2);
    EXPECT_EQ(State().HistoryAll[0].Id, b);  // newest first
}

// Pins down that the wait runs from the first call and is not restarted by later ones. The calls
// come at 0 and 300 ms; nothing has loaded at 599 ms and the load starts at 600 ms. A timer
// restarted by the second call would fire only at 900 ms.
TEST_F(BooksTest, ReloadsWithin600MsCollapseIntoOne) {
    int changes = 0;
    QObject::connect(&Book(), &ondel::app::Books::HistoryChanged, [&] { ++changes; });
    const quint32 seq = State().HistorySeq;
    Book().ScheduleFullHistoryReload();
    ui.Advance(300);
    Book().ScheduleFullHistoryReload();
    ui.Advance(299);
    EXPECT_EQ(State().HistorySeq, seq);
    ui.Advance(1);
    EXPECT_EQ(State().HistorySeq, seq + 1);
    // The reply needs real time and a running event loop; advancing the test's clock does not
    // bring it in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return State().HistoryLoaded; }, 5000));
    // Moves the clock to 1200 ms, past the time at which the second call could have fired a load
    // of its own. The sequence number must not move again.
    ui.Advance(600);
    EXPECT_EQ(State().HistorySeq, seq + 1);
}

// Sets a closing event against a full load that was requested before it. The event's row has to
// stay, and the older load must not replace it.
TEST_F(BooksTest, CloseEventRowOutdatesALoadUnderWayAndIsConfirmedFromOneSecondEarlier) {
    const QString a = Buy(QStringLiteral("EURUSD"));
    Close(a);
    // Proves that the server has exactly one closed trade to deliver. The full load below thus
    // carries a row that would be visible if it were applied.
    const auto history = Await(State().Api->FetchHistoryAsync(std::nullopt, std::nullopt, std::nullopt));
    ASSERT_TRUE(history.Ok());
    ASSERT_EQ(history.Value().size(), 1);
    // Empties only the local history, so whatever is in it at the end came from the event or from
    // the load.
    State().HistoryAll = {};

    auto full = Book().RefreshHistoryFullAsync();
    // Volume and prices are JSON strings here, not numbers, and the symbol is an object with a
    // name.
    const auto event = ondel::io::JsonDocument::Parse(QStringLiteral(
        R"({"id":"ev-1","symbol":{"name":"GBPUSD"},"side":"BUY","volume":"0.10","openPrice":"1.2","closePrice":"1.3",)"
        R"("openedAt":"2026-12-01T10:00:00.000Z","closedAt":"2026-12-01T11:00:00.000Z","status":"CLOSED"})"));
    ASSERT_TRUE(event.IsValid());
    // Called while the full load is still on its way. Awaiting the load first would let it finish
    // unopposed and test nothing.
    Book().AddClosedToHistory(event.Root());
    Await(std::move(full));
    // The size alone would not tell the two outcomes apart, since the load also brings one row;
    // the id does.
    ASSERT_EQ(State().HistoryAll.size(), 1);
    EXPECT_EQ(State().HistoryAll[0].Id, "ev-1");  // the older full load was discarded
    // The mark takes over the event's closing time exactly as it was sent, as text.
    EXPECT_EQ(State().ClosesFrom, "2026-12-01T11:00:00.000Z");
}

TEST_F(BooksTest, SameHistoryRowComparesWhatTheViewShows) {
    HistoryRow a;
    a.Id = QStringLiteral("1");
    a.ClosedAt = QStringLiteral("2026-01-01T00:00:00Z");
    HistoryRow b = a;
    EXPECT_TRUE(ondel::app::Books::SameHistoryRow(a, b));
    // Each edit changes a single field of a fresh copy, so a failure means that this one field is
    // missing from the comparison. A missing field would let a row with new data pass as unchanged
    // and keep its old line on screen.
    const std::vector<std::function<void(HistoryRow&)>> edits = {
        [](HistoryRow& r) { r.Status = QStringLiteral("voided"); },
        [](HistoryRow& r) { r.RealizedPnl = 1.0; },
        [](HistoryRow& r) { r.LastCloseAt = QStringLiteral("2026-01-02T00:00:00Z"); },
        [](HistoryRow& r) { r.Closes.append(ondel::api::HistoryClose{}); },
        [](HistoryRow& r) { r.EventReason = QStringLiteral("SL"); },
    };
    for (const auto& edit : edits) {
        HistoryRow c = a;
        edit(c);
        EXPECT_FALSE(ondel::app::Books::SameHistoryRow(a, c));
    }
}

// Runs with settings that have a save path, in place of the fixture's default settings.
class BooksLayoutTest : public BooksTest {
protected:
    ondel::settings::TerminalSettings Settings() const override {
        ondel::settings::TerminalSettings s;
        // The process id in the file name keeps test processes that run at the same time from
        // sharing one settings file.
        s.SavePath = QDir::temp().filePath(QStringLiteral("books-layout-%1.json").arg(QCoreApplication::applicationPid()));
        return s;
    }
};

// The danger lies in the direction of the copy: when columns are bound, the stored layout has to
// go into the view, and the view's current layout must not overwrite the stored one. The two final
// checks cover one side each.
TEST_F(BooksLayoutTest, SavedColumnLayoutsAreRestoredNotWiped) {
    auto layout = Dock().PositionsLayout();
    const auto defaults = layout->Save();
    // Any width other than the current one will do; the assertion below makes sure that the saved
    // form really differs from the default, as otherwise the test could not fail.
    layout->Columns().Raw(1)->SetWidth(layout->Columns().Raw(1)->Width() + 37);
    const auto saved = layout->Save();
    ASSERT_NE(saved, defaults);
    State().Settings.TableColumns.insert(layout->Name(), saved);
    layout->Load(std::nullopt);

    Book().BindColumns();
    EXPECT_EQ(layout->Save(), saved);
    EXPECT_EQ(State().Settings.TableColumns.value(layout->Name()), saved);
}

// Builds a closed 0.10 lot buy in which only the parameters vary. The ticket is 7 for all rows, so
// they are told apart by id. Both profit fields get the same value, and the opening time is 09:00,
// before the closing times the tests use on that day.
HistoryRow BookRow(const char* id, const char* symbol, const char* closedAt, double pnl, const char* status = "closed") {
    HistoryRow r;
    r.Id = id;
    r.Ticket = 7;
    r.Symbol = symbol;
    r.IsBuy = true;
    r.Volume = 0.1;
    r.OpenPrice = 1.1;
    r.ClosePrice = 1.2;
    r.RealizedPnl = pnl;
    r.ClosedPnl = pnl;
    r.OpenedAt = QStringLiteral("2026-12-01T09:00:00.000Z");
    r.ClosedAt = closedAt;
    r.Status = status;
    return r;
}

// A voided row is shown in the list but left out of the totals. With 50 closed and 900 voided, the
// list has two lines, yet the totals hold one deal worth 50.
TEST_F(BooksTest, HistoryRangeShowsVoidedRowsButNeverCountsThem) {
    State().HistoryLoaded = true;
    Book().SetHistory(QList<HistoryRow>{BookRow("a", "EURUSD", "2026-12-01T10:00:00.000Z", 50),
                                        BookRow("b", "EURUSD", "2026-12-01T11:00:00.000Z", 900, "voided")});
    Book().ApplyHistoryRange(QStringLiteral("ALL"));
    EXPECT_EQ(Dock().History().Count(), 2);
    auto* kept = Dock().History().Raw(0);
    EXPECT_EQ(State().HistoryTotalsDeals.size(), 1);
    EXPECT_DOUBLE_EQ(State().HistoryTotalsDeals[0].RealizedPnl, 50);
    EXPECT_TRUE(Dock().HistorySummary().contains("NET")) << Dock().HistorySummary().toStdString();
    EXPECT_EQ(Dock().HistorySymbols().Count(), 2);  // "ALL" and EURUSD

    // A rebuild keeps the row objects of unchanged rows.
    Book().ApplyHistoryRange(QStringLiteral("ALL"));
    EXPECT_EQ(Dock().History().Raw(0), kept);

    // The filter names a symbol that no row has. Emptying the book then has to put the filter back
    // to "ALL", or the tab would stay filtered by a symbol that can no longer be chosen.
    Dock().SetHistorySymbol(QStringLiteral("GBPUSD"));
    Book().SetHistory(QList<HistoryRow>{});
    EXPECT_EQ(Dock().History().Count(), 0);
    EXPECT_EQ(Dock().HistorySymbol(), "ALL");  // the filter's symbol left the book
    EXPECT_EQ(Dock().HistorySummary(), "no closed trades in this range");
    EXPECT_TRUE(Dock().HistoryNet().isEmpty());
}

// A window closed while an older page of history is on its way: the answer (cancelled with the client) finds the
// service gone and leaves its memory alone. The fault shows under a memory checker.
TEST_F(BooksTest, OlderHistoryArrivingAfterTheServiceClosedTouchesNothing) {
    // The sign-in's first load was bounded: the history is known from today only.
    State().HistoryCoveredFrom = QDateTime::currentDateTimeUtc();
    // Asking for "ALL" when only today onwards is known makes Books request the older part, and
    // that request is the one left hanging.
    Book().SetHistory(QList<HistoryRow>{BookRow("a", "EURUSD", "2026-12-01T10:00:00.000Z", 50)});
    Book().ApplyHistoryRange(QStringLiteral("ALL"));
    // Without a request in flight, the rest of the test would pass without testing anything, so
    // this has to be an ASSERT.
    ASSERT_TRUE(State().HistoryOlderInFlight);
    // From here on Book() and State() must not be used, as both reach into the service that was
    // just destroyed.
    service.reset();
    // Runs the event loop for a moment, so that the waiting coroutine gets its chance to resume
    // after the service is gone.
    QTest::qWait(50);
}

// A line keeps its object while its row is unchanged: rows shared from the book, a newer page merged in,
// the same rows parsed anew. A changed row gets a new line with its new figures.
TEST_F(BooksTest, HistoryLinesKeepTheirObjectsUntilTheirRowChanges) {
    // A reference to the dock's own list, so it shows the current lines after each SetHistory
    // below.
    const auto& lines = Dock().History();
    Book().SetHistory(QList<HistoryRow>{BookRow("a", "EURUSD", "2026-12-01T10:00:00.000Z", 50),
                                        BookRow("b", "EURUSD", "2026-12-01T11:00:00.000Z", 60)});
    ASSERT_EQ(lines.Count(), 2);
    // Lines are newest first: b closed at 11:00 and comes before a at 10:00. After the first
    // comparison these pointers are still only compared, never followed, since a replaced line may
    // no longer exist.
    auto* b = lines.Raw(0);
    auto* a = lines.Raw(1);

    // The newer row c goes on top and pushes the others down by one, so b is now expected at 1 and
    // a at 2, with the same objects.
    Book().SetHistory(ondel::trading::HistoryMerge::Merge(
        State().HistoryAll, QList<HistoryRow>{BookRow("c", "EURUSD", "2026-12-01T12:00:00.000Z", 70)}));
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Raw(1), b);
    EXPECT_EQ(lines.Raw(2), a);
    auto* c = lines.Raw(0);

    // All three rows are built again from scratch and passed in another order. Only b differs, 65
    // instead of 60, so only its line may be replaced; reuse has to depend on a row's contents,
    // not on its place or its address.
    Book().SetHistory(QList<HistoryRow>{BookRow("a", "EURUSD", "2026-12-01T10:00:00.000Z", 50),
                                        BookRow("b", "EURUSD", "2026-12-01T11:00:00.000Z", 65),
                                        BookRow("c", "EURUSD", "2026-12-01T12:00:00.000Z", 70)});
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines.Raw(0), c);
    EXPECT_NE(lines.Raw(1), b);
    EXPECT_DOUBLE_EQ(lines.Raw(1)->Info().RealizedPnl.value_or(0), 65);
    EXPECT_EQ(lines.Raw(2), a);

    Book().ApplyHistoryRange(QStringLiteral("ALL"));
    EXPECT_EQ(lines.Raw(0), c);
    EXPECT_EQ(lines.Raw(2), a);
}

// Year-first dates may use dashes, dots or slashes, with blanks around them ignored, while
// day-first dates are read only with dots. "03/04/2026" could mean 3 April or 4 March, so it gives
// no date rather than a guess.
TEST_F(BooksTest, CustomRangeDaysReadOnlyTheListedForms) {
    const struct {
        const char* text;
        std::optional<QDate> day;
    } cases[] = {
        {"2026-03-04", QDate(2026, 3, 4)}, {" 2026.03.04 ", QDate(2026, 3, 4)}, {"2026/03/04", QDate(2026, 3, 4)},
        {"04.03.2026", QDate(2026, 3, 4)}, {"03/04/2026", std::nullopt},        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ondel::app::Books::HistoryDay(QString::fromLatin1(c.text)), c.day);
    }
}

// Spreadsheets read a cell that begins with = or + as a formula, so such text gets a leading
// apostrophe. Quotes inside a text cell are doubled, as CSV requires. Both a symbol and a closing
// time are tried, since the rule has to hold for every text column.
TEST_F(BooksTest, HistoryCsvQuotesTextAndDefusesFormulaCells) {
    Book().SetHistory(QList<HistoryRow>{BookRow("a", "=HYPERLINK(\"http://x\")", "2026-12-01T10:00:00.000Z", -5),
                                        BookRow("b", "EURUSD", "+1", 5)});
    Book().ApplyHistoryRange(QStringLiteral("ALL"));
    const QStringList lines = Book().HistoryCsv().split(QStringLiteral("\r\n"));
    // The layout relied on here is a title, the column names, one line for each of the two trades,
    // and then a closing line at index 4.
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("\"# ")) << lines[0].toStdString();  // the one writer quotes every text cell
    EXPECT_EQ(lines[1], "ticket,symbol,side,lots,open,close,swap,commission,pnl,closed_utc,reason");
    const QString all = lines.join('\n');
    EXPECT_TRUE(all.contains(R"x("'=HYPERLINK(""http://x"")")x")) << all.toStdString();
    EXPECT_TRUE(all.contains(R"x("'+1")x")) << all.toStdString();
    // Looks for a formula that follows a comma directly, which would mean a cell was written
    // without quotes and apostrophe.
    EXPECT_FALSE(all.contains(",=")) << all.toStdString();
    EXPECT_TRUE(lines[4].startsWith("\"# ")) << lines[4].toStdString();
}

// The CSV lists the rows as the page and the workbook do, whatever the tab's sort: trades oldest first, then the voided.
TEST_F(BooksTest, HistoryCsvListsTradesOldestFirstThenTheVoided) {
    Book().SetHistory(QList<HistoryRow>{BookRow("c", "CCC", "2026-12-01T12:00:00.000Z", 5),
                                        BookRow("v", "VVV", "2026-12-01T11:00:00.000Z", 9, "voided"),
                                        BookRow("a", "AAA", "2026-12-01T10:00:00.000Z", -5)});
    // Sorting by symbol in descending order would put VVV first if the export followed the tab.
    // The expected order is AAA (10:00), CCC (12:00), then VVV, which comes last because it is
    // voided although it closed before CCC.
    for (const char* sort : {"", "symbol:desc", "pl:asc"}) {
        SCOPED_TRACE(sort);
        Book().SetHistorySort(QString::fromLatin1(sort));
        QStringList symbols;
        // Skips the title and the column names. Lines with fewer than 11 cells are not trades and
        // are left out below. Splitting at commas is enough because no cell in these rows contains
        // one.
        for (const QString& line : Book().HistoryCsv().split(QStringLiteral("\r\n")).mid(2)) {
            const QStringList cells = line.split(u',');
            if (cells.size() >= 11)
                symbols.append(cells[1]);
        }
        EXPECT_EQ(symbols, (QStringList{"\"AAA\"", "\"CCC\"", "\"VVV\""}));
    }
}

// Uses LedgerVersion and row pointers to show that a new movement adds a row without rebuilding
// the rest.
TEST_F(BooksTest, BalanceTabKeepsUnchangedRowsAndAddsNewMovements) {
    Await(Book().RefreshBalanceAsync());
    ASSERT_GE(Dock().Balance().Count(), 1);  // the opening deposit
    const int before = Dock().Balance().Count();
    auto* first = Dock().Balance().Raw(0);
    const quint32 version = State().LedgerVersion;

    Control("/dev/balance", QStringLiteral(R"({"account":"%1","amount":250,"type":"DEPOSIT","note":"top up"})").arg(account.Number));
    Await(Book().RefreshBalanceAsync());
    ASSERT_EQ(Dock().Balance().Count(), before + 1);
    EXPECT_EQ(State().LedgerVersion, version + 1);
    // The new movement may shift the old row, so it is searched for in the whole list instead of
    // being expected at index 0.
    bool keptFirst = false;
    for (int i = 0; i < Dock().Balance().Count(); ++i)
        keptFirst = keptFirst || Dock().Balance().Raw(i) == first;
    EXPECT_TRUE(keptFirst);

    // An answer older than one already applied is dropped.
    auto old = Book().RefreshBalanceAsync();
    Control("/dev/balance", QStringLiteral(R"({"account":"%1","amount":-50,"type":"WITHDRAWAL"})").arg(account.Number));
    Await(Book().RefreshBalanceAsync());
    Await(std::move(old));
    // Two movements were added, the deposit and the withdrawal. Had the older answer been applied
    // last, the withdrawal would be missing and the count would be before + 1.
    EXPECT_EQ(State().CashLedger.size(), before + 2);
}

// The log refuses lines it already has, leaves out connection messages, and keeps at most 200
// lines.
TEST_F(BooksTest, AuditMergesOnceAndDropsNetworkLines) {
    ondel::api::AuditRow fill;
    fill.Id = QStringLiteral("1");
    fill.At = QStringLiteral("2026-12-01T10:00:00Z");
    fill.Message = QStringLiteral("Order filled: EURUSD BUY 0.10");
    ondel::api::AuditRow net = fill;
    net.Id = QStringLiteral("2");
    net.Message = QStringLiteral("Price stream disconnected");
    Book().MergeAudit({fill, net});
    // The same two rows again: the fill is recognised as already merged, and the connection
    // message is dropped both times.
    Book().MergeAudit({fill, net});
    ASSERT_EQ(Dock().Log().Count(), 1);
    EXPECT_EQ(Dock().Log().At(0).Source, "server");

    QList<ondel::api::AuditRow> many;
    // These rows carry no id, so a missing id must not count as a duplicate: if it did, only one
    // of them would be added. They run from 00:00 to 04:09 on 1 November, all earlier than the
    // fill.
    for (int i = 0; i < 250; ++i) {
        ondel::api::AuditRow r;
        r.At = QDateTime(QDate(2026, 11, 1), QTime(0, 0), Qt::UTC).addSecs(i * 60).toString(Qt::ISODate);
        r.Message = QStringLiteral("Order modified %1").arg(i);
        many.append(r);
    }
    Book().MergeAudit(many);
    // The 250 rows and the fill make 251 lines, of which 200 remain. The fill is the newest and
    // has to stay on top, although it was merged first.
    EXPECT_EQ(Dock().Log().Count(), 200);
    EXPECT_EQ(Dock().Log().At(0).Message, fill.Message);  // newest first
}

TEST_F(BooksTest, AccountPanelFollowsTradesTicksAndBalanceEvents) {
    Await(Book().RefreshAccountAsync());
    ASSERT_TRUE(State().Account.has_value());
    ASSERT_TRUE(State().LastSummary.has_value());
    // With no open position there is no floating profit, so equity is balance plus credit. No
    // margin is in use either, so there is nothing to divide by and the margin level is marked as
    // absent.
    EXPECT_DOUBLE_EQ(State().LastSummary->Equity, State().Account->Balance + State().Account->Credit());
    EXPECT_FALSE(State().LastSummary->HasMarginLevel);
    // Names are stored under the host in lower case, a bar and the account number, so equal
    // account numbers on different hosts do not collide.
    EXPECT_EQ(State().Settings.AccountNames.value(Host().toLower() + "|" + account.Number), "Test Trader");

    Buy(QStringLiteral("EURUSD"));
    Await(Book().RefreshPositionsAsync());
    // Live, the position is priced by the quote the window holds: its margin counts at once.
    EXPECT_EQ(State().LastSummary->UnpricedPositions, 0);
    EXPECT_GT(State().LastSummary->UsedMargin, 0);

    // The market moves up: the tick reaches the panel through the stream and the flush.
    ASSERT_FALSE(Book().Positions().isEmpty());
    // The new quote is derived from the opening price, so the test does not depend on the server's
    // starting price. If the position opened at 1.10000, the bid becomes 1.10500, and a buy, which
    // is valued at the bid, shows a profit.
    const double open = Book().Positions()[0].OpenPrice;
    Control("/dev/market", QStringLiteral(R"({"symbol":"EURUSD","bid":%1,"ask":%2})").arg(open + 0.0050, 0, 'f', 5).arg(open + 0.0051, 0, 'f', 5));
    ASSERT_TRUE(UntilAdvancing([&] { return State().LastSummary->FloatingPnl > 0; })) << State().LastSummary->FloatingPnl;
    EXPECT_EQ(State().LastSummary->UnpricedPositions, 0);
    EXPECT_GT(State().LastSummary->UsedMargin, 0);
    EXPECT_GT(State().LastSummary->FloatingPnl, 0);

    // A balance change recalculates the panel exactly once and within the call itself, as nothing
    // is awaited before the check.
    const qint64 requests = State().PanelRecomputes;
    Book().SetBalance(State().Account->Balance + 100);
    EXPECT_EQ(State().PanelRecomputes, requests + 1);
    EXPECT_DOUBLE_EQ(State().LastSummary->Balance, State().Account->Balance);

    // An account answer that lands after a switch never sets the other account's figures.
    const double balance = State().Account->Balance;
    // The local balance is now 100 above the server's, because SetBalance changed only this side.
    // If the late answer were applied, the balance would visibly drop back.
    Control("/dev/fault", QStringLiteral(R"({"path":"/api/trade/me","method":"GET","delayMs":300,"count":1})"));
    auto late = Book().RefreshAccountAsync();
    State().LiveAccount = QStringLiteral("999999");
    Await(std::move(late));
    EXPECT_DOUBLE_EQ(State().Account->Balance, balance);
}

// Known codes become words, and an unknown one such as "90D" is passed through as it is. For
// CUSTOM, each end is read as a date and rewritten year first; an end that is empty or unreadable
// turns into "start" or "now". An empty symbol means no filter, just like "ALL".
TEST(BooksStatement, PeriodTextNamesTheRangeAndTheSymbolFilter) {
    const struct {
        const char *range, *from, *to, *symbol, *period;
    } cases[] = {
        {"ALL", "", "", "ALL", "all time"},
        {"1D", "", "", "", "today"},
        {"1W", "", "", "ALL", "last week"},
        {"1M", "", "", "ALL", "last month"},
        {"3M", "", "", "ALL", "last 3 months"},
        {"6M", "", "", "ALL", "last 6 months"},
        {"WEEK", "", "", "ALL", "WEEK"},
        {"90D", "", "", "ALL", "90D"},
        {"CUSTOM", "2026-03-04", "05.03.2026", "ALL", "2026-03-04 to 2026-03-05"},
        {"CUSTOM", "03/04/2026", "", "ALL", "start to now"},
        {"CUSTOM", "", "2026.03.05", "EURUSD", "start to 2026-03-05 \u00B7 EURUSD"},
        {"1M", "", "", "GBPUSD", "last month \u00B7 GBPUSD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        // The expected texts contain a middle dot, which is more than one byte in UTF-8. Reading
        // them as Latin-1 would split it into separate characters.
        EXPECT_EQ(ondel::app::Books::StatementPeriod(QString::fromUtf8(c.range), QString::fromUtf8(c.from),
                                                     QString::fromUtf8(c.to), QString::fromUtf8(c.symbol)),
                  QString::fromUtf8(c.period));
    }
}

// The statement of the range on screen: its deal rows, the server's period summary with the initial funding and
// the cash flow while all symbols are shown, none of that under a symbol filter, and nothing without an account.
TEST_F(BooksTest, StatementCarriesThePeriodSummaryOnlyWhenAllSymbolsAreShown) {
    // A window that never signed in holds no account: no statement.
    Rebuild();
    EXPECT_FALSE(Await(Book().BuildStatementAsync()).has_value());
    GoLive();

    Await(Book().RefreshAccountAsync());
    ASSERT_TRUE(State().Account.has_value());
    vm->SetAccountNumber(account.Number);
    State().BrokerDisplayName = QStringLiteral("Acme Markets");
    // The note, not the type, is what sets this movement apart: its 500 is expected as the initial
    // balance, while the 250 deposit below appears only in the cash flow.
    Control("/dev/balance", QStringLiteral(R"({"account":"%1","amount":500,"type":"ADJUSTMENT",)"
                                           R"("note":"Initial balance on account creation"})").arg(account.Number));
    Control("/dev/balance", QStringLiteral(R"({"account":"%1","amount":250,"type":"DEPOSIT","note":"top up"})")
                                .arg(account.Number));
    // One closed trade for each symbol, so the filter further down has something to leave out.
    for (const char* symbol : {"EURUSD", "USDJPY"})
        Close(Buy(QString::fromLatin1(symbol)));
    Await(Book().RefreshHistoryAsync());
    Book().ApplyHistoryRange(QStringLiteral("ALL"));
    ASSERT_EQ(Dock().History().Count(), 2);

    auto statement = Await(Book().BuildStatementAsync());
    ASSERT_TRUE(statement.has_value());
    const auto& head = statement->Head();
    EXPECT_EQ(head.Broker, "Acme Markets");
    EXPECT_EQ(head.Account, account.Number);
    EXPECT_EQ(head.Name, "TEST TRADER");  // as the window shows the holder
    EXPECT_EQ(head.Period, "all time");
    EXPECT_EQ(head.Currency, "USD");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$")).match(head.GeneratedUtc).hasMatch())
        << head.GeneratedUtc.toStdString();
    EXPECT_EQ(statement->Rows().size(), 2);
    EXPECT_EQ(statement->TradeCount(), 2);
    ASSERT_TRUE(statement->Summary().has_value());
    EXPECT_DOUBLE_EQ(statement->Summary()->InitialBalance, 500);
    QStringList flow;
    for (const auto& t : statement->Summary()->CashFlow)
        flow.append(t.Note);
    EXPECT_TRUE(flow.contains("top up")) << flow.join(" | ").toStdString();
    EXPECT_TRUE(flow.contains("Initial balance on account creation")) << flow.join(" | ").toStdString();
    // The summary the statement carries is the one the dock shows.
    EXPECT_EQ(State().HistorySummaryKey, Book().HistorySummaryKey());
    EXPECT_FALSE(Dock().HistoryFundsParts().isEmpty());

    // A blank broker name falls back to the brand's.
    State().BrokerDisplayName = QStringLiteral("  ");
    // BuildStatement works from what is already held and asks the server for nothing, so it
    // returns at once without being awaited.
    EXPECT_EQ(Book().BuildStatement()->Head().Broker, ondel::app::Brand::Current().Name);

    // Under a symbol filter: that symbol's deals, no summary part, the symbol in the title.
    Dock().SetHistorySymbol(QStringLiteral("EURUSD"));
    Book().ApplyHistoryRange(QStringLiteral("ALL"));
    statement = Await(Book().BuildStatementAsync());
    ASSERT_TRUE(statement.has_value());
    EXPECT_EQ(statement->Head().Period, "all time \u00B7 EURUSD");
    ASSERT_EQ(statement->Rows().size(), 1);
    EXPECT_EQ(statement->Rows()[0].Symbol, "EURUSD");
    // Deposits and the initial balance belong to the whole account and not to one symbol, so the
    // summary is left out entirely.
    EXPECT_FALSE(statement->Summary().has_value());

    // With the server gone the statement is built from what is held.
    Dock().SetHistorySymbol(QStringLiteral("ALL"));
    Book().ApplyHistoryRange(QStringLiteral("ALL"));
    // Stopped only after the filter is back on "ALL", as that is the case in which a summary would
    // be requested. The request now fails, and both trades still have to be in the statement.
    server->Stop();
    statement = Await(Book().BuildStatementAsync());
    ASSERT_TRUE(statement.has_value());
    EXPECT_EQ(statement->Rows().size(), 2);
}

// A history refresh that lands while the statement waits for its period summary still leaves the summary in.
TEST_F(BooksTest, AStatementKeepsItsSummaryWhenTheHistoryRefreshesMeanwhile) {
    Await(Book().RefreshAccountAsync());
    ASSERT_TRUE(State().Account.has_value());
    vm->SetAccountNumber(account.Number);
    Close(Buy(QStringLiteral("EURUSD")));
    Await(Book().RefreshHistoryAsync());
    Book().ApplyHistoryRange(QStringLiteral("ALL"));
    ASSERT_EQ(Dock().History().Count(), 1);

    // Holds back a single summary answer for 900 ms, which leaves room for a trade and a history
    // refresh while the statement is waiting.
    Control("/dev/fault", QStringLiteral(R"({"path":"/api/trade/summary","delayMs":900,"count":1})"));
    // The outer optional tells whether the task has finished, the inner one whether it produced a
    // statement.
    std::optional<std::optional<ondel::trading::StatementExport>> statement;
    // The book and the target are passed as parameters, not captured. The lambda object is
    // destroyed at the end of this statement while the coroutine is still suspended, so captures
    // would be gone when it resumes.
    auto building = [](ondel::app::Books& book, auto& into) -> QCoro::Task<void> {
        into = co_await book.BuildStatementAsync();
    }(Book(), statement);
    // Gives the statement time to send its request, but stays well below the 900 ms, so the answer
    // is still outstanding when the trade follows.
    QTest::qWait(150);
    const quint32 version = State().HistoryVersion;
    Close(Buy(QStringLiteral("USDJPY")));
    Await(Book().RefreshHistoryAsync());
    ASSERT_NE(State().HistoryVersion, version) << "the refresh landed while the summary was on its way";
    ASSERT_TRUE(QTest::qWaitFor([&] { return statement.has_value(); }, 5000));
    ASSERT_TRUE(statement->has_value());
    EXPECT_TRUE((*statement)->Summary().has_value());
}

// A failed request must not look like an empty ledger: the rows, the version and the line objects
// stay as they were until a request succeeds.
TEST_F(BooksTest, FailedTransactionsRequestKeepsThePreviousLedger) {
    Await(Book().RefreshAccountAsync());
    Await(Book().RefreshBalanceAsync());
    const auto ledger = State().CashLedger;
    ASSERT_FALSE(ledger.isEmpty());
    const quint32 version = State().LedgerVersion;
    auto* first = Dock().Balance().Raw(0);

    // The server now has one movement more than the client, so a request that got through by
    // mistake would change the ledger.
    Control("/dev/balance", QStringLiteral(R"({"account":"%1","amount":250,"type":"DEPOSIT"})").arg(account.Number));
    // Two failures are set up: one for the refresh below and one for the ledger request made while
    // the statement is built. The last refresh then succeeds and brings the deposit.
    Control("/dev/fault", QStringLiteral(R"({"path":"/api/trade/transactions","status":500,"count":2})"));
    Await(Book().RefreshBalanceAsync());
    EXPECT_EQ(State().CashLedger, ledger);
    EXPECT_EQ(State().LedgerVersion, version);
    ASSERT_EQ(Dock().Balance().Count(), ledger.size());
    EXPECT_EQ(Dock().Balance().Raw(0), first);

    // The statement still comes, from the ledger held.
    EXPECT_TRUE(Await(Book().BuildStatementAsync()).has_value());
    EXPECT_EQ(State().CashLedger, ledger);

    Await(Book().RefreshBalanceAsync());
    EXPECT_EQ(State().CashLedger.size(), ledger.size() + 1);
}

// The host is trimmed, cut at its first dot and put in upper case. With a leading dot the first
// label would be empty, so the whole host is used, as it is for a name without dots.
TEST(BooksBrand, FallbackIsTheHostsFirstLabel) {
    const std::pair<const char*, const char*> cases[] = {
        {" trade.acme.com ", "TRADE"}, {".acme.com", ".ACME.COM"}, {"localhost", "LOCALHOST"}};
    for (const auto& [host, label] : cases)
        EXPECT_EQ(ondel::app::Books::BrandFallback(QString::fromLatin1(host)), QString::fromLatin1(label)) << host;
}

}  // namespace
