#include "SessionSupport.h"

#include "app/services/PollsAndConfig.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"

#include <QTest>

using namespace ondel;
using namespace ondel::test;
using app::PollsAndConfig;
using app::Refetch;

namespace {

// A window live through its own sign-in over the dev server; the request log starts empty once the go-live's loads
// are done, so every request in it is one the test caused. Timers run on virtual time; answers on the Qt loop.
class PollsAndConfigTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        if (HasFatalFailure())
            return;
        GoLive();
        if (HasFatalFailure())
            return;
        Settle();
        ClearRequests();
    }

    PollsAndConfig& Config() { return service->Config(); }
    void ClearRequests() { ASSERT_EQ(Control(QStringLiteral("/dev/requests/clear")), 200); }
    int Count(const QString& prefix) const {
        int n = 0;
        for (const QString& line : Requests())
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
    int Positions() const { return Count(QStringLiteral("GET /api/trade/positions")); }
    int Orders() const { return Count(QStringLiteral("GET /api/trade/orders")); }
    // Lets started requests reach the server and their answers come back.
    void Settle(int ms = 300) {
        QTest::qWait(ms);
        ui.RunPosted();
    }
    // Virtual time forward in one-second heartbeats, letting answers in between.
    void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            ui.Advance(1000);
            QTest::qWait(5);
            ui.RunPosted();
        }
    }
    bool WaitJournal(const QString& line) {
        return QTest::qWaitFor([&] {
            ui.RunPosted();
            ui.Advance(5);
            return JournalMessages().contains(line);
        }, 8000);
    }
};

TEST_F(PollsAndConfigTest, RequestsWithin150msShareOneRunAndALaterRequestSchedulesAnother) {
    for (int i = 0; i < 20; ++i) {
        Config().RequestRefetch(i % 2 ? int(Refetch::Positions) : int(Refetch::Orders));
        ui.Advance(5);
    }
    EXPECT_TRUE(State().RefetchArmed);
    ui.Advance(60);   // 150 ms after the first request
    EXPECT_FALSE(State().RefetchArmed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Positions() == 1 && Orders() == 1; }, 5000));

    // After the run took its flags, a new request waits its own 150 ms.
    Config().RequestRefetch(Refetch::Positions);
    ui.Advance(149);
    Settle();
    EXPECT_EQ(Positions(), 1);
    ui.Advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Positions() == 2; }, 5000));
    Settle();
    EXPECT_EQ(Orders(), 1);
}

TEST_F(PollsAndConfigTest, ARunThatWakesNotLiveDropsItsFlags) {
    Config().RequestRefetch(Refetch::Positions | Refetch::Orders);
    SignOut();
    ui.Advance(150);
    Settle();
    EXPECT_EQ(Positions() + Orders(), 0);
    EXPECT_EQ(State().PendingRefetch, 0);
    EXPECT_FALSE(State().RefetchArmed);
}

TEST_F(PollsAndConfigTest, HiddenTabsAreFetchedWhenShownAndTheShownTabAtOnce) {
    struct Case {
        const char* shown;
        int marked;
        int requested;   // asked for at once
        int stale;       // left for later
    } cases[] = {
        {"POSITIONS", Refetch::CloseTabs, Refetch::None, Refetch::Transactions | Refetch::AllOrders},
        {"ORDERS", Refetch::FillTabs, Refetch::AllOrders, Refetch::None},
        {"BALANCE", Refetch::CloseTabs, Refetch::Transactions, Refetch::AllOrders},
        {"HISTORY", Refetch::History | Refetch::AllOrders, Refetch::History, Refetch::AllOrders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        State().StaleTabs = 0;
        ui.Advance(200);   // any earlier run takes its flags
        vm->Dock()->SetActiveTab(QString::fromLatin1(c.shown));
        Config().MarkStale(c.marked);
        EXPECT_EQ(State().PendingRefetch, c.requested);
        EXPECT_EQ(State().StaleTabs, c.stale);
    }

    // Showing a tab asks only for its own stale data.
    ui.Advance(200);
    State().StaleTabs = Refetch::Transactions | Refetch::AllOrders;
    vm->Dock()->SetActiveTab(QStringLiteral("ORDERS"));
    EXPECT_EQ(State().PendingRefetch, int(Refetch::AllOrders));
    EXPECT_EQ(State().StaleTabs, int(Refetch::Transactions));
    vm->Dock()->SetActiveTab(QStringLiteral("BALANCE"));
    EXPECT_EQ(State().PendingRefetch, Refetch::AllOrders | Refetch::Transactions);
    EXPECT_EQ(State().StaleTabs, 0);
    EXPECT_EQ(PollsAndConfig::TabFlag(QStringLiteral("LOG")), int(Refetch::None));
}

TEST_F(PollsAndConfigTest, PositionsArePolledFasterWhileTheEventStreamIsDownAndNothingRunsMinimized) {
    // The event stream goes down; the polls the go-live started begin again from here.
    State().Events->Stop();
    ASSERT_TRUE(Until([this] { return State().Events->State() != api::StreamState::Connected; }));
    Config().StopPolls();
    Config().StartPolls();
    ASSERT_FALSE(State().Polls->StreamConnected);
    Settle();
    ClearRequests();
    Seconds(4);
    Settle();
    EXPECT_EQ(Positions(), 0);   // the first run comes one full period after going live
    Seconds(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Positions() == 1 && Orders() == 1; }, 5000));
    Seconds(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Positions() == 2; }, 5000));

    State().Polls->StreamConnected = true;   // the stream is back: every 30 s
    Seconds(20);
    Settle();
    EXPECT_EQ(Positions(), 2);

    const int prices = Count(QStringLiteral("GET /api/trade/prices"));   // the 30 s poll ran once by now
    EXPECT_EQ(prices, 1);
    State().Polls->SetMinimized(true);
    Seconds(40);
    Settle();
    EXPECT_EQ(Positions(), 2);
    EXPECT_EQ(Count(QStringLiteral("GET /api/trade/prices")), prices);
    State().Polls->SetMinimized(false);   // restored: every poll runs at once
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Positions() == 3 && Count(QStringLiteral("GET /api/trade/prices")) == prices + 1; }, 5000));

    // Leaving the live state stops the heartbeat and drops the polls.
    Config().StopPolls();
    EXPECT_FALSE(Config().HeartbeatRunning());
    EXPECT_TRUE(State().Polls->Gates().isEmpty());
}

api::TradingEvent ConfigEvent(const char* payload) {
    return api::TradingEvent{QStringLiteral("ConfigChanged"), io::ParseJson(QByteArray(payload)), 0};
}

TEST_F(PollsAndConfigTest, ABurstOfChangesLeadsToOneRereadThatRestoresTheTicketTerms) {
    app::OrderTicketViewModel& ticket = *vm->Ticket();
    ticket.SetSymbol(QStringLiteral("EURUSD"));
    ticket.SetDigits(2);

    Config().OnConfigChanged(ConfigEvent(R"({"scope":"Symbols"})"));
    ui.Advance(200);
    Config().OnConfigChanged(ConfigEvent(R"({"scope":"crm"})"));   // back office only: ignored
    Config().OnConfigChanged(ConfigEvent(R"({"scope":"symbols"})"));
    ui.Advance(200);
    Config().OnConfigChanged(ConfigEvent(R"({"scope":"pricing"})"));
    EXPECT_EQ(Config().PendingConfigScopes(), (QStringList{"Symbols", "pricing"}));
    ui.Advance(249);
    EXPECT_EQ(Count(QStringLiteral("GET /api/trade/symbols")), 0);

    ui.Advance(1);
    ASSERT_TRUE(WaitJournal(QStringLiteral("Trading settings updated by the broker (pricing, Symbols)")));
    EXPECT_EQ(Count(QStringLiteral("GET /api/trade/symbols")), 1);
    EXPECT_EQ(Count(QStringLiteral("GET /api/trade/prices")), 1);
    EXPECT_EQ(Positions(), 1);
    EXPECT_EQ(Count(QStringLiteral("GET /api/trade/prices")), 1) << Requests().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(State().Symbols.contains(QStringLiteral("EURUSD")));
    EXPECT_TRUE(Config().PendingConfigScopes().isEmpty());

    // No scope at all reads as "settings".
    Config().OnConfigChanged(ConfigEvent(R"({"scope":7})"));
    EXPECT_EQ(Config().PendingConfigScopes(), QStringList{"settings"});
}

TEST_F(PollsAndConfigTest, AChangeWhileNotLiveWaitsForTheNextOneUnlessTheSessionEnded) {
    // A window that is not live yet: the change waits.
    Rebuild();
    Config().OnConfigChanged(ConfigEvent(R"({"scope":"risk"})"));
    ui.Advance(300);
    Settle();
    EXPECT_EQ(Config().PendingConfigScopes(), QStringList{"risk"});
    EXPECT_EQ(Count(QStringLiteral("GET /api/trade/symbols")), 0);

    GoLive();
    Settle();
    ClearRequests();
    Config().OnConfigChanged(ConfigEvent(R"({})"));
    ui.Advance(250);
    EXPECT_TRUE(WaitJournal(QStringLiteral("Trading settings updated by the broker (risk, settings)")));

    Config().QueueConfigReread(QStringLiteral("reconnect"));
    Config().ClearConfigQueue();
    ui.Advance(500);
    Settle();
    EXPECT_TRUE(Config().PendingConfigScopes().isEmpty());
    EXPECT_EQ(Count(QStringLiteral("GET /api/trade/symbols")), 1);
}

}  // namespace

namespace {

TEST_F(PollsAndConfigTest, AReReadThatCannotReadTheTermsIsNotReportedAndIsTriedAgain) {
    Fault(QStringLiteral("/api/trade/symbols"), 503);
    Config().OnConfigChanged(ConfigEvent(R"({"scope":"pricing"})"));
    ui.Advance(250);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        ui.RunPosted();
        return Count(QStringLiteral("GET /api/trade/symbols")) == 1 && Positions() == 1;
    }, 5000));
    Settle();
    EXPECT_EQ(Config().PendingConfigScopes(), QStringList{"pricing"});
    for (const QString& line : JournalMessages())
        EXPECT_FALSE(line.startsWith(QStringLiteral("Trading settings updated"))) << line.toStdString();

    ui.Advance(PollsAndConfig::ConfigRetryMs);
    EXPECT_TRUE(WaitJournal(QStringLiteral("Trading settings updated by the broker (pricing)")));
    EXPECT_TRUE(Config().PendingConfigScopes().isEmpty());
}

}  // namespace
