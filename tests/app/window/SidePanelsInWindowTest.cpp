// The side panels of the live window over the dev server: the market watch under the server's ticks, its
// groups, search and "+ ADD", the account gauge on trades opened on the server, and the account switcher.
// The market is held still; every price comes from the test through the server.
#include "WindowFixture.h"
#include "shared_ui/ThemeService.h"
#include "app/viewmodels/MwLiveRowViewModel.h"
#include "app/services/ChartFeed.h"
#include "shared/charting/ChartControl.h"
#include "app/views/ChartPanel.h"
#include "app/services/SessionFlow.h"
#include "app/viewmodels/TapeItemViewModel.h"
#include "support/QuickClick.h"

#include "app/services/OrderSend.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/AccountViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/MarketWatchViewModel.h"
#include "app/window/ChartHost.h"
#include "shared/api/ApiClient.h"
#include "shared/api/PriceStreamClient.h"
#include "shared/client/UpdateService.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/Json.h"

#include <QSignalSpy>

#include <algorithm>
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

class SidePanelsInWindow : public WindowFixture {
protected:
    static inline const QString Linked = QStringLiteral("100300");

    void SetUp() override {
        WindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The server again, with a second account linked to the test account and the market held still.
        server->Stop();
        ASSERT_TRUE(_seedDir.isValid());
        const QString seed = _seedDir.filePath(QStringLiteral("seed.json"));
        QFile f(seed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"({"accounts":[)"
                               R"({"accountNumber":"%1","password":"%2","accountMode":"DEMO","currency":"USD",)"
                               R"("fullName":"Test Trader","balance":10000,"owner":"owner-1"},)"
                               R"({"accountNumber":"%3","password":"pass-%3","accountMode":"LIVE","currency":"EUR",)"
                               R"("fullName":"Second <b>Trader</b>","balance":2500,"owner":"owner-1"}]})")
                    .arg(Number, Password, Linked)
                    .toUtf8());
        f.close();
        server = std::make_unique<DevServerProcess>(QStringList{QStringLiteral("--seed"), seed, QStringLiteral("--always-open"),
                                                                QStringLiteral("--tick-ms"), QStringLiteral("0")});
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
        control.SetHost(Host());
        Quote("EURUSD", 1.09990, 1.10000);
    }

    // Posts to the server's control routes.
    void Control(const char* path, const QString& json) {
        const auto r = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(QString::fromLatin1(path), io::ParseJson(json.toUtf8())));
        ASSERT_EQ(r.Status(), 200) << path << " " << json.toStdString();
    }
    void Quote(const char* symbol, double bid, double ask) {
        Control("/dev/market", QStringLiteral(R"({"symbol":"%1","bid":%2,"ask":%3})")
                                   .arg(QString::fromLatin1(symbol))
                                   .arg(bid, 0, 'f', 5)
                                   .arg(ask, 0, 'f', 5));
    }
    // The watchlist as the server holds it for the signed-in account.
    io::JsonElement ServerWatchlist() {
        const auto r = QCoro::waitFor(window->Market().State().Api->GetJsonAsync(QStringLiteral("/api/trade/watchlist")));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return r.Value();
    }
    QStringList ServerSymbols() {
        QStringList out;
        const auto list = ServerWatchlist();
        for (int i = 0; i < list.Get(u"symbols").Size(); ++i)
            out << list.Get(u"symbols").At(i).Get(u"name").String();
        return out;
    }

    QQuickItem* Named(const QString& name) { return FindIn(window->Window()->contentItem(), name); }
    QList<QQuickItem*> All(const QString& name, QQuickItem* under = nullptr) {
        QList<QQuickItem*> out;
        FindAllIn(under ? under : window->Window()->contentItem(), name, out);
        return out;
    }
    QQuickItem* QuoteRow(const QString& symbol) {
        for (QQuickItem* row : All(QStringLiteral("QuoteRow")))
            if (auto* vm = row->property("row").value<app::MwLiveRowViewModel*>(); vm && vm->Symbol() == symbol)
                return row;
        return nullptr;
    }
    QQuickItem* GroupHeader(const QString& title) {
        for (QQuickItem* header : All(QStringLiteral("GroupHeader")))
            if (auto* g = header->property("group").value<app::MwLiveGroupViewModel*>(); g && g->Title() == title)
                return header;
        return nullptr;
    }
    static QString Text(QQuickItem* item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }
    void Click(QQuickItem* item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier,
                          ondel::test::PlacedCentre(item));
    }
    void Type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window->Window(), c.toLatin1());
    }
    // Live with the price stream up: the market is held still, so a tick sent before would never come again.
    bool OpenLive() {
        Open();
        return SignIn() && QTest::qWaitFor([&] { return QuoteRow(QStringLiteral("EURUSD")) != nullptr; }, 10000) &&
               QTest::qWaitFor([&] { return window->Market().State().Stream->State() == api::StreamState::Connected; }, 10000);
    }

    api::ApiClient control;

private:
    QTemporaryDir _seedDir;
};

// A tick sent by the server reaches its row: texts, arrow and colour follow the move and the row flashes: the wash
// holds its one strength and then goes, with no fade between (a fade draws the window on every frame of it).
TEST_F(SidePanelsInWindow, ServerTicksUpdateAndFlashTheirRow) {
    ASSERT_TRUE(OpenLive());
    QQuickItem* row = QuoteRow(QStringLiteral("EURUSD"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(FindIn(row, QStringLiteral("Bid"))) == u"1.09990"; }, 5000));
    auto* vm = row->property("row").value<app::MwLiveRowViewModel*>();
    QQuickItem* flash = FindIn(row, QStringLiteral("Flash"));
    ASSERT_TRUE(flash);
    double brightest = 0;
    QList<double> strengths;
    QObject::connect(flash, &QQuickItem::opacityChanged, flash, [&] {
        brightest = std::max(brightest, flash->opacity());
        strengths.append(flash->opacity());
    });

    struct Step {
        double bid, ask;
        const char *bidText, *askText, *spread, *arrow, *colour;
    };
    const Step steps[] = {
        {1.10040, 1.10052, "1.10040", "1.10052", "12", "\u25B2", "pup"},
        {1.09900, 1.09905, "1.09900", "1.09905", "5", "\u25BC", "pdown"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.bidText);
        brightest = 0;
        strengths.clear();
        Quote("EURUSD", s.bid, s.ask);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Text(FindIn(row, QStringLiteral("Bid"))) == QLatin1String(s.bidText); }, 5000))
            << Text(FindIn(row, QStringLiteral("Bid"))).toStdString();
        EXPECT_EQ(Text(FindIn(row, QStringLiteral("Ask"))), QLatin1String(s.askText));
        EXPECT_EQ(Text(FindIn(row, QStringLiteral("Spread"))), QLatin1String(s.spread));
        EXPECT_EQ(Text(FindIn(row, QStringLiteral("Arrow"))), QString::fromUtf8(s.arrow));
        EXPECT_EQ(vm->BidColor(), QLatin1String(s.colour));
        EXPECT_TRUE(QTest::qWaitFor([&] { return brightest > 0.2 && flash->opacity() == 0; }, 2000)) << brightest;
        for (double strength : std::as_const(strengths))
            EXPECT_TRUE(strength == 0 || strength == brightest) << strength << " between 0 and " << brightest;
    }
    // Other rows did not move.
    EXPECT_FALSE(Text(FindIn(QuoteRow(QStringLiteral("GBPUSD")), QStringLiteral("Bid"))).isEmpty());
}

// A pressed group header collapses its group on the server and in the saved shell; a new window keeps it
// collapsed before and after signing in.
TEST_F(SidePanelsInWindow, ACollapsedGroupStaysCollapsedInANewWindow) {
    ASSERT_TRUE(OpenLive());
    const QString forex = QStringLiteral("FOREX");
    ASSERT_TRUE(GroupHeader(forex));
    Click(GroupHeader(forex));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QuoteRow(QStringLiteral("EURUSD")) == nullptr; }, 3000));
    EXPECT_TRUE(QuoteRow(QStringLiteral("XAUUSD")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const auto c = ServerWatchlist().Get(u"collapsedCategories");
        return c.Size() == 1 && c.At(0).String().toUpper() == forex;
    }, 5000));
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));

    Open();
    ASSERT_TRUE(window->LoadErrors().isEmpty()) << window->LoadErrors().toStdString();
    if (GroupHeader(forex)) {   // the last-known shell, when it shows the groups
        EXPECT_FALSE(QuoteRow(QStringLiteral("EURUSD")));
    }
    ASSERT_TRUE(SignIn());
    EXPECT_TRUE(QTest::qWaitFor([&] { return GroupHeader(forex) && QuoteRow(QStringLiteral("XAUUSD")); }, 10000));
    QTest::qWait(200);
    EXPECT_FALSE(QuoteRow(QStringLiteral("EURUSD")));

    // Pressed again it opens, on the server too.
    Click(GroupHeader(forex));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QuoteRow(QStringLiteral("EURUSD")) != nullptr; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerWatchlist().Get(u"collapsedCategories").Size() == 0; }, 5000));
}

// The search box narrows the rows; "+ ADD" finds a symbol by typing and adds it on the server and to its group.
TEST_F(SidePanelsInWindow, SearchAndAddPutASymbolOnTheServersWatchlist) {
    ASSERT_TRUE(OpenLive());
    Click(Named(QStringLiteral("SearchBox")));
    Type(QStringLiteral("jpy"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return All(QStringLiteral("QuoteRow")).size() == 1; }, 3000));
    EXPECT_TRUE(QuoteRow(QStringLiteral("USDJPY")));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window->Window(), Qt::Key_Backspace);
    EXPECT_TRUE(QTest::qWaitFor([&] { return All(QStringLiteral("QuoteRow")).size() == 4; }, 3000));
    ASSERT_FALSE(ServerSymbols().contains(u"BTCUSD"));

    Click(Named(QStringLiteral("AddSymbolButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named(QStringLiteral("AddSearch")) && Named(QStringLiteral("AddSearch"))->hasActiveFocus(); }, 3000));
    Type(QStringLiteral("btc"));
    QQuickItem* items = Named(QStringLiteral("AddItems"));
    ASSERT_TRUE(items);
    EXPECT_TRUE(QTest::qWaitFor([&] { return items->property("count").toInt() == 1; }, 3000)) << items->property("count").toInt();
    QTest::qWait(50);
    QQuickItem* first = items->property("contentItem").value<QQuickItem*>()->childItems().value(0);
    Click(first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QuoteRow(QStringLiteral("BTCUSD")) != nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerSymbols().contains(u"BTCUSD"); }, 5000)) << ServerSymbols().join(' ').toStdString();
    EXPECT_FALSE(Named(QStringLiteral("AddPopup")) && Named(QStringLiteral("AddPopup"))->isVisible());
}

// The gauge on a trade opened on the server: 1 lot EURUSD bought at 1.10000 on 1:100. The panel values the
// buy at the live bid, so margin row, level and zone all come from one figure. At bid 1.09990 the margin is
// 1,099.90 and the equity 9,990.00: level 908%, a ninth of the gauge, calm. At bid 1.01000 the margin is
// 1,010.00 and the equity 1,000.00: level 99%, below the 100% call, the gauge full and warning. Below the 50%
// stop-out the server closes the trade and the gauge clears.
TEST_F(SidePanelsInWindow, TheAccountGaugeZonesFollowTheServersMarginLevel) {
    ASSERT_TRUE(OpenLive());
    auto& account = *window->Vm().AccountPanel();
    QList<int> zones;
    QObject::connect(&account, &app::AccountViewModel::ZoneChanged, &account, [&](int z) { zones << z; });
    trading::PreparedOrder order;
    order.Symbol = QStringLiteral("EURUSD");
    order.Side = QStringLiteral("BUY");
    order.Type = QStringLiteral("MARKET");
    order.Volume = 1;
    order.Reference = 1.10000;
    order.Digits = 5;
    const auto sent = QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(order));
    ASSERT_TRUE(sent.second) << sent.first.toStdString();

    QQuickItem* panel = window->Find(QStringLiteral("AccPanelView"));
    ASSERT_TRUE(panel);
    QQuickItem* gaugeRight = FindIn(panel, QStringLiteral("GaugeRight"));
    QQuickItem* track = FindIn(panel, QStringLiteral("Track"));
    QQuickItem* fill = FindIn(panel, QStringLiteral("LiveGauge"));
    ASSERT_TRUE(gaugeRight && track && fill);
    struct Case {
        double bid, ask;
        const char *right, *margin, *equity;
        double fraction;
        int zone;
        const char* alert;
    };
    const Case cases[] = {
        {1.09990, 1.10000, "LEVEL 908% \u00B7 CALL 100%", "1,099.90", "9,990.00", 1099.9 / 9990, 0, ""},
        {1.01000, 1.01010, "LEVEL 99% \u00B7 CALL 100%", "1,010.00", "1,000.00", 1.0, 1, "Margin call level reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.right);
        Quote("EURUSD", c.bid, c.ask);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Text(gaugeRight) == QString::fromUtf8(c.right); }, 5000))
            << Text(gaugeRight).toStdString();
        EXPECT_EQ(account.Row(3)->Value(), QLatin1String(c.margin));
        EXPECT_EQ(account.Row(1)->Value(), QLatin1String(c.equity));
        EXPECT_EQ(account.Zone(), c.zone);
        EXPECT_EQ(account.HeaderAlert(), QLatin1String(c.alert));
        EXPECT_EQ(account.GaugeWarn(), c.zone != 0);
        QTest::qWait(50);
        EXPECT_NEAR(fill->width() / track->width(), c.fraction, 0.01);
    }
    // Every recompute reports its zone (the chart's banner follows them); the reports went from calm to the call.
    zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
    EXPECT_EQ(zones, QList<int>({0, 1}));

    // 1.00400: equity 400.00, level 40% — the server stops the trade out at its 50%.
    Quote("EURUSD", 1.00400, 1.00410);
    EXPECT_TRUE(QTest::qWaitFor([&] { return account.Zone() == 0 && account.Row(3)->Value() == u"0.00"; }, 10000))
        << account.Zone() << " " << account.Row(3)->Value().toStdString();
    EXPECT_EQ(account.Row(0)->Value(), QStringLiteral("400.00"));
    EXPECT_FALSE(account.GaugeWarn());
    EXPECT_EQ(fill->width(), 0);
}

// The switcher lists the accounts the server links to this one, the server's name as plain text.
TEST_F(SidePanelsInWindow, TheSwitcherListsTheLinkedAccounts) {
    ASSERT_TRUE(OpenLive());
    app::SessionController session(engine);
    window->SetSession(&session);
    QQuickItem* panel = qobject_cast<QQuickItem*>(window->OpenSwitchAccount());
    ASSERT_TRUE(panel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return All(QStringLiteral("AccountRow"), panel).size() == 1; }, 5000));
    QQuickItem* row = All(QStringLiteral("AccountRow"), panel).value(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->property("tag").toString(), Linked);
    QString label;
    for (QQuickItem* child : row->childItems())
        if (child->property("textFormat").isValid())
            label = child->property("text").toString();
    EXPECT_TRUE(label.contains(Linked)) << label.toStdString();
    EXPECT_TRUE(label.contains(u"Second <b>Trader</b>")) << label.toStdString();
    for (QQuickItem* child : row->childItems()) {
        if (child->property("textFormat").isValid()) {
            EXPECT_EQ(child->property("textFormat").toInt(), int(Qt::PlainText));
        }
    }
    EXPECT_EQ(Text(FindIn(panel, QStringLiteral("CurrentNumber"))), Number);
    window->SetSession(nullptr);
}

// A downloaded update shows on the status bar's chip while signed in; pressing it asks before the restart.
// The updater runs dry: a test build is no installed copy it could replace.
TEST_F(SidePanelsInWindow, TheUpdateChipOffersTheRestartWhileSignedIn) {
    ASSERT_TRUE(OpenLive());
    QQuickItem* bar = window->Find(QStringLiteral("StatusBarView"));
    ASSERT_TRUE(bar);
    EXPECT_FALSE(FindIn(bar, QStringLiteral("UpdateChip")));
    auto& updater = window->Updater();
    updater.SetDryRun(true);
    updater.SetDryRunVersion(QStringLiteral("9.9.9"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return FindIn(bar, QStringLiteral("UpdateChip")) != nullptr; }, 3000));
    EXPECT_EQ(Text(FindIn(bar, QStringLiteral("UpdateText"))), QStringLiteral("Update available \u00B7 v9.9.9"));

    Click(FindIn(bar, QStringLiteral("UpdateChip")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 3000));
    EXPECT_EQ(updater.ApplyAndRestartCalls(), 0);
    window->Host().AcceptPendingConfirm();
    EXPECT_TRUE(QTest::qWaitFor([&] { return updater.ApplyAndRestartCalls() == 1; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(FindIn(bar, QStringLiteral("UpdateText"))).startsWith(u"(dry run)"); }, 3000));
}


// The market watch and every tape item read the feed as it is: live, stale while the price stream
// is down and cannot come back, live again once it does, and offline after sign-out.
TEST_F(SidePanelsInWindow, TheWatchAndTheTapeReadTheFeedAsItIs) {
    Open();
    ASSERT_TRUE(SignIn());
    app::MarketWatchViewModel* watch = window->Vm().MarketWatch();
    auto& tape = window->Vm().LiveTape();
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch->FeedState() == u"FEED LIVE" && watch->FeedLive() && tape.Count() > 0; }, 10000))
        << watch->FeedState().toStdString() << " tape " << tape.Count();
    EXPECT_FALSE(watch->IsStale());
    const auto tapeStale = [&](bool stale) {
        for (int i = 0; i < tape.Count(); ++i)
            if (tape.Raw(i)->IsStale() != stale)
                return false;
        return tape.Count() > 0;
    };
    EXPECT_TRUE(tapeStale(false));

    const auto shots = [&](const QString& name) {
        for (const char* theme : {"dark", "light"}) {
            ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
            Shot(name + u'-' + QString::fromLatin1(theme));
        }
        ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
    };
    // The stream drops and every new connection is refused its ticket.
    Control("/dev/fault", QStringLiteral(R"({"path":"/api/trade/ws-ticket","status":503,"count":-1})"));
    Control("/dev/streams/drop", QStringLiteral(R"({"stream":"prices"})"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch->FeedState() == u"FEED RECONNECTING" && !watch->FeedLive(); }, 10000))
        << watch->FeedState().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch->IsStale() && window->Vm().FeedStale(); }, 10000));
    EXPECT_TRUE(tapeStale(true));
    shots(QStringLiteral("panels-feed-stale"));

    Control("/dev/reset", QStringLiteral("{}"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch->FeedState() == u"FEED LIVE" && !watch->IsStale(); }, 40000))
        << watch->FeedState().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tapeStale(false); }, 2000));

    QCoro::waitFor(window->Market().Session().SignOutAsync());
    EXPECT_TRUE(QTest::qWaitFor([&] { return watch->FeedState() == u"FEED OFFLINE" && !watch->FeedLive(); }, 5000))
        << watch->FeedState().toStdString();
}


// The market moved while the terminal was closed and holds still after. Signed in over the last-known prices while
// the first price snapshot failed and the stream is silent, the watch and the chart show the saved prices; the next
// snapshot (the 30 s poll's) moves the watch row and the chart's quote to the server's, with no tick.
TEST_F(SidePanelsInWindow, ThePriceSnapshotReplacesTheSavedPricesOfTheWatchAndTheChart) {
    settings::TerminalSettings remembered = Settings();
    remembered.LastHost = Host();
    remembered.Save();
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));
    ASSERT_TRUE(OpenLive());
    (void)QCoro::waitFor(window->Market().Charts().SelectChartAsync(QStringLiteral("EURUSD"), QStringLiteral("H1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Market().Charts().SingleSlot()->Series != nullptr; }, 10000));
    QSignalSpy closed(window.get(), &app::MainWindow::Closed);
    window->Close();
    ASSERT_TRUE(closed.count() > 0 || closed.wait(10000));
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(5)));

    Quote("EURUSD", 1.12340, 1.12350);
    window.reset();
    app::MarketDataService::Options options;
    options.Settings = Settings();
    window = std::make_unique<app::MainWindow>(engine, std::move(options));
    window->ShowSignedOutShell();
    window->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->Window()));
    ASSERT_TRUE(PanelsShown(window->Window()));
    app::MarketWatchViewModel* watch = window->Vm().MarketWatch();
    ASSERT_TRUE(watch->Find(QStringLiteral("EURUSD")));
    EXPECT_EQ(watch->Find(QStringLiteral("EURUSD"))->Bid(), "1.09990") << "the last known price";

    Control("/dev/fault", QStringLiteral(R"({"path":"/api/trade/prices","method":"GET","status":503,"count":1})"));
    // Nor does the stream say anything: its heartbeats would carry the server's quote.
    Control("/dev/streams/stall", QStringLiteral(R"({"stream":"prices"})"));
    ASSERT_TRUE(SignIn());
    auto* view = qobject_cast<app::ChartPanel*>(window->Find(QStringLiteral("ChartPanelView")));
    ASSERT_TRUE(view && view->ChartControl());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const app::MwLiveRowViewModel* row = watch->Find(QStringLiteral("EURUSD"));
        return row && row->Bid() == u"1.09990" && view->ChartControl()->Model().Bid > 0;
    }, 10000)) << "the saved prices stand in";
    QCoro::waitFor(window->Market().Ticks().RefreshPricesSnapshotAsync());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const app::MwLiveRowViewModel* row = watch->Find(QStringLiteral("EURUSD"));
        return row && row->Bid() == u"1.12340";
    }, 10000)) << (watch->Find(QStringLiteral("EURUSD")) ? watch->Find(QStringLiteral("EURUSD"))->Bid().toStdString() : "no row");
    const double sell = window->Market().Ticks().SellPriceFor(QStringLiteral("EURUSD"), 1.12340, 1.12350);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->ChartControl()->Model().Bid == sell; }, 10000)) << view->ChartControl()->Model().Bid;
}

}  // namespace
}  // namespace ondel::test
