/*
 * Checks drawings on the chart control through pointer, key and menu input: hit testing, placing,
 * editing, undo and the operations on the whole list. The fixture shares one drawing list with the
 * control, so tests can seed it directly and read back what an edit stored. Seeding bypasses the
 * undo history, which lets a test count exactly the steps that its own input recorded. The fixed
 * scale of 7 pixels per bar and 250 pixels per price unit turns the pixel positions in the tests
 * into times and prices.
 */
#include "ChartControlSupport.h"

#include "shared/core/DisplayTime.h"

#include <QSignalSpy>

#include <cmath>

using namespace ondel::charting;
using namespace ondel::charting::test;

namespace {

// 500 hourly bars at pitch 7 from the left edge: bar i at x = 4 + 7 i; price p at y = 262 − 250 (p − 1).
class ChartControlDrawings : public ChartControlFixture {
protected:
    // The base setup comes first, since the calls after it work on its chart. SetDrawings hands
    // over the shared pointer, so the control and the test see the same list.
    void SetUp() override {
        ChartControlFixture::SetUp();
        Load(500);
        Frame(0, 7);
        chart.SetDrawings(list);
    }
    // Hides the row helper of the same name inside this class: here it gives the start time of
    // hour i, and rows are built with test::Bar.
    static qint64 Bar(int i) { return Utc(2026, 1, 5) + qint64(i) * 3600000; }
    // Acts like a change from outside the control. The list is changed behind its back, so
    // DrawingsReplaced has to follow for the control to notice.
    ChartDrawing Add(ChartDrawing d) {
        list->append(d);
        chart.DrawingsReplaced();
        return d;
    }
    // Drawings are values, so a copy kept by a test does not follow an edit. This fetches the
    // current one by id, or a default drawing when the id is not in the list.
    ChartDrawing Stored(const QString& id) const {
        for (const ChartDrawing& d : *list)
            if (d.Id() == id)
                return d;
        return {};
    }
    std::shared_ptr<DrawingList> list = std::make_shared<DrawingList>();
};

}  // namespace

TEST_F(ChartControlDrawings, DrawingNearNeedsLessThanTenPixelsAndPrefersTheUpperDrawing) {
    const ChartDrawing lower = Add(ChartDrawing::New(DrawingKind::HorizontalLine, Bar(10), 1.0, Bar(10), 1.0));
    // The line lies at y = 262, so this point is 9.9 px away and the next one exactly 10, which is
    // already too far.
    EXPECT_EQ(chart.DrawingNear({200, 271.9})->Id(), lower.Id());
    EXPECT_FALSE(chart.DrawingNear({200, 272}));
    const ChartDrawing upper = Add(ChartDrawing::New(DrawingKind::HorizontalLine, Bar(20), 1.0, Bar(20), 1.0));
    // Both lines lie at the same height; the one later in the list is on top and wins.
    EXPECT_EQ(chart.DrawingNear({200, 265})->Id(), upper.Id());
    (*list)[1] = upper.WithHidden(true);
    EXPECT_EQ(chart.DrawingNear({200, 265})->Id(), lower.Id()) << "hidden drawings are skipped";
}

TEST_F(ChartControlDrawings, HandlesAreGrabbedWithinEightPixels) {
    const ChartDrawing line = Add(ChartDrawing::New(DrawingKind::HorizontalLine, Bar(10), 1.0, Bar(10), 1.0));
    // The plot is 1000 − 62 = 938 wide, which puts the handle at x = 469.
    const double hx = (1000 - 62) / 2.0;   // the handle of a horizontal line sits mid-plot
    EXPECT_EQ(chart.HandleOf(line, {hx + 8, 262}), 0);
    EXPECT_EQ(chart.HandleOf(line, {hx + 8.1, 262}), -1);
    // Not added to the list: HandleOf works on the drawing it is given, whereas HandleAt searches
    // the list.
    const ChartDrawing rect = ChartDrawing::New(DrawingKind::Rectangle, Bar(10), 1.0, Bar(10), 1.0);
    EXPECT_EQ(chart.HandleOf(rect, {74, 262}), 7) << "all handles on one point: the highest index";
    const ChartDrawing locked = Add(ChartDrawing::New(DrawingKind::TrendLine, Bar(10), 1.2, Bar(50), 1.2).WithLocked(true));
    std::optional<ChartDrawing> owner;
    // Exactly on the first anchor, as bar 10 is at x = 74 and price 1.2 at y = 262 − 50 = 212.
    // Only the lock can explain the miss.
    EXPECT_EQ(chart.HandleAt({74, 212}, &owner), -1) << "a locked drawing offers no handle";
    EXPECT_FALSE(owner);
    Q_UNUSED(locked);
}

// The hit tests keep the drawings' shapes between pointer moves: each must follow a pan, an edit and bars that
// change under a drawing.
TEST_F(ChartControlDrawings, HitTestsFollowThePanAnEditAndInsertedBars) {
    const ChartDrawing line = Add(ChartDrawing::New(DrawingKind::TrendLine, Bar(10), 1.0, Bar(12), 1.0));   // x 74..88
    // Runs a hit test before the pan, so that shapes for the old position exist and could go
    // stale.
    chart.PointerMoved(Hover(80, 262));
    EXPECT_EQ(chart.HoverDrawingId(), line.Id());
    EXPECT_EQ(chart.HandleAt({74, 262}), 0);
    // Starting at bar 5 moves everything 5 × 7 = 35 px to the left.
    Frame(5, 7);   // x 39..53
    EXPECT_FALSE(chart.DrawingNear({80, 262}));
    EXPECT_EQ(chart.DrawingNear({46, 262})->Id(), line.Id());
    EXPECT_EQ(chart.HandleAt({53, 262}), 1);
    // Starts from the stored drawing, and the changed copy replaces the one with the same id.
    chart.ReplaceDrawing(Stored(line.Id()).WithY1(1.2).WithY2(1.2));   // y 212
    EXPECT_FALSE(chart.DrawingNear({46, 262}));
    EXPECT_EQ(chart.DrawingNear({46, 212})->Id(), line.Id());

    // 499 bars, the one of hour 495 missing until a reconcile inserts it: the bars after it move one pitch right.
    auto series = std::make_shared<CandleSeries>(QStringLiteral("EURUSD"), QStringLiteral("H1"));
    CandleSeries::Rows rows;
    for (int i = 0; i < 500; ++i)
        if (i != 495)
            rows.append(test::Bar(Bar(i), 1.0));
    series->Load(rows);
    chart.SetSeries(series, 2);
    Frame(480, 7);
    // With hour 495 missing, hour 497 is at index 496 and is drawn at 4 + 7 × 16 = 116.
    const ChartDrawing late = Add(ChartDrawing::New(DrawingKind::TrendLine, Bar(497), 1.0, Bar(499), 1.0));   // x 116..130
    EXPECT_EQ(chart.DrawingNear({108, 262})->Id(), late.Id());
    EXPECT_EQ(chart.HandleAt({114, 262}), 0);
    // The inserted bar shifts the indices under the drawing although neither the drawing nor the
    // frame changed. Shapes kept by those two alone would be stale here.
    chart.ApplyReconcile(series->Reconcile({test::Bar(Bar(495), 1.0), test::Bar(Bar(499), 1.0)}));   // x 123..137
    ASSERT_EQ(series->BucketStarts().size(), 500);
    EXPECT_FALSE(chart.DrawingNear({108, 262}));
    // Now 8 px left of the line's end at 123, so within reach of the body. The handle test at 114
    // is 9 px away and misses.
    EXPECT_EQ(chart.DrawingNear({115, 262})->Id(), late.Id());
    EXPECT_EQ(chart.HandleAt({114, 262}), -1);
    EXPECT_EQ(chart.HandleAt({123, 262}), 0);
}

TEST_F(ChartControlDrawings, AClickLeavesAnAnchorPendingAndAPressDragOfMoreThanSixPixelsPlacesTwo) {
    chart.SetTool(DrawingKind::TrendLine);
    chart.PointerPressed(At(100, 100));
    // The distance is the sum of both axes: 4 + 2 = 6 still counts as a click, and 4 + 3 = 7 below
    // is a drag. A straight-line distance would be about 4.5 and 5, and both would count as
    // clicks.
    chart.PointerReleased(At(104, 102));   // 6 px: a click
    EXPECT_EQ(chart.Pending().size(), 1);
    EXPECT_TRUE(list->isEmpty());
    chart.PointerMoved(Hover(200, 150));
    // The preview needs one pending anchor and a pointer position for the other end.
    ASSERT_TRUE(chart.PreviewDrawing());
    Click(200, 150);
    ASSERT_EQ(list->size(), 1);
    EXPECT_FALSE(chart.ActiveTool()) << "the tool disarms after one drawing";
    EXPECT_EQ(chart.SelectedDrawingId(), list->first().Id());

    // The tool has to be armed again, because it was dropped after the first drawing.
    chart.SetTool(DrawingKind::TrendLine);
    chart.PointerPressed(At(100, 100));
    chart.PointerMoved(At(102, 101));
    chart.PointerReleased(At(104, 103));   // 7 px: a press-drag
    EXPECT_EQ(list->size(), 2);
    EXPECT_TRUE(chart.Pending().isEmpty());

    chart.SetTool(DrawingKind::ParallelChannel);
    // The drag supplies the first two anchors, at its press and at its release.
    Drag({100, 100}, {150, 130});
    EXPECT_EQ(chart.Pending().size(), 2) << "a three-anchor tool waits for its third click";
    Click(150, 160);
    EXPECT_EQ(list->size(), 3);
    // Two undo calls take the list from three to one. If each anchor were a step of its own, more
    // than one drawing would be left.
    ASSERT_TRUE(chart.Undo());
    ASSERT_TRUE(chart.Undo());
    EXPECT_EQ(list->size(), 1) << "one undo step per placement";
}

TEST_F(ChartControlDrawings, ShiftSnapsRelativeToTheFirstAnchor) {
    chart.SetTool(DrawingKind::Rectangle);
    Click(100, 100);
    Click(160, 130, Qt::ShiftModifier);
    ASSERT_EQ(list->size(), 1);
    const ChartDrawing r = list->first();
    // Compared in pixels, since a square on the screen has sides in different units, time and
    // price.
    const double dx = chart.XForTime(r.T2()) - chart.XForTime(r.T1());
    const double dy = chart.YForPrice(r.Y2()) - chart.YForPrice(r.Y1());
    EXPECT_NEAR(std::abs(dx), std::abs(dy), 2.5) << "a square, within a tick's 2.5 px";

    chart.SetTool(DrawingKind::TrendLine);
    Click(100, 100);
    Click(160, 120, Qt::ShiftModifier);   // 18° snaps to level
    // Exact equality is right here: the snapped end takes over the first anchor's price instead of
    // computing one nearby.
    EXPECT_EQ(list->last().Y2(), list->last().Y1());
}

TEST_F(ChartControlDrawings, AMeasureStaysOutOfTheListAndTheHistory) {
    chart.SetTool(DrawingKind::Measure);
    Click(100, 100);
    Click(200, 200);
    EXPECT_TRUE(chart.MeasureDrawing());
    EXPECT_TRUE(list->isEmpty());
    // A measure is a passing overlay, so an undo after it must reach the last real edit and not
    // the measure.
    EXPECT_FALSE(chart.History().CanUndo());
    // True reports that there was something to cancel, here the finished measure.
    EXPECT_TRUE(chart.CancelToolOrSelection());
    EXPECT_FALSE(chart.MeasureDrawing());
}

TEST_F(ChartControlDrawings, StayInDrawingModeKeepsTheToolAndSelectsTheNewDrawing) {
    chart.StayInDrawingMode = true;
    chart.SetTool(DrawingKind::HorizontalLine);
    Click(100, 262);
    EXPECT_EQ(chart.ActiveTool(), DrawingKind::HorizontalLine);
    EXPECT_EQ(chart.SelectedDrawingId(), list->first().Id());
}

TEST_F(ChartControlDrawings, AHandleDragIsOneUndoStepAndEscapeRecordsNothing) {
    const ChartDrawing line = Add(ChartDrawing::New(DrawingKind::TrendLine, Bar(10), 1.0, Bar(50), 1.2));   // (74, 262) to (354, 212)
    // Pressing on the handle starts the edit at once, before any movement.
    chart.PointerPressed(At(74, 262));
    EXPECT_EQ(chart.EditKind(), "Handle");
    EXPECT_EQ(chart.SelectedDrawingId(), line.Id()) << "a handle of an unselected drawing selects it";
    chart.PointerMoved(At(80, 270));
    chart.PointerMoved(At(95, 287));
    // Escape comes while the button is still down, so the release that follows must not commit the
    // abandoned position.
    chart.KeyPressed(Qt::Key_Escape, Qt::NoModifier);
    chart.PointerReleased(At(95, 287));
    EXPECT_EQ(Stored(line.Id()), line);
    EXPECT_FALSE(chart.History().CanUndo());

    chart.PointerPressed(At(74, 262));
    chart.PointerMoved(At(80, 270));
    chart.PointerMoved(At(95, 287));
    chart.PointerReleased(At(95, 287));
    // x = 95 is (95 − 4) / 7 = bar 13, and y = 287 is 1 − 25 / 250 = 0.9. The other end must not
    // move.
    EXPECT_EQ(Stored(line.Id()).T1(), Bar(13));
    EXPECT_DOUBLE_EQ(Stored(line.Id()).Y1(), 0.9);
    EXPECT_EQ(Stored(line.Id()).T2(), line.T2());
    ASSERT_TRUE(chart.Undo());
    EXPECT_EQ(Stored(line.Id()), line);
    // The second undo finds nothing, so the two moves of the drag were recorded as one step.
    EXPECT_FALSE(chart.Undo());
    EXPECT_TRUE(chart.Redo());
}

TEST_F(ChartControlDrawings, BodyDragsKeepTheFixedCoordinateAndSmallMovesRecordNothing) {
    const ChartDrawing h = Add(ChartDrawing::New(DrawingKind::HorizontalLine, Bar(10), 1.0, Bar(10), 1.0));
    // The press still selects the line, but a jitter this small must not leave an undo step that
    // changes nothing visible.
    Drag({200, 262}, {202, 264});   // inside the 3 px dead zone
    EXPECT_FALSE(chart.History().CanUndo());
    EXPECT_EQ(chart.SelectedDrawingId(), h.Id());
    Drag({200, 262}, {230, 287});
    // The drag went 30 px to the right and 25 px down. A horizontal line takes over just the
    // price, 0.9, and keeps its time.
    EXPECT_EQ(Stored(h.Id()).T1(), h.T1());
    EXPECT_DOUBLE_EQ(Stored(h.Id()).Y1(), 0.9);

    const ChartDrawing pos = Add(ChartDrawing::New(DrawingKind::LongPosition, Bar(100), 0.5, Bar(110), 0.4)
                                      .WithPoints(QList<DrawingPoint>{{Bar(110), 0.7}}));
    // 35 px are five bars, so the left edge goes from bar 100 to 105. The third point must shift
    // by the same time, or the target would come loose from the right edge.
    const ChartDrawing moved = chart.MoveBy(pos, 35, 0);
    EXPECT_EQ(moved.T1(), Bar(105));
    EXPECT_EQ(moved.Third()->T, moved.T2()) << "the target keeps the right edge's time";
}

TEST_F(ChartControlDrawings, TypedTextIsOneUndoStepPerDrawingRun) {
    const ChartDrawing text = Add(ChartDrawing::New(DrawingKind::Text, Bar(10), 1.0, Bar(10), 1.0).WithText(QString("Text")));
    const ChartDrawing other = Add(ChartDrawing::New(DrawingKind::Text, Bar(30), 1.0, Bar(30), 1.0).WithText(QString("x")));
    chart.SelectDrawing(text);
    // Three changes to the same selected drawing form one run and share one undo step, as with
    // typing letter by letter.
    for (const QString t : {"a", "ab", "abc"})
        chart.SetSelectedText(t);
    // Selecting another drawing ends the run. Coming back to the first one starts a new step,
    // though the selection itself records nothing.
    chart.SelectDrawing(other);
    chart.SelectDrawing(text);
    chart.SetSelectedText("abcd");
    EXPECT_EQ(*Stored(text.Id()).Text(), "abcd");
    ASSERT_TRUE(chart.Undo());
    EXPECT_EQ(*Stored(text.Id()).Text(), "abc");
    ASSERT_TRUE(chart.Undo());
    EXPECT_EQ(*Stored(text.Id()).Text(), "Text");
    EXPECT_FALSE(chart.Undo());
}

TEST_F(ChartControlDrawings, MenuRemovalActsOnTheDrawingItWasBuiltFor) {
    const ChartDrawing a = Add(ChartDrawing::New(DrawingKind::HorizontalLine, Bar(10), 1.0, Bar(10), 1.0));
    // Kept in a variable because remove points into its items and is used after the list has
    // changed.
    const auto menu = chart.BuildContextMenu({200, 262});
    const ChartMenuItem* remove = FindItem(menu->Items, "Remove this HorizontalLine");
    ASSERT_NE(remove, nullptr);
    // The new line covers the same spot and would win a hit test now. The menu entry must
    // therefore remember its drawing and not look again under the pointer.
    const ChartDrawing b = Add(ChartDrawing::New(DrawingKind::HorizontalLine, Bar(20), 1.0, Bar(20), 1.0));   // a sync, meanwhile
    remove->Action();
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->first().Id(), b.Id());

    (*list)[0] = b.WithLocked(true);
    const auto again = chart.BuildContextMenu({200, 262});
    FindItem(again->Items, "Remove this HorizontalLine")->Action();
    EXPECT_EQ(list->size(), 1) << "a locked drawing is never removed from the menu";
    // Removal by position honours the lock in the same way and reports that nothing was removed.
    EXPECT_FALSE(chart.RemoveDrawingNear({200, 262}));
}

TEST_F(ChartControlDrawings, ListOperations) {
    const ChartDrawing a = Add(ChartDrawing::New(DrawingKind::TrendLine, Bar(10), 1.0, Bar(50), 1.2).WithLocked(true));
    Add(ChartDrawing::New(DrawingKind::TrendLine, Bar(60), 1.0, Bar(80), 1.2));
    chart.SelectDrawing(a);
    // The selected drawing is locked, so removal is refused and the list stays as it was.
    EXPECT_FALSE(chart.RemoveSelectedDrawing());
    chart.CloneSelected();
    ASSERT_EQ(list->size(), 3);
    const ChartDrawing clone = list->last();
    EXPECT_FALSE(clone.Locked());
    EXPECT_EQ(chart.SelectedDrawingId(), clone.Id());
    // The copy is shifted by 16 px in both directions so that it does not hide the original. At 7
    // px per hour that is 8,228,571 ms after integer division, and 16 / 250 = 0.064 lower in
    // price.
    EXPECT_EQ(clone.T1(), a.T1() + 16 * 3600000 / 7);
    EXPECT_NEAR(clone.Y1(), 1.0 - 16 / 250.0, 0.005);

    // One drawing is locked and two are not. From such a mixed state the first toggle locks the
    // rest, and the second releases them all.
    chart.ToggleLockAll();
    EXPECT_TRUE(chart.AllLocked());
    chart.ToggleLockAll();
    EXPECT_FALSE((*list)[0].Locked());
    chart.ToggleHideAll();
    EXPECT_TRUE(chart.AllHidden());
    // A hidden drawing cannot stay selected, or keys and menus would act on something invisible.
    EXPECT_TRUE(chart.SelectedDrawingId().isEmpty());

    // Created at this point so that it counts the clearing alone and not the toggles before it.
    QSignalSpy changed(&chart, &ChartControl::DrawingsChanged);
    chart.RequestClearDrawings();
    EXPECT_TRUE(list->isEmpty());
    EXPECT_EQ(changed.size(), 1);
    ASSERT_TRUE(chart.Undo());
    EXPECT_EQ(list->size(), 3) << "clearing is one undo step";
    // The recorded steps belong to the old list. Undoing them on the new one would bring in
    // foreign drawings, so both directions are emptied.
    chart.SetDrawings(std::make_shared<DrawingList>());
    EXPECT_FALSE(chart.History().CanUndo());
    EXPECT_FALSE(chart.History().CanRedo());
}

TEST_F(ChartControlDrawings, TheSelectionAnchorStaysInsideTheControl) {
    // Price 2.5 lies at y = 262 − 375 = −113, above the control, so the anchor is held at the
    // margin of 4.
    const ChartDrawing high = Add(ChartDrawing::New(DrawingKind::TrendLine, Bar(10), 2.5, Bar(20), 2.4));
    chart.SelectDrawing(high);
    EXPECT_EQ(chart.SelectionAnchor().y(), 4);
    chart.SetSize(536, 600);
    EXPECT_EQ(chart.SelectionAnchor().x(), 4);
    chart.SelectDrawing(std::nullopt);
    // Without a selection the anchor is NaN, which compares unequal even to itself and has to be
    // tested with isnan.
    EXPECT_TRUE(std::isnan(chart.SelectionAnchor().x()));
}

TEST_F(ChartControlDrawings, MapTimeTextFollowsTheDisplayMode) {
    // The mode is shared by the whole process. It is saved here and put back at the end, so that
    // tests running later see the mode they expect.
    const QString mode = ondel::core::DisplayTime::Mode();
    ondel::core::DisplayTime::SetMode(ondel::core::DisplayTime::Utc);
    EXPECT_EQ(chart.Map().TimeText(0), "01 JAN 00:00");
    ondel::core::DisplayTime::SetMode(mode);
}
