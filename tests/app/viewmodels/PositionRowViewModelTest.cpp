/*
 * Checks how one open position turns into the texts, colours and signals of its table row, by
 * feeding a row object fixed position data and quotes and reading it back. Data enters in three
 * ways: Update brings new position data, Tick a bid, an ask and an optional conversion rate, and
 * TickClock the time from which the duration is counted. The expected numbers rest on one sample
 * position, 0.10 lots of 100,000 units opened at 1.1000, so a move of 0.0001 is worth 1.00. Signal
 * counts matter as much as values here: a repeated tick, a hidden row or a second losing tick must
 * stay silent.
 */
#include "app/viewmodels/PositionRowViewModel.h"

#include "shared/trading/ticket/AmountSlTp.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::api::PositionInfo;
using ondel::trading::AmountSlTp;

namespace {

class PositionRow : public ::testing::Test {
protected:
    // The lookup is static, so it is shared by the whole test program. It is installed before each
    // test of this fixture and emptied afterwards, so that no later test depends on what ran
    // before it.
    void SetUp() override {
        AmountSlTp::SetLookup([](const QString&) { return std::pair<double, std::optional<double>>{100000, 1.0}; });
    }
    void TearDown() override { AmountSlTp::SetLookup({}); }

    // A buy position that tests copy and alter one field at a time. With the default lots it
    // covers 0.10 x 100,000 = 10,000 units, which is the factor between a price move and the
    // expected profit.
    static PositionInfo Buy(double lots = 0.10) {
        PositionInfo p;
        p.Id = "p1";
        p.Ticket = 1001;
        p.Symbol = "EURUSD";
        p.IsBuy = true;
        p.Volume = lots;
        p.OpenPrice = 1.1000;
        p.ContractSize = 100000;
        p.Digits = 5;
        p.OpenedAt = "2026-03-05T14:07:00Z";
        return p;
    }
};

}  // namespace

TEST_F(PositionRow, PricesATickIntoTheCurrentPriceAndProfit) {
    PositionRowViewModel row(Buy());
    // A buy is closed at the bid: (1.1050 - 1.1000) x 10,000 units = 50. The ask of 1.1052 must
    // not show up in the price or in the profit.
    row.Tick(1.1050, 1.1052, 1.0);
    EXPECT_NEAR(row.Pnl(), 50, 1e-9);
    EXPECT_NEAR(row.QuotePnl(), 50, 1e-9);
    EXPECT_EQ(row.Current(), "1.10500");
    EXPECT_EQ(row.PlUsd(), "50.00");
    EXPECT_EQ(row.PlUp(), std::optional<bool>(true));
    EXPECT_EQ(row.PlColor(), "up");

    PositionInfo sell = Buy();
    sell.IsBuy = false;
    PositionRowViewModel short_(sell);
    // A sell is closed at the ask: (1.1000 - 1.1020) x 10,000 = -20. Using the bid would give -18
    // instead. The expected text carries the typographic minus sign U+2212, not a hyphen.
    short_.Tick(1.1018, 1.1020, 1.0);
    EXPECT_EQ(short_.Current(), "1.10200");
    EXPECT_EQ(short_.PlUsd(), "\u221220.00");
    EXPECT_EQ(short_.PlColor(), "down");
}

TEST_F(PositionRow, TheSameTickTwiceChangesNothingUntilTheNextUpdate) {
    PositionRowViewModel row(Buy());
    // Live texts are announced while the row counts as shown, so without this call the spy below
    // would count nothing.
    row.setShown(true);
    row.Tick(1.1050, 1.1052, 1.0);
    QSignalSpy live(&row, &PositionRowViewModel::LiveTextsChanged);
    QSignalSpy up(&row, &PositionRowViewModel::PlUpChanged);
    row.Tick(1.1050, 1.1052, 1.0);
    EXPECT_EQ(live.size() + up.size(), 0);
    // An update makes the row forget that it has already seen this quote. The same tick is then
    // priced again with the new volume: 0.005 x 20,000 units = 100.
    row.Update(Buy(0.20));
    row.Tick(1.1050, 1.1052, 1.0);
    EXPECT_EQ(row.PlUsd(), "100.00");
    EXPECT_EQ(live.size(), 1);
    // A tick that moves the price and the P/L announces the pair once.
    row.Tick(1.1060, 1.1062, 1.0);
    EXPECT_EQ(row.Current(), "1.10600");
    EXPECT_EQ(row.PlUsd(), "120.00");
    EXPECT_EQ(live.size(), 2);
    // Only while a view shows the row: two views, then one, then none.
    row.setShown(true);
    row.setShown(false);
    row.Tick(1.1070, 1.1072, 1.0);
    EXPECT_EQ(live.size(), 3);
    row.setShown(false);
    row.Tick(1.1080, 1.1082, 1.0);
    EXPECT_EQ(live.size(), 3);
    EXPECT_EQ(row.Current(), "1.10800");
    // The count of views must stop at zero. If it went to -1 here, the next setShown(true) would
    // bring it back to 0 and the row would stay silent for the tick that follows.
    row.setShown(false);  // one too many changes nothing
    row.setShown(true);
    row.Tick(1.1090, 1.1092, 1.0);
    EXPECT_EQ(live.size(), 4);
}

// The live texts are made when read: whenever they are read, and whatever came between, they are the newest
// tick's, as a row ticked once at that price shows them.
TEST_F(PositionRow, TheLiveTextsReadAtAnyTimeAreTheNewestTicks) {
    // One tick of a run. The read flag says whether the texts are read right after it, which is
    // what could leave an outdated cached text behind for the next tick.
    struct Step { double bid; std::optional<double> rate; bool read; };
    // The runs cover a price that moves unread, one that returns to a value already read, a rate
    // that appears, one that vanishes, and a rate that changes while the price stands still. In
    // each the last step decides the expected text.
    const QList<QList<Step>> runs = {
        {{1.1050, 1.0, false}, {1.1060, 1.0, false}},
        {{1.1050, 1.0, true}, {1.1060, 1.0, false}, {1.1050, 1.0, false}},
        {{1.1050, std::nullopt, true}, {1.1050, 1.0, false}},
        {{1.1050, 1.0, true}, {1.1050, std::nullopt, false}},
        {{1.1050, 1.0, true}, {1.1050, 2.0, true}, {1.1040, 2.0, false}},
        {{1.10501, 1.0, true}, {1.10504, 1.0, true}},  // the price text and the P/L text stay
    };
    for (const QList<Step>& run : runs) {
        PositionRowViewModel row(Buy());
        for (const Step& step : run) {
            row.Tick(step.bid, step.bid + 0.0002, step.rate);
            if (step.read) {
                row.Current();
                row.PlUsd();
            }
        }
        // The reference row has no history: it sees just the last tick of the run, so a difference
        // between the two rows can come only from what the earlier ticks or reads left behind.
        PositionRowViewModel once(Buy());
        once.Tick(run.last().bid, run.last().bid + 0.0002, run.last().rate);
        SCOPED_TRACE(once.Current().toStdString() + " " + once.PlUsd().toStdString());
        EXPECT_EQ(row.Current(), once.Current());
        EXPECT_EQ(row.PlUsd(), once.PlUsd());
    }
    // An update that changes the digits reads the same price anew.
    PositionRowViewModel row(Buy());
    row.Tick(1.1050, 1.1052, 1.0);
    EXPECT_EQ(row.Current(), "1.10500");
    PositionInfo three = Buy();
    three.Digits = 3;
    row.Update(three);
    row.Tick(1.1050, 1.1052, 1.0);
    EXPECT_EQ(row.Current(), "1.105");
}

// An update that moves a row to another symbol is counted (a dock's index by symbol is made again); one that
// keeps the symbol, in any case, is not.
TEST_F(PositionRow, AnUpdateToAnotherSymbolIsCounted) {
    PositionRowViewModel row(Buy());
    // The counter is static and keeps its value from earlier tests, so the test compares with this
    // starting value and not with zero.
    const quint64 before = PositionRowViewModel::SymbolMoves();
    PositionInfo p = Buy(0.30);
    row.Update(p);
    p.Symbol = "eurusd";
    row.Update(p);
    EXPECT_EQ(PositionRowViewModel::SymbolMoves(), before);
    p.Symbol = "GBPUSD";
    row.Update(p);
    EXPECT_EQ(PositionRowViewModel::SymbolMoves(), before + 1);
    // Constructing a row with a symbol is not a move, so the count stays where the update left it.
    PositionRowViewModel fresh(p);
    EXPECT_EQ(PositionRowViewModel::SymbolMoves(), before + 1);
}

TEST_F(PositionRow, WithoutARateTheProfitIsBlankAndUncoloured) {
    PositionRowViewModel row(Buy());
    // Without a rate the profit is still known in the quote currency, 0.005 x 10,000 = 50, but it
    // can't be converted. Pnl is then 0, and Priced tells this apart from a real profit of zero.
    row.Tick(1.1050, 1.1052, std::nullopt);
    EXPECT_FALSE(row.Priced());
    EXPECT_EQ(row.Pnl(), 0);
    EXPECT_NEAR(row.QuotePnl(), 50, 1e-9);
    EXPECT_EQ(row.PlUsd(), "");
    EXPECT_EQ(row.PlColor(), "default");
    row.Tick(0, 0, 1.0);  // no closing price: ignored
    EXPECT_EQ(row.Current(), "1.10500");
}

TEST_F(PositionRow, StaleWinsOverTheDirection) {
    PositionRowViewModel row(Buy());
    row.Tick(1.1050, 1.1052, 1.0);
    // The spy starts after the first tick, so the two signals it counts are the change to stale
    // and the change back to the colour of the profit.
    QSignalSpy color(&row, &PositionRowViewModel::PlColorChanged);
    row.SetIsStale(true);
    EXPECT_EQ(row.PlColor(), "stale");
    row.SetIsStale(false);
    EXPECT_EQ(row.PlColor(), "up");
    EXPECT_EQ(color.size(), 2);
}

TEST_F(PositionRow, ProfitTurningIntoLossAnnouncesBreakEvenOnce) {
    PositionRowViewModel row(Buy());
    row.Tick(1.1050, 1.1052, 1.0);
    EXPECT_TRUE(row.CanBreakEven());
    QSignalSpy can(&row, &PositionRowViewModel::CanBreakEvenChanged);
    QSignalSpy tip(&row, &PositionRowViewModel::BreakEvenTipChanged);
    // Both ticks are below the open price. The first one turns the answer from possible to not
    // possible. The second changes the loss but not the answer or its reason, so it must not
    // signal again.
    row.Tick(1.0950, 1.0952, 1.0);
    row.Tick(1.0940, 1.0942, 1.0);
    EXPECT_EQ(can.size(), 1);
    EXPECT_EQ(tip.size(), 1);
    EXPECT_FALSE(row.CanBreakEven());
    EXPECT_EQ(row.BreakEvenTip(), "Break-even not possible: not in profit");
}

// A part can be closed when the volume holds the minimum lot twice, once to close and once to
// keep. With a minimum of 0.01 that means 0.02. The volume 0.019999999999 stands for 0.02 after
// floating-point error and must count as enough.
TEST_F(PositionRow, PartialCloseNeedsTwoMinimumLots) {
    struct Case { double lots; bool can; QString tip; };
    const Case cases[] = {
        {0.02, true, "Close part: 25 / 50 / 75 %"},
        {0.019999999999, true, "Close part: 25 / 50 / 75 %"},
        {0.01, false, "Close part \u00B7 minimum lot"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lots);
        PositionRowViewModel row(Buy(c.lots));
        row.SetMinLot(0.01);
        EXPECT_EQ(row.CanPartial(), c.can);
        EXPECT_EQ(row.PartTip(), c.tip);
    }
}

TEST_F(PositionRow, WordsACloseWaitingForTheDealer) {
    struct Case { double volume; QString status; std::optional<double> requote; QString text; QString shortText; };
    // The position has 1.00 lots, so a close of 1.0 is worded without a volume and a close of 0.5
    // names it. The long text speaks of a requote when both the status and a price are there; the
    // short text needs the status alone. The status is compared with its case, so "requoted" is
    // treated like a close that still waits.
    const Case cases[] = {
        {1.0, "PENDING", std::nullopt, "CLOSE \u00B7 AWAITING DEALER", "AT DEALER"},
        {0.5, "REQUOTED", 1.0845, "CLOSE 0.50 REQUOTED @ 1.08450 \u00B7 see PENDING", "REQUOTED"},
        {0.5, "REQUOTED", std::nullopt, "CLOSE 0.50 \u00B7 AWAITING DEALER", "REQUOTED"},
        {1.0, "requoted", 1.0845, "CLOSE \u00B7 AWAITING DEALER", "AT DEALER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        PositionInfo p = Buy(1.0);
        PositionRowViewModel row(p);
        QSignalSpy pending(&row, &PositionRowViewModel::ClosePendingTextChanged);
        p.ClosePendingOrderId = "o9";
        p.ClosePendingVolume = c.volume;
        p.ClosePendingStatus = c.status;
        p.ClosePendingRequote = c.requote;
        row.Update(p);
        // One update sets four close fields at once, and the row must sum them up in a single
        // signal.
        EXPECT_EQ(pending.size(), 1);
        EXPECT_EQ(row.ClosePendingText(), c.text);
        EXPECT_EQ(row.ClosePendingShort(), c.shortText);
        EXPECT_FALSE(row.ShowActionChips());
        EXPECT_EQ(row.PartTip(), "Close part \u00B7 close waiting for dealer");
        EXPECT_EQ(row.BreakEvenBlock(), "close waiting for dealer");
    }
}

TEST_F(PositionRow, ShowsAMoneyStopLossAsItsPriceWithTheAmountBeside) {
    PositionInfo p = Buy();
    // The position carries the stop loss as an amount of money and no price. The row has to derive
    // the price from the open price, the volume and the lookup installed in SetUp.
    p.SlAmount = "1500";
    PositionRowViewModel row(p);
    EXPECT_EQ(row.Sl(), "0.95000");  // 1,500 over 10,000 units is 0.15 below the open
    EXPECT_EQ(row.SlPlain(), "0.95000");
    EXPECT_EQ(row.SlAmt(), "1,500.00");
    EXPECT_EQ(row.SlTip(), "Stop loss at -1,500.00 USD loss");
    EXPECT_FALSE(row.SlIsAmount());
    EXPECT_EQ(row.Tp(), "");
}

TEST_F(PositionRow, UpdateAnnouncesTheCommissionLikeTheSwap) {
    PositionInfo p = Buy();
    PositionRowViewModel row(p);
    QSignalSpy swap(&row, &PositionRowViewModel::SwapChanged);
    QSignalSpy comm(&row, &PositionRowViewModel::CommChanged);
    p.Commission = -1234.5;
    row.Update(p);
    // The commission alone changes, yet the swap signal is expected as well: the two are announced
    // together.
    EXPECT_EQ(swap.size(), 1);
    EXPECT_EQ(comm.size(), 1);
    EXPECT_EQ(row.Comm(), "\u22121,234.50");
}

TEST_F(PositionRow, WritesDurationsAndTimes) {
    struct Case { qint64 ms; QString text; };
    // Two units at most are shown and the rest is cut off, not rounded: 59.9 s gives 59s, and
    // 3,725 s is 1 h 2 min 5 s but gives 1h 2m. A negative span gives 0s.
    const Case cases[] = {{59'900, "59s"}, {125'000, "2m 5s"}, {3'725'000, "1h 2m"}, {90'000'000, "1d 1h"}, {-5'000, "0s"}};
    for (const auto& c : cases)
        EXPECT_EQ(PositionRowViewModel::FormatDuration(c.ms), c.text);

    PositionRowViewModel row(Buy());
    row.TickClock(QDateTime::fromString("2026-03-05T14:06:00Z", Qt::ISODate));  // opened in the future
    EXPECT_EQ(row.Duration(), "0s");
    row.TickClock(QDateTime::fromString("2026-03-05T15:09:05Z", Qt::ISODate));
    EXPECT_EQ(row.Duration(), "1h 2m");

    EXPECT_EQ(PositionRowViewModel::FormatTime("2026-03-05T14:07:00Z"), "03-05 14:07");
    EXPECT_EQ(PositionRowViewModel::FormatTime("2026-03-05 14:07"), "03-05 14:07");
    // Text that is not a time is passed through unchanged, so the user still sees what was
    // received.
    EXPECT_EQ(PositionRowViewModel::FormatTime("soon"), "soon");
    EXPECT_EQ(PositionRowViewModel::FormatTime(""), "");
    const QDateTime now = QDateTime::fromString("2026-03-05T20:00:00Z", Qt::ISODate);
    // A time on the same day as the given moment is shortened to the clock time, one from another
    // day to month and day.
    EXPECT_EQ(PositionRowViewModel::CompactTime("2026-03-05T14:07:00Z", now), "14:07");
    EXPECT_EQ(PositionRowViewModel::CompactTime("2026-03-04T14:07:00Z", now), "03-04");

    PositionInfo bad = Buy();
    bad.OpenedAt = "yesterday";
    PositionRowViewModel unread(bad);
    unread.TickClock(now);
    // An open time that can't be read leaves the duration empty instead of 0s, which would look
    // like a position opened just now.
    EXPECT_EQ(unread.Duration(), "");
    EXPECT_EQ(unread.Opened(), "yesterday");
    EXPECT_FALSE(unread.OpenedUtc());
}
