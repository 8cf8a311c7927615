/*
 * Checks the undo history, which keeps whole snapshots of the drawing list. Record takes the list
 * as it was before a change. Undo and Redo take the current list, keep it for the opposite
 * direction and return the one to show.
 */
#include "shared/charting/drawings/DrawingHistory.h"

#include <gtest/gtest.h>

using namespace ondel::charting;

namespace {

// Ids and values depend only on the index, so lists from separate calls with the same count
// compare equal.
DrawingList ListOf(int n) {
    DrawingList list;
    for (int i = 0; i < n; ++i)
        list.append(ChartDrawing(QString::number(i), DrawingKind::Flag, i, 1, i, 1));
    return list;
}

TEST(DrawingHistory, UndoRedoAndTheLimit) {
    DrawingHistory h;
    EXPECT_FALSE(h.CanUndo() || h.CanRedo());
    EXPECT_FALSE(h.Undo(ListOf(1)));
    EXPECT_FALSE(h.Redo(ListOf(1)));
    // Must do nothing on an empty history.
    h.DiscardLast();

    DrawingList live = ListOf(1);
    h.Record(live);
    live.append(ChartDrawing(QStringLiteral("b"), DrawingKind::Flag, 0, 1, 0, 1));
    const auto undone = h.Undo(live);
    ASSERT_TRUE(undone);
    EXPECT_EQ(*undone, ListOf(1));
    EXPECT_TRUE(h.CanRedo());
    const DrawingList withB = live;
    live.clear();   // the live list changes; the snapshot on the redo stack does not
    const auto redone = h.Redo(*undone);
    ASSERT_TRUE(redone);
    EXPECT_EQ(*redone, withB);

    h.Undo(*redone);
    h.Record(ListOf(3));
    EXPECT_FALSE(h.CanRedo());   // a new change forgets the undone future
    h.Clear();
    h.Record(ListOf(1));
    h.DiscardLast();
    EXPECT_FALSE(h.CanUndo());

    // The snapshots hold 0 to 100 drawings, one more snapshot than the limit, so the oldest is
    // dropped and the last undo returns one drawing.
    for (int i = 0; i < 101; ++i)
        h.Record(ListOf(i));
    int steps = 0;
    std::optional<DrawingList> last;
    while (const auto s = h.Undo(ListOf(0))) {
        last = s;
        ++steps;
    }
    EXPECT_EQ(steps, 100);
    EXPECT_EQ(last->size(), 1);   // the first recording (empty) is gone
}

}  // namespace
