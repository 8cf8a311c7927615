/*
 * Pins down how history lists are merged, ranged, sorted, grouped and totalled without needless
 * copying. Rows flow from HistoryMerge::Merge into HistoryDeals::SingleView, HistoryGroups::Build
 * and HistorySort::Apply, and the results are compared by value, by list sharing or by row
 * address. Moving a list in must give the same result as copying it, and must leave other owners'
 * rows untouched. Separate cases hold the direct totals to the figures of the deal rows, and
 * TextOrderKey to plain QString ordering.
 */
#include "shared/trading/history/HistoryDeals.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistoryMerge.h"
#include "shared/trading/history/HistorySort.h"
#include "shared/trading/history/TextOrderKey.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::HistoryClose;
using ondel::api::HistoryRow;

namespace {

HistoryRow MoveRow(const QString& id, const QString& closedAt, const QString& status = "CLOSED", const QString& reason = {}) {
    HistoryRow r;
    r.Id = id;
    r.Symbol = "EURUSD";
    r.Volume = 1;
    r.Status = status;
    r.ClosedAt = closedAt;
    r.EventReason = reason;
    return r;
}

// Held rows with a reason word, a page that repeats some without it, an open row with partial closes.
struct Lists {
    QList<HistoryRow> Held;
    QList<HistoryRow> Page;
    Lists() {
        HistoryRow open = MoveRow("o", "", "open");
        open.Closes = {{"2026-01-04T00:00:00Z", 0.3, 1.1, 10, 0, false}, {"2026-01-06T00:00:00Z", 0.2, 1.2, 20, 7, false}};
        Held = {MoveRow("a", "2026-01-02T00:00:00Z", "CLOSED", "stop_loss"), MoveRow("b", "2026-01-03T00:00:00Z"), open};
        // Id "c" appears twice with different close times, so merging must also settle a duplicate
        // inside one page.
        Page = {MoveRow("a", "2026-01-02T00:00:00Z"), MoveRow("c", "2026-01-05T00:00:00Z"), MoveRow("c", "2026-01-01T00:00:00Z")};
    }
};

TEST(HistoryMoves, ListsGivenUpGiveTheSameRowsAsCopiedOnes) {
    // Const lists can't be moved from, so these results are the reference for the moving calls
    // below.
    const Lists copied;
    const auto merged = HistoryMerge::Merge(copied.Held, copied.Page);
    const auto view = HistoryDeals::SingleView(merged, HistoryDeals::Lowest(), HistoryDeals::Highest());
    const auto groups = HistoryGroups::Build(merged, false);

    Lists moved;
    auto mergedByMove = HistoryMerge::Merge(std::move(moved.Held), std::move(moved.Page));
    EXPECT_EQ(mergedByMove, merged);
    // Order is newest first, so only b (3 January) may precede a (2 January). That means the later
    // page entry for c, dated 1 January, is the one kept; the 5 January entry would push a to
    // index 2.
    ASSERT_EQ(mergedByMove[1].Id, "a");
    EXPECT_EQ(mergedByMove[1].EventReason, "stop_loss") << "the held reason survives the move";
    // Must run before the next check, which gives mergedByMove up; after that its contents can't
    // be relied on.
    EXPECT_EQ(HistoryGroups::Build(mergedByMove.ToList(), false), groups);
    EXPECT_EQ(HistoryDeals::SingleView(std::move(mergedByMove), HistoryDeals::Lowest(), HistoryDeals::Highest()), view);

    // A list still shared with another owner is copied from, and that owner keeps its rows.
    const Lists shared;
    // Copying a QList only shares its data, so held and shared.Held point at the same rows when
    // held is moved into Merge. Taking rows out of that storage would empty the other owner's
    // list.
    QList<HistoryRow> held = shared.Held;
    EXPECT_EQ(HistoryMerge::Merge(std::move(held), QList<HistoryRow>(shared.Page)), merged);
    EXPECT_EQ(shared.Held, Lists().Held);
    QList<HistoryRow> rows = merged.ToList();
    EXPECT_EQ(HistoryGroups::Build(std::move(rows), false), groups);
    // The list taken from merged was given up to Build just above, so merged is compared with a
    // fresh merge to show it kept its rows.
    EXPECT_EQ(merged, HistoryMerge::Merge(Lists().Held, Lists().Page));
}

TEST(HistoryMoves, SharesAListThatAlreadyIsTheView) {
    // Rows a and z close at the same moment. They must stay in their given order, or the list
    // would need rearranging and could not be shared.
    const HistoryRows newestFirst = {MoveRow("b", "2026-01-03T00:00:00Z"), MoveRow("a", "2026-01-02T00:00:00Z"),
                                     MoveRow("z", "2026-01-02T00:00:00Z")};
    const auto view = HistoryDeals::SingleView(newestFirst, HistoryDeals::Lowest(), HistoryDeals::Highest());
    // Equal contents would not be enough here: isSharedWith demands the same underlying storage,
    // so any detach or rebuild fails.
    EXPECT_TRUE(view.isSharedWith(newestFirst));

    const HistoryRows oldestFirst = {newestFirst[1], newestFirst[0]};
    const auto sorted = HistoryDeals::SingleView(oldestFirst, HistoryDeals::Lowest(), HistoryDeals::Highest());
    EXPECT_FALSE(sorted.isSharedWith(oldestFirst));
    EXPECT_EQ(sorted, QList<HistoryRow>({newestFirst[0], newestFirst[1]}));

    // The start equals b's close time exactly, so b staying in the result shows that the lower
    // bound is inclusive.
    const QDateTime from(QDate(2026, 1, 3), QTime(0, 0), QTimeZone::utc());
    const auto ranged = HistoryDeals::SingleView(newestFirst, from, HistoryDeals::Highest());
    EXPECT_EQ(ranged, QList<HistoryRow>({newestFirst[0]}));
}

TEST(HistoryMoves, ListsShareTheirRowsAndNeverChangeAHeldOne) {
    const HistoryRows held = {MoveRow("a", "2026-01-02T00:00:00Z", "CLOSED", "stop_loss"), MoveRow("b", "2026-01-03T00:00:00Z")};
    const HistoryRows page = {MoveRow("a", "2026-01-02T00:00:00Z"), MoveRow("c", "2026-01-05T00:00:00Z")};
    const auto merged = HistoryMerge::Merge(held, page);
    ASSERT_EQ(merged.size(), 3);
    // Equal addresses across two lists mean that the lists refer to common row objects. Comparing
    // values would miss a copy.
    EXPECT_EQ(&merged[0], &page[1]) << "c is the page's own row";
    EXPECT_EQ(&merged[1], &held[1]) << "b is the held row";
    // Row a needs the page's data plus the held reason, so the merge has to produce a separate row
    // instead of writing into one that the page still shows.
    EXPECT_EQ(merged[2].EventReason, "stop_loss");
    EXPECT_EQ(page[0].EventReason, "") << "the page's row is not changed to carry the held reason";

    const auto view = HistoryDeals::SingleView(merged, HistoryDeals::Lowest(), HistoryDeals::Highest());
    const auto sorted = HistorySort::Apply(merged, "ticket:asc");
    const auto groups = HistoryGroups::Build(merged, false);
    // Comparing index by index also fixes the order: c, b, a must survive the ticket sort, since
    // MoveRow sets no ticket to tell the rows apart.
    for (qsizetype i = 0; i < merged.size(); ++i) {
        EXPECT_EQ(&view[i], &merged[i]);
        EXPECT_EQ(&sorted[i], &merged[i]);
        EXPECT_EQ(&groups[i].Row(), &merged[i]);
    }
}

// The totals read straight from the rows are the figures of InRange's deals, in its order, voided ones left out.
TEST(HistoryMoves, DealTotalsAreThoseOfTheDealRows) {
    HistoryRow open = MoveRow("o", "", "open");    // partial closes: costs wait for the position's end
    open.Swap = -1;
    open.Commission = -2;
    open.Closes = {{"2026-01-04T00:00:00Z", 0.3, 1.1, 10, 0, false}, {"2026-01-06T00:00:00Z", 0.2, 1.2, 20, 7, false}};
    HistoryRow closed = MoveRow("c", "2026-01-05T00:00:00Z");    // costs on its final close only
    closed.Swap = -3;
    closed.Commission = -4;
    closed.Closes = {{"2026-01-03T00:00:00Z", 0.4, 1.1, 40, 0, false}, {"2026-01-05T00:00:00Z", 0.6, 1.2, 60, 0, true}};
    HistoryRow plain = MoveRow("p", "2026-01-05T00:00:00Z");    // same time as the final close: kept in row order
    plain.RealizedPnl = 5;
    plain.Swap = -0.5;
    HistoryRow voided = MoveRow("v", "2026-01-04T00:00:00Z", "VOIDED");
    voided.RealizedPnl = 9;
    voided.Closes = {{"2026-01-04T00:00:00Z", 1, 1.1, 9, 0, true}};
    // A row that is itself a deal, carrying its close in Deal instead of in Closes.
    HistoryRow deal = MoveRow("d", "2026-01-02T00:00:00Z");
    deal.Deal = HistoryClose{"2026-01-02T00:00:00Z", 1, 1.3, 7, 0, true};
    deal.RealizedPnl = 7;
    deal.Commission = -1;
    const HistoryRows rows{closed, plain, voided, open, deal, MoveRow("s", "", "open")};
    const auto day = [](int d) { return QDateTime(QDate(2026, 1, d), QTime(0, 0), QTimeZone::utc()); };
    // Unbounded, a middle span, an open-ended tail, and a span after the last close on 6 January,
    // where both sides must be empty.
    const std::pair<QDateTime, QDateTime> ranges[] = {
        {HistoryDeals::Lowest(), HistoryDeals::Highest()}, {day(3), day(5)}, {day(5), HistoryDeals::Highest()}, {day(7), day(8)}};
    for (const auto& [from, to] : ranges) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
        QList<HistoryTotals::Deal> expected;
        for (const HistoryRow& d : HistoryDeals::InRange(rows, from, to))
            if (!d.IsVoided())
                expected.append(HistoryDeals::Totals(d));
        EXPECT_EQ(HistoryDeals::TotalsInRange(rows, from, to), expected);
    }
    // Guards against both sides being wrongly empty: two closes from c, one from p, two partials
    // from o and one from d make 6. The voided row and the open row without closes add none.
    EXPECT_EQ(HistoryDeals::TotalsInRange(rows, HistoryDeals::Lowest(), HistoryDeals::Highest()).size(), 6);
}

TEST(TextOrderKey, OrdersAsTheTextsCompare) {
    // Chosen to break a key that packs only leading characters: two texts differ only in their
    // final letter, some are prefixes of others, and some hold characters beyond ASCII. The
    // embedded nulls need an explicit length, and "a" must still sort before "a\0", which zero
    // padding alone would make equal.
    const QString texts[] = {"", "2026-01-02T00:00:00Z", "2026-01-02T00:00:00", "2026-01-02T00:00:00.5Z",
                             "2026-01-02T00:00:00Z and a tail past the packed units", "2026-01-02T00:00:00Z and a tail past the packed unitz",
                             QString::fromUtf8("a\0b", 3), "a", QString::fromUtf8("a\0", 2), u"é"_qs, u"\u4e2d"_qs, u"2026-\u4e2d"_qs, "2026-", QString(QChar(0xFF))};
    for (const QString& a : texts) {
        for (const QString& b : texts) {
            SCOPED_TRACE(a.toStdString() + " | " + b.toStdString());
            // Every pair runs in both directions and against itself, so equal texts must give keys
            // of which neither is greater.
            EXPECT_EQ(TextOrderKey(a) > TextOrderKey(b), a > b);
        }
    }
}

}  // namespace
