#include "RecordingChartControl.h"
#include "SessionSupport.h"

#include "app/services/CalendarFeed.h"
#include "app/services/ChartFeed.h"
#include "app/services/DayLevels.h"
#include "app/services/FeedState.h"
#include "app/services/MarketSide.h"

#include "app/services/ShellCapture.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/charting/CandleSeries.h"
#include "shared/client/ShellCache.h"

#include <QFileInfo>
#include <QTest>

using ondel::app::MwLiveRowViewModel;
using ondel::client::ShellCache;

namespace {

class ShellCaptureTest : public ondel::test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(SignIn(account.Number, account.Password).Kind, ondel::app::SignInKind::Success);
        ASSERT_NE(Row("EURUSD"), nullptr);
    }
    ondel::app::ShellCapture& Shell() { return service->Shell(); }
    MwLiveRowViewModel* Row(const char* symbol) { return vm->MarketWatch()->Find(QString::fromLatin1(symbol)); }
    QString File() { return ShellCache::PathFor(Shell().ShellCacheDir(), Host()); }
    std::optional<ondel::client::ShellSnapshot> Saved() { return ShellCache::TryLoad(Shell().ShellCacheDir(), Host()); }
    void Tick(double bid) {
        service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = bid, .Ask = bid + 0.0001});
    }
    bool BackgroundSavesDone() {
        return QTest::qWaitFor([&] { return Shell().SavesRunning() == 0; }, 5000);
    }
};

TEST_F(ShellCaptureTest, ASavedSessionIsShownAsLastKnownWhenSignedOutAndSeedsTheNextOne) {
    Tick(1.2);
    const QString bidShown = Row("EURUSD")->Bid();
    const double rawAsk = service->Ticks().TickFor(QStringLiteral("EURUSD")).Ask;
    EXPECT_FALSE(Shell().ShowLastKnown(Host())) << "never while live";
    ASSERT_TRUE(Shell().SaveShellCache());
    const auto saved = Saved();
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->Watch.size(), 4);
    EXPECT_EQ(saved->Watch[0].Category, "FOREX");
    EXPECT_EQ(saved->Watch[0].RawBid, 1.2);

    Run(service->Session().SignOutAsync());
    auto& watch = *vm->MarketWatch();
    EXPECT_FALSE(Shell().ShowLastKnown(QString()));
    ASSERT_TRUE(Shell().ShowLastKnown(Host()));
    EXPECT_TRUE(vm->LastKnown().startsWith("LAST KNOWN \u00B7 ")) << vm->LastKnown().toStdString();
    EXPECT_TRUE(watch.IsStale());
    EXPECT_EQ(watch.Groups().Count(), 2);
    ASSERT_NE(Row("EURUSD"), nullptr);
    EXPECT_EQ(Row("EURUSD")->Bid(), bidShown);

    // Going live hands the cached quotes over as seeds, except where a live quote exists.
    State().Quotes.remove(QStringLiteral("EURUSD"));
    State().Quotes.insert(QStringLiteral("GBPUSD"), {1.5, 1.5001});
    Shell().ClearLastKnown();
    EXPECT_FALSE(Shell().ShowsLastKnown());
    EXPECT_EQ(vm->LastKnown(), "");
    EXPECT_EQ(watch.Groups().Count(), 0);
    EXPECT_FALSE(watch.IsStale());
    EXPECT_EQ(service->Ticks().TickFor(QStringLiteral("EURUSD")).Ask, rawAsk);
    EXPECT_TRUE(State().Seeded.contains(QStringLiteral("EURUSD")));
    EXPECT_EQ(service->Ticks().TickFor(QStringLiteral("GBPUSD")).Bid, 1.5);
    EXPECT_FALSE(State().Seeded.contains(QStringLiteral("GBPUSD")));
    EXPECT_EQ(State().SeedDataAt, saved->SavedAt);
}

TEST_F(ShellCaptureTest, AStaleOrEmptyPictureNeverReplacesAGoodFile) {
    ASSERT_TRUE(Shell().SaveShellCache());
    const auto good = Saved();
    ASSERT_TRUE(good.has_value());
    ui.Advance(1000);

    State().Staleness.Stale = true;
    EXPECT_FALSE(Shell().CaptureShell().has_value());
    // The closing save keeps the good picture's prices; only the trader's choices would change.
    EXPECT_TRUE(Shell().SaveShellCache());
    EXPECT_EQ(Saved(), good);
    State().Staleness.Stale = false;

    vm->MarketWatch()->Groups().Clear();
    EXPECT_FALSE(Shell().SaveShellCache());
    Shell().MaybeSaveShellCache(ui.UtcNow().addSecs(3600));
    EXPECT_TRUE(BackgroundSavesDone());
    EXPECT_EQ(Saved(), good);
}

TEST_F(ShellCaptureTest, TheFirstBackgroundSaveComesAMinuteAfterGoingLive) {
    const QDateTime live = ui.UtcNow();
    Shell().MaybeSaveShellCache(live.addSecs(59));
    ASSERT_TRUE(BackgroundSavesDone());
    EXPECT_FALSE(QFileInfo::exists(File()));
    Shell().MaybeSaveShellCache(live.addSecs(60));
    ASSERT_TRUE(BackgroundSavesDone());
    EXPECT_TRUE(QFileInfo::exists(File()));
}

TEST_F(ShellCaptureTest, TheClockSavesAtMostEveryFiveMinutesInTheBackground) {
    // The window's own clock may have saved already at this virtual second; either way a file is there.
    const QDateTime start = ui.UtcNow().addSecs(60);
    Shell().MaybeSaveShellCache(start);
    ASSERT_TRUE(BackgroundSavesDone());
    ASSERT_TRUE(QFileInfo::exists(File()));

    Tick(1.3);
    Shell().MaybeSaveShellCache(start.addSecs(299));
    ASSERT_TRUE(BackgroundSavesDone());
    EXPECT_NE(Saved()->Watch[0].RawBid, 1.3);
    Shell().MaybeSaveShellCache(start.addSecs(300));
    ASSERT_TRUE(BackgroundSavesDone());
    EXPECT_EQ(Saved()->Watch[0].RawBid, 1.3);
}

TEST_F(ShellCaptureTest, TheClosingSaveIsNeverOverwrittenByAnEarlierBackgroundSave) {
    QDateTime at = ui.UtcNow();
    for (int i = 1; i <= 20; ++i) {
        Tick(1.1 + i * 0.001);
        at = at.addSecs(600);
        Shell().MaybeSaveShellCache(at);  // the picture of this price goes to a worker
        Tick(1.5 + i * 0.001);
        ASSERT_TRUE(Shell().SaveShellCache());
        ASSERT_TRUE(BackgroundSavesDone());
        EXPECT_DOUBLE_EQ(Saved()->Watch[0].RawBid, 1.5 + i * 0.001) << i;
    }
}

// A window whose chart is there before the sign-in, as the main window's is.
class ChartedSessionTest : public ondel::test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The server's daily candles are dated by its real clock: the window's clock starts there too.
        service.reset();
        ui.Advance(QDateTime::currentMSecsSinceEpoch() - ui.UtcNow().toMSecsSinceEpoch());
        Rebuild();
        // Today's daily candle has a range (a flat one counts as a dead day). The second chart's symbol trades every
        // day, so it has a today on a weekend too.
        for (const char* quote : {R"({"symbol":"XAUUSD","bid":2300.00,"ask":2300.50})", R"({"symbol":"XAUUSD","bid":2310.00,"ask":2310.50})",
                                   R"({"symbol":"BTCUSD","bid":64000.00,"ask":64020.00})", R"({"symbol":"BTCUSD","bid":64100.00,"ask":64120.00})"})
            ASSERT_EQ(Control(QStringLiteral("/dev/market"), QString::fromLatin1(quote)), 200);
        single = Charts().AttachChart(&main);
        ASSERT_EQ(SignIn(account.Number, account.Password).Kind, ondel::app::SignInKind::Success);
    }
    ondel::app::ChartFeed& Charts() { return service->Charts(); }
    // The levels of the daily candles the service holds for the symbol (from its cache: no request).
    ondel::app::DayLevels::Levels Expected(const QString& symbol) {
        const auto daily = Run(service->Market().Days().EnsureD1Async(symbol));
        EXPECT_TRUE(daily && !daily->isEmpty()) << symbol.toStdString();
        return ondel::app::DayLevels::LevelsOf(daily.value_or(QList<ondel::api::CandleRow>()),
                                                ui.UtcNow().toMSecsSinceEpoch(),
                                                symbol.compare(QLatin1String("BTCUSD"), Qt::CaseInsensitive) == 0);
    }
    // Ticks may widen the day's range after the levels were set; the open and the previous day stay.
    void ExpectLevels(const QString& symbol) {
        const auto want = Expected(symbol);
        EXPECT_GT(want.DayOpen, 0);
        EXPECT_GT(want.PrevDayHigh, 0);
        EXPECT_EQ(single->DayOpen, want.DayOpen);
        EXPECT_GE(single->DayHigh, want.DayHigh);
        EXPECT_LE(single->DayLow, want.DayLow);
        EXPECT_GT(single->DayLow, 0);
        EXPECT_EQ(main.PrevDayHigh, want.PrevDayHigh);
        EXPECT_EQ(main.PrevDayLow, want.PrevDayLow);
    }

    ondel::test::RecordingChartControl main;
    ondel::app::ChartFeed::ChartSlot* single = nullptr;
};

TEST_F(ChartedSessionTest, DayLevelsReachTheChartLoadedWhileGoingLiveAndEveryLaterLoad) {
    // Going live shows the chart first; its levels follow in the background (a metal has no day on a weekend).
    const bool weekend = ondel::charting::CandleSeries::IsFxWeekend(QDateTime::currentMSecsSinceEpoch());
    if (!weekend) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return single->DayOpen > 0 && main.PrevDayHigh > 0; }, 10000)) << single->Symbol.toStdString();
        ExpectLevels(single->Symbol);
    }
    const int repaints = main.tickOnly;
    Run(Charts().SelectChartAsync(QStringLiteral("BTCUSD"), QStringLiteral("H1")));
    ExpectLevels(QStringLiteral("BTCUSD"));
    EXPECT_GT(main.tickOnly, repaints);
}

TEST_F(ChartedSessionTest, TheShownChartAndTheCalendarAreSavedAndShownSignedOut) {
    Run(Charts().SelectChartAsync(QStringLiteral("EURUSD"), QStringLiteral("M15")));
    ASSERT_TRUE(single->Series);
    // A bar that is still one price in an FX weekend is left out when a saved chart loads: on a weekend, wait until
    // the live bar has moved.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& last = single->Series->Candles().last();
        return last.H > last.L;
    }, 15000));
    auto& calendar = service->Market().EcoCalendar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calendar.Calendar().isEmpty(); }, 10000));
    ASSERT_TRUE(service->Shell().SaveShellCache());
    const auto saved = ShellCache::TryLoad(service->Shell().ShellCacheDir(), Host());
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->ChartSymbol, "EURUSD");
    EXPECT_EQ(saved->ChartTf, "M15");
    const auto chart = saved->ChartFor(QStringLiteral("EURUSD"), QStringLiteral("M15"));
    ASSERT_TRUE(chart.has_value());
    EXPECT_EQ(chart->Rows.size(), std::min<qsizetype>(single->Series->Candles().size(), ShellCache::CandlesPerChart));
    EXPECT_EQ(chart->Rows.first().BucketStartMs,
              single->Series->BucketStarts()[single->Series->BucketStarts().size() - chart->Rows.size()]);
    EXPECT_EQ(saved->Charts.size(), 1) << "one chart per symbol and timeframe";
    EXPECT_EQ(saved->Calendar, calendar.Calendar());

    Run(service->Session().SignOutAsync());
    ASSERT_TRUE(service->Shell().ShowLastKnown(Host()));
    ASSERT_TRUE(main.series);
    EXPECT_EQ(main.series->Symbol(), "EURUSD");
    EXPECT_EQ(main.series->Tf(), "M15");
    EXPECT_EQ(main.series->Candles().size(), chart->Rows.size());
    EXPECT_EQ(vm->ChartSymbol(), "EURUSD");
    EXPECT_EQ(calendar.Calendar(), saved->Calendar);

    // Going live hands the candles over to the charts' cache; the saved calendar goes.
    service->Shell().ClearLastKnown();
    EXPECT_TRUE(State().ChartCache.contains(QStringLiteral("EURUSD|M15")));
    EXPECT_TRUE(calendar.Calendar().isEmpty());
}

}  // namespace

namespace {

// A chart picked just before prices stall is the chart the next start shows: the closing save keeps the saved
// prices and takes the pick, with its candles when they came and without them when they did not.
TEST_F(ChartedSessionTest, AChartPickedJustBeforeAStallIsTheOneTheNextStartShows) {
    for (const bool candles : {false, true}) {
        SCOPED_TRACE(candles ? "with its candles" : "before its candles came");
        Run(Charts().SelectChartAsync(QStringLiteral("EURUSD"), QStringLiteral("M15")));
        ASSERT_TRUE(service->Shell().SaveShellCache());
        const auto good = ShellCache::TryLoad(service->Shell().ShellCacheDir(), Host());
        ASSERT_TRUE(good.has_value());
        if (!candles)
            Fault(QStringLiteral("/api/trade/candles?symbol=BTCUSD"), 500, -1);
        Run(Charts().SelectChartAsync(QStringLiteral("BTCUSD"), QStringLiteral("H1")));
        ASSERT_EQ(single->Symbol, "BTCUSD");
        ASSERT_EQ(single->Series && single->Series->Symbol() == u"BTCUSD", candles);

        // The stall: the stream reconnects for longer than the grace, and the window closes meanwhile.
        State().ShellActive = true;
        for (int s = 1; s <= 8; ++s) {
            ui.Advance(1000);
            service->Feed().ApplyStreamFacts(ondel::api::StreamState::Reconnecting, true,
                                             ondel::api::StreamState::Reconnecting, s * 1000);
        }
        ASSERT_TRUE(vm->FeedStale());
        ASSERT_TRUE(service->Shell().SaveShellCache());
        const auto kept = ShellCache::TryLoad(service->Shell().ShellCacheDir(), Host());
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(kept->SavedAt, good->SavedAt) << "the stale prices are not saved";
        EXPECT_EQ(kept->Watch, good->Watch);
        EXPECT_EQ(kept->ChartSymbol, "BTCUSD");
        EXPECT_EQ(kept->ChartTf, "H1");
        EXPECT_EQ(kept->ChartFor(QStringLiteral("BTCUSD"), QStringLiteral("H1")).has_value(), candles);
        ASSERT_EQ(Control(QStringLiteral("/dev/reset")), 200);

        // The next start shows the pick while signed out, and goes live on it.
        Rebuild();
        single = Charts().AttachChart(&main);
        ASSERT_TRUE(service->Shell().ShowLastKnown(Host()));
        EXPECT_EQ(vm->ChartSymbol(), "BTCUSD");
        EXPECT_EQ(single->Tf, "H1");
        if (candles) {
            ASSERT_TRUE(main.series);
            EXPECT_EQ(main.series->Symbol(), "BTCUSD");
        }
        ASSERT_EQ(SignIn(account.Number, account.Password).Kind, ondel::app::SignInKind::Success);
        EXPECT_EQ(single->Symbol, "BTCUSD");
    }
}

}  // namespace
