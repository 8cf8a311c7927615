/*
 * Drives the drawing settings window with real clicks and keys and checks what reaches its owner.
 * Valid edits go out as previews while typing, OK or Enter sends the result once through Applied,
 * and closing sends an empty preview. The tests connect their spies before opening, because
 * showing the window already emits a preview. The windows are held in QPointers, so a null pointer
 * is the sign that a window is gone. One test runs the same path against a real chart to see its
 * live drawing, saved default and undo step.
 */
#include "DialogWindowFixture.h"

#include "shared/charting/ChartControl.h"
#include "shared/theme/Palette.h"
#include "shared_ui/Theme.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/ThemeTokens.h"
#include "shared_ui/chartsettings/ColorPickerModel.h"
#include "shared_ui/chartsettings/ChartDialogWindows.h"
#include "support/QuickClick.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using ondel::charting::ChartDrawing;
using ondel::charting::DrawingKind;
using ondel::chartsettings::ChartDialogWindows;
using ondel::chartsettings::DrawingSettingsDialog;
using ondel::chartsettings::test::DrawingSettingsWindowTest;
using ondel::chartsettings::test::EditedKind;

TEST_F(DrawingSettingsWindowTest, EditsPreviewEnterAppliesOnceAndTheCloseDropsThePreview) {
    auto* dialog = new DrawingSettingsDialog(EditedKind(DrawingKind::TrendLine));
    // Connected before Open, or the preview sent on showing would be missed.
    QSignalSpy previews(dialog, &DrawingSettingsDialog::Preview);
    QSignalSpy applied(dialog, &DrawingSettingsDialog::Applied);
    QPointer<QQuickWindow> window = Open(dialog);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), "TrendLine settings");
    ASSERT_GE(previews.size(), 1);
    ASSERT_TRUE(PreviewAt(previews, 0)) << "showing previews the unchanged drawing";

    TypeInto(window, "WidthBox", "3");
    ASSERT_TRUE(PreviewAt(previews, previews.size() - 1));
    EXPECT_EQ(PreviewAt(previews, previews.size() - 1)->Width(), 3);
    // 9 is above the upper limit of 6, so the newest preview must carry no drawing.
    TypeInto(window, "WidthBox", "9");
    EXPECT_FALSE(PreviewAt(previews, previews.size() - 1)) << "an invalid value previews nothing";
    // Item waits until the tab is shown and laid out, so the error is looked up in a settled
    // window.
    EXPECT_FALSE(Item(window, "Tab0") && ondel::chartsettings::test::FindShownItem(window->contentItem(), "DrawingError"))
        << "and shows no error while editing";
    // A valid width has to be back in the box, or Enter below would be refused.
    TypeInto(window, "WidthBox", "3");

    Click(window, "ColorButton");
    Click(window, "PickerSwatch_11");
    EXPECT_EQ(dialog->Vm()->Color(), 0xFFF23645u);
    QTest::keyClick(window, Qt::Key_Escape);   // closes the picker only
    ASSERT_TRUE(window);
    Click(window, "Ls1");
    Click(window, "Ex3");
    // Puts the focus back into a single-line box, where Enter applies the dialog.
    Click(window, "WidthBox");
    QTest::keyClick(window, Qt::Key_Return);
    // Applied and the final preview come before the window is gone. The spies keep copies of the
    // arguments, so they can be read after this point.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000));
    ASSERT_EQ(applied.size(), 1);
    const auto edited = applied[0][0].value<ChartDrawing>();
    EXPECT_EQ(edited.Width(), 3);
    EXPECT_EQ(edited.Color(), 0xFFF23645u);
    // Ls1 picked the dashed style and Ex3 the extension to both sides.
    EXPECT_EQ(edited.Style(), ondel::charting::DrawingLineStyle::Dashed);
    EXPECT_TRUE(edited.ExtendLeft() && edited.ExtendRight());
    EXPECT_FALSE(PreviewAt(previews, previews.size() - 1)) << "the close drops the preview, after Applied";
}

TEST_F(DrawingSettingsWindowTest, InvalidValuesKeepTheWindowOpenWithTheirErrorAndEscapeAppliesNothing) {
    auto* dialog = new DrawingSettingsDialog(EditedKind(DrawingKind::TrendLine));
    QSignalSpy previews(dialog, &DrawingSettingsDialog::Preview);
    QSignalSpy applied(dialog, &DrawingSettingsDialog::Applied);
    int saves = 0;
    // Set before the window opens. It counts into a local variable, so the dialog must not call it
    // after the test body ends.
    dialog->SaveTemplate = [&](DrawingKind, const ondel::charting::DrawingDefaults&) { ++saves; };
    QPointer<QQuickWindow> window = Open(dialog);
    ASSERT_TRUE(window);

    TypeInto(window, "WidthBox", "6.5");
    Click(window, "OkButton");
    ASSERT_TRUE(window);
    EXPECT_EQ(Item(window, "DrawingError")->property("text").toString(), "Width: 0.5 to 6");
    EXPECT_TRUE(applied.isEmpty());

    // Saving an invalid style as the tool's default says why instead of doing nothing.
    dialog->Vm()->SetError(QString());
    // The error was cleared just before, so the text read below comes from this save and not from
    // the OK press above.
    Click(window, "TemplateButton");
    Click(window, "TemplateSave");
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(Item(window, "DrawingError")->property("text").toString(), "Width: 0.5 to 6");

    // The tab heads go where they are pressed; a tab number out of range is limited.
    Click(window, "Tab2");
    EXPECT_EQ(dialog->Vm()->Tab(), 2);
    EXPECT_TRUE(Item(window, "Price_Point 1"));
    // The four tabs are 0 to 3, so 7 ends at 3 and -1 at 0.
    dialog->selectTab(7);
    EXPECT_EQ(dialog->Vm()->Tab(), 3);
    dialog->selectTab(-1);
    EXPECT_EQ(dialog->Vm()->Tab(), 0);

    // The width box still holds 6.5. Escape must close the window anyway, since it applies nothing
    // and has nothing to check.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000));
    EXPECT_TRUE(applied.isEmpty()) << "Escape never applies";
    EXPECT_FALSE(PreviewAt(previews, previews.size() - 1));
}

TEST_F(DrawingSettingsWindowTest, EnterInTheMultiLineTextIsALineBreak) {
    auto* dialog = new DrawingSettingsDialog(EditedKind(DrawingKind::Note).WithText(QStringLiteral("Note")));
    QSignalSpy applied(dialog, &DrawingSettingsDialog::Applied);
    // Opened on tab 1, which holds the text area and the font size box.
    QPointer<QQuickWindow> window = Open(dialog, 1);
    ASSERT_TRUE(window);
    Click(window, "TextArea");
    // The click lands in the middle of the area. Ctrl+End moves the cursor behind "Note", so the
    // break and the letter are appended there.
    QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, 'b');
    EXPECT_EQ(dialog->Vm()->Text(), "Note\nb");
    EXPECT_TRUE(window && applied.isEmpty());
    TypeInto(window, "FontSizeBox", "14");
    // The same key now comes from a single-line box, so it applies and closes.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000));
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied[0][0].value<ChartDrawing>().Text(), QStringLiteral("Note\nb"));
}

// Opened for a drawing of a chart: the edits show as the chart's preview, OK replaces the drawing as one undo step,
// Escape leaves it as it was; the template is the chart's saved style of the tool.
TEST_F(DrawingSettingsWindowTest, OnAChartOkIsOneUndoStepAndEscapeLeavesTheDrawing) {
    ondel::charting::ChartControl chart;
    auto drawings = std::make_shared<ondel::charting::DrawingList>();
    // Kept as a copy to compare with: the chart's drawing must equal it after Escape and again
    // after Undo.
    const ChartDrawing line = EditedKind(DrawingKind::TrendLine);
    drawings->append(line);
    chart.SetDrawings(drawings);

    QPointer<QQuickWindow> window = ChartDialogWindows::EditDrawing(_engine, &_owner, chart, line);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TypeInto(window, "WidthBox", "4");
    // Asserted first because the next line dereferences it.
    ASSERT_TRUE(chart.LiveDrawing());
    EXPECT_EQ(chart.LiveDrawing()->Width(), 4) << "the chart previews the edit";
    QTest::keyClick(window, Qt::Key_Escape);
    // The live drawing is dropped on closing, so it is checked after the window is gone. The
    // pointer is then free for the second window.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000));
    EXPECT_FALSE(chart.LiveDrawing());
    EXPECT_EQ(chart.Drawings().first(), line);

    window = ChartDialogWindows::EditDrawing(_engine, &_owner, chart, line);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    TypeInto(window, "WidthBox", "4");
    Click(window, "TemplateButton");
    Click(window, "TemplateSave");
    // The template takes the edited width at once, before OK has changed the drawing itself.
    EXPECT_EQ(chart.DefaultFor(DrawingKind::TrendLine)->Width, 4);
    Click(window, "OkButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000));
    EXPECT_EQ(chart.Drawings().first().Width(), 4);
    EXPECT_FALSE(chart.LiveDrawing());
    // One Undo goes straight back to the original line, so the previews made while typing left no
    // undo steps of their own.
    ASSERT_TRUE(chart.Undo());
    EXPECT_EQ(chart.Drawings().first(), line);
}

// The rectangle's three element colours and the position tool's stop and target, with what stands for an unset one.
TEST_F(DrawingSettingsWindowTest, ElementColoursShowTheirStandInsAndTheirPickerOpensAtFullOpacity) {
    // The drawing is 40% opaque, so the 100% shown in the picker below cannot come from the
    // drawing.
    auto* dialog = new DrawingSettingsDialog(EditedKind(DrawingKind::LongPosition).WithOpacity(0.4));
    QPointer<QQuickWindow> window = Open(dialog);
    ASSERT_TRUE(window);
    // Looked up directly, because Item would wait two seconds for a button that must be absent and
    // then fail the test.
    EXPECT_FALSE(ondel::chartsettings::test::FindShownItem(window->contentItem(), "FillColorButton"));
    const ondel::ui::Theme theme(ondel::ui::ThemeTokens::Instance());
    // With no stop or target colour set, the buttons show the theme's down and up colours instead.
    EXPECT_EQ(Item(window, "StopColorButton")->property("color").value<QColor>(), theme.BrushDown());
    EXPECT_EQ(Item(window, "TargetColorButton")->property("color").value<QColor>(), theme.BrushUp());
    Click(window, "StopColorButton");
    EXPECT_EQ(Item(window, "PickerPercent")->property("text").toString(), "100%");
    Click(window, "PickerSwatch_5");
    // The number in a swatch's object name is its index in the list of swatches.
    EXPECT_EQ(dialog->Vm()->StopColor(), ondel::chartsettings::ColorPickerModel::Swatches().at(5));
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000));

    window = Open(new DrawingSettingsDialog(EditedKind(DrawingKind::Rectangle)));
    ASSERT_TRUE(window);
    for (const char* name : {"FillColorButton", "CenterColorButton", "LabelColorButton"})
        EXPECT_EQ(Item(window, name)->property("color").value<QColor>().alpha(), 0) << name;
    EXPECT_FALSE(ondel::chartsettings::test::FindShownItem(window->contentItem(), "StopColorButton"));
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000));
}
