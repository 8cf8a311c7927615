/*
 * Checks the money arithmetic and group wording used by the staff screens: totals per currency,
 * repricing of open positions, the margin rows that follow from them, and the routing texts of
 * account groups. Small builders supply rows with round numbers so that expected results can be
 * worked out by hand. Repricing produces new position prices and profits, and the margin step
 * compares such positions with an earlier snapshot to shift equity and used margin. The routing
 * test changes a hedging switch shared across calls and puts it back before it ends.
 */
#include "shared/trading/numbers/CurrencyTotals.h"
#include "shared/backoffice/dealing/GroupRouting.h"
#include "shared/backoffice/money/StaffTotals.h"
#include "shared/backoffice/money/ManageFx.h"

#include <gtest/gtest.h>

using namespace ondel::trading;
using namespace ondel::backoffice;

namespace {
// An unset value stands for an amount that could not be priced, which the totals must keep apart
// from zero.
struct Amount {
    QString currency;
    std::optional<double> value;
};

CurrencyTotals Totals(const QList<Amount>& rows) {
    return CurrencyTotals::Of(
        rows, [](const Amount& a) { return a.currency; }, [](const Amount& a) { return a.value; });
}

const QString Money = "#,##0.00";
const QString Minus = QString::fromUtf8("\u2212");

// Opening at 1.0990 with volume 1 and contract size 100000 makes a move of 0.0010 worth exactly
// 100, the figure the repricing tests rely on.
ManagePosition MoneyRow(const QString& side, std::optional<double> price, std::optional<double> pnl) {
    ManagePosition p;
    p.Id = "p1";
    p.AccountId = "A";
    p.SymbolName = "EURUSD";
    p.Side = side;
    p.Volume = 1;
    p.OpenPrice = 1.0990;
    p.ContractSize = 100000;
    p.CurrentPrice = price;
    p.FloatingPnl = pnl;
    return p;
}
MarginRow Margin(const QString& account, double equity, double used, double pnl, int count,
                 std::optional<double> level) {
    MarginRow m;
    m.AccountId = account;
    m.Equity = equity;
    m.UsedMargin = used;
    m.FloatingPnl = pnl;
    m.PositionCount = count;
    m.MarginLevel = level;
    return m;
}

// Leaving accepts unset means no value was reported, so the group has to work out from its other
// fields whether it takes accounts.
ManageGroup Group(const QString& category, bool forceDealing = false, bool mirror = false, bool selectable = false,
                  std::optional<bool> accepts = std::nullopt) {
    ManageGroup g;
    g.Category = category;
    g.ForceDealingMode = forceDealing;
    g.HasMirrorRule = mirror;
    g.IsClientSelectable = selectable;
    g.AcceptsAccountsReported = accepts;
    return g;
}
}  // namespace

TEST(CurrencyTotals, SumsPerCurrencyWithDollarsFirst) {
    // Codes are upper-cased and a blank one counts as dollars: 10 + (-3) = 7 USD. The unpriced GBP
    // row adds no part and is counted separately.
    const auto mixed = Totals({{"usd", 10}, {"EUR", 5}, {"  ", -3}, {"GBP", std::nullopt}});
    EXPECT_EQ(mixed.Parts(), (QList<CurrencyTotals::Part>{{"USD", 7}, {"EUR", 5}}));
    EXPECT_EQ(mixed.Unpriced(), 1);
    EXPECT_TRUE(mixed.Mixed());
    EXPECT_EQ(mixed.Currency(), "");
    EXPECT_EQ(mixed.CcyCell(), "MIXED");
    // With mixed currencies Amount gives the leading part, 7, and not 12, because values in
    // different currencies must not be added.
    EXPECT_EQ(mixed.Amount(), 7);
    EXPECT_EQ(mixed.Text(Money), "7.00 USD · 5.00 EUR");

    // No rows at all is a true zero in dollars, while rows that are all unpriced give empty text,
    // so an unknown total is never displayed as 0.00.
    const auto none = Totals({});
    EXPECT_EQ(none.Currency(), "USD");
    EXPECT_EQ(none.Text(Money), "0.00");
    EXPECT_EQ(none.TextCcy(Money), "0.00 USD");
    const auto unpriced = Totals({{"USD", std::nullopt}});
    EXPECT_EQ(unpriced.Text(Money), "");
    EXPECT_EQ(unpriced.TextCcy(Money), "");

    // Both spellings fall into one part: -1234.5 + 0.25 = -1234.25. Text names a currency other
    // than dollars by itself, so here it equals TextCcy.
    const auto euros = Totals({{"eur", -1234.5}, {"EUR", 0.25}});
    EXPECT_EQ(euros.Text(Money), Minus + "1,234.25 EUR");
    EXPECT_EQ(euros.TextCcy(Money), Minus + "1,234.25 EUR");
    EXPECT_FALSE(euros.NonNegative());
    EXPECT_EQ(Totals({{"", 3}}).TextCcy(Money), "3.00 USD");
    // After dollars the codes run alphabetically, so CHF comes before JPY although it was added
    // later.
    EXPECT_EQ(Totals({{"JPY", 1}, {"CHF", 1}, {"USD", 1}}).Parts().at(1).first, "CHF");

    QList<ManagePosition> rows{MoneyRow("BUY", 1.1, 100), MoneyRow("SELL", 1.1, std::nullopt)};
    // An empty account currency is also taken as dollars; the second row has no profit figure and
    // ends up in Unpriced.
    rows[0].AccountCurrency = "";
    EXPECT_EQ(StaffTotals::OfPnl(rows).Parts(), (QList<CurrencyTotals::Part>{{"USD", 100}}));
    EXPECT_EQ(StaffTotals::OfPnl(rows).Unpriced(), 1);
}

TEST(ManageFx, RepricesAtTheClosePriceAndKeepsUnchangedRows) {
    const FxRateBook book;
    // A buy closes at the first price of the quote: (1.1 - 1.0990) * 100000 = 100. The lower-case
    // side shows that case is ignored.
    const auto buy = ManageFx::Reprice(MoneyRow("buy", 1.0, 0), std::make_pair(1.1, 1.1002), book, 0);
    EXPECT_TRUE(buy.Changed);
    EXPECT_EQ(buy.Row.CurrentPrice, 1.1);
    EXPECT_NEAR(*buy.Row.FloatingPnl, 100, 1e-9);

    // A sell closes at the second price: (1.0990 - 1.1002) * 100000 = -120. Mixing up the two
    // prices would give -100.
    const auto sell = ManageFx::Reprice(MoneyRow("SELL", 1.0, 0), std::make_pair(1.1, 1.1002), book, 0);
    EXPECT_EQ(sell.Row.CurrentPrice, 1.1002);
    EXPECT_NEAR(*sell.Row.FloatingPnl, -120, 1e-9);

    // No usable quote: the row's own price stays; an unchanged row is the same row.
    const ManagePosition current = buy.Row;
    // A zero price is not usable, so the row keeps 1.1 and its profit comes out as before. Changed
    // stays false, which lets callers skip rows that did not move.
    const auto same = ManageFx::Reprice(current, std::make_pair(0.0, 1.1002), book, 0);
    EXPECT_FALSE(same.Changed);
    EXPECT_EQ(same.Row, current);
    EXPECT_FALSE(ManageFx::Reprice(MoneyRow("BUY", std::nullopt, std::nullopt), std::nullopt, book, 0).Changed);

    QList<ManagePosition> rows{current, MoneyRow("BUY", 1.0, 0)};
    // RepriceAll edits the list in place and returns how many rows changed. The first row is
    // already at 1.1, so just the second counts.
    EXPECT_EQ(ManageFx::RepriceAll(rows, [](const QString&) { return ManageFx::Quote(std::make_pair(1.1, 1.1002)); },
                                   book, 0),
              1);
    EXPECT_EQ(rows[1].CurrentPrice, 1.1);

    ManagePosition fx = MoneyRow("BUY", 1.0, 0);
    // The rate book is empty here, so a row marked HasFx falls back on its own rate of 0.9, while
    // a row without the mark uses 1.0.
    fx.HasFx = true;
    fx.FxRate = 0.9;
    EXPECT_EQ(ManageFx::RateFor(MoneyRow("BUY", 1, 0), book, 0), 1.0);
    EXPECT_EQ(ManageFx::RateFor(fx, book, 0), 0.9);
    // With no rate in the book or on the row, profit becomes unset. Keeping the old 0 or assuming
    // a rate of 1 would show a figure nobody can vouch for.
    fx.FxRate.reset();
    const auto unpriced = ManageFx::Reprice(fx, std::make_pair(1.1, 1.1002), book, 0);
    EXPECT_FALSE(unpriced.Row.FloatingPnl.has_value());
}

TEST(MarginReprice, MovesEquityAndMarginWithThePositions) {
    ManagePosition p = MoneyRow("BUY", 1.1, 100);
    // The snapshot is keyed by position id and stores price, profit and volume, the baseline
    // against which later changes are measured.
    const auto snapshot = MarginReprice::Snapshot({p});
    EXPECT_EQ(snapshot.value("p1"), (PositionSnap{1.1, 100, 1}));

    const MarginRow row = Margin("A", 1000, 200, 100, 1, 500);
    // Starting from true proves that Reprice clears the flag itself when positions and margin row
    // agree.
    bool differ = true;
    // Profit rises by 50, so equity goes from 1000 to 1050. Used margin stays 200 and the level
    // becomes 1050 / 200 * 100 = 525.
    p.FloatingPnl = 150;
    auto out = MarginReprice::Reprice({row}, {p}, snapshot, differ);
    EXPECT_FALSE(differ);
    EXPECT_EQ(out[0], (Margin("A", 1050, 200, 150, 1, 525)));

    // Used margin scales with the price: 2.2 is twice the snapshot's 1.1, so 200 becomes 400.
    // Equity is still 1050, giving a level of 262.5.
    p.CurrentPrice = 2.2;
    out = MarginReprice::Reprice({row}, {p}, snapshot, differ);
    EXPECT_DOUBLE_EQ(out[0].UsedMargin, 400);
    EXPECT_EQ(out[0].MarginLevel, 262.5);

    EXPECT_EQ(MarginReprice::Reprice({row}, {MoneyRow("BUY", 1.1, 100)}, snapshot, differ)[0], row);
    // The margin row claims two positions but one is supplied. Shifting it from partial data would
    // give wrong equity, so the row is returned untouched and the flag reports the mismatch.
    const MarginRow stale = Margin("A", 1000, 200, 100, 2, 500);
    EXPECT_EQ(MarginReprice::Reprice({stale}, {p}, snapshot, differ)[0], stale);
    EXPECT_TRUE(differ);
}

TEST(GroupRouting, WordsCategoriesCellsAndReasons) {
    // The switch is static state that outlives a test, so it is set to unknown first and restored
    // further down. The checks are EXPECT, not ASSERT, so a failed one does not leave the test
    // before the reset.
    LpRouting::SetHedgingOn(std::nullopt);
    ManageGroup dealing = Group("DEALING", false, true, true);
    // With the desk state unknown the cell names the switch instead of guessing a side, and a
    // mirror rule adds its own suffix.
    EXPECT_EQ(GroupRouting::DealerCell(dealing, std::nullopt), "DESK SWITCH · MIRROR");
    dealing.HasMirrorRule = false;
    EXPECT_EQ(GroupRouting::DealerCell(dealing, true), "DEALER · DESK ON");
    EXPECT_EQ(GroupRouting::DealerCell(dealing, false), "AUTO-FILL · DESK OFF");
    EXPECT_TRUE(GroupRouting::Queues(dealing, true));
    EXPECT_FALSE(GroupRouting::Queues(dealing, false));
    // Forced dealing outranks the desk switch: orders queue even with the desk off.
    dealing.ForceDealingMode = true;
    EXPECT_EQ(GroupRouting::DealerCell(dealing, false), "ALWAYS DEALER");
    EXPECT_TRUE(GroupRouting::Queues(dealing, false));

    // The group is marked selectable for clients and still takes no accounts, because its category
    // decides.
    const ManageGroup coverage = Group("COVERAGE", false, false, true);
    EXPECT_FALSE(coverage.AcceptsAccounts());
    EXPECT_EQ(GroupRouting::NoAccountsReason(coverage), "system hedge group");
    EXPECT_EQ(GroupRouting::DealerCell(coverage, true), "SYSTEM");

    const ManageGroup aBook = Group("A_BOOK", false, false, false, false);
    EXPECT_EQ(GroupRouting::DealerCell(aBook, true), "A-BOOK");
    EXPECT_EQ(GroupRouting::Describe(QString("A_BOOK")), "A-book.");
    EXPECT_EQ(LpRouting::EffectiveRouting(QString("A_BOOK"), false, std::nullopt, std::nullopt), "A-book");
    // Off and unknown differ: with the switch unset this group read "A-BOOK", and an explicit
    // false is what turns the texts into refusals.
    LpRouting::SetHedgingOn(false);
    EXPECT_EQ(GroupRouting::DealerCell(aBook, true), "NO HEDGING");
    EXPECT_EQ(GroupRouting::NoAccountsReason(aBook), "hedging not switched on");
    EXPECT_EQ(LpRouting::EffectiveRouting(QString("A_BOOK"), false, std::nullopt, std::nullopt),
              "Refused: hedging is not switched on");
    // A true last argument outranks the hedging switch, which is still off here.
    EXPECT_EQ(LpRouting::EffectiveRouting(QString("A_BOOK"), false, std::nullopt, true), "Filled in the book · hedged");
    LpRouting::SetHedgingOn(std::nullopt);

    // The coverage group is excluded by category and the A-book group by its reported false, which
    // leaves the dealing group.
    EXPECT_EQ(GroupRouting::AccountPickerGroups({dealing, coverage, aBook}).size(), 1);
    // A category without wording of its own is shown as it stands, and a missing group gives empty
    // text.
    EXPECT_EQ(GroupRouting::DealerCell(Group("XYZ"), true), "XYZ");
    EXPECT_EQ(GroupRouting::DealerCell(std::nullopt, true), "");
    EXPECT_EQ(GroupRouting::NoAccountsReason(Group("B_BOOK")), "not offered to clients");
    EXPECT_EQ(LpRouting::EffectiveRouting(QString("DEALING"), false, std::nullopt, std::nullopt),
              "Queued when the desk is on, filled at once when it is off");
    EXPECT_EQ(LpRouting::EffectiveRouting(std::nullopt, false, true, true), "");
    EXPECT_TRUE(LpRouting::IsConnected("Connected"));
    EXPECT_FALSE(LpRouting::IsConnected("connected "));
}
