/*
 * Checks how a shown list of rows is edited in place until it equals a wanted list, and how two
 * keyed maps are compared. Rows are shared pointers and count as the same row only when they point
 * to the same object. The counts in a Result are removals, moves and inserts, in that order,
 * followed by the reset flag.
 */
#include "shared/backoffice/dealing/LiveRowSync.h"

#include <QMap>
#include <QSharedPointer>

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

using SyncRow = QSharedPointer<int>;

// Each call creates new objects, so rows from two calls never match, even where their numbers do.
QList<SyncRow> SyncRows(int n) {
    QList<SyncRow> rows;
    for (int i = 0; i < n; ++i)
        rows.append(SyncRow::create(i));
    return rows;
}

TEST(LiveRowSyncTest, EditsOnlyWhatChanged) {
    const QList<SyncRow> rows = SyncRows(5);
    QList<SyncRow> view = rows;
    EXPECT_TRUE(LiveRowSync::Apply(view, rows).Unchanged());
    QList<SyncRow> empty;
    EXPECT_TRUE(LiveRowSync::Apply(empty, QList<SyncRow>{}).Unchanged());

    // The same values in new objects are new rows.
    QList<SyncRow> copies;
    for (const SyncRow& r : rows)
        copies.append(SyncRow::create(*r));
    view = rows;
    EXPECT_EQ(LiveRowSync::Apply(view, copies), (LiveRowSync::Result{5, 0, 5, false}));
    EXPECT_EQ(view, copies);

    // [P,Q,R] → [R,P,Q] is one move, made through the collection's own move when it has one.
    QList<SyncRow> three = SyncRows(3);
    view = three;
    int moves = 0;
    const QList<SyncRow> rotated{three[2], three[0], three[1]};
    // The callback has to move the row in the view itself: here it gets from 2 and to 0. If Apply
    // moved the row as well, the view would end up rotated twice.
    EXPECT_EQ(LiveRowSync::Apply(view, rotated, [&](qsizetype from, qsizetype to) { ++moves; view.move(from, to); }),
              (LiveRowSync::Result{0, 1, 0, false}));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(view, rotated);

    view = rows;
    QList<SyncRow> grown = rows;
    grown << SyncRows(3);
    EXPECT_EQ(LiveRowSync::Apply(view, grown), (LiveRowSync::Result{0, 0, 3, false}));
    QList<SyncRow> thinned{rows[0], rows[4]};
    // The view still holds the 8 rows of the step before, so keeping 2 of them takes 6 removals.
    EXPECT_EQ(LiveRowSync::Apply(view, thinned), (LiveRowSync::Result{6, 0, 0, false}));
    EXPECT_EQ(view, thinned);
}

TEST(LiveRowSyncTest, LargeReshufflesReset) {
    for (const int n : {200, 201}) {
        const QList<SyncRow> rows = SyncRows(n);
        QList<SyncRow> view = rows;
        QList<SyncRow> rotated = rows.mid(1);
        rotated.append(rows.front());
        bool filled = false;
        // The last callback only sets a flag, so on a reset Apply itself must have put the new
        // rows into the view.
        const LiveRowSync::Result r = LiveRowSync::Apply(view, rotated, {}, [&filled] { filled = true; });
        EXPECT_EQ(r.Reset, n > 200) << n;
        EXPECT_EQ(filled, n > 200) << n;
        EXPECT_EQ(view, rotated) << n;
        if (n == 200) {
            // Each row moves up one place: edits, not a reset.
            EXPECT_EQ(r, (LiveRowSync::Result{0, 199, 0, false}));
        }
    }
}

TEST(LiveRowSyncTest, ChangedKeys) {
    const QMap<QString, std::pair<int, double>> before{{"a", {1, 1.1}}, {"b", {2, 2.2}}, {"c", {3, 3.3}}};
    EXPECT_TRUE(LiveRowSync::ChangedKeys(before, before).isEmpty());
    QMap<QString, std::pair<int, double>> after = before;
    after.remove("a");
    after["b"].second = 9.9;   // only the price moved
    after["c"].first = 4;
    after["d"] = {5, 0};
    // New and changed keys come first in key order, then the removed ones, which is why "a" is
    // last.
    EXPECT_EQ(LiveRowSync::ChangedKeys(before, after), (QList<QString>{"b", "c", "d", "a"}));
    // The comparer replaces the comparison of whole pairs: "b" differs only in its price, so it
    // drops out.
    EXPECT_EQ(LiveRowSync::ChangedKeys(before, after, [](const auto& x, const auto& y) { return x.first == y.first; }),
              (QList<QString>{"c", "d", "a"}));
}

}  // namespace
}  // namespace ondel::backoffice
