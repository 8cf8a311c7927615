#include "RecordingChartControl.h"
#include "ServiceFixture.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"

#include "app/services/WindowClock.h"
#include "app/viewmodels/AccountViewModel.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/NumberFormat.h"
#include "shared/io/Json.h"

using ondel::app::WindowClock;
using ondel::core::DisplayTime;

namespace {

// The fixture's virtual clock starts on Tuesday 2023-11-14 at 22:13:20 UTC.
class WindowClockTest : public ondel::test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        DisplayTime::SetMode(DisplayTime::Utc);
    }
    WindowClock& Clock() { return service->Clock(); }
};

TEST_F(WindowClockTest, SignedOutTheClockRunsButTheTopBarShowsNoTime) {
    Clock().TickClock();
    EXPECT_EQ(vm->UtcClock(), "22:13:20 UTC");
    EXPECT_EQ(vm->MarketWatch()->Clock(), "22:13:20 UTC");
    EXPECT_EQ(vm->TopTime(), "");
    EXPECT_EQ(vm->TopDate(), "");
    EXPECT_EQ(vm->SessionsHeader(), "SESSIONS \u00B7 22:13 UTC");
    EXPECT_FALSE(vm->SessionsText().isEmpty());
    EXPECT_EQ(vm->ClockTip(), DisplayTime::Explain(DisplayTime::Utc, ui.UtcNow()));

    GoLive();
    ui.Advance(1000);
    Clock().TickClock();
    // Going live took some virtual seconds: the top bar shows the clock's own time.
    EXPECT_TRUE(vm->TopTime().startsWith("22:1")) << vm->TopTime().toStdString();
    EXPECT_EQ(vm->TopTime(), vm->UtcClock());
    EXPECT_EQ(vm->TopDate(), "TUE 14 NOV");
}

TEST_F(WindowClockTest, AnotherDisplayZoneRedrawsTheTimesAtOnce) {
    Clock().TickClock();
    vm->Dock()->Log().Append(ondel::app::LogRowViewModel(QStringLiteral("2023-11-14T22:00:00.0000000+00:00"),
                                                         QStringLiteral("Order filled"), QStringLiteral("order")));
    // The window's chart, as it attaches it: its time axis is repainted in the new zone.
    ondel::test::RecordingChartControl chart;
    service->Charts().AttachChart(&chart);
    const int painted = chart.dirty;
    int redrawn = 0;
    QObject::connect(vm->Dock()->LogModel(), &QAbstractItemModel::rowsInserted, [&] { ++redrawn; });
    DisplayTime::SetMode(DisplayTime::Broker);
    ui.RunPosted();
    DisplayTime::SetMode(DisplayTime::Utc);
    EXPECT_EQ(vm->UtcClock().left(8), "17:13:20");  // New York, five hours behind in November
    EXPECT_EQ(vm->SessionsHeader().left(17), "SESSIONS · 17:13 ");
    EXPECT_EQ(redrawn, 1);
    EXPECT_GT(chart.dirty, painted);
}

TEST_F(WindowClockTest, SessionRowsArePatchedNotRebuilt) {
    Clock().TickClock();
    ASSERT_EQ(vm->SessionRows().Count(), 4);
    int madeOrTaken = 0;
    QList<int> changed;
    QObject::connect(vm->SessionRowsModel(), &QAbstractItemModel::rowsInserted, [&] { ++madeOrTaken; });
    QObject::connect(vm->SessionRowsModel(), &QAbstractItemModel::rowsRemoved, [&] { ++madeOrTaken; });
    QObject::connect(vm->SessionRowsModel(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         for (int row = from.row(); row <= to.row(); ++row)
                             changed << row;
                     });
    Clock().TickClock();
    EXPECT_TRUE(changed.isEmpty());
    // Two hours later some sessions opened or closed: only those rows change, each in its place.
    const QList<ondel::app::KeyRow> before = vm->SessionRows().Items();
    ui.Advance(2 * 3600 * 1000);
    Clock().TickClock();
    const QList<ondel::app::KeyRow> after = ondel::app::MainViewModel::SessionRowsAt(ui.UtcNow());
    QList<int> differ;
    for (int i = 0; i < after.size(); ++i)
        if (!(after[i] == before[i]))
            differ << i;
    ASSERT_FALSE(differ.isEmpty());
    EXPECT_LT(differ.size(), 4);
    EXPECT_EQ(changed, differ);
    EXPECT_EQ(madeOrTaken, 0);
    EXPECT_EQ(vm->SessionRows().Items(), after);
}

TEST_F(WindowClockTest, TheCommandBarFollowsTheAccountFigures) {
    Clock().RefreshCommandBar();  // no account: nothing changes
    EXPECT_EQ(vm->MarginLevelText(), "");

    State().Account = ondel::api::AccountInfo::FromJson(ondel::io::ParseJson(
        QByteArrayLiteral(R"({"accountNumber":"100200","balance":10000,"currency":"USD","accountMode":"LIVE","fullName":"Test Trader"})")));
    const struct {
        bool hasLevel;
        double level;
        const char* text;
    } cases[] = {{true, 1234.5, "1,235%"}, {true, 87.2, "87%"}, {false, 0, ""}};
    for (const auto& c : cases) {
        ondel::trading::AccountSummary summary;
        summary.Equity = 10250.5;
        summary.HasMarginLevel = c.hasLevel;
        summary.MarginLevel = c.level;
        State().LastSummary = summary;
        Clock().RefreshCommandBar();
        EXPECT_EQ(vm->MarginLevelText(), QString::fromUtf8(c.text)) << c.level;
    }
    EXPECT_EQ(vm->AccountMode(), "LIVE");
    EXPECT_EQ(vm->UserName(), "TEST TRADER");
    EXPECT_TRUE(vm->EquityText().contains("10,250.50")) << vm->EquityText().toStdString();

    // A balance through the books: the bar shows the panel's equity; a later figure is its own, not the panel's.
    service->Book().SetBalance(20000.25);
    EXPECT_EQ(vm->EquityText(), vm->AccountPanel()->Row(1)->Value());
    EXPECT_TRUE(vm->EquityText().contains("20,000.25")) << vm->EquityText().toStdString();
    ondel::trading::AccountSummary later;
    later.Equity = 20001.75;
    State().LastSummary = later;
    Clock().RefreshCommandBar();
    EXPECT_TRUE(vm->EquityText().contains("20,001.75")) << vm->EquityText().toStdString();
}

// The bar takes the panel's level text when the panel shows that level: whatever the panel kept or made, the bar
// reads as the level formatted on its own, a negative level's true minus and a level rounding to zero included.
TEST_F(WindowClockTest, TheCommandBarsLevelReadsAsItsOwnFormatAfterThePanels) {
    State().Account = ondel::api::AccountInfo::FromJson(
        ondel::io::ParseJson(QByteArrayLiteral(R"({"accountNumber":"100200","balance":10000,"currency":"USD"})")));
    // Levels in the order the steps meet them: some keep the panel's texts (same whole percent), some do not.
    const double levels[] = {1234.4, 1234.3, 1234.6, 1235.2, 999.5, 0.7, 0.5, 0.3, -0.3, -50.4, -50.3, -50.6, 2.5e6, 1e12, 87.2};
    for (const double level : levels) {
        ondel::app::AccountViewModel::Figures f;
        f.Balance = 10000;
        f.Equity = 10000;
        f.MarginUsed = 500;
        f.HasMarginLevel = true;
        f.MarginLevel = level;
        f.Currency = "USD";
        // As the books' panel step: the panel's figures, then the summary the bar reads.
        vm->AccountPanel()->Set(f);
        ondel::trading::AccountSummary summary;
        summary.Equity = 10000;
        summary.HasMarginLevel = true;
        summary.MarginLevel = level;
        State().LastSummary = summary;
        Clock().RefreshCommandBar();
        EXPECT_EQ(vm->MarginLevelText(), ondel::core::NumberFormat::Pattern(level, QStringLiteral("#,##0")) + u'%') << level;
    }
}

}  // namespace
