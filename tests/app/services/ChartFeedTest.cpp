#include "LiveAccountFixture.h"
#include "RecordingChartControl.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/services/MarketSide.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/ChartGridCellViewModel.h"
#include "shared/charting/ChartVisualSettings.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <array>

namespace {

using ondel::app::ChartFeed;
using ondel::app::ChartGridCellViewModel;
using ondel::charting::ChartVisualSettings;
using ondel::test::RecordingChartControl;

class ChartFeedTest : public ondel::test::LiveAccountFixture {
protected:
    // The four grid cells, each with its chart, as the window's grid attaches them.
    void AttachGrid(std::array<RecordingChartControl, 4>& charts, std::array<ChartGridCellViewModel, 4>& cells) {
        QList<std::pair<ondel::charting::CandleChartControl*, ChartGridCellViewModel*>> pairs;
        for (int i = 0; i < 4; ++i)
            pairs.append({&charts[size_t(i)], &cells[size_t(i)]});
        Charts().AttachGridCells(pairs);
    }
    // The window attaches its chart before it goes live; going live loads it.
    void BeforeSignIn() override {
        Charts().SetStreamLog([this](const QString& line) { streamLog.append(line); });
        single = Charts().AttachChart(&main);
    }
    void SetUpLive() override {
        ASSERT_TRUE(main.series) << "going live loaded no chart";
        streamLog.clear();
    }

    ondel::settings::TerminalSettings Settings() const override {
        ondel::settings::TerminalSettings s;
        s.SavePath = _own.filePath("settings.json");
        s.GridSymbols = {QStringLiteral("EURUSD"), std::nullopt, QStringLiteral("EURUSD"), QStringLiteral("XAUUSD")};
        s.GridTimeframes = {QStringLiteral("M5"), QStringLiteral("bogus"), QStringLiteral("H1"), QStringLiteral("H4")};
        s.ChartStyle = QStringLiteral("line");
        s.Canvas = ondel::io::ParseJson(QByteArrayLiteral(R"({"GridH":false,"GridV":false})"));
        return s;
    }

    ChartFeed& Charts() { return service->Charts(); }
    static qint64 NowMs() { return QDateTime::currentMSecsSinceEpoch(); }
    void Select(const QString& symbol, const QString& tf = QStringLiteral("H1")) {
        Drive(Charts().SelectChartAsync(symbol, tf));
    }
    // mode "" switches the fault off.
    void CandleFault(const QString& symbol, const QString& mode) {
        Control("/dev/candles", QStringLiteral(R"({"symbol":"%1","mode":"%2"})").arg(symbol, mode));
    }
    // The server logs paths without their query, so no symbol can be told apart here: this counts every candle
    // request, and only the fixture's one chart asks for candles.
    int CandleRequests() {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        for (const auto& line : r.Value()["requests"].Items())
            n += line.String() == u"GET /api/trade/candles";
        return n;
    }
    // The candle requests for one symbol.
    int CandleRequests(const QString& symbol) {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        for (const auto& entry : r.Value()["entries"].Items()) {
            const QString target = entry["target"].String();
            n += target.startsWith(u"/api/trade/candles?") &&
                 QUrlQuery(QUrl(target).query()).queryItemValue(QStringLiteral("symbol")) == symbol;
        }
        return n;
    }
    ChartVisualSettings ServerDoc() {
        const auto r = Drive(State().Api->FetchChartSettingsAsync());
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return ChartVisualSettings::FromJson(r.Value());
    }
    bool JournalHas(const QString& text) {
        for (const auto& line : service->Journal().Lines())
            if (line.Message.startsWith(text))
                return true;
        return false;
    }

    QTemporaryDir _own;
    RecordingChartControl main;
    ChartFeed::ChartSlot* single = nullptr;
    QStringList streamLog;
};

TEST_F(ChartFeedTest, SelectingAChartLoadsItsCandlesAndKeepsTheNewestRowsForLater) {
    EXPECT_EQ(Charts().ChartTf(), "H1");
    Select(QStringLiteral("eurusd"), QStringLiteral("M5"));
    ASSERT_TRUE(main.series);
    EXPECT_EQ(main.series->Symbol(), "eurusd");
    EXPECT_FALSE(main.series->Candles().isEmpty());
    EXPECT_EQ(vm->ChartStatus(), "");
    EXPECT_EQ(vm->ChartSymbol(), "eurusd");
    EXPECT_EQ(vm->ChartDigits(), 5);
    EXPECT_EQ(main.gapMs, 0);
    EXPECT_TRUE(streamLog.isEmpty()) << streamLog.join('\n').toStdString();
    // The cache keeps the answer's newest rows; the series may leave out closed hours (a weekend).
    const auto& cached = State().ChartCache[ChartFeed::ChartKey("eurusd", "M5")].Rows;
    EXPECT_LE(cached.size(), ChartFeed::CacheRows);
    EXPECT_GE(cached.size(), std::min<qsizetype>(main.series->Candles().size(), ChartFeed::CacheRows));
    ASSERT_FALSE(cached.isEmpty());
    EXPECT_GE(cached.last().BucketStartMs, main.series->LastBucketStartMs());

    // The cache keeps only the newest rows.
    QList<ondel::api::CandleRow> rows;
    for (int i = 0; i < 501; ++i)
        rows.append({qint64(i) * 60'000, 1, 1, 1, 1, 0, i});
    Charts().RememberChart("X", "M1", 5, rows);
    const auto& kept = State().ChartCache[ChartFeed::ChartKey("X", "M1")].Rows;
    ASSERT_EQ(kept.size(), 500);
    EXPECT_EQ(kept.first().Volume, 1);
    EXPECT_EQ(kept.last().Volume, 500);

    // Not live: the slot takes the symbol and nothing is fetched.
    SignOut();
    const int requests = CandleRequests();
    Select(QStringLiteral("GBPUSD"));
    EXPECT_EQ(single->Symbol, "GBPUSD");
    EXPECT_FALSE(main.series);
    EXPECT_EQ(CandleRequests(), requests);
}

// Each row: a symbol shown before (or not), the fault of its next answer, and what the chart shows then.
TEST_F(ChartFeedTest, UnusableAnswersNeverReplaceKnownHistory) {
    struct Case {
        const char* symbol;
        bool shownBefore;
        const char* fault;
        const char* refusal;    // empty: accepted
        const char* status;
        bool cachedShown;
    };
    const Case cases[] = {
        {"USDJPY", false, "fallback", "RejectFallbackSource", "History unavailable, retrying", false},
        {"GBPUSD", true, "old", "RejectTooOld", "", true},
        {"AUDUSD", true, "empty", "RejectEmpty", "", true},
        // The stream priced every symbol when it connected: an empty answer is never taken as a symbol without history.
        {"BTCUSD", false, "empty", "RejectEmpty", "History unavailable, retrying", false},
        {"XAUUSD", true, "fallback", "RejectFallbackSource", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        const QString symbol = QString::fromLatin1(c.symbol);
        if (c.shownBefore) {
            Select(symbol);
            ASSERT_TRUE(main.series);
            Select(QStringLiteral("EURUSD"));  // another symbol: the chart lets go of it, the cache keeps it
        }
        const auto before = State().ChartCache.value(ChartFeed::ChartKey(symbol, "H1"));
        streamLog.clear();
        CandleFault(symbol, QString::fromLatin1(c.fault));
        Select(symbol);
        CandleFault(symbol, QString());
        if (*c.refusal) {
            EXPECT_EQ(streamLog, QStringList{"candles " + symbol + " H1 refused: " + QString::fromLatin1(c.refusal)});
            EXPECT_TRUE(single->HistoryRetry);
        } else {
            EXPECT_TRUE(streamLog.isEmpty());
            EXPECT_FALSE(single->HistoryRetry);
        }
        EXPECT_EQ(vm->ChartStatus(), QString::fromLatin1(c.status));
        if (c.cachedShown) {
            ASSERT_TRUE(main.series);
            EXPECT_EQ(main.series->Candles().size(), before.Rows.size());
            EXPECT_EQ(main.gapMs, before.Rows.last().BucketStartMs);
            EXPECT_TRUE(main.gapText.startsWith("history unavailable since ")) << main.gapText.toStdString();
        } else if (QString::fromLatin1(c.status) == "no candles") {
            ASSERT_TRUE(main.series);
            EXPECT_TRUE(main.series->Candles().isEmpty());
        } else {
            EXPECT_FALSE(main.series);
        }
    }
}

TEST_F(ChartFeedTest, ARejectedChartKeepsWhatItShowsAndRetriesEvery15Seconds) {
    Select(QStringLiteral("EURUSD"));
    ASSERT_TRUE(main.series);
    const auto shown = main.series;
    const int loads = main.setSeries;

    CandleFault(QStringLiteral("EURUSD"), QStringLiteral("fallback"));
    Select(QStringLiteral("EURUSD"));
    EXPECT_EQ(main.series, shown);           // same symbol and timeframe: untouched
    EXPECT_EQ(main.setSeries, loads);
    EXPECT_EQ(vm->ChartStatus(), "") << "the load is over";
    ASSERT_TRUE(single->HistoryRetry);

    const int asked = CandleRequests();
    ui.Advance(14'000);
    Until([] { return false; }, 100);
    EXPECT_EQ(CandleRequests(), asked);
    ui.Advance(1'000);                         // the retry, rejected again: exactly one new retry is armed
    // Each look reads the server's request log as well: on two loaded cores, the retry and those reads once took over 5 s.
    EXPECT_TRUE(Until([&] { return CandleRequests() == asked + 1 && single->HistoryRetry; }, 15'000));
    EXPECT_EQ(main.series, shown);

    CandleFault(QStringLiteral("EURUSD"), QString());
    ui.Advance(15'000);
    EXPECT_TRUE(Until([&] { return main.setSeries == loads + 1; }));
    EXPECT_NE(main.series, shown);
    EXPECT_FALSE(single->HistoryRetry);
    EXPECT_EQ(vm->ChartStatus(), "");

    // A newer load owns the slot: the retry of an older one ends without effect.
    CandleFault(QStringLiteral("EURUSD"), QStringLiteral("fallback"));
    Select(QStringLiteral("EURUSD"));
    ASSERT_TRUE(single->HistoryRetry);
    CandleFault(QStringLiteral("EURUSD"), QString());
    Select(QStringLiteral("GBPUSD"));
    EXPECT_FALSE(single->HistoryRetry);
    const int before = CandleRequests(QStringLiteral("EURUSD"));
    ui.Advance(15'000);
    Until([] { return false; }, 200);
    EXPECT_EQ(CandleRequests(QStringLiteral("EURUSD")), before);
    EXPECT_EQ(single->Symbol, "GBPUSD");
}

TEST_F(ChartFeedTest, GridCellsTakeSavedSymbolsThenCandidatesAndLoadOnlyWhileShown) {
    Drive(service->Market().LoadWatchlistAsync());
    std::array<RecordingChartControl, 4> charts;
    std::array<ChartGridCellViewModel, 4> cells;
    AttachGrid(charts, cells);
    EXPECT_EQ(cells[1].Timeframe(), "H1");  // a saved timeframe that is no code falls back
    EXPECT_EQ(cells[3].Timeframe(), "H4");

    // Saved EURUSD, none, EURUSD, XAUUSD over the watchlist EURUSD, GBPUSD, USDJPY, XAUUSD, …
    const QStringList chosen = Charts().ReconcileGridDefaults();
    EXPECT_EQ(chosen, (QStringList{"EURUSD", "GBPUSD", "USDJPY", "XAUUSD"}));
    EXPECT_EQ(cells[2].Symbol(), "USDJPY");
    EXPECT_EQ(State().Settings.GridSymbols[1], std::optional<QString>("GBPUSD"));
    EXPECT_EQ(State().Settings.GridTimeframes[1], std::optional<QString>("H1"));
    Until([] { return false; }, 100);
    for (const auto& c : charts)
        EXPECT_FALSE(c.series);               // the single chart is shown: nothing loads

    Charts().SetGridMode(true);
    EXPECT_TRUE(Until([&] {
        return std::all_of(charts.begin(), charts.end(), [](const RecordingChartControl& c) { return bool(c.series); });
    }));
    EXPECT_EQ(charts[0].series->Tf(), "M5");
    EXPECT_EQ(vm->ChartSymbol(), "EURUSD");    // the focused cell is the active chart
    Charts().FocusCell(2);
    EXPECT_EQ(vm->ChartSymbol(), "USDJPY");
    EXPECT_TRUE(cells[2].IsFocused());
    EXPECT_FALSE(cells[0].IsFocused());
    Charts().FocusCell(7);
    EXPECT_EQ(Charts().FocusedCell(), 2);

    Drive(Charts().MaximizeCellAsync(2));
    EXPECT_FALSE(Charts().IsGridMode());
    ASSERT_TRUE(main.series);
    EXPECT_EQ(main.series->Symbol(), "USDJPY");
    EXPECT_EQ(vm->ChartSymbol(), "USDJPY");
    EXPECT_TRUE(Charts().RestoreFromMaximize());
    EXPECT_TRUE(Charts().IsGridMode());
    EXPECT_FALSE(Charts().RestoreFromMaximize());

    // A selection on a cell is saved at once.
    Drive(Charts().SelectCellAsync(1, QStringLiteral("AUDUSD"), QStringLiteral("M15")));
    EXPECT_EQ(State().Settings.GridSymbols[1], std::optional<QString>("AUDUSD"));
    EXPECT_EQ(State().Settings.GridTimeframes[1], std::optional<QString>("M15"));
    EXPECT_EQ(cells[1].Status(), "");
    EXPECT_EQ(vm->ChartSymbol(), "AUDUSD");
    // The picked cell's price is live at once, not dim until its next tick; its range reads "H x  L y".
    EXPECT_FALSE(cells[1].PriceText().isEmpty());
    EXPECT_TRUE(cells[1].PriceLive());
    const QRegularExpression range(QStringLiteral(R"(^H \d+\.\d{5}  L \d+\.\d{5}$)"));
    EXPECT_TRUE(range.match(cells[1].HighLowText()).hasMatch()) << cells[1].HighLowText().toStdString();
}

// A grid cell shows the bid as the feed sends it, whether the cell was just picked or a tick came: on a symbol
// with a bid markup the price holds still over a tick that does not move the market.
TEST_F(ChartFeedTest, AGridCellsPriceHoldsStillOverATickOnAMarkedUpSymbol) {
    Fault(QStringLiteral(R"({"path":"/api/trade/prices","count":1,"body":{"prices":[
        {"symbol":"EURUSD","bid":1.085,"ask":1.0851,"askMarkup":0.0001,"bidMarkup":0.0003,"digits":5}]}})"));
    Drive(service->Ticks().RefreshPricesSnapshotAsync());
    ASSERT_NEAR(service->Ticks().SellPriceFor(QStringLiteral("EURUSD")), ondel::test::Bid - 0.0003, 1e-9)
        << "the account's bid markup was not taken";
    std::array<RecordingChartControl, 4> charts;
    std::array<ChartGridCellViewModel, 4> cells;
    AttachGrid(charts, cells);
    Charts().SetGridMode(true);
    Drive(Charts().SelectCellAsync(1, QStringLiteral("EURUSD"), QStringLiteral("H1")));
    const QString picked = cells[1].PriceText();
    EXPECT_EQ(picked, "1.08500");

    const qint64 applied = State().TicksApplied.load();
    Control("/dev/market", QStringLiteral(R"({"symbol":"EURUSD","bid":%1,"ask":%2})").arg(ondel::test::Bid, 0, 'f', 5).arg(ondel::test::Ask, 0, 'f', 5));
    ASSERT_TRUE(Until([&] { return State().TicksApplied.load() > applied; })) << "no tick reached the service";
    EXPECT_EQ(cells[1].PriceText(), picked);
}

TEST_F(ChartFeedTest, OverlaysFollowTheBooksAndOnlyTheLiveProfitIsPatchedOnTicks) {
    Select(QStringLiteral("EURUSD"));
    auto buy = [&](const QString& symbol) {
        const auto r = Drive(State().Api->PlaceMarketOrderAsync(symbol, QStringLiteral("BUY"), QStringLiteral("0.10"),
                                                               QStringLiteral("0"), QString(), QString(),
                                                               QUuid::createUuid().toString()));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
    };
    buy(QStringLiteral("EURUSD"));
    buy(QStringLiteral("GBPUSD"));
    buy(QStringLiteral("EURUSD"));
    const auto limit = Drive(State().Api->PlacePendingOrderAsync(
        QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("LIMIT"), QStringLiteral("0.10"),
        QStringLiteral("1.00000"), QString(), QString(), QUuid::createUuid().toString()));
    ASSERT_TRUE(limit.Ok()) << limit.Error().toStdString();
    Drive(service->Book().RefreshPositionsAsync());
    Drive(service->Book().RefreshOrdersAsync());

    // The first EURUSD position in book order is the primary; the other one is drawn beside it.
    ASSERT_TRUE(main.position);
    ASSERT_TRUE(main.others);
    ASSERT_EQ(main.others->size(), 1);
    EXPECT_EQ(main.position->PositionId, single->Position->Id);
    ASSERT_EQ(main.pending.size(), 1);
    EXPECT_TRUE(main.pending[0].IsLimit);
    EXPECT_DOUBLE_EQ(main.pending[0].EntryPrice, 1.0);
    EXPECT_FALSE(main.history.isEmpty());      // open positions are trade-history marks too

    // A tick patches the live profit in place.
    const auto primary = main.position;
    const auto others = main.others;
    const int historyPushes = main.historyPushes;
    service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.09500, .Ask = 1.09510, .ReceivedAtMs = NowMs()});
    EXPECT_EQ(main.position, primary);
    EXPECT_EQ(main.others, others);
    EXPECT_NEAR(primary->LivePnl, (1.09500 - ondel::test::Ask) * 0.10 * 100000, 0.5);
    EXPECT_NEAR((*others)[0].LivePnl, primary->LivePnl, 0.01);
    EXPECT_EQ(main.historyPushes, historyPushes);  // nothing the marks depend on changed

    // While a line is dragged every tick rebuilds; after repricing the pending orders are pushed again.
    main.dragging = true;
    service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = 1.09600, .Ask = 1.09610, .ReceivedAtMs = NowMs()});
    EXPECT_NE(main.position, primary);
    main.dragging = false;
    main.pending.clear();
    service->Ticks().RepriceAll();
    EXPECT_EQ(main.pending.size(), 1);

    // An unknown symbol has no stop level; the server's symbols carry theirs.
    EXPECT_EQ(Charts().StopLevelFor(QStringLiteral("NOPE")), 0);
}

// The window back from the taskbar: ticks held while it was away are applied, and the clock, the header and the
// chart are drawn again at once.
TEST_F(ChartFeedTest, AWindowComingBackAppliesHeldTicksAndRepaintsItsChart) {
    Select(QStringLiteral("EURUSD"));
    ASSERT_TRUE(main.series);
    ondel::app::TickPipeline& ticks = service->Ticks();
    ticks.StopFlush();
    const double bid = ticks.TickFor(QStringLiteral("EURUSD")).Bid + 0.0123;
    ticks.EnqueueTick({.Symbol = QStringLiteral("EURUSD"), .Bid = bid, .Ask = bid + 0.0001, .ReceivedAtMs = NowMs()});
    const int painted = main.dirty;
    vm->SetUtcClock(QString());
    service->OnWindowBack();
    EXPECT_EQ(ticks.TickFor(QStringLiteral("EURUSD")).Bid, bid);
    EXPECT_GT(main.dirty, painted);
    EXPECT_FALSE(vm->UtcClock().isEmpty());
}

// The stream's ticks reach the live bar through the buffer and the flush: every real tick since the last flush
// counts for its high and low, not only the newest.
TEST_F(ChartFeedTest, TheLiveBarSeesEveryTickSinceTheLastFlushOfItsSymbol) {
    Select(QStringLiteral("EURUSD"));
    ASSERT_TRUE(main.series);
    ondel::app::TickPipeline& ticks = service->Ticks();
    ticks.StopFlush();
    const double bid = ticks.TickFor(QStringLiteral("EURUSD")).Bid;
    ASSERT_GT(bid, 0);
    const auto tick = [&](const QString& symbol, double price) {
        ticks.EnqueueTick({.Symbol = symbol, .Bid = price, .Ask = price + 0.0001, .ReceivedAtMs = NowMs()});
    };
    tick(QStringLiteral("EURUSD"), bid + 0.05);
    tick(QStringLiteral("EURUSD"), bid - 0.05);
    tick(QStringLiteral("EURUSD"), bid);
    ticks.FlushTicks();
    EXPECT_GE(main.series->Candles().last().H, bid + 0.05);
    EXPECT_LE(main.series->Candles().last().L, bid - 0.05);
}

TEST_F(ChartFeedTest, VisualSettingsApplyWithLocalChoicesAndRoundTripThroughTheServer) {
    ChartVisualSettings doc;
    doc.ChartStyle = QStringLiteral("candles");
    doc.CandleUpColor = QStringLiteral("#112233");
    Charts().ApplyVisual(doc);
    EXPECT_EQ(Charts().Visual().ChartStyle, "line");          // this computer's choice wins
    EXPECT_EQ(main.model.Visual().CandleUpColor, "#112233");
    EXPECT_EQ(main.rightMargins, 1);
    Charts().ApplyVisual(doc);                                  // same right margin: repaint only
    EXPECT_EQ(main.rightMargins, 1);

    // Previews compare the margin with the preview before them, and end back at the applied settings.
    ChartVisualSettings preview = doc;
    preview.Canvas.RightBars = 8;
    Charts().PreviewVisual(preview);
    Charts().PreviewVisual(preview);
    EXPECT_EQ(main.rightMargins, 2);
    Charts().EndVisualPreview();
    EXPECT_EQ(main.rightMargins, 3);
    EXPECT_EQ(main.model.Visual().Canvas.RightBars, Charts().Visual().Canvas.RightBars);

    const auto oneClick = Drive(Charts().SetOneClickAsync(true));
    EXPECT_EQ(oneClick, std::make_pair(QStringLiteral("1-click ON"), true));
    EXPECT_TRUE(Charts().OneClick());
    EXPECT_TRUE(ServerDoc().OneClickDefault);

    // Grid lines on with both canvas directions off: the horizontal ones come on.
    Drive(Charts().SetGridAsync(true));
    EXPECT_TRUE(Charts().Visual().ShowGrid);
    EXPECT_TRUE(Charts().Visual().Canvas.GridH);
    EXPECT_FALSE(Charts().Visual().Canvas.GridV);
    EXPECT_TRUE(ServerDoc().ShowGrid);

    const auto lines = service->Journal().Lines().size();
    Drive(Charts().SetSessionsAsync(Charts().Visual().ShowSessionMap));
    EXPECT_EQ(service->Journal().Lines().size(), lines);
    Drive(Charts().SetSessionsAsync(true));
    EXPECT_TRUE(JournalHas("Sessions shown"));
    EXPECT_TRUE(ServerDoc().ShowSessionMap);

    // A failed write keeps the choice for this run and says so.
    Fault(QStringLiteral(R"({"path":"/api/trade/chart-settings","method":"PUT","status":503})"));
    Drive(Charts().SetGridAsync(false));
    EXPECT_FALSE(Charts().Visual().ShowGrid);
    EXPECT_TRUE(JournalHas("Grid setting not saved: "));
    EXPECT_TRUE(ServerDoc().ShowGrid);

    // Before the server's document was read in this sign-in, a failed read saves nothing.
    Charts().ChartSync().Reset();
    Fault(QStringLiteral(R"({"path":"/api/trade/chart-settings","method":"GET","status":503})"));
    ChartVisualSettings edited = Charts().Visual();
    edited.SoundsEnabled = false;
    const auto [text, ok] = Drive(Charts().SaveAccountPrefsAsync(edited));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(text.contains("chart settings could not be read from the server, nothing saved")) << text.toStdString();
    EXPECT_TRUE(ServerDoc().SoundsEnabled);
}

// The header's day change: signs on both parts with the true minus, the price's digits, two for the percent.
TEST(ChartHeaderText, DayChangeAgainstTheDayOpen) {
    struct Case {
        double Close, Open;
        int Digits;
        const char* Text;
        bool Up;
    };
    const Case cases[] = {
        {1.09950, 1.10000, 5, "\u22120.00050 \u22120.05%", false},
        {1.10110, 1.10000, 5, "0.00110 0.10%", true},
        {2350.5, 2350.5, 2, "0.00 0.00%", true},
        {151.2, 150.0, 0, "1 0.80%", true},
        {1.1, 0, 5, "", true},
    };
    for (const Case& c : cases) {
        const auto [text, up] = ondel::app::ChartFeed::DayChangeText(c.Close, c.Open, c.Digits);
        EXPECT_EQ(text, QString::fromUtf8(c.Text)) << c.Close;
        EXPECT_EQ(up, c.Up) << c.Close;
    }
}

}  // namespace
