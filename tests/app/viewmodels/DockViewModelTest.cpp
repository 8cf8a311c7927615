/*
 * Tests the view model behind the tabbed dock by driving its setters and reading back captions,
 * flags and list models. Positions and history trades go into source lists, and the derived lists
 * catch up when SyncGroups or RebuildHistoryLines is called, so a test calls those after changing
 * a source. Several checks compare row pointers, because the derived lists must update in place
 * and keep surviving rows instead of being refilled.
 */
#include "app/viewmodels/DockViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::api::HistoryClose;
using ondel::api::HistoryRow;
using ondel::api::PositionInfo;

namespace {

std::shared_ptr<PositionRowViewModel> DockPosition(const QString& id, const QString& symbol) {
    PositionInfo p;
    p.Id = id;
    p.Symbol = symbol;
    p.IsBuy = true;
    p.Volume = 0.1;
    p.OpenPrice = 1.1;
    p.ContractSize = 100000;
    return std::make_shared<PositionRowViewModel>(p);
}

std::shared_ptr<HistoryRowViewModel> DockTrade(const QString& id, int closes) {
    HistoryRow r;
    r.Id = id;
    r.Symbol = "EURUSD";
    r.Volume = 1.0;
    r.Status = "closed";
    // Splits one lot evenly over the closes, so two closes give 0.5 lots each with amounts 10 and
    // 20, and sets the final flag on the last close alone. The counter fills a single minute
    // digit, so more than ten closes would produce a malformed time.
    for (int i = 0; i < closes; ++i)
        r.Closes.append(HistoryClose{QStringLiteral("2026-03-05T10:0%1:00Z").arg(i), 1.0 / closes, 1.1, 10.0 * (i + 1), 0, i == closes - 1});
    return std::make_shared<HistoryRowViewModel>(r);
}

// Attaches Qt's model checker to six of the dock's lists; in Fatal mode a broken insert, remove or
// reset sequence aborts the run at that moment. The checkers point into the dock, so declare this
// after the dock to have it destroyed first.
struct Testers {
    explicit Testers(DockViewModel& d)
        : tabs(&d.Tabs(), Mode), groups(&d.Groups(), Mode), positions(&d.Positions(), Mode), lines(&d.HistoryLines(), Mode),
          log(&d.Log(), Mode), symbols(&d.HistorySymbols(), Mode) {}
    static constexpr auto Mode = QAbstractItemModelTester::FailureReportingMode::Fatal;
    QAbstractItemModelTester tabs, groups, positions, lines, log, symbols;
};

}  // namespace

TEST(Dock, StartsOnTheTradeTab) {
    DockViewModel d;
    Testers t(d);
    ASSERT_EQ(d.Tabs().Count(), 6);
    EXPECT_EQ(d.Tabs().Raw(0)->LabelText(), "TRADE");
    EXPECT_TRUE(d.Tabs().Raw(0)->IsOn());
    EXPECT_FALSE(d.Tabs().Raw(1)->IsOn());
    EXPECT_TRUE(d.ShowPositions());
    EXPECT_TRUE(d.ShowCloseButtons());
    EXPECT_TRUE(d.ShowGroupedPositions());
    EXPECT_EQ(d.HistoryRange(), "1M");
    EXPECT_EQ(d.HistorySymbol(), "ALL");
    EXPECT_EQ(d.HistorySymbols().At(0), "ALL");
    EXPECT_EQ(d.EventsState(), "STREAM OFFLINE");
    EXPECT_FALSE(d.HasFooter());
    // An unnamed layout falls back to the positions layout.
    EXPECT_EQ(d.LayoutByName(""), d.PositionsLayout());
    EXPECT_EQ(d.LayoutByName("HistoryLayout"), d.HistoryLayout());
    EXPECT_EQ(d.Layouts().size(), 6);

    QSignalSpy footer(&d, &DockViewModel::HasFooterChanged);
    d.SetActiveTab("HISTORY");
    EXPECT_TRUE(d.HasFooter());
    EXPECT_FALSE(d.ShowCloseButtons());
    EXPECT_TRUE(d.Tabs().Raw(3)->IsOn());
    EXPECT_FALSE(d.Tabs().Raw(0)->IsOn());
    EXPECT_EQ(footer.size(), 1);
}

TEST(Dock, CountsShowOnTheTradeAndPendingCaptionsOnly) {
    DockViewModel d;
    d.SetCount("PENDING", 3);
    EXPECT_EQ(d.Tabs().Raw(1)->LabelText(), "PENDING \u00B7 3");
    d.SetCount("PENDING", 0);
    EXPECT_EQ(d.Tabs().Raw(1)->LabelText(), "PENDING");
    // LOG drops its count altogether, while HISTORY keeps 40 in Number but leaves it out of the
    // caption.
    d.SetCount("LOG", 9);
    EXPECT_EQ(d.Tabs().Raw(5)->Number(), 0);
    d.SetCount("HISTORY", 40);
    EXPECT_EQ(d.HistoryCount(), 40);
    EXPECT_EQ(d.Tabs().Raw(3)->Number(), 40);
    EXPECT_EQ(d.Tabs().Raw(3)->LabelText(), "HISTORY");
    d.SetCount("BALANCE", 2);
    EXPECT_EQ(d.BalanceCount(), 2);
}

TEST(Dock, GroupsPositionsBySymbolIgnoringCase) {
    DockViewModel d;
    Testers t(d);
    const auto a = DockPosition("1", "eurusd"), b = DockPosition("2", "EURUSD"), c = DockPosition("3", "AUDUSD");
    for (const auto& p : {a, b, c})
        d.Positions().Append(p);
    d.SyncGroups();
    ASSERT_EQ(d.Groups().Count(), 2);
    EXPECT_EQ(d.Groups().Raw(0)->Symbol(), "AUDUSD");
    // Groups stand in symbol order, not arrival order, and a merged group takes the spelling of
    // its first position, here eurusd.
    EXPECT_EQ(d.Groups().Raw(1)->Symbol(), "eurusd");
    EXPECT_EQ(d.Groups().Raw(1)->Count(), 2);
    EXPECT_EQ(d.Groups().Raw(1)->Layout(), d.PositionsLayout());

    PositionGroupViewModel* eur = d.Groups().Raw(1);
    QSignalSpy reset(&d.Groups(), &QAbstractItemModel::modelReset);
    d.Positions().RemoveAt(2);  // the last AUDUSD position closes
    d.SyncGroups();
    ASSERT_EQ(d.Groups().Count(), 1);
    // The surviving group is the same object moved from row 1 to row 0. A model reset would give
    // the same contents but make attached views drop their selection.
    EXPECT_EQ(d.Groups().Raw(0), eur);
    EXPECT_EQ(reset.size(), 0);
}

TEST(Dock, StalePricesReachEveryRowAndGroup) {
    DockViewModel d;
    d.Positions().Append(DockPosition("1", "EURUSD"));
    d.SyncGroups();
    d.SetPricesStale(true);
    EXPECT_EQ(d.Positions().Raw(0)->PlColor(), "stale");
    EXPECT_EQ(d.Groups().Raw(0)->PlColor(), "stale");
    EXPECT_EQ(d.FooterPnlColor(), "stale");
    d.Positions().Append(DockPosition("2", "GBPUSD"));
    d.SyncGroups();
    EXPECT_TRUE(d.Groups().Raw(1)->IsStale());  // a new group starts stale too
}

TEST(Dock, AnExpandedHistoryGroupSurvivesARebuildWithItsChildLines) {
    DockViewModel d;
    Testers t(d);
    const auto grouped = DockTrade("g", 2), plain = DockTrade("p", 1), next = DockTrade("n", 3);
    for (const auto& r : {grouped, plain, next})
        d.History().Append(r);
    d.RebuildHistoryLines();
    ASSERT_EQ(d.HistoryLines().Count(), 3);
    EXPECT_TRUE(grouped->Grouped());
    EXPECT_FALSE(plain->Grouped());

    d.ToggleHistoryGroup(grouped.get());
    d.ToggleHistoryGroup(next.get());
    // Three trades plus two and three child lines make eight; a trade needs more than one close to
    // have child lines.
    ASSERT_EQ(d.HistoryLines().Count(), 8);
    HistoryRowViewModel* firstChild = d.HistoryLines().Raw(1);
    EXPECT_TRUE(firstChild->IsChild());

    QSignalSpy inserted(&d.HistoryLines(), &QAbstractItemModel::rowsInserted);
    d.History().Append(DockTrade("new", 1));
    d.RebuildHistoryLines();
    EXPECT_EQ(d.HistoryLines().Count(), 9);
    // The existing child line is reused, and the single rowsInserted signal shows that just the
    // new trade was added.
    EXPECT_EQ(d.HistoryLines().Raw(1), firstChild);
    EXPECT_EQ(inserted.size(), 1);

    d.ToggleHistoryGroup(grouped.get());
    // Nine lines minus two children leave seven: grouped, plain, next, its three children, new.
    EXPECT_EQ(d.HistoryLines().Count(), 7);
    EXPECT_EQ(d.HistoryLines().Raw(2), next.get());  // the next group keeps its lines
    EXPECT_TRUE(d.HistoryLines().Raw(3)->IsChild());
    d.ToggleHistoryGroup(plain.get());  // not a group: nothing
    EXPECT_EQ(d.HistoryLines().Count(), 7);
}

TEST(Dock, HistorySortMarksItsColumn) {
    DockViewModel d;
    d.SetHistorySort("pl:desc");
    // The sort text is a column key and a direction, and the arrow goes on the header of that
    // column while the ticket header stays bare.
    EXPECT_EQ(d.HistoryLayout()->Item("pl")->HeaderShown(), "PROFIT \u25BC");
    EXPECT_EQ(d.HistoryLayout()->Item("ticket")->HeaderShown(), "TICKET");
    d.SetPositionsViewLabel(d.ViewLabels().at(1));
    EXPECT_TRUE(d.ShowFlatPositions());
}
