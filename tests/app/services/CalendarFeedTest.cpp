#include "TradeFixture.h"

#include "app/services/CalendarFeed.h"
#include "app/services/MarketSide.h"
#include "app/viewmodels/MainViewModel.h"

#include <QTemporaryDir>

namespace {

using ondel::app::CalendarFeed;

struct Event {
    int minutes;  // from the virtual now
    const char* country;
    const char* event;
    const char* impact;
};

class CalendarFeedTest : public ondel::test::TradeFixture {
protected:
    // The filter is saved: into a folder of the test.
    ondel::settings::TerminalSettings Settings() const override {
        ondel::settings::TerminalSettings s;
        s.SavePath = _folder.filePath(QStringLiteral("settings.json"));
        return s;
    }
    CalendarFeed& Feed() { return service->Market().EcoCalendar(); }
    // The server's week; going live loads it, and the first load fails.
    void BeforeSignIn() override {
        SetCalendar(week);
        Fault(QStringLiteral(R"({"path":"/api/trade/news","status":503,"count":1})"));
    }
    // Going live's load failed: the retry loads the week.
    void LoadWeek() {
        Drive(Feed().RetryCalendar());
        ASSERT_EQ(Rows().size(), 4);
    }

    // The server's calendar, timed from the service's (virtual) now.
    void SetCalendar(const QList<Event>& events) {
        QStringList rows;
        for (const Event& e : events)
            rows << QStringLiteral(R"({"time":"%1","country":"%2","event":"%3","impact":"%4","estimate":"1.0"})")
                        .arg(ui.UtcNow().addSecs(e.minutes * 60).toString(Qt::ISODateWithMs), QString::fromLatin1(e.country),
                             QString::fromLatin1(e.event), QString::fromLatin1(e.impact));
        Control("/dev/calendar", QStringLiteral(R"({"events":[%1]})").arg(rows.join(u',')));
    }
    int NewsRequests() {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        const auto list = r.Value().Get(u"requests");
        for (int i = 0; i < list.Size(); ++i)
            n += list.At(i).String() == u"GET /api/trade/news";
        return n;
    }
    QStringList Rows() {
        QStringList out;
        for (int i = 0; i < vm->LiveEcoRows().Count(); ++i)
            out << vm->LiveEcoRows().Raw(i)->Ccy() + u' ' + vm->LiveEcoRows().Raw(i)->Event();
        return out;
    }
    qint64 RetryInMs() { return Feed().RetryDueMs() - ui.MonotonicMs(); }

    QTemporaryDir _folder;
    const QList<Event> week{{-30, "DE", "Ifo Business Climate", "medium"},
                            {60, "US", "Initial Jobless Claims", "high"},
                            {180, "US", "Crude Oil Inventories", "low"},
                            {300, "GB", "BoE Interest Rate Decision", "high"}};
};

// Two failed loads are retried 30 s and then 120 s later; the success after them fills the panel.
TEST_F(CalendarFeedTest, FailedLoadsAreRetriedAfter30AndThen120Seconds) {
    // Going live's load failed.
    EXPECT_EQ(vm->EcoHeaderRight(), "UNAVAILABLE");
    EXPECT_EQ(vm->EcoStatus(), "Calendar unavailable");
    EXPECT_TRUE(vm->EcoFailed());
    EXPECT_GT(RetryInMs(), 28000);
    EXPECT_LE(RetryInMs(), 30000);
    EXPECT_EQ(NewsRequests(), 1);

    Fault(QStringLiteral(R"({"path":"/api/trade/news","status":503,"count":1})"));
    ui.Advance(RetryInMs() - 1000);
    EXPECT_EQ(NewsRequests(), 1) << "no retry before its time";
    ui.Advance(1000);
    ASSERT_TRUE(Until([&] { return Feed().RetryDueMs() > 0; }));
    EXPECT_EQ(RetryInMs(), 120000) << "the second failure waits longer";
    EXPECT_EQ(NewsRequests(), 2);

    ui.Advance(120000);
    ASSERT_TRUE(Until([&] { return !vm->EcoFailed() && vm->LiveEcoRows().Count() == 4; }));
    EXPECT_EQ(NewsRequests(), 3);
    EXPECT_EQ(Feed().RetryDueMs(), 0);
    EXPECT_TRUE(vm->EcoHeaderRight().startsWith("4 EVENTS \u00B7 2 HIGH \u00B7 ")) << vm->EcoHeaderRight().toStdString();
    EXPECT_EQ(vm->EcoStatus(), "");
    EXPECT_TRUE(vm->EcoNext().startsWith("NEXT \u00B7 US Initial Jobless Claims \u00B7 in ")) << vm->EcoNext().toStdString();

    // A later failure keeps the rows, says since when the data is old, and retries.
    Fault(QStringLiteral(R"({"path":"/api/trade/news","status":503})"));
    Drive(Feed().RefreshCalendarAsync());
    EXPECT_EQ(vm->LiveEcoRows().Count(), 4);
    EXPECT_TRUE(vm->EcoFailed());
    EXPECT_NE(vm->EcoHeaderRight(), "UNAVAILABLE");
    EXPECT_FALSE(vm->EcoStatus().isEmpty());
    EXPECT_NE(vm->EcoStatus(), "Calendar unavailable");
    EXPECT_EQ(RetryInMs(), 30000);

    // The manual retry drops the pending one and loads at once.
    Drive(Feed().RetryCalendar());
    EXPECT_FALSE(vm->EcoFailed());
    EXPECT_EQ(Feed().RetryDueMs(), 0);
    const int after = NewsRequests();
    ui.Advance(31000);
    QTest::qWait(50);
    EXPECT_EQ(NewsRequests(), after) << "the cancelled retry never runs";
}

// The filter only changes what is shown: codes are stored upper-cased once each, and the empty states are told apart.
TEST_F(CalendarFeedTest, FilterHidesRowsAndTheEmptyStatesSayWhy) {
    LoadWeek();
    EXPECT_EQ(Feed().CalendarCountries(), (QStringList{"DE", "GB", "US"}));
    const int loads = NewsRequests();

    const struct {
        QStringList countries;
        const char* impact;
        QStringList rows;
        const char* status;
    } cases[] = {
        {{"us", "US", " gb"}, "HIGH", {"US Initial Jobless Claims", "GB BoE Interest Rate Decision"}, ""},
        {{}, "set:LOW,MED", {"DE Ifo Business Climate", "US Crude Oil Inventories"}, ""},
        {{"FR"}, "LOW", {}, "no events match the filter"},
    };
    for (const auto& c : cases) {
        Feed().SetCalendarFilter(c.countries, QString::fromLatin1(c.impact));
        EXPECT_EQ(Rows(), c.rows) << c.impact;
        EXPECT_EQ(vm->EcoStatus(), c.status) << c.impact;
    }
    Feed().SetCalendarFilter({"us", "US", " gb"}, QStringLiteral("HIGH"));
    EXPECT_EQ(State().Settings.EcoCountries, (QStringList{"US", "GB"}));
    EXPECT_EQ(State().Settings.EcoMinImpact, "HIGH");
    EXPECT_EQ(NewsRequests(), loads) << "a filter change reloads nothing";

    Feed().SetCalendarFilter({}, QStringLiteral("LOW"));
    SetCalendar({});
    Drive(Feed().RetryCalendar());
    EXPECT_EQ(vm->LiveEcoRows().Count(), 0);
    EXPECT_EQ(vm->EcoStatus(), "no calendar events in the next days");
    EXPECT_EQ(vm->EcoNext(), "");
}

// When the next event's time passes, the clock's next second turns it past and names the following one;
// a row the trader opened stays open.
TEST_F(CalendarFeedTest, TheNextEventTurnsPastOnTheClockAndOpenRowsStayOpen) {
    LoadWeek();
    auto& rows = vm->LiveEcoRows();
    EXPECT_TRUE(rows.Raw(1)->IsNext());
    rows.Raw(2)->SetIsExpanded(true);

    ui.Advance(60 * 60000 + 500);
    Feed().OnClockSecond(ui.UtcNow());
    ASSERT_EQ(rows.Count(), 4);
    EXPECT_TRUE(rows.Raw(1)->IsPast());
    EXPECT_FALSE(rows.Raw(1)->IsNext());
    EXPECT_TRUE(rows.Raw(2)->IsNext());
    EXPECT_TRUE(rows.Raw(2)->IsExpanded());
    EXPECT_FALSE(rows.Raw(3)->IsExpanded());
    EXPECT_TRUE(vm->EcoNext().contains("Crude Oil Inventories")) << vm->EcoNext().toStdString();
}

// Signed out, a refresh does nothing.
TEST_F(CalendarFeedTest, NothingLoadsWhileNotLive) {
    SignOut();
    const int loads = NewsRequests();
    const QString header = vm->EcoHeaderRight();
    Drive(Feed().RefreshCalendarAsync());
    EXPECT_EQ(NewsRequests(), loads);
    EXPECT_EQ(vm->EcoHeaderRight(), header);
}

}  // namespace
