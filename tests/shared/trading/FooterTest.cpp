/*
 * Checks the footer lines under the history and positions tables, from the sums to the finished
 * text. History deals are added up into totals, the totals are worded as parts, and the parts
 * become either one line or an ordered row of cells. Position cells are built straight from the
 * counts and lots, and their text is then cut into coloured runs.
 */
#include "shared/trading/positions/FooterText.h"
#include "shared/trading/positions/FooterValueRuns.h"
#include "shared/trading/history/HistoryFooterCells.h"
#include "shared/trading/history/HistoryTotals.h"
#include "shared/trading/positions/PositionsFooter.h"

#include <gtest/gtest.h>

using namespace ondel::trading;

namespace {

QStringList Labels(const QList<FooterCell>& cells) {
    QStringList l;
    for (const auto& c : cells)
        l.append(c.Label);
    return l;
}

}  // namespace

TEST(HistoryTotals, SumsDealsWithCommissionAsACost) {
    EXPECT_EQ(HistoryTotals::ClientCommission(3.5), -3.5);
    // Either sign of input means a cost, so the result is negative both times.
    EXPECT_EQ(HistoryTotals::ClientCommission(-3.5), -3.5);
    EXPECT_EQ(HistoryTotals::ClientCommission(0), 0);
    // Minus zero equals zero in a comparison, so only the sign bit shows that no negative zero
    // gets through.
    EXPECT_FALSE(std::signbit(HistoryTotals::ClientCommission(-0.0)));

    // The fields are lots, profit, swap and commission. Commission adds up by size, 2 + 3 = 5,
    // even though the second is negative, and the net is 6 + 0.5 - 5 = 1.5.
    const auto t = HistoryTotals::Sum({{0.5, 10, 1, 2}, {1.0, -4, -0.5, -3}});
    EXPECT_EQ(t.Trades, 2);
    EXPECT_EQ(t.Lots, 1.5);
    EXPECT_EQ(t.Commission, 5);
    EXPECT_EQ(t.CommissionCost(), -5);
    EXPECT_EQ(t.Net(), 6 + 0.5 - 5);
    EXPECT_EQ(HistoryTotals::NetText(t, "eur"), "NET 1.50 EUR");
    EXPECT_EQ(HistoryTotals::DealNet(10, -1, 2), 7);
}

TEST(HistoryTotals, WordsTheFooterLine) {
    HistoryTotals::Totals t{3, 1.5, -1234.5, 5, 0.25};
    // The negative amounts use the typographic minus sign and not a hyphen, so the expected texts
    // must do the same.
    EXPECT_EQ(HistoryTotals::Line(t), u"3 TRADES · 1.50 LOTS · P/L −1,234.50 · COMMISSION −5.00 · SWAP 0.25"_qs);
    t.Trades = 1;
    EXPECT_EQ(HistoryTotals::Parts(t)[0].Value, "1 TRADE");
    EXPECT_EQ(HistoryTotals::Parts({}), QList<FooterPart>({{"NO CLOSED TRADES IN THIS RANGE", "", "", ""}}));
}

TEST(HistoryFooterCells, OrdersFundsFirstAndDropsThePnlCell) {
    const auto trade = HistoryTotals::Parts({3, 1.5, 10, 5, 0.25});
    // A value such as "3 TRADES" is split at the space into the value 3 and the label TRADES. Text
    // that starts with a space or has no second word gives no cell.
    EXPECT_EQ(Labels(HistoryFooterCells::Trades(trade)), QStringList({"TRADES", "LOTS"}));
    EXPECT_EQ(HistoryFooterCells::Trades(trade)[0].Value, "3");
    EXPECT_TRUE(HistoryFooterCells::Trades({{"", " 5 X", "", ""}, {"", "5", "", ""}}).isEmpty());

    const QList<FooterPart> funds = {{"BALANCE", "100.00 USD", "", ""}, {"DEPOSITS", "50.00", "ok", ""}, {"PROFIT", "10.00", "up", ""}};
    // PROFIT is renamed and moved to the front, and DEPOSITS goes before BALANCE although the
    // input has them the other way round.
    const auto cells = HistoryFooterCells::Ordered(trade, funds);
    EXPECT_EQ(Labels(cells), QStringList({"NET PROFIT", "DEPOSITS", "BALANCE", "TRADES", "LOTS", "COMMISSION", "SWAP"}));
    EXPECT_FALSE(cells[0].Divider);
    for (int i = 1; i < cells.size(); ++i)
        EXPECT_TRUE(cells[i].Divider);
    EXPECT_EQ(HistoryFooterCells::Funds({{"NET", "1", "", ""}})[0].Label, "NET CHANGE");
}

TEST(FooterValueRuns, ColoursTheLotFiguresBeforeBuyAndSell) {
    const auto cells = PositionsFooter::Cells(2, 1.2, 0.5, 0, 0);
    EXPECT_EQ(cells[1].Segments(), QList<FooterSeg>({{"1.20 ", "buy"}, {"BUY", "buy"}, {u" · "_qs, "default"},
                                                     {"0.50 ", "sell"}, {"SELL", "sell"}}));
    EXPECT_EQ(FooterValueRuns::Segments("3 TRADES"), QList<FooterSeg>({{"3 TRADES", "default"}}));
    EXPECT_TRUE(FooterValueRuns::Segments("").isEmpty());
    // Without a figure before it, only the word BUY is coloured. The next case shows that a figure
    // is found even when no space separates it from the word.
    EXPECT_EQ(FooterValueRuns::Segments("NET BUY"), QList<FooterSeg>({{"NET ", "default"}, {"BUY", "buy"}}));
    EXPECT_EQ(FooterValueRuns::Segments("x 1,000.5BUY"), QList<FooterSeg>({{"x ", "default"}, {"1,000.5", "buy"}, {"BUY", "buy"}}));
}

TEST(PositionsFooter, ShowsCountLotsSwapAndCommission) {
    // A count of 0 gives no cells, whatever the lots say.
    EXPECT_TRUE(PositionsFooter::Cells(0, 1, 1, 0, 0).isEmpty());
    // When both sides round to 0.00 the cell still shows the buy side; otherwise a side without
    // lots is left out.
    EXPECT_EQ(PositionsFooter::Cells(1, 0.001, 0.001, 0, 0)[1].Value, "0.00 BUY");
    EXPECT_EQ(PositionsFooter::Cells(1, 0, 2, 0, 0)[1].Value, "2.00 SELL");
    const auto cells = PositionsFooter::Cells(4, 1, 0, -1234.5, -7);
    EXPECT_EQ(PositionsFooter::Text(cells), u"POSITIONS 4 · LOTS 1.00 BUY · SWAP −1,234.50 · COMMISSION −7.00"_qs);
    EXPECT_EQ(cells[0].Divider, false);
    EXPECT_EQ(cells[3].Divider, true);
}

TEST(FooterText, ComposesPartsAndTabCaptions) {
    // The fields are label, value, tone and leading separator. A part without a value is written
    // as its label alone, with no trailing space.
    EXPECT_EQ(FooterText::Compose({{"", "v", "", ""}, {"L", "", "", "|"}, {"L", "v", "up", "|"}}), "v|L|L v");
    EXPECT_EQ(FooterText::TabLabel("POSITIONS", 0), "POSITIONS");
    EXPECT_EQ(FooterText::TabLabel("POSITIONS", 3), u"POSITIONS · 3"_qs);
    EXPECT_TRUE(FooterText::CountsOn("POS"));
    EXPECT_FALSE(FooterText::CountsOn("pos"));
    EXPECT_EQ(FooterText::TradeRight("1.00", "2.00"), u"SWAP 1.00 · P/L 2.00"_qs);
    EXPECT_EQ(FooterText::LevelMin(10, 20, false), 44);
    EXPECT_FALSE(FooterText::CloseCollapsed(0, 100, 0, 0, 0));
    // Three times 20 is more than 50, so the result is collapsed. A first argument of 0 is not
    // collapsed, although 100 would not fit in it either.
    EXPECT_TRUE(FooterText::CloseCollapsed(50, 20, 20, 20, 0));
}
