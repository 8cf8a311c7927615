#include "TradeFixture.h"

#include "app/services/DayLevels.h"
#include "app/services/MarketSide.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/charting/Timeframe.h"
#include "shared/core/PriceRounding.h"

namespace {

using ondel::api::CandleRow;
using ondel::app::DayLevels;

qint64 At(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch(); }

CandleRow Day(const char* date, double o, double h, double l, double c) {
    CandleRow r;
    r.BucketStartMs = At((std::string(date) + "T00:00:00Z").c_str());
    r.Open = o;
    r.High = h;
    r.Low = l;
    r.Close = c;
    r.Volume = 100;
    return r;
}

// Today's candle covers now; the previous day is the newest ended candle with a range; a crypto symbol keeps its
// weekend candles, the others lose them.
TEST(DayLevelsOf, TodayAndThePreviousDay) {
    const CandleRow tue = Day("2026-12-15", 1.10, 1.12, 1.09, 1.11), wed = Day("2026-12-16", 1.11, 1.13, 1.10, 1.12);
    const CandleRow mon = Day("2026-12-14", 1.08, 1.10, 1.07, 1.10);
    CandleRow flatTue = tue;
    flatTue.High = flatTue.Low = flatTue.Open = flatTue.Close = 1.11;
    const CandleRow fri = Day("2026-12-18", 1.20, 1.25, 1.19, 1.22), sat = Day("2026-12-19", 1.22, 1.30, 1.21, 1.28);
    const struct {
        const char* name;
        QList<CandleRow> rows;
        const char* now;
        bool crypto;
        DayLevels::Levels want;
    } cases[] = {
        {"today and yesterday, unsorted", {wed, mon, tue}, "2026-12-16T15:00:00Z", false, {1.11, 1.13, 1.10, 1.12, 1.09}},
        {"the newest candle ended", {mon, tue}, "2026-12-16T15:00:00Z", false, {0, 0, 0, 1.12, 1.09}},
        {"an ended day without range is passed over", {mon, flatTue, wed}, "2026-12-16T15:00:00Z", false,
         {1.11, 1.13, 1.10, 1.10, 1.07}},
        {"crypto trades on Saturday", {fri, sat}, "2026-12-19T10:00:00Z", true, {1.22, 1.30, 1.21, 1.25, 1.19}},
        {"FX drops the Saturday candle", {fri, sat}, "2026-12-19T10:00:00Z", false, {0, 0, 0, 1.25, 1.19}},
        {"no candles", {}, "2026-12-16T15:00:00Z", false, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DayLevels::LevelsOf(c.rows, At(c.now), c.crypto), c.want) << c.name;
}

class DayLevelsTest : public ondel::test::TradeFixture {
protected:
    bool HandWired() const override { return true; }

protected:
    DayLevels& Days() { return service->Market().Days(); }
    int CandleRequests() {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        const auto list = r.Value().Get(u"requests");
        for (int i = 0; i < list.Size(); ++i)
            n += list.At(i).String().startsWith(u"GET /api/trade/candles");
        return n;
    }
};

// A fresh list is served from the cache for 5 minutes; a failed refetch falls back to the expired list.
TEST_F(DayLevelsTest, DailyCandlesAreCachedForFiveMinutesAndKeptWhenARefetchFails) {
    const auto first = Drive(Days().EnsureD1Async(QStringLiteral("EURUSD")));
    ASSERT_TRUE(first && !first->isEmpty());
    EXPECT_EQ(CandleRequests(), 1);
    ui.Advance(299000);
    EXPECT_EQ(Drive(Days().EnsureD1Async(QStringLiteral("eurusd"))), first);
    EXPECT_EQ(CandleRequests(), 1) << "the same symbol in any letter case within 5 minutes asks nothing";

    ui.Advance(1000);
    Fault(QStringLiteral(R"({"path":"/api/trade/candles","status":503})"));
    EXPECT_EQ(Drive(Days().EnsureD1Async(QStringLiteral("EURUSD"))), first);
    EXPECT_EQ(CandleRequests(), 2);
    EXPECT_FALSE(Drive(Days().EnsureD1Async(QStringLiteral("NOSUCH")))) << "no list and no cache gives none";
}

// The hourly refresh fetches the charted symbol's candles at the first poll of an hour, and again a minute later
// while its fetch fails.
TEST_F(DayLevelsTest, LevelsRefreshOncePerHourAndRetryAMinuteAfterAFailure) {
    vm->SetChartSymbol(QStringLiteral("EURUSD"));
    const auto hourStart = [&] {
        return ondel::charting::Timeframe::BucketStart(ui.UtcNow().toMSecsSinceEpoch(), QStringLiteral("H1"));
    };
    // Start early in an hour, so that the polls below stay in it.
    ui.Advance(hourStart() + 3600000 - ui.UtcNow().toMSecsSinceEpoch() + 1000);
    Drive(Days().RefreshDayLevelsAsync());
    EXPECT_EQ(CandleRequests(), 1);
    ui.Advance(60000);
    Drive(Days().RefreshDayLevelsAsync());
    EXPECT_EQ(CandleRequests(), 1) << "the second poll of the hour refreshes nothing";

    ui.Advance(3600000);
    Fault(QStringLiteral(R"({"path":"/api/trade/candles","status":503})"));
    Drive(Days().RefreshDayLevelsAsync());
    EXPECT_EQ(CandleRequests(), 2);
    EXPECT_EQ(Days().CachedAtMs(QStringLiteral("EURUSD")), 0) << "the failed refresh leaves the list expired";
    ui.Advance(60000);
    Drive(Days().RefreshDayLevelsAsync());
    EXPECT_EQ(CandleRequests(), 3) << "a failure is retried by the next poll";
    EXPECT_GT(Days().CachedAtMs(QStringLiteral("EURUSD")), 0);
    ui.Advance(60000);
    Drive(Days().RefreshDayLevelsAsync());
    EXPECT_EQ(CandleRequests(), 3);

    State().IsLive = false;
    ui.Advance(3600000);
    Drive(Days().RefreshDayLevelsAsync());
    EXPECT_EQ(CandleRequests(), 3) << "nothing while signed out";
}

class TapeTest : public DayLevelsTest {
protected:
    void SetUp() override {
        DayLevelsTest::SetUp();
        if (HasFatalFailure())
            return;
        // The server's four watchlist symbols among twenty, in server order.
        QStringList names{"AUDUSD", "EURUSD"};
        for (int i = 1; i <= 15; ++i)
            names << QStringLiteral("SYM%1").arg(i, 2, 10, QLatin1Char('0'));
        names << "GBPUSD" << "USDJPY" << "XAUUSD";
        for (const QString& name : names) {
            ondel::api::SymbolInfo info;
            info.Name = name;
            info.Id = name.toLower();
            info.Category = QStringLiteral("Forex");
            info.Digits = name == u"USDJPY" ? 3 : 5;
            State().Symbols.insert(name, info);
            State().SymbolOrder.append(name);
        }
    }
    ondel::app::TapeItemViewModel* Item(const QString& symbol) {
        auto& tape = vm->LiveTape();
        for (int i = 0; i < tape.Count(); ++i)
            if (tape.Raw(i)->Symbol() == symbol)
                return tape.Raw(i);
        return nullptr;
    }
    void Tick(const QString& symbol, double bid) {
        ondel::api::PriceTickEvent t;
        t.Symbol = symbol;
        t.Bid = bid;
        t.Ask = bid + 0.0001;
        t.TickMs = ui.UtcNow().toMSecsSinceEpoch();
        service->Ticks().OnTick(t);
    }
};

// A watchlist of four gives a tape of fourteen: the four, then the first ten others in server order. Ticks set the
// price; the change is measured from the day's open once the daily candles are known.
TEST_F(TapeTest, TapeListsTheWatchlistPaddedAndShowsTheChangeFromTheDayOpen) {
    Drive(service->Market().LoadWatchlistAsync());
    QStringList shown;
    for (int i = 0; i < vm->LiveTape().Count(); ++i)
        shown << vm->LiveTape().Raw(i)->Symbol();
    EXPECT_EQ(shown, (QStringList{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "AUDUSD", "SYM01", "SYM02", "SYM03", "SYM04",
                                  "SYM05", "SYM06", "SYM07", "SYM08", "SYM09"}));
    ASSERT_TRUE(Until([&] { return Days().CachedAtMs(QStringLiteral("EURUSD")) > 0; }));

    const double open = Drive(Days().EnsureD1Async(QStringLiteral("EURUSD")))->last().Open;
    ASSERT_GT(open, 0);
    auto* eur = Item(QStringLiteral("EURUSD"));
    ASSERT_TRUE(eur);
    Tick(QStringLiteral("EURUSD"), open * 1.0045);
    EXPECT_EQ(eur->Price(), ondel::core::PriceRounding::Format(open * 1.0045, 5));
    EXPECT_EQ(eur->Change(), "0.45%");
    EXPECT_TRUE(eur->IsUp());
    Tick(QStringLiteral("EURUSD"), open * 0.9955);
    EXPECT_EQ(eur->Change(), "\u22120.45%");
    EXPECT_FALSE(eur->IsUp());

    // The server knows no daily candles for this one: a price and no change.
    auto* other = Item(QStringLiteral("SYM05"));
    ASSERT_TRUE(other);
    Tick(QStringLiteral("SYM05"), 2.5);
    EXPECT_EQ(other->Price(), "2.50000");
    EXPECT_EQ(other->Change(), "");

    // A reload keeps the items of symbols that stay, with their texts.
    Drive(service->Market().LoadWatchlistAsync());
    EXPECT_EQ(Item(QStringLiteral("EURUSD")), eur);
    EXPECT_EQ(eur->Change(), "\u22120.45%");
}

}  // namespace
