/*
 * Builds groups of position rows, feeds them ticks and compares the group's totals, texts and
 * notifications with hand-worked values. A row's change reaches its group, which refreshes either
 * its live figures or everything. While a Batch object lives, those refreshes wait, and they run
 * when the outermost one ends. SlTipChanged serves throughout as the sign of a full refresh, and
 * PlUsdChanged as the sign of a new profit.
 */
#include "app/viewmodels/PositionGroupViewModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::api::PositionInfo;
using Row = std::shared_ptr<PositionRowViewModel>;

namespace {

// The ticket also sets the opening minute, so ticket 1 opened at 10:01 and is older than ticket 2
// at 10:02. The contract size of 100,000 makes 0.0010 on 0.1 lots worth 10.
Row MakeRow(qint64 ticket, bool buy, double lots, double open, int digits = 4, std::optional<double> sl = std::nullopt) {
    PositionInfo p;
    p.Id = QString::number(ticket);
    p.Ticket = ticket;
    p.Symbol = "EURUSD";
    p.IsBuy = buy;
    p.Volume = lots;
    p.OpenPrice = open;
    p.ContractSize = 100000;
    p.Digits = digits;
    p.SlPrice = sl;
    p.OpenedAt = QStringLiteral("2026-03-05T10:0%1:00Z").arg(ticket % 10);
    return std::make_shared<PositionRowViewModel>(p);
}

}  // namespace

TEST(PositionGroup, AGroupOfOneShowsItsRowEvenCollapsed) {
    PositionGroupViewModel g("EURUSD");
    // Fatal mode aborts the test if the rows model ever sends inconsistent notifications.
    QAbstractItemModelTester tester(&g.Rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    g.SetRows({MakeRow(1, true, 1.0, 1.1)});
    EXPECT_TRUE(g.ShowRows());
    EXPECT_EQ(g.ShownRows(), g.RowsModel());
    EXPECT_FALSE(g.IsMulti());
    EXPECT_EQ(g.CountText(), "1 position");
    // The second row makes the collapsed state take effect: the group now hands out an empty model
    // in place of its own rows until it is expanded.
    g.SetRows({MakeRow(1, true, 1.0, 1.1), MakeRow(2, true, 1.0, 1.1)});
    EXPECT_FALSE(g.ShowRows());
    EXPECT_EQ(g.ShownRows()->Count(), 0);
    EXPECT_EQ(g.Chevron(), "\u25B8");
    g.SetIsExpanded(true);
    EXPECT_EQ(g.ShownRows(), g.RowsModel());
}

TEST(PositionGroup, NetsTheLotsAndAveragesEveryEntry) {
    PositionGroupViewModel g("EURUSD");
    g.SetRows({MakeRow(1, true, 1.00, 1.1000), MakeRow(2, true, 0.50, 1.1300), MakeRow(3, false, 0.50, 1.1200)});
    EXPECT_EQ(g.NetText(), "1.00");
    EXPECT_EQ(g.NetSide(), "BUY");
    EXPECT_EQ(g.NetUp(), std::optional<bool>(true));
    // The average is weighted by lots over both sides: (1.00 × 1.1000 + 0.50 × 1.1300 + 0.50 ×
    // 1.1200) / 2.00 = 1.1125. The net lots, 1.00 + 0.50 − 0.50, play no part in it.
    EXPECT_EQ(g.AvgEntry(), "1.1125");
    EXPECT_EQ(g.CountText(), "3 positions");
    EXPECT_FALSE(g.CanShareNet());
}

TEST(PositionGroup, HedgedSidesShowTheFirstPricedBid) {
    PositionGroupViewModel g("EURUSD");
    const Row buy = MakeRow(1, true, 0.30, 1.1000), sell = MakeRow(2, false, 0.30, 1.1010);
    g.SetRows({buy, sell});
    EXPECT_EQ(g.PlUsd(), "0.00");  // nothing priced yet counts as priced at zero
    sell->Tick(1.1050, 1.1052, 1.0);
    EXPECT_EQ(g.NetSide(), "HEDGED");
    EXPECT_EQ(g.NetUp(), std::nullopt);
    // With no net side the group shows the bid, even though the row priced so far is a sell, for
    // which the ask is 1.1052.
    EXPECT_EQ(g.Current(), "1.1050");
    EXPECT_FALSE(g.CanShareNet());
    EXPECT_EQ(g.ShareNetTip(), "Share: the positions are on both sides; share one position from its own row");
    buy->Tick(1.1050, 1.1052, 1.0);
    // +150 on the buy, −126 on the sell.
    EXPECT_EQ(g.PlUsd(), "24.00");
    EXPECT_EQ(g.PlColor(), "up");
}

TEST(PositionGroup, WithoutAnyPricedRowTheProfitIsBlank) {
    PositionGroupViewModel g("EURUSD");
    const Row a = MakeRow(1, true, 0.30, 1.1000);
    g.SetRows({a});
    // A quote without a conversion rate leaves the row's profit unknown, so the group shows a
    // blank, unlike the 0.00 of a row that never had a tick.
    a->Tick(1.1050, 1.1052, std::nullopt);
    EXPECT_EQ(g.PlUsd(), "");
    EXPECT_EQ(g.PlUp(), std::nullopt);
}

// A level is shown on the group only when its positions agree on it. Otherwise the text is empty
// and the tooltip lists them by ticket, with "none" for a missing level.
TEST(PositionGroup, ShowsACommonLevelOrListsEachPositionsOwn) {
    PositionGroupViewModel same("EURUSD");
    same.SetRows({MakeRow(1, true, 1, 1.1, 4, 1.0950), MakeRow(2, true, 1, 1.1, 4, 1.0950)});
    EXPECT_EQ(same.Sl(), "1.0950");
    EXPECT_EQ(same.SlText(), "1.0950");
    EXPECT_EQ(same.SlTip(), "Set for all 2 positions");
    PositionGroupViewModel mixed("EURUSD");
    mixed.SetRows({MakeRow(1, true, 1, 1.1, 4, 1.0950), MakeRow(2, true, 1, 1.1, 4, 1.0900)});
    EXPECT_EQ(mixed.Sl(), "");
    EXPECT_EQ(mixed.SlText(), "");
    EXPECT_EQ(mixed.SlTip(), "#1: 1.0950\n#2: 1.0900");
    EXPECT_EQ(mixed.TpTip(), "#1: none\n#2: none");
}

TEST(PositionGroup, ABatchRefreshesEachMarkedGroupOnceAtItsEnd) {
    PositionGroupViewModel g("EURUSD");
    const QList<Row> rows = {MakeRow(1, true, 0.1, 1.1), MakeRow(2, true, 0.1, 1.1), MakeRow(3, true, 0.1, 1.1)};
    g.SetRows(rows);
    // These ticks come before the spies, because a row's first move into profit causes a full
    // refresh that would spoil the counts.
    for (const Row& r : rows)
        r->Tick(1.1010, 1.1012, 1.0);
    QSignalSpy pl(&g, &PositionGroupViewModel::PlUsdChanged);
    QSignalSpy full(&g, &PositionGroupViewModel::SlTipChanged);
    {
        // The returned object keeps the batch open until the end of the block, so it must be held
        // in a variable; a discarded temporary would end the batch at once.
        auto batch = PositionGroupViewModel::Batch();
        for (int i = 1; i <= 20; ++i)
            for (const Row& r : rows)
                r->Tick(1.1010 + i * 0.0001, 1.1012 + i * 0.0001, 1.0);
        EXPECT_EQ(pl.size(), 0);
    }
    EXPECT_EQ(pl.size(), 1);
    EXPECT_EQ(full.size(), 0);
    // The last tick is at 1.1030: 0.0030 × 100,000 × 0.1 = 30 for each of the three rows.
    EXPECT_EQ(g.PlUsd(), "90.00");
    {
        auto batch = PositionGroupViewModel::Batch();
        rows.at(0)->Tick(1.0900, 1.0902, 1.0);  // profit turns into loss: break-even changes
    }
    EXPECT_EQ(full.size(), 1);
}

// After ticks in a batch a group shows the P/L, its colour and the price a full refresh of the same rows shows,
// whichever side it nets to, with rows unpriced, and when a row changes its side in the same batch.
TEST(PositionGroup, TicksInABatchLeaveTheLiveFiguresOfAFullRefresh) {
    // Legs are pairs of buy flag and lots. The field unpriced is the index of a row ticked without
    // a rate, and flips the index of a row whose lots change during the batch; −1 means none.
    struct Case { const char* name; QList<std::pair<bool, double>> legs; int unpriced; int flips; };
    const QList<Case> cases = {
        {"buys", {{true, 0.3}, {true, 0.1}}, -1, -1},
        {"sells", {{false, 0.3}, {true, 0.1}}, -1, -1},
        {"hedged", {{true, 0.2}, {false, 0.2}}, -1, -1},
        {"one unpriced", {{false, 0.3}, {true, 0.5}}, 0, -1},
        {"a row turns the net side", {{true, 0.3}, {false, 0.2}}, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Row> rows;
        for (int i = 0; i < c.legs.size(); ++i)
            rows.append(MakeRow(i + 1, c.legs[i].first, c.legs[i].second, 1.1000 + i * 0.0007));
        PositionGroupViewModel g("EURUSD");
        g.SetRows(rows);
        // The first tick settles each row's side of break-even (a change there refreshes the group in full).
        const auto tick = [&](int k) {
            // Prices rise with k and already lie past both openings at k = 1 (bid 1.1013, ask
            // 1.1016, against 1.1000 and 1.1007), so later ticks cross no break-even and cause no
            // full refresh.
            for (int i = 0; i < rows.size(); ++i)
                rows[i]->Tick(1.1000 + k * 0.0013, 1.1003 + k * 0.0013, i == c.unpriced ? std::nullopt : std::optional(1.0));
        };
        tick(1);
        QSignalSpy full(&g, &PositionGroupViewModel::SlTipChanged);
        {
            auto batch = PositionGroupViewModel::Batch();
            tick(2);
            tick(3);
            if (c.flips >= 0) {
                PositionInfo p = rows[c.flips]->Info();
                // The sell grows from 0.2 to 0.9 against a buy of 0.3, which turns the net from
                // BUY 0.10 to SELL 0.60.
                p.Volume = 0.9;
                rows[c.flips]->Update(p);
                rows[c.flips]->Tick(1.1045, 1.1048, 1.0);
            }
        }
        EXPECT_EQ(full.size(), c.flips >= 0 ? 1 : 0);
        // A new group over the same rows works everything out from scratch and serves as the
        // expected result.
        PositionGroupViewModel fresh("EURUSD");
        fresh.SetRows(rows);
        EXPECT_EQ(g.NetSide(), fresh.NetSide());
        EXPECT_EQ(g.PlUsd(), fresh.PlUsd());
        EXPECT_EQ(g.PlUp(), fresh.PlUp());
        EXPECT_EQ(g.Current(), fresh.Current());
        EXPECT_FALSE(g.Current().isEmpty());
    }
}

// Two groups and two nested batches show that a change marks just its own group, and that the work
// waits for the outer batch.
TEST(PositionGroup, ALotsChangeInABatchFullyRefreshesOnlyItsGroup) {
    PositionGroupViewModel a("EURUSD"), b("GBPUSD");
    const Row ra = MakeRow(1, true, 0.1, 1.1), rb = MakeRow(2, true, 0.1, 1.1);
    a.SetRows({ra});
    b.SetRows({rb});
    QSignalSpy fullA(&a, &PositionGroupViewModel::SlTipChanged);
    QSignalSpy fullB(&b, &PositionGroupViewModel::SlTipChanged);
    {
        auto outer = PositionGroupViewModel::Batch();
        {
            auto inner = PositionGroupViewModel::Batch();
            PositionInfo p = ra->Info();
            p.Volume = 0.3;
            ra->Update(p);
        }
        EXPECT_EQ(fullA.size(), 0);  // the inner batch refreshes nothing
    }
    EXPECT_EQ(fullA.size(), 1);
    EXPECT_EQ(fullB.size(), 0);
    EXPECT_EQ(a.NetText(), "0.30");
    // The depth is shared by all groups, so a batch left open here would hold back refreshes in
    // later tests too.
    EXPECT_EQ(PositionGroupViewModel::BatchDepth(), 0);
}

// Handing over identical rows must not rebuild the list, so no insertion is reported, but the
// figures are still refreshed once.
TEST(PositionGroup, SettingTheSameRowsOnlyRefreshes) {
    PositionGroupViewModel g("EURUSD");
    const QList<Row> rows = {MakeRow(1, true, 0.1, 1.1), MakeRow(2, true, 0.1, 1.1)};
    g.SetRows(rows);
    QSignalSpy tooltip(&g, &PositionGroupViewModel::TooltipChanged);
    QSignalSpy inserted(&g.Rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy full(&g, &PositionGroupViewModel::SlTipChanged);
    g.SetRows(rows);
    EXPECT_EQ(tooltip.size(), 0);
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(full.size(), 1);
}

TEST(PositionGroup, DurationIsTheOldestRowsAndFollowsItsClock) {
    PositionGroupViewModel g("EURUSD");
    // The older row is put second on purpose, so that taking the first row's duration would give
    // 3m 0s instead of 4m 0s.
    const Row late = MakeRow(2, true, 0.1, 1.1), early = MakeRow(1, true, 0.1, 1.1);
    g.SetRows({late, early});
    const QDateTime now = QDateTime::fromString("2026-03-05T10:05:00Z", Qt::ISODate);
    late->TickClock(now);
    early->TickClock(now);
    EXPECT_EQ(g.Duration(), "4m 0s");
}

TEST(PositionGroup, TextsStayInvariantUnderAnotherLocale) {
    const QLocale before;
    // German writes a decimal comma, which would show in any text that followed the default
    // locale. The setting is process-wide, so the saved locale is put back before the test ends.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    PositionGroupViewModel g("EURUSD");
    const Row a = MakeRow(1, true, 1234.5, 1.1000), b = MakeRow(2, false, 0.25, 1.1200);
    g.SetRows({a, b});
    a->Tick(1.1050, 1.1052, 1.0);
    QLocale::setDefault(before);
    EXPECT_EQ(g.NetText(), "1234.25");
    EXPECT_EQ(g.AvgEntry(), "1.1000");
    EXPECT_EQ(a->Lots(), "1234.50");
    // 0.0050 × 100,000 × 1234.5 = 617,250, large enough to reveal an unwanted thousands separator.
    // The sell has had no tick and adds nothing to the group.
    EXPECT_EQ(a->PlUsd(), "617250.00");
    EXPECT_EQ(g.PlUsd(), "617250.00");
}
