/*
 * Checks the models behind the chart's drawing controls: the style bar, the toolbar and the object
 * list. The style bar's rules are static functions tested on plain values, without a chart. The
 * fixture tests act through a model or on the chart itself, then read the result from the other
 * side. Apart from one Refresh on a hidden list, they never ask a model to update, so they also
 * check that the models follow the chart on their own.
 */
#include "ChartControlSupport.h"

#include "shared/charting/DrawingObjectListModel.h"
#include "shared/charting/DrawingStyleBarModel.h"
#include "shared/charting/DrawingToolbarModel.h"

using namespace ondel::charting;
using namespace ondel::charting::test;

TEST(DrawingStyleBarModel, WidthOpacityAndLotsRules) {
    // Pairs of a line width and the button expected for it. 2.5 gives 2 while 2.6 gives 3, and
    // widths off the scale land on its end buttons: 0 and -1 on 1, 9 on 4.
    const std::pair<double, double> widths[] = {{2.5, 2}, {2.6, 3}, {0, 1}, {-1, 1}, {9, 4}, {1.4, 1}};
    for (const auto& [w, on] : widths)
        EXPECT_EQ(DrawingStyleBarModel::WidthButtonFor(w), on) << w;
    // 0.05 would be 5 percent, but 10 is reported.
    EXPECT_EQ(DrawingStyleBarModel::OpacityPercent(0.05), 10);
    using Lots = std::optional<std::optional<double>>;
    // The outer optional tells whether the text was accepted, the inner one whether it holds a
    // number. Blank text is accepted and means no lots, so it needs a typed empty
    // std::optional<double>; a bare nullopt would mean rejected, as for "abc", "0" and "10001".
    const std::pair<QString, Lots> lots[] = {{"0.5", std::optional<double>(0.5)}, {"  ", std::optional<double>()},
                                              {"abc", std::nullopt}, {"0", std::nullopt}, {"10001", std::nullopt},
                                              {"10000", std::optional<double>(10000)}};
    for (const auto& [text, parsed] : lots)
        EXPECT_EQ(DrawingStyleBarModel::ParseLots(text), parsed) << text.toStdString();
}

TEST(DrawingStyleBarModel, RefreshShowsTheControlsOfTheKind) {
    // Refresh returns the bar's state by value from a drawing and a flag, so no chart is needed
    // here.
    const auto ray = DrawingStyleBarModel::Refresh(ChartDrawing::New(DrawingKind::Ray, 0, 1, 1, 1), true);
    EXPECT_TRUE(ray.ExtLeftShown);
    EXPECT_FALSE(ray.ExtRightShown);
    const auto rect = DrawingStyleBarModel::Refresh(ChartDrawing::New(DrawingKind::Rectangle, 0, 1, 1, 1), true);
    EXPECT_FALSE(rect.ExtSepShown);
    EXPECT_FALSE(rect.TextBoxShown);
    const auto pos = DrawingStyleBarModel::Refresh(ChartDrawing::New(DrawingKind::LongPosition, 0, 1, 1, 1).WithLots(2.5), false);
    EXPECT_TRUE(pos.LotsShown);
    EXPECT_EQ(pos.LotsText, "2.5");
    EXPECT_FALSE(pos.SendShown) << "hidden unless the chart offers the ticket";
    const auto locked = DrawingStyleBarModel::Refresh(ChartDrawing::New(DrawingKind::Note, 0, 1, 1, 1).WithLocked(true), false);
    // The icon shows the present state, while the tip names what a press would do.
    EXPECT_EQ(locked.LockIcon, "lock");
    EXPECT_EQ(locked.LockTip, "Unlock");
    EXPECT_TRUE(locked.TextBoxShown);
}

using DrawingBars = ChartControlFixture;

TEST_F(DrawingBars, TypedLotsAreOneRecordedChangeAndBadTextChangesNothing) {
    Load(50);
    Frame();
    // The test shares this list with the chart, so edits made through the chart can be read from
    // it directly.
    auto list = std::make_shared<DrawingList>(DrawingList{ChartDrawing::New(DrawingKind::LongPosition, 0, 1, 0, 0.9)});
    chart.SetDrawings(list);
    // ApplyLots is given no drawing; it works on the selected one.
    chart.SelectDrawing(list->first());
    DrawingStyleBarModel::ApplyLots(chart, "abc");
    // Rejected text must not leave an undo step behind.
    EXPECT_FALSE(chart.History().CanUndo());
    DrawingStyleBarModel::ApplyLots(chart, "0.5");
    EXPECT_EQ(list->first().Lots(), 0.5);
    // Empty text is a valid entry, unlike "abc": it removes the 0.5 set just before.
    DrawingStyleBarModel::ApplyLots(chart, "");
    EXPECT_FALSE(list->first().Lots());
}

TEST_F(DrawingBars, ToolbarMirrorsTheChartAndArmsGroups) {
    DrawingToolbarModel bar(chart);
    // An assertion that stops the test, because the groups are indexed below.
    ASSERT_EQ(bar.Groups.size(), 7);
    EXPECT_EQ(bar.Groups[0].Tip, "Trend line (Alt+T) · the arrow: all lines");
    EXPECT_TRUE(bar.CursorOn);
    EXPECT_EQ(bar.RemoveAllOpacity, 0.4);
    EXPECT_EQ(bar.UndoOpacity, 0.35);
    // Picking a tool arms it on the chart and also makes it the face of its group, so the icon and
    // tip of group 0 change from the trend line to the ray.
    bar.PickTool("lines", DrawingKind::Ray);
    EXPECT_EQ(chart.ActiveTool(), DrawingKind::Ray);
    EXPECT_EQ(bar.Groups[0].Icon, "Ray");
    EXPECT_EQ(bar.Groups[0].Tip, "Ray · the arrow: all lines");
    EXPECT_TRUE(bar.Groups[0].On);
    bar.ArmGroup("lines");
    EXPECT_FALSE(chart.ActiveTool()) << "pressing the armed group switches its tool off";
    // The group remembers its last picked tool while switched off, so this arms Ray again and not
    // the trend line.
    bar.ArmGroup("lines");
    EXPECT_EQ(chart.ActiveTool(), DrawingKind::Ray);
    chart.SetTool(DrawingKind::Fibonacci);   // armed elsewhere (keyboard, object list)
    EXPECT_TRUE(bar.Groups[2].On);
    EXPECT_FALSE(bar.Groups[0].On);
    bar.PressCrosshair();
    EXPECT_TRUE(bar.CrosshairOn);
}

TEST_F(DrawingBars, ObjectListShowsTheNewestFirstAndActsThroughTheChart) {
    Load(50);
    auto list = std::make_shared<DrawingList>();
    chart.SetDrawings(list);
    DrawingObjectListModel objects(chart);
    // Refresh does nothing while the list is hidden; SetVisible(true) below does the first build.
    objects.Refresh();
    EXPECT_TRUE(objects.Title.isEmpty()) << "a hidden list is not rebuilt";
    objects.SetVisible(true);
    EXPECT_EQ(objects.Title, "OBJECTS (0) · EURUSD");
    EXPECT_TRUE(objects.Rows.isEmpty());
    const auto a = ChartDrawing::New(DrawingKind::TrendLine, 0, 1, 1, 1);
    const auto b = ChartDrawing::New(DrawingKind::Text, 0, 1, 1, 1).WithText(QString("Breakout"));
    const auto c = ChartDrawing::New(DrawingKind::Text, 0, 1, 1, 1).WithText(QString()).WithLocked(true);
    // Added in the order a, b, c and shown newest first, so c is row 0, b row 1 and a row 2. Going
    // through Mutate lets the list follow without a Refresh.
    for (const auto& d : {a, b, c})
        chart.Mutate([&d](DrawingList& l) { l.append(d); });
    ASSERT_EQ(objects.Rows.size(), 3);
    EXPECT_EQ(objects.Rows[0].Id, c.Id());
    EXPECT_EQ(objects.Rows[1].Name, "Text · Breakout");
    // With empty text the name is the kind alone, without the separator.
    EXPECT_EQ(objects.Rows[0].Name, "Text");
    // Actions take a drawing's id, not its row; a is the oldest and so shows up in row 2.
    objects.ToggleHidden(a.Id());
    EXPECT_TRUE(objects.Rows[2].Dimmed);
    EXPECT_EQ(objects.Rows[2].HideIcon, "eyeoff");
    EXPECT_EQ(objects.Rows[2].HideTip, "Show");
    objects.Press(a.Id());
    EXPECT_TRUE(chart.SelectedDrawingId().isEmpty()) << "a hidden drawing is not selected from the list";
    objects.Press(b.Id());
    EXPECT_TRUE(objects.Rows[1].Selected);
    objects.Delete(c.Id());
    EXPECT_EQ(objects.Rows.size(), 2) << "a locked drawing is deleted from the list";
}
