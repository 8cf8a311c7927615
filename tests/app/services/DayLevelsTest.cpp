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

// An advance across most of an hour sends every poll of it at once, and the day levels' answer queues behind them:
// on a loaded machine it can take seconds of real time.
constexpr int DayLevelsWaitMs = 30000;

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
    DayLevels& Days() { return service->Market().Days(); }
    // Daily candles of one symbol only: the chart's own candle loads and the tape's daily candles of other symbols
    // run beside the polls and are neither counted nor faulted.
    int CandleRequests(const QString& symbol) {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        const auto list = r.Value().Get(u"entries");
        for (int i = 0; i < list.Size(); ++i) {
            const QString target = list.At(i).Get(u"target").String();
            n += target.startsWith(QStringLiteral("/api/trade/candles?symbol=") + symbol + QLatin1Char('&'), Qt::CaseInsensitive) && target.contains(u"&tf=D1");
        }
        return n;
    }
    // The count once no new request has come in for a while: all that the polls of an advance asked has arrived.
    int SettledCandleRequests(const QString& symbol) {
        int n = CandleRequests(symbol);
        for (int i = 0; i < 40; ++i) {
            Until([] { return false; }, 250);
            const int again = CandleRequests(symbol);
            if (again == n)
                break;
            n = again;
        }
        return n;
    }
};

// A fresh list is served from the cache for 5 minutes; a failed refetch falls back to the expired list.
TEST_F(DayLevelsTest, DailyCandlesAreCachedForFiveMinutesAndKeptWhenARefetchFails) {
    // Going live loaded the tape's daily candles; GBPUSD is on the tape but not on the chart, whose levels the
    // hourly poll refreshes.
    const QString gbp = QStringLiteral("GBPUSD");
    ASSERT_TRUE(Until([&] { return Days().CachedAtMs(gbp) > 0; }, DayLevelsWaitMs));
    const qint64 fetchedAt = Days().CachedAtMs(gbp);
    const auto first = Drive(Days().EnsureD1Async(gbp));
    ASSERT_TRUE(first && !first->isEmpty());
    ui.Advance(fetchedAt + DayLevels::FreshMs - 1000 - ui.UtcNow().toMSecsSinceEpoch());
    int asked = SettledCandleRequests(gbp);
    EXPECT_EQ(Drive(Days().EnsureD1Async(QStringLiteral("gbpusd"))), first);
    EXPECT_EQ(CandleRequests(gbp), asked) << "the same symbol in any letter case within 5 minutes asks nothing";
    EXPECT_EQ(Days().CachedAtMs(gbp), fetchedAt);

    ui.Advance(1000);
    asked = SettledCandleRequests(gbp);
    Fault(QStringLiteral(R"({"path":"/api/trade/candles?symbol=GBPUSD&tf=D1","status":503})"));
    EXPECT_EQ(Drive(Days().EnsureD1Async(gbp)), first);
    EXPECT_EQ(CandleRequests(gbp), asked + 1);
    EXPECT_FALSE(Drive(Days().EnsureD1Async(QStringLiteral("NOSUCH")))) << "no list and no cache gives none";
}

// The day-levels poll (once a minute) fetches the charted symbol's candles at its first run of an hour, and again a
// minute later while its fetch fails.
TEST_F(DayLevelsTest, LevelsRefreshOncePerHourAndRetryAMinuteAfterAFailure) {
    const QString eur = QStringLiteral("EURUSD");
    ASSERT_TRUE(service->Charts().SelectSymbol(eur));
    const auto now = [&] { return ui.UtcNow().toMSecsSinceEpoch(); };
    const auto nextHour = [&] { return ondel::charting::Timeframe::BucketStart(now(), QStringLiteral("H1")) + 3600000; };
    // One minute of polls, with the answers of what they asked.
    const auto minute = [&] {
        ui.Advance(60000);
        Until([] { return false; }, 300);
    };
    // To a second before the next hour: the polls of this hour have refreshed already.
    const auto toHourEnd = [&] {
        const qint64 hour = nextHour();
        ui.Advance(hour - 1000 - now());
        // A refresh those polls started has landed (an older answer landing late would date the list back).
        EXPECT_TRUE(Until([&] { return Days().CachedAtMs(eur) > 0; }, DayLevelsWaitMs));
        return hour;
    };

    qint64 hour = toHourEnd();
    minute();
    minute();   // by now a poll of the new hour ran
    ASSERT_TRUE(Until([&] { return Days().CachedAtMs(eur) >= hour; }, DayLevelsWaitMs)) << "the first poll of the hour refreshes the levels";
    const qint64 fetched = Days().CachedAtMs(eur);
    minute();
    minute();
    EXPECT_EQ(Days().CachedAtMs(eur), fetched) << "later polls of the hour refresh nothing";

    hour = toHourEnd();
    Fault(QStringLiteral(R"({"path":"/api/trade/candles?symbol=EURUSD&tf=D1","status":503})"));
    const int before = CandleRequests(eur);
    minute();
    if (!Until([&] { return CandleRequests(eur) > before; }, 1000))
        minute();   // that poll ran before the hour turned
    ASSERT_TRUE(Until([&] { return CandleRequests(eur) > before; }, DayLevelsWaitMs));
    Until([] { return false; }, 300);   // the refusal is answered
    EXPECT_EQ(Days().CachedAtMs(eur), 0) << "the failed refresh leaves the list expired";
    minute();
    // On a loaded machine the refusal can land after that poll ran: the one after it retries then.
    if (!Until([&] { return Days().CachedAtMs(eur) >= hour; }, 2000))
        minute();
    EXPECT_TRUE(Until([&] { return Days().CachedAtMs(eur) >= hour; }, DayLevelsWaitMs)) << "a failure is retried by the next poll";

    SignOut();
    const int asked = CandleRequests(eur);
    for (int i = 0; i < 61; ++i)
        ui.Advance(60000);
    Until([] { return false; }, 300);
    EXPECT_EQ(CandleRequests(eur), asked) << "nothing while signed out";
}

class TapeTest : public DayLevelsTest {
protected:
    // The server's four watchlist symbols among twenty-two: its seven and fifteen more (S0000 to S0014).
    QStringList ServerArgs() const override {
        return DayLevelsTest::ServerArgs() << QStringLiteral("--load-symbols") << QStringLiteral("15");
    }
    // The server knows no daily candles for S0003.
    void BeforeSignIn() override { Control("/dev/candles", QStringLiteral(R"({"symbol":"S0003","mode":"empty"})")); }
    ondel::app::TapeItemViewModel* Item(const QString& symbol) {
        auto& tape = vm->LiveTape();
        for (int i = 0; i < tape.Count(); ++i)
            if (tape.Raw(i)->Symbol() == symbol)
                return tape.Raw(i);
        return nullptr;
    }
    // A tick from the server's market, to 5 digits.
    void Tick(const QString& symbol, double bid) {
        bid = std::round(bid * 1e5) / 1e5;
        SetMarket(bid, bid + 0.0001, symbol);
    }
};

// A watchlist of four gives a tape of fourteen: the four, then the first ten others in server order. Ticks set the
// price; the change is measured from the day's open once the daily candles are known.
TEST_F(TapeTest, TapeListsTheWatchlistPaddedAndShowsTheChangeFromTheDayOpen) {
    Drive(service->Market().LoadWatchlistAsync());
    QStringList shown;
    for (int i = 0; i < vm->LiveTape().Count(); ++i)
        shown << vm->LiveTape().Raw(i)->Symbol();
    EXPECT_EQ(shown, (QStringList{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD", "AUDUSD", "US500", "BTCUSD", "S0000", "S0001",
                                  "S0002", "S0003", "S0004", "S0005", "S0006"}));
    ASSERT_TRUE(Until([&] { return Days().CachedAtMs(QStringLiteral("EURUSD")) > 0; }, DayLevelsWaitMs));

    const double open = Drive(Days().EnsureD1Async(QStringLiteral("EURUSD")))->last().Open;
    ASSERT_GT(open, 0);
    auto* eur = Item(QStringLiteral("EURUSD"));
    ASSERT_TRUE(eur);
    Tick(QStringLiteral("EURUSD"), open * 1.0045);
    EXPECT_EQ(eur->Price(), ondel::core::PriceRounding::Format(std::round(open * 1.0045 * 1e5) / 1e5, 5));
    EXPECT_EQ(eur->Change(), "0.45%");
    EXPECT_TRUE(eur->IsUp());
    Tick(QStringLiteral("EURUSD"), open * 0.9955);
    EXPECT_EQ(eur->Change(), "\u22120.45%");
    EXPECT_FALSE(eur->IsUp());

    // The server knows no daily candles for this one: a price and no change.
    auto* other = Item(QStringLiteral("S0003"));
    ASSERT_TRUE(other);
    Tick(QStringLiteral("S0003"), 2.5);
    EXPECT_EQ(other->Price(), "2.50000");
    EXPECT_EQ(other->Change(), "");

    // A reload keeps the items of symbols that stay, with their texts.
    Drive(service->Market().LoadWatchlistAsync());
    EXPECT_EQ(Item(QStringLiteral("EURUSD")), eur);
    EXPECT_EQ(eur->Change(), "\u22120.45%");
    // Ticks after the rebuild reach the item.
    Tick(QStringLiteral("EURUSD"), open * 1.0012);
    EXPECT_EQ(eur->Change(), "0.12%");
}

}  // namespace
