/*
 * Tests the market watch at two levels: single price rows, and the groups that hold them. A row
 * takes raw bid and ask through Tick, applies the markups, and derives the texts, spread,
 * direction and colours from the result and the previous prices, so the order of ticks matters in
 * these tests. Day figures and cached prices arrive by separate calls and combine with the ticks.
 * The watch pushes the filter, the column switches and the stale flag down to its groups and rows,
 * also to groups appended later.
 */
#include "app/viewmodels/MarketWatchViewModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondel::app;

namespace {

// The row prints a true minus sign, U+2212, which does not compare equal to an ASCII hyphen.
const QString kMinus = QStringLiteral("\u2212");

std::shared_ptr<MwLiveGroupViewModel> Group(const QString& title, const QStringList& symbols, int digits = 5) {
    auto group = std::make_shared<MwLiveGroupViewModel>(title);
    for (const auto& s : symbols)
        group->Rows().Append(std::make_shared<MwLiveRowViewModel>(s, s + "-id", digits));
    return group;
}

}  // namespace

TEST(MwLiveRow, FirstTickSetsPricesButNoDirectionAndLaterMovesColourTheRow) {
    MwLiveRowViewModel row("EURUSD", "1", 5);
    row.Tick(1.08523, 1.08535, 0, 0);
    EXPECT_FALSE(row.NoFeed());
    EXPECT_EQ(row.Bid(), "1.08523");
    EXPECT_EQ(row.Ask(), "1.08535");
    // The spread is in points of the last digit: 0.00012 at five digits is 12.
    EXPECT_EQ(row.Spread(), "12");
    // A direction needs an earlier price to compare with, so the first tick stays neutral.
    EXPECT_EQ(row.BidDir(), 0);
    EXPECT_EQ(row.BidColor(), "txt");
    EXPECT_EQ(row.TickArrow(), "");

    row.Tick(1.08530, 1.08540, 0, 0);
    EXPECT_EQ(row.TickArrow(), "\u25B2");
    EXPECT_EQ(row.BidColor(), "pup");
    EXPECT_EQ(row.AskColor(), "pup");

    // The same bid again keeps the last direction; only a move the other way turns it.
    QSignalSpy arrow(&row, &MwLiveRowViewModel::TickArrowChanged);
    row.Tick(1.08530, 1.08538, 0, 0);
    EXPECT_EQ(arrow.count(), 0);
    EXPECT_EQ(row.BidColor(), "pup");
    // Each side keeps its own direction: the ask fell from 1.08540 to 1.08538 while the bid stood
    // still. The arrow follows the bid.
    EXPECT_EQ(row.AskColor(), "pdown");
    row.Tick(1.08520, 1.08538, 0, 0);
    EXPECT_EQ(row.TickArrow(), "\u25BC");
    EXPECT_EQ(row.ArrowColor(), "pdown");
}

TEST(MwLiveRow, ATickThatMovesOnlyTheBidAnnouncesNothingElse) {
    MwLiveRowViewModel row("EURUSD", "1", 5);
    row.Tick(1.1, 1.2, 0, 0);
    QSignalSpy ask(&row, &MwLiveRowViewModel::AskChanged);
    QSignalSpy high(&row, &MwLiveRowViewModel::HighChanged);
    QSignalSpy change(&row, &MwLiveRowViewModel::ChangePctChanged);
    QSignalSpy bid(&row, &MwLiveRowViewModel::BidChanged);
    row.Tick(1.1001, 1.2, 0, 0);
    EXPECT_EQ(bid.count(), 1);
    // Each property raises its own signal and just when its value changes, which spares bound
    // views needless updates on a busy feed.
    EXPECT_EQ(ask.count(), 0);
    EXPECT_EQ(high.count(), 0);
    EXPECT_EQ(change.count(), 0);
}

TEST(MwLiveRow, MarkupsBadTicksAndOneSidedQuotes) {
    struct Case {
        const char* name;
        double bid, ask, askMarkup, bidMarkup;
        const char* bidText;
        const char* askText;
        const char* spread;
        bool noFeed;
    };
    // The ask markup is added and the bid markup subtracted. In the first case the ask becomes
    // 1.085355 and is shown as 1.08536, yet the spread comes from the unrounded prices and reads
    // 12.5. A bid markup that would leave no positive bid is skipped: 0.00002 less 0.00003 is
    // below zero, so the bid stays. A bid of zero or less discards the whole tick, while a missing
    // ask blanks just the ask and the spread.
    const Case cases[] = {
        {"ask markup", 1.08523, 1.08535, 0.000005, 0, "1.08523", "1.08536", "12.5", false},
        {"bid markup to zero is not applied", 0.00002, 0.00005, 0, 0.00003, "0.00002", "0.00005", "3", false},
        {"bid markup applied", 1.2, 1.3, 0, 0.1, "1.10000", "1.30000", "20000", false},
        {"zero bid changes nothing", 0, 1.1, 0, 0, "", "", "", true},
        {"negative bid changes nothing", -1, 1.1, 0, 0, "", "", "", true},
        {"one-sided: no zero ask, no negative spread", 1.1, 0, 0, 0, "1.10000", "", "", false},
        {"crossed quote shows no negative spread", 1.2, 1.1, 0, 0, "1.20000", "1.10000", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh row for each case, because a rejected tick leaves earlier prices standing and
        // NoFeed would then be false.
        MwLiveRowViewModel row("EURUSD", "1", 5);
        row.Tick(c.bid, c.ask, c.askMarkup, c.bidMarkup);
        EXPECT_EQ(row.Bid(), c.bidText);
        EXPECT_EQ(row.Ask(), c.askText);
        EXPECT_EQ(row.Spread(), c.spread);
        EXPECT_EQ(row.NoFeed(), c.noFeed);
    }
}

TEST(MwLiveRow, OneSidedTickKeepsTheLastAskForTheNextDirection) {
    MwLiveRowViewModel row("EURUSD", "1", 5);
    row.Tick(1.1, 1.2, 0, 0);
    row.Tick(1.1, 0, 0, 0);
    // The shown ask goes blank, but its last value of 1.2 survives, so 1.21 on the next tick
    // counts as a rise.
    EXPECT_EQ(row.AskValue(), 1.2);
    row.Tick(1.1, 1.21, 0, 0);
    EXPECT_EQ(row.AskDir(), 1);
    EXPECT_EQ(row.Ask(), "1.21000");
    EXPECT_EQ(row.Spread(), "11000");
}

TEST(MwLiveRow, ChangeAgainstTheDayOpenAndTheDayRange) {
    MwLiveRowViewModel row("EURUSD", "1", 4);
    row.Tick(1.0999, 1.1001, 0, 0);
    EXPECT_EQ(row.ChangePct(), "");
    // Without a day open there is no percentage, and the row counts as up.
    EXPECT_TRUE(row.IsUp());
    EXPECT_EQ(row.High(), "");

    // The arguments are the open, the high and the low.
    row.SetDay(1.1000, 1.1010, 1.0990);
    EXPECT_EQ(row.High(), "1.1010");
    row.Tick(1.0999, 1.1001, 0, 0);
    // The bid is measured against the open: 1.0999 against 1.1000 is -0.0091 percent, shown as
    // 0.01 with the minus sign.
    EXPECT_EQ(row.ChangePct(), kMinus + "0.01");
    EXPECT_FALSE(row.IsUp());
    EXPECT_EQ(row.ChangeColor(), "pdown");
    EXPECT_EQ(row.ChangeTip(), "Down on the day");

    row.Tick(1.1020, 1.1022, 0, 0);
    // A bid outside the given range widens it, here above 1.1010 and later below 1.0990.
    EXPECT_EQ(row.High(), "1.1020");
    EXPECT_EQ(row.ChangePct(), "0.18");
    row.Tick(1.0980, 1.0982, 0, 0);
    EXPECT_EQ(row.Low(), "1.0980");

    // A fall too small to show still reads as a fall.
    row.SetDay(100000, 0, 0);
    row.Tick(99999, 99999.5, 0, 0);
    // The sign comes from the unrounded change of -0.001 percent, so it remains when the digits
    // round to zero.
    EXPECT_EQ(row.ChangePct(), kMinus + "0.00");
    EXPECT_FALSE(row.IsUp());
}

TEST(MwLiveRow, CachedPricesAndStaleOverlay) {
    MwLiveRowViewModel row("XAUUSD", "7", 2);
    row.ShowCached(0, 0, std::nullopt, 2410.5, 2390);
    EXPECT_EQ(row.High(), "2410.50");
    EXPECT_EQ(row.Low(), "2390.00");
    // A cached day range alone is shown but doesn't count as a quote; that takes a bid.
    EXPECT_TRUE(row.NoFeed());

    row.ShowCached(2400, 2400.4, -0.5, 2410.5, 2390);
    EXPECT_FALSE(row.NoFeed());
    EXPECT_EQ(row.Spread(), "40");
    EXPECT_EQ(row.ChangePct(), kMinus + "0.50");
    // Cached prices set no direction, though the next tick is compared with them.
    EXPECT_EQ(row.BidDir(), 0);

    row.SetIsStale(true);
    EXPECT_EQ(row.BidColor(), "stale");
    EXPECT_EQ(row.ChangeColor(), "stale");
    EXPECT_EQ(row.ChangeTip(), "No fresh quote");
    row.Tick(2401, 2401.4, 0, 0);
    EXPECT_EQ(row.ArrowColor(), "stale");
    row.SetIsStale(false);
    // Staleness covers the colours without replacing them: the rise from 2400 to 2401 was recorded
    // meanwhile and shows once the flag clears.
    EXPECT_EQ(row.ArrowColor(), "pup");
}

TEST(MarketWatch, FilterShowsMatchesOpensCollapsedGroupsAndHidesEmptyOnes) {
    MarketWatchViewModel mw;
    auto fx = Group("FX", {"EURUSD", "usdjpy", "GBPCHF"});
    auto metals = Group("METALS", {"XAUUSD"});
    auto empty = Group("OTHER", {});
    auto crypto = Group("CRYPTO", {"BTCEUR"});
    fx->SetIsCollapsed(true);
    for (auto& g : {fx, metals, empty, crypto})
        mw.Groups().Append(g);

    // The filter is trimmed and matched anywhere in the symbol, ignoring case, so usd finds both
    // EURUSD and usdjpy.
    mw.SetFilter("  usd ");
    EXPECT_TRUE(fx->Rows().Raw(0)->IsVisible());
    EXPECT_TRUE(fx->Rows().Raw(1)->IsVisible());
    EXPECT_FALSE(fx->Rows().Raw(2)->IsVisible());
    EXPECT_TRUE(fx->ShowRows());
    // The group opens for the filter while its own collapsed state stays set, as the chevron
    // shows. Clearing the filter therefore folds it again.
    EXPECT_EQ(fx->Chevron(), "\u25B8");
    EXPECT_TRUE(metals->IsVisible());
    EXPECT_FALSE(empty->IsVisible());
    EXPECT_FALSE(crypto->IsVisible());

    mw.SetFilter("");
    EXPECT_FALSE(fx->ShowRows());
    EXPECT_TRUE(empty->IsVisible());
    EXPECT_TRUE(crypto->IsVisible());
    EXPECT_TRUE(fx->Rows().Raw(2)->IsVisible());
}

TEST(MarketWatch, OnlyTheUsersToggleRaisesCollapsedChanged) {
    MarketWatchViewModel mw;
    auto a = Group("FX", {"EURUSD"});
    auto b = Group("METALS", {"XAUUSD"});
    mw.Groups().Append(a);
    mw.Groups().Append(b);
    QSignalSpy spy(&mw, &MarketWatchViewModel::CollapsedChanged);
    b->SetIsCollapsed(true);
    // Setting the state in code is silent, yet CollapsedTitles reads it from the groups, so METALS
    // is listed below.
    EXPECT_EQ(spy.count(), 0);
    mw.ToggleCollapsed(a.get());
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(mw.CollapsedTitles(), QStringList({"FX", "METALS"}));
    mw.ToggleCollapsed(a.get());
    EXPECT_EQ(mw.CollapsedTitles(), QStringList({"METALS"}));
}

TEST(MarketWatch, FindColumnsAndStaleReachEveryRowIncludingLaterGroups) {
    MarketWatchViewModel mw;
    mw.SetIsStale(true);
    auto fx = Group("FX", {"EURUSD", "GBPUSD"});
    mw.Groups().Append(fx);
    // The group was appended after the flag was set, so it has to take over the current state on
    // arrival.
    EXPECT_TRUE(fx->Rows().Raw(1)->IsStale());
    EXPECT_EQ(mw.Find("gbpusd"), fx->Rows().Raw(1));
    EXPECT_EQ(mw.Find("USDCAD"), nullptr);

    mw.SetShowSpread(false);
    EXPECT_FALSE(fx->Rows().Raw(0)->ShowSpread());
    mw.SetShowHighLow(true);
    EXPECT_TRUE(fx->Rows().Raw(1)->ShowHighLow());
    mw.SetIsStale(false);
    EXPECT_FALSE(fx->Rows().Raw(0)->IsStale());
}
