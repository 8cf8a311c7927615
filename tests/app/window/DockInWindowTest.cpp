// The positions dock of the live window over the dev server: trades opened on the server appear as rows,
// tick in place, group by symbol, close in part into a history line with its closes, and the journal shows
// what happened. The market is held still; every price comes from the test through the server.
#include "WindowFixture.h"
#include "shared_ui/ThemeService.h"
#include "support/QuickClick.h"

#include "app/services/OrderSend.h"
#include "app/services/PositionCloses.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/HistoryRowViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionGroupViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared/async/Clock.h"
#include "app/viewmodels/ColumnDef.h"
#include "app/viewmodels/TableLayout.h"
#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/views/PositionsPanelBase.h"
#include "app/window/WindowActions.h"
#include "shared/api/ApiClient.h"
#include "shared/client/CrashGuard.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/Json.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

// The service's clock ahead of the wall clock; timers and posted work run on the Qt event loop as in the program.
class AheadClock final : public async::Dispatcher, public async::Clock {
public:
    void Post(std::function<void()> action) override { async::QtDispatcher::Instance().Post(std::move(action)); }
    async::TimerHandle Schedule(qint64 delayMs, std::function<void()> action) override {
        return async::QtDispatcher::Instance().Schedule(delayMs, std::move(action));
    }
    const async::Clock& Time() const override { return *this; }
    qint64 MonotonicMs() const override { return async::SystemClock::Instance().MonotonicMs(); }
    QDateTime UtcNow() const override { return async::SystemClock::Instance().UtcNow().addMSecs(AheadMs); }
    qint64 AheadMs = 0;
};

class DockInWindow : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The same server with the market held still.
        server->Stop();
        server = std::make_unique<DevServerProcess>(QStringList{QStringLiteral("--seed"), SeedPath(), QStringLiteral("--always-open"),
                                                                QStringLiteral("--tick-ms"), QStringLiteral("0")});
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
        control.SetHost(Host());
        Quote("EURUSD", 1.09990, 1.10000);
        Quote("GBPUSD", 1.26990, 1.27000);
    }

    void Quote(const char* symbol, double bid, double ask) {
        const auto body = QStringLiteral(R"({"symbol":"%1","bid":%2,"ask":%3})")
                              .arg(QString::fromLatin1(symbol))
                              .arg(bid, 0, 'f', 5)
                              .arg(ask, 0, 'f', 5);
        const auto r = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(QStringLiteral("/dev/market"), io::ParseJson(body.toUtf8())));
        ASSERT_EQ(r.Status(), 200) << body.toStdString();
    }
    void Buy(const char* symbol, double volume, double reference) {
        trading::PreparedOrder order;
        order.Symbol = QString::fromLatin1(symbol);
        order.Side = QStringLiteral("BUY");
        order.Type = QStringLiteral("MARKET");
        order.Volume = volume;
        order.Reference = reference;
        order.Digits = 5;
        const auto sent = QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(order));
        ASSERT_TRUE(sent.second) << sent.first.toStdString();
    }
    app::DockViewModel& Dock() { return *window->Vm().Dock(); }
    QQuickItem* Named(const QString& name, QQuickItem* under = nullptr) {
        return FindIn(under ? under : window->Window()->contentItem(), name);
    }
    void Click(QQuickItem* item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier,
                          ondel::test::PlacedCentre(item));
    }
    QStringList PositionIds(const QString& symbol) {
        QStringList out;
        for (int i = 0; i < Dock().Positions().Count(); ++i)
            if (const auto* p = Dock().Positions().Raw(i); p->Symbol() == symbol)
                out << p->Id();
        return out;
    }

    api::ApiClient control;
    // Outlives the window: the fixture's tear-down closes it first.
    AheadClock clock;
};

// The positions view the trader picks is the window's from then on: written to the settings file at once, and
// shown again by the next window (a restart).
TEST_F(DockInWindow, ThePickedPositionsViewIsKeptInTheFileAndOverARestart) {
    Open();
    ASSERT_TRUE(SignIn());
    EXPECT_EQ(Dock().PositionsView(), "BySymbol");
    QQuickItem* chooser = Named(QStringLiteral("ViewChooser"));
    ASSERT_TRUE(chooser);
    Click(chooser);
    QQuickItem* flat = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (flat = Named(QStringLiteral("Option1"))) != nullptr && flat->width() > 0; }, 3000));
    ASSERT_EQ(chooser->property("model").toStringList().value(1), "Flat");
    Click(flat);
    EXPECT_EQ(Dock().PositionsView(), "Flat");
    io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5));
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(io::ParseJson(file.readAll())["PositionsView"].String(), "Flat");

    QSignalSpy closed(window.get(), &app::MainWindow::Closed);
    window->Close();
    ASSERT_TRUE(closed.count() > 0 || closed.wait(10000));
    io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5));
    Open();
    EXPECT_EQ(Dock().PositionsView(), "Flat");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Named(QStringLiteral("ViewChooser"))->property("displayText").toString() == u"Flat"; }, 3000));
}

TEST_F(DockInWindow, ServerTradesTickGroupAndCloseInPartIntoHistory) {
    Open();
    ASSERT_TRUE(SignIn());
    Dock().SetPositionsView(QStringLiteral("Flat"));
    Buy("EURUSD", 1, 1.10000);
    Buy("EURUSD", 2, 1.10000);
    Buy("GBPUSD", 1, 1.27000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dock().Positions().Count() == 3; }, 10000)) << Dock().Positions().Count();
    const QStringList euro = PositionIds(QStringLiteral("EURUSD"));
    ASSERT_EQ(euro.size(), 2);
    const QString gbp = PositionIds(QStringLiteral("GBPUSD")).value(0);

    // Flat: one row per trade; a server tick changes the row in place.
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = Named(QStringLiteral("PositionRow_") + euro[0])) != nullptr; }, 5000));
    QSignalSpy resets(Dock().PositionsModel(), &QAbstractItemModel::modelReset);
    Quote("EURUSD", 1.10120, 1.10130);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Dock().Positions().Raw(0)->Current() != u"1.09990"; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (int i = 0; i < Dock().Positions().Count(); ++i)
            if (Dock().Positions().Raw(i)->Id() == euro[0])
                return Dock().Positions().Raw(i)->Current() == u"1.10120";
        return false;
    }, 5000));
    EXPECT_EQ(Named(QStringLiteral("PositionRow_") + euro[0]), row) << "a tick refreshes the row, it does not rebuild it";
    // Its cells on screen show both live texts of the tick, the price and the P/L.
    const app::PositionRowViewModel* ticked = nullptr;
    for (int i = 0; i < Dock().Positions().Count(); ++i)
        if (Dock().Positions().Raw(i)->Id() == euro[0])
            ticked = Dock().Positions().Raw(i);
    ASSERT_TRUE(ticked);
    const auto shows = [](QQuickItem* under, const QString& text) {
        QList<QQuickItem*> items{under};
        while (!items.isEmpty()) {
            QQuickItem* item = items.takeLast();
            if (item->isVisible() && item->property("text").toString() == text)
                return true;
            items += item->childItems();
        }
        return false;
    };
    const QString pl = ticked->PlUsd();
    EXPECT_FALSE(pl.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(row, QStringLiteral("1.10120")) && shows(row, pl); }, 3000)) << pl.toStdString();
    EXPECT_EQ(resets.size(), 0);

    // By symbol: the two euro trades sit under one header that opens and closes; the single pound trade shows its row.
    Dock().SetPositionsView(QStringLiteral("BySymbol"));
    QQuickItem* header = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (header = Named(QStringLiteral("GroupHeader"), Named(QStringLiteral("Group_EURUSD")))) != nullptr; }, 5000));
    EXPECT_TRUE(Named(QStringLiteral("PositionRow_") + gbp));
    const bool openAtFirst = Named(QStringLiteral("PositionRow_") + euro[1]) != nullptr;
    // A row counts as shown exactly while a row of the view stands for it: the flat view's rows are gone.
    const auto rowOf = [&](const QString& id) -> const app::PositionRowViewModel* {
        for (int i = 0; i < Dock().Positions().Count(); ++i)
            if (Dock().Positions().Raw(i)->Id() == id)
                return Dock().Positions().Raw(i);
        return nullptr;
    };
    const auto shownAsOnScreen = [&] {
        for (const QString& id : QStringList{euro[0], euro[1], gbp})
            if (!rowOf(id) || rowOf(id)->Shown() != (Named(QStringLiteral("PositionRow_") + id) != nullptr))
                return false;
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(shownAsOnScreen, 3000));
    EXPECT_TRUE(rowOf(gbp)->Shown());
    Click(header);
    EXPECT_TRUE(QTest::qWaitFor([&] { return (Named(QStringLiteral("PositionRow_") + euro[1]) != nullptr) != openAtFirst; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor(shownAsOnScreen, 3000));
    Click(header);
    EXPECT_TRUE(QTest::qWaitFor([&] { return (Named(QStringLiteral("PositionRow_") + euro[1]) != nullptr) == openAtFirst; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor(shownAsOnScreen, 3000));

    // Half of the 2-lot trade closes in two steps: the row keeps 1 lot.
    QString twoLots;
    for (int i = 0; i < Dock().Positions().Count(); ++i)
        if (Dock().Positions().Raw(i)->Lots() == u"2.00")
            twoLots = Dock().Positions().Raw(i)->Id();
    ASSERT_TRUE(euro.contains(twoLots));
    for (int i = 0; i < 2; ++i) {
        const auto outcome = QCoro::waitFor(window->Market().Closes().ClosePositionByIdAsync(twoLots, 0.5));
        ASSERT_TRUE(outcome.second) << outcome.first.toStdString();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (int i = 0; i < Dock().Positions().Count(); ++i)
            if (Dock().Positions().Raw(i)->Id() == twoLots)
                return Dock().Positions().Raw(i)->Lots() == u"1.00";
        return false;
    }, 5000)) << [&] {
        QString lots;
        for (int i = 0; i < Dock().Positions().Count(); ++i)
            lots += Dock().Positions().Raw(i)->Id() + QLatin1Char('=') + Dock().Positions().Raw(i)->Lots() + QLatin1Char(' ');
        return lots.toStdString();
    }();
    // The history lists each close of it as its own deal line.
    Click(Named(QStringLiteral("Tab_HISTORY")));
    const auto closesOf = [&] {
        QList<app::HistoryRowViewModel*> out;
        for (int i = 0; i < Dock().HistoryLines().Count(); ++i)
            if (auto* line = Dock().HistoryLines().Raw(i); !line->IsChild() && line->Info().Id == twoLots)
                out << line;
        return out;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named(QStringLiteral("HistoryGrid")) && closesOf().size() == 2; }, 10000))
        << closesOf().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Named(QStringLiteral("HistoryLine_") + closesOf().value(0)->ShortId()) != nullptr; }, 3000));

    // The journal lists the trades the window sent.
    Click(Named(QStringLiteral("Tab_LOG")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named(QStringLiteral("LogGrid")) != nullptr; }, 3000));
    EXPECT_GT(Dock().Log().Count(), 0);
    EXPECT_FALSE(Named(QStringLiteral("Nothing logged yet")));
}


// Each second's tick of the open durations reads the service's clock and refreshes a symbol's group once, after all
// of its rows have their new time: never once per row.
TEST_F(DockInWindow, TheDurationTickRefreshesAGroupOnceOnTheServicesClock) {
    serviceUi = &clock;
    Open();
    ASSERT_TRUE(SignIn());
    Dock().SetPositionsView(QStringLiteral("BySymbol"));
    constexpr int N = 3;
    for (int i = 0; i < N; ++i)
        Buy("EURUSD", 0.1, 1.10000);
    app::PositionGroupViewModel* group = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int i = 0; i < Dock().Groups().Count(); ++i)
            if (Dock().Groups().Raw(i)->Symbol() == u"EURUSD" && Dock().Groups().Raw(i)->Count() == N)
                group = Dock().Groups().Raw(i);
        return group != nullptr;
    }, 10000));

    // Rows opened seconds ago read two hours and five minutes on the service's clock, for about half a minute.
    int rowTicksOutsideABatch = 0, groupRefreshes = 0, rowsBehindAtRefresh = 0;
    QString wanted;
    for (int i = 0; i < N; ++i)
        QObject::connect(group->Rows().Raw(i), &app::PositionRowViewModel::DurationChanged, group, [&] {
            rowTicksOutsideABatch += app::PositionGroupViewModel::BatchDepth() == 0;
        });
    QObject::connect(group, &app::PositionGroupViewModel::DurationChanged, group, [&] {
        ++groupRefreshes;
        for (int i = 0; i < N; ++i)
            rowsBehindAtRefresh += group->Rows().Raw(i)->Duration() != wanted;
    });
    for (const auto& [aheadMs, text] : {std::pair{(2 * 3600 + 5 * 60 + 20) * 1000LL, "2h 5m"}, std::pair{(2 * 3600 + 6 * 60 + 20) * 1000LL, "2h 6m"}}) {
        SCOPED_TRACE(text);
        const int before = groupRefreshes;
        wanted = QString::fromLatin1(text);
        clock.AheadMs = aheadMs;
        ASSERT_TRUE(QTest::qWaitFor([&] { return group->Duration() == wanted; }, 3000)) << group->Duration().toStdString();
        // One more second's tick changes nothing.
        QTest::qWait(1100);
        EXPECT_EQ(groupRefreshes, before + 1);
    }
    EXPECT_EQ(rowTicksOutsideABatch, 0);
    EXPECT_EQ(rowsBehindAtRefresh, 0);
}

// The history menu's "Show on chart" puts the trade's marks on the chart and the dock then offers "Clear chart
// marks", which takes them off again.
TEST_F(DockInWindow, TheHistoryMenuShowsATradeOnTheChartAndClearsIt) {
    Open();
    ASSERT_TRUE(SignIn());
    Buy("EURUSD", 1, 1.10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dock().Positions().Count() == 1; }, 10000));
    const QString id = Dock().Positions().Raw(0)->Id();
    const auto closed = QCoro::waitFor(window->Market().Closes().ClosePositionByIdAsync(id, std::nullopt));
    ASSERT_TRUE(closed.second) << closed.first.toStdString();
    Click(Named(QStringLiteral("Tab_HISTORY")));
    app::HistoryRowViewModel* line = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (int i = 0; i < Dock().HistoryLines().Count() && !line; ++i)
            if (Dock().HistoryLines().Raw(i)->Info().Id == id)
                line = Dock().HistoryLines().Raw(i);
        return line != nullptr;
    }, 10000));
    auto* dock = qobject_cast<app::PositionsPanelBase*>(window->Find(QStringLiteral("PosPanel")));
    ASSERT_TRUE(dock);
    EXPECT_FALSE(dock->TradeShown());
    dock->RaiseShowTrade(line);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dock->TradeShown(); }, 5000));
    ASSERT_TRUE(window->Market().Charts().ShownTrade());
    EXPECT_EQ(window->Market().Charts().ShownTrade()->Symbol, "EURUSD");
    dock->RaiseClearTrade();
    EXPECT_FALSE(dock->TradeShown());
    EXPECT_FALSE(window->Market().Charts().ShownTrade());
}

TEST_F(DockInWindow, ARowSelectedOutsideTheDockIsBroughtIntoSight) {
    Open();
    ASSERT_TRUE(SignIn());
    Dock().SetPositionsView(QStringLiteral("Flat"));
    constexpr int count = 30;
    for (int i = 0; i < count; ++i)
        Buy("EURUSD", 0.01, 1.10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dock().Positions().Count() == count; }, 10000)) << Dock().Positions().Count();
    QQuickItem* list = Named(QStringLiteral("FlatPositions"));
    ASSERT_TRUE(list);
    const auto inView = [&](const QString& id) {
        QQuickItem* row = Named(QStringLiteral("PositionRow_") + id, list);
        if (!row)
            return false;
        const QRectF r = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
        return r.top() >= -0.5 && r.bottom() <= list->height() + 0.5;
    };
    const QString first = Dock().Positions().Raw(0)->Id();
    const QString last = Dock().Positions().Raw(count - 1)->Id();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inView(first); }, 3000));
    ASSERT_FALSE(inView(last)) << "the dock must be shorter than its rows for this test";
    Click(Named(QStringLiteral("Tab_HISTORY")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dock().ActiveTab() == u"HISTORY"; }, 3000));

    // Selected from outside (the chart's position tag): the positions tab comes back with the row in view.
    window->Actions().SelectPositionRow(last);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Dock().ActiveTab() == u"POS" && inView(last); }, 3000));
    EXPECT_TRUE(Dock().Positions().Raw(count - 1)->IsSelected());
    window->Actions().SelectPositionRow(first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inView(first); }, 3000));
    EXPECT_FALSE(Dock().Positions().Raw(count - 1)->IsSelected());
}

TEST_F(DockInWindow, TheColumnPickerStaysOpenWhileTickingAndAfterAColumnIsHidden) {
    Open();
    ASSERT_TRUE(SignIn());
    Dock().SetPositionsView(QStringLiteral("Flat"));
    Buy("EURUSD", 1, 1.10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dock().Positions().Count() == 1; }, 10000));
    QQuickItem* header = Named(QStringLiteral("Header_PositionsLayout"));
    ASSERT_TRUE(header);
    WaitForLayout(window->Window());
    QTest::mouseClick(window->Window(), Qt::RightButton, Qt::NoModifier, PlacedCentre(header));
    const auto entries = [&] {
        QList<QQuickItem*> out;
        FindAllIn(window->Window()->contentItem(), QStringLiteral("StayingEntry"), out);
        return out;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !entries().isEmpty(); }, 3000)) << "the picker opens";
    const auto tick = [&](int n) {
        for (int i = 0; i < n; ++i) {
            Quote("EURUSD", 1.10000 + i * 0.00010, 1.10010 + i * 0.00010);
            QTest::qWait(60);
        }
    };
    tick(10);
    ASSERT_FALSE(entries().isEmpty()) << "ticks leave the picker open";

    // Hiding a column: the picker stays, the column goes and its check mark with it.
    app::TableLayout& layout = *Dock().PositionsLayout();
    QQuickItem* entry = nullptr;
    app::ColumnDef* column = nullptr;
    for (QQuickItem* e : entries())
        for (int i = 0; i < layout.Columns().Count() && !entry; ++i)
            if (auto* c = layout.Columns().Raw(i); c->Visible() && e->property("text").toString() == QString(c->Label()).remove(QStringLiteral(" ✎"))) {
                entry = e;
                column = c;
            }
    ASSERT_TRUE(entry && column);
    ASSERT_TRUE(entry->property("checked").toBool());
    WaitForLayout(window->Window());
    QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(entry));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !column->Visible(); }, 3000));
    tick(10);
    ASSERT_FALSE(entries().isEmpty()) << "the picker stays open after a click and more ticks";
    EXPECT_FALSE(entry->property("checked").toBool());

    // Shown again from the same open picker.
    QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(entry));
    EXPECT_TRUE(QTest::qWaitFor([&] { return column->Visible(); }, 3000));
    EXPECT_TRUE(entry->property("checked").toBool());
    QTest::keyClick(window->Window(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries().isEmpty(); }, 3000)) << "Escape closes it";
}


// A 200 answer that cannot be read (a proxy's page, nothing, a body cut short) is a failed call: the books keep the
// position and the balance they showed, and the action line says the answer could not be read.
TEST_F(DockInWindow, AnUnreadableSuccessKeepsTheBooksAndSaysSo) {
    Open();
    ASSERT_TRUE(SignIn());
    Buy("EURUSD", 0.10, 1.10000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return PositionIds(QStringLiteral("EURUSD")).size() == 1; }, 5000));
    auto& market = window->Market();
    ASSERT_TRUE(QTest::qWaitFor([&] { return market.State().Account && market.State().Account->Balance > 0; }, 5000));
    const double balance = market.State().Account->Balance;
    app::ChartPanelViewModel& line = window->ChartPanel();
    const auto shots = [&](const QString& name) {
        for (const char* theme : {"dark", "light"}) {
            ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
            Shot(name + u'-' + QString::fromLatin1(theme));
        }
        ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
    };

    const struct {
        const char* name;
        const char* fault;
    } cases[] = {
        {"html page", R"("body":"<html><body>502 Bad Gateway</body></html>")"},
        {"empty body", R"("body":"")"},
        {"cut short", R"("truncate":15)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* path : {"/api/trade/positions", "/api/trade/me"}) {
            SCOPED_TRACE(path);
            line.SetActionResult(QString(), true);
            const auto armed = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(
                QStringLiteral("/dev/fault"),
                io::ParseJson(QStringLiteral(R"({"path":"%1","method":"GET",%2})").arg(QLatin1String(path), QLatin1String(c.fault)).toUtf8())));
            ASSERT_TRUE(armed.Ok());
            if (QLatin1String(path) == QLatin1String("/api/trade/positions"))
                QCoro::waitFor(market.Book().RefreshPositionsAsync());
            else
                QCoro::waitFor(market.Book().RefreshAccountAsync());
            EXPECT_EQ(PositionIds(QStringLiteral("EURUSD")).size(), 1);
            ASSERT_TRUE(market.State().Account);
            EXPECT_EQ(market.State().Account->Balance, balance);
            EXPECT_EQ(line.ActionResult(), "The server's answer could not be read. Try again.");
            EXPECT_FALSE(line.ActionResultOk());
        }
    }
    shots(QStringLiteral("dock-unreadable-answer"));
    // The next readable answer is applied as before, and tells nothing.
    line.SetActionResult(QString(), true);
    QCoro::waitFor(market.Book().RefreshPositionsAsync());
    EXPECT_EQ(PositionIds(QStringLiteral("EURUSD")).size(), 1);
    EXPECT_EQ(line.ActionResult(), QString());
}


// The dock tab brought to the front is the screen a crash report would name.
TEST_F(DockInWindow, ATabBroughtToTheFrontIsNotedAsTheScreen) {
    QTemporaryDir reports;
    const QString previous = client::CrashGuard::ReportFolder();
    client::CrashGuard::SetDirectory(reports.path());
    Open();
    for (const char* tab : {"HISTORY", "LOG", "POS"}) {
        SCOPED_TRACE(tab);
        Click(Named(QStringLiteral("Tab_") + QLatin1String(tab)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Dock().ActiveTab() == QLatin1String(tab); }, 3000));
        // The report's breadcrumbs end with the screen.
        QFile report(client::CrashGuard::WriteReport(QStringLiteral("test"), nullptr));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        const qsizetype at = text.lastIndexOf(QStringLiteral("screen: "));
        ASSERT_GE(at, 0) << text.toStdString();
        EXPECT_TRUE(text.mid(at).startsWith(QStringLiteral("screen: ") + QLatin1String(tab))) << text.mid(at).toStdString();
    }
    client::CrashGuard::SetDirectory(previous);
}

}  // namespace
}  // namespace ondel::test
