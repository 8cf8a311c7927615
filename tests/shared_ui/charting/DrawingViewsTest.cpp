/*
 * Drives the drawing toolbar, style bar, object list and context menu over a chart control with
 * simulated mouse and keyboard input. The outcome is checked on both sides: the control's
 * drawings, selection and undo history, and the views' visibility and properties. The DrawingViews
 * fixture gives each test its own window with the control scene loaded and laid out. Items are
 * looked up by object name, and changes that may take a moment are awaited with qWaitFor. Steps
 * build on the state left by the ones before them, so their order within a test matters.
 */
#include "ChartControlScene.h"
#include "DrawingViewsScene.h"
#include "QuickScene.h"
#include "support/QuickClick.h"

#include "shared/charting/drawings/DrawingCatalog.h"
#include "shared/charting/drawings/DrawingEnums.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/charting/ChartControlItem.h"

#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Pulls in the statically linked QML module's plugin; without it the scene's import of
// Ondel.Ui.Charting finds nothing and SetUp fails on the missing root.
Q_IMPORT_QML_PLUGIN(Ondel_Ui_ChartingPlugin)

using namespace ondel::chartui;
using ondel::charting::ChartControl;
using ondel::charting::DrawingKind;
using ondel::chartui::test::kDrawingViewsQml;
using ondel::ui::test::QuickScene;

namespace {

// GoogleTest makes a new fixture for each test, so drawings, selection and undo history never
// carry over. The theme is outside the fixture: a test that changes it has to put it back.
struct DrawingViews : ::testing::Test {
    QuickScene scene{kDrawingViewsQml, {1040, 640}};
    ChartControlItem* item = nullptr;
    // Holds a share of the loaded candles for as long as the test runs.
    std::shared_ptr<ondel::charting::CandleSeries> series;

    ChartControl& chart() { return item->Control(); }
    QQuickWindow* window() { return &scene.Window(); }

    void SetUp() override {
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        item = qobject_cast<ChartControlItem*>(scene.Find(QStringLiteral("Chart")));
        ASSERT_TRUE(item);
        series = ondel::chartui::test::LoadControlScene(chart());
        // The tests turn prices and points into pixels, which needs a chart that has been laid
        // out; a main height above zero shows that it has.
        ASSERT_TRUE(QTest::qWaitFor([&] { return chart().Layout().MainH > 0; }));
    }
    // Lets pending layout finish before the lookup, so the item returned has its final place for a
    // click. The result is null when no item has that name, and several tests use this to tell
    // that a popup or a row is gone.
    QQuickItem* Find(const QString& name) {
        ondel::test::WaitForLayout(window());
        return scene.Find(name);
    }
    // The ASSERT leaves this helper only: a missing item fails the test, but the caller carries on
    // with its next step.
    void ClickItem(const QString& name) {
        QQuickItem* it = Find(name);
        ASSERT_TRUE(it) << name.toStdString();
        scene.Click(it);
    }
    // A point of the chart's own coordinates, in the window.
    QPoint OnChart(double x, double y) { return item->mapToScene(QPointF(x, y)).toPoint(); }
    // A trend line by two clicks, as a user places one.
    void PlaceTrendLine(QPointF from, QPointF to) {
        // The tool is armed again for each line, so the helper doesn't depend on whether a
        // placement leaves it armed. Afterwards the new line is the selected drawing, which the
        // style bar tests rely on.
        chart().SetTool(DrawingKind::TrendLine);
        QTest::mouseMove(window(), OnChart(from.x(), from.y()));
        QTest::mouseClick(window(), Qt::LeftButton, {}, OnChart(from.x(), from.y()));
        QTest::mouseMove(window(), OnChart(to.x(), to.y()));
        QTest::mouseClick(window(), Qt::LeftButton, {}, OnChart(to.x(), to.y()));
        QTest::qWait(400);   // the next click is no double click
    }
};

// Follows one tool from the flyout through placement, the group button's memory and undo with
// redo.
TEST_F(DrawingViews, TheFlyoutArmsRayAndTwoClicksDrawIt) {
    ClickItem(QStringLiteral("GroupArrow_lines"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find(QStringLiteral("FlyoutRow_Ray")) != nullptr; }));
    ClickItem(QStringLiteral("FlyoutRow_Ray"));
    ASSERT_EQ(chart().ActiveTool(), DrawingKind::Ray);
    EXPECT_TRUE(Find(QStringLiteral("Group_lines"))->property("on").toBool());
    // The closed flyout may have dropped its rows or merely hidden them, so either counts as
    // closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find(QStringLiteral("FlyoutRow_Ray")) == nullptr
                                             || !Find(QStringLiteral("FlyoutRow_Ray"))->isVisible(); }))
        << "picking a tool closes the flyout";

    QTest::mouseClick(window(), Qt::LeftButton, {}, OnChart(250, 300));
    QTest::mouseMove(window(), OnChart(450, 200));
    QTest::mouseClick(window(), Qt::LeftButton, {}, OnChart(450, 200));
    ASSERT_EQ(chart().Drawings().size(), 1);
    EXPECT_EQ(chart().Drawings().first().Kind(), DrawingKind::Ray);
    // The undo button tells its state by opacity, so full opacity is what shows that there is
    // something to undo.
    EXPECT_NEAR(Find(QStringLiteral("ToolUndo"))->opacity(), 1, 1e-9) << "undo lights up after a placement";

    // The group button now arms the last tool picked, and a second press disarms it.
    chart().SetTool(std::nullopt);
    // The tool was cleared just above, so Ray can only come back from what the group button
    // remembers, not from a tool still armed.
    ClickItem(QStringLiteral("Group_lines"));
    EXPECT_EQ(chart().ActiveTool(), DrawingKind::Ray);
    ClickItem(QStringLiteral("Group_lines"));
    EXPECT_FALSE(chart().ActiveTool());
    EXPECT_TRUE(Find(QStringLiteral("ToolCursor"))->property("on").toBool());

    ClickItem(QStringLiteral("ToolUndo"));
    EXPECT_TRUE(chart().Drawings().isEmpty());
    ClickItem(QStringLiteral("ToolRedo"));
    EXPECT_EQ(chart().Drawings().size(), 1);
}

// A trend line placed and selected: the style bar shows over it, and each of its controls restyles it as one
// undo step: the picker's swatches, hex box and opacity slider, the widths, line styles and extend switches.
TEST_F(DrawingViews, TheStyleBarRestylesTheSelectedDrawingOneUndoStepEach) {
    QQuickItem* bar = Find(QStringLiteral("StyleBar"));
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisible()) << "nothing selected";
    PlaceTrendLine({250, 380}, {450, 250});
    ASSERT_EQ(chart().Drawings().size(), 1);
    ASSERT_FALSE(chart().SelectedDrawingId().isEmpty()) << "a placed drawing is selected";
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }));
    // Measured in scene coordinates against the window's 1040 by 640, the size the fixture gives
    // the scene.
    const QRectF barBox = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
    EXPECT_TRUE(QRectF(0, 0, 1040, 640).contains(barBox)) << "the bar stays inside the window";
    // A copy of the untouched line, compared with the drawing once every restyle has been undone.
    // The lambda below it reads the drawing anew on each call, so it sees the latest style.
    const auto placed = chart().Drawings().first();
    const auto drawn = [&] { return chart().Drawings().first(); };

    ClickItem(QStringLiteral("StyleSwatch"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find(QStringLiteral("PickerSwatch_11")) != nullptr; }));
    ClickItem(QStringLiteral("PickerSwatch_11"));
    EXPECT_EQ(drawn().Color(), 0xFFF23645u) << "the palette's first red";
    // Colour 0 isn't black or transparent here: it marks a drawing that takes its colour from the
    // theme.
    ClickItem(QStringLiteral("PickerSwatch_0"));
    EXPECT_EQ(drawn().Color(), 0u) << "the theme swatch gives the theme's colour";
    ClickItem(QStringLiteral("PickerHexBox"));
    // Six digits without a # or an alpha are enough: c8e6c9 is stored as the opaque 0xFFC8E6C9
    // once Return is pressed.
    scene.Type(QStringLiteral("c8e6c9"));
    QTest::keyClick(window(), Qt::Key_Return);
    EXPECT_EQ(drawn().Color(), 0xFFC8E6C9u);
    QQuickItem* slider = Find(QStringLiteral("PickerOpacity"));
    // Presses 2 px in from the slider's left edge. The expected opacity is about 0.1, not 0, so
    // the slider can't make a drawing vanish.
    QTest::mouseClick(window(), Qt::LeftButton, {}, slider->mapToScene(QPointF(2, slider->height() / 2)).toPoint());
    EXPECT_NEAR(drawn().Opacity(), 0.1, 0.02) << "the slider's left end";
    QTest::keyClick(window(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* picker = Find(QStringLiteral("ColorPickerPanel"));
        return !picker || !picker->isVisible();
    })) << "Escape closes the picker";
    // The same Escape ends the selection too, which is why the line has to be clicked again before
    // the next restyles.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); })) << "and the bar with it";
    EXPECT_TRUE(chart().SelectedDrawingId().isEmpty());
    // This point lies on the line: from (250, 380) to (450, 250) it rises 0.65 px per px, so 40 px
    // along it is at 380 - 26 = 354.
    QTest::mouseMove(window(), OnChart(290, 354));
    QTest::mouseClick(window(), Qt::LeftButton, {}, OnChart(290, 354));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }));

    ClickItem(QStringLiteral("Width_3"));
    EXPECT_EQ(drawn().Width(), 3);
    EXPECT_TRUE(Find(QStringLiteral("Width_3"))->property("on").toBool());
    ClickItem(QStringLiteral("Style_Dashed"));
    EXPECT_EQ(drawn().Style(), ondel::charting::DrawingLineStyle::Dashed);
    // The extend switches belong to kinds that can be extended, so they are checked to be visible
    // before the click.
    ASSERT_TRUE(Find(QStringLiteral("StyleExtendLeft"))->isVisible()) << "a trend line extends";
    ClickItem(QStringLiteral("StyleExtendLeft"));
    EXPECT_TRUE(drawn().ExtendLeft());
    EXPECT_FALSE(drawn().ExtendRight());

    // Seven restyles, seven undo steps; the eighth takes the placement back.
    for (int i = 0; i < 7; ++i)
        ASSERT_TRUE(chart().Undo());
    // Compares the whole drawing, so a restyle that also moved the line or left a trace after undo
    // would show up here. The seven steps are two swatches, the hex colour, the opacity, the
    // width, the line style and the extension.
    EXPECT_EQ(drawn(), placed);
    ASSERT_TRUE(chart().Undo());
    EXPECT_TRUE(chart().Drawings().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }));
}

// Reselecting a drawing shows the style bar at its anchor every time, also after Escape and a click on the empty
// chart; Escape with the bar's colour palette open closes the palette with the bar.
TEST_F(DrawingViews, TheStyleBarComesBackOnEveryReselection) {
    QQuickItem* bar = Find(QStringLiteral("StyleBar"));
    ASSERT_TRUE(bar);
    PlaceTrendLine({250, 380}, {450, 250});
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }));
    const QPoint onLine = OnChart(290, 354);   // off the position's lines
    const QPoint empty = OnChart(600, 100);
    // Rounds 0 and 2 press Escape with only the bar showing, round 1 with the palette open as
    // well. Going round again shows that the bar's return doesn't work just once.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            // The palette open: Escape closes it and the bar.
            ClickItem(QStringLiteral("StyleSwatch"));
            ASSERT_TRUE(QTest::qWaitFor([&] {
                QQuickItem* picker = Find(QStringLiteral("ColorPickerPanel"));
                return picker && picker->isVisible();
            }));
        }
        QTest::keyClick(window(), Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); })) << "Escape ends the selection";
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QQuickItem* picker = Find(QStringLiteral("ColorPickerPanel"));
            return !picker || !picker->isVisible();
        })) << "the palette goes with the bar";
        QTest::mouseMove(window(), empty);
        QTest::mouseClick(window(), Qt::LeftButton, {}, empty);
        // Keeps the click on the empty chart and the press on the line from being joined into a
        // double click.
        QTest::qWait(400);
        QTest::mouseMove(window(), onLine);
        QTest::mousePress(window(), Qt::LeftButton, {}, onLine);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, onLine);
        // On failure the message gives the distance from the pointer to the line, which tells a
        // missed hit from a selection that wasn't made.
        ASSERT_FALSE(chart().SelectedDrawingId().isEmpty()) << chart().DistanceToDrawing(chart().Drawings().first(), item->mapFromScene(onLine));
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); })) << "the bar is back";
        const QPointF anchor = chart().SelectionAnchor();
        // The anchor is in the chart's coordinates, so the bar's corner is mapped into the chart
        // before the two are compared.
        const QPointF at = bar->mapToItem(item, QPointF(0, 0));
        EXPECT_NEAR(at.x(), anchor.x(), 1);
        QTest::qWait(400);
    }

    // Escape during a drag by the grip hides the bar under the pointer: the drag still ends for the bar's owner.
    QSignalSpy released(bar, SIGNAL(gripReleased()));
    QQuickItem* grip = Find(QStringLiteral("StyleGrip"));
    ASSERT_TRUE(grip && grip->isVisible());
    const QPoint from = ondel::test::PlacedCentre(grip);
    QTest::mousePress(window(), Qt::LeftButton, {}, from);
    QTest::mouseMove(window(), from + QPoint(10, 10));
    QTest::keyClick(window(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }));
    // The count is 1 while the button is still down, so hiding the bar ended the drag. The real
    // release below must not report the end a second time.
    EXPECT_EQ(released.count(), 1);
    QTest::mouseRelease(window(), Qt::LeftButton, {}, from + QPoint(10, 10));
    EXPECT_EQ(released.count(), 1);
}

// A drawing in the default style (the theme's colour) is painted in the colour its swatch shows, in both themes.
TEST_F(DrawingViews, TheSwatchShowsTheColourTheDrawingIsPaintedIn) {
    QQuickItem* bar = Find(QStringLiteral("StyleBar"));
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        ondel::ui::ThemeService::Apply(dark ? QStringLiteral("dark") : QStringLiteral("light"), false, nullptr);
        // Starts each theme with an empty list, so the line from the dark pass is neither counted
        // nor painted in the light one.
        chart().SetDrawings(std::make_shared<ondel::charting::DrawingList>());
        const double y = chart().YForPrice(1.1033);
        chart().SetTool(DrawingKind::HorizontalLine);
        QTest::mouseMove(window(), OnChart(200, y));
        QTest::mouseClick(window(), Qt::LeftButton, {}, OnChart(200, y));
        ASSERT_EQ(chart().Drawings().size(), 1);
        // Only a drawing with colour 0 follows the theme; with a colour of its own the comparison
        // would say nothing about the theme's.
        ASSERT_EQ(chart().Drawings().first().Color(), 0u) << "the default style";
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }));
        QQuickItem* swatch = Find(QStringLiteral("StyleSwatch"));
        QColor shown;
        // The line's row, away from the pointer, the bar and the handles: where the line is painted crisp.
        const int row = int(std::floor(chart().YForPrice(chart().Drawings().first().Y1())));
        QColor painted;
        // Grabs again until the picture agrees, as the new theme or line may not be painted at the
        // first try. The two colours are declared outside so the failure message can show the last
        // ones seen.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QImage shot = window()->grabWindow();
            shown = swatch->property("color").value<QColor>();
            int same = 0;
            // Takes 40 samples, x = 420 to 693 in steps of 7, and asks for 30 matches, so a few
            // pixels covered by something else on the row don't fail the test. rgb() leaves alpha
            // out of the comparison.
            for (int x = 420; x < 700; x += 7) {
                painted = shot.pixelColor(OnChart(x, row));
                same += painted.rgb() == shown.rgb();
            }
            return same >= 30;
        }, 2000)) << "swatch " << shown.name().toStdString() << ", line " << painted.name().toStdString();
        QTest::keyClick(window(), Qt::Key_Escape);
        QTest::qWait(400);
    }
    // The theme applies beyond this fixture, so the dark one is put back for later tests.
    ondel::ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
}

// The text, lots and request controls: typed text, lots checked as typed, the owner's requests, the template and
// "More" menus, lock, clone and delete.
TEST_F(DrawingViews, TheStyleBarTypesTextTakesLotsAndAsksItsOwner) {
    // The bar hands its requests to this object, so the signal spies further down listen to it and
    // not to the bar.
    QObject* source = Find(QStringLiteral("StyleBar"))->property("source").value<QObject*>();
    ASSERT_TRUE(source);

    // A new note: its text stands selected in the box; what is typed is one undo step.
    chart().SetTool(DrawingKind::Note);
    QTest::mouseMove(window(), OnChart(300, 300));
    QTest::mouseClick(window(), Qt::LeftButton, {}, OnChart(300, 300));
    ASSERT_EQ(chart().Drawings().size(), 1);
    QQuickItem* text = Find(QStringLiteral("StyleTextBox"));
    // Placing the note has to move the keyboard focus to the text box by itself, or the typing
    // below would go elsewhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return text->hasActiveFocus(); }));
    scene.Type(QStringLiteral("Breakout"));
    EXPECT_EQ(chart().Drawings().first().Text(), QStringLiteral("Breakout"));
    QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(chart().Drawings().size(), 1) << "Ctrl+Z in a text box never undoes on the chart";
    // Nothing to redo proves that the chart's own undo didn't run; the drawing count alone
    // couldn't, since undoing the text would leave it at 1.
    EXPECT_FALSE(chart().History().CanRedo());
    QTest::qWait(400);
    QTest::mouseMove(window(), OnChart(700, 500));
    // A click on the empty chart ends the typing, and the wait before it keeps it apart from the
    // placing click. One undo then takes back all eight letters and returns the text to Note.
    QTest::mouseClick(window(), Qt::LeftButton, {}, OnChart(700, 500));
    ASSERT_TRUE(chart().Undo());
    ASSERT_EQ(chart().Drawings().size(), 1);
    EXPECT_EQ(chart().Drawings().first().Text(), QStringLiteral("Note")) << "the typed run was one step";
    chart().ClearDrawings();

    // A long position tool: lots as typed, then the ticket and the order.
    chart().SetTool(DrawingKind::LongPosition);
    QTest::mouseMove(window(), OnChart(300, 300));
    QTest::mouseClick(window(), Qt::LeftButton, {}, OnChart(300, 300));
    ASSERT_EQ(chart().Drawings().size(), 1);
    chart().SelectDrawing(chart().Drawings().first());
    QQuickItem* lots = Find(QStringLiteral("StyleLotsBox"));
    ASSERT_TRUE(lots->isVisible());
    EXPECT_FALSE(Find(QStringLiteral("StyleSendToTicket"))->isVisible()) << "no ticket offered";
    // The order matters: 0.5 goes in first, so each refused entry (abc, 0, 10001) can be seen to
    // leave it alone. 10000 is the largest value tried that is accepted, and an empty box clears
    // the lots.
    const struct {
        const char* Typed;
        std::optional<double> Lots;
    } typed[] = {{"0.5", 0.5}, {"abc", 0.5}, {"0", 0.5}, {"10001", 0.5}, {"10000", 10000}, {"", std::nullopt}};
    for (const auto& t : typed) {
        SCOPED_TRACE(t.Typed);
        ClickItem(QStringLiteral("StyleLotsBox"));
        // Empties the box before typing, so each entry stands alone and isn't appended to the last
        // one.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Backspace);
        scene.Type(QString::fromLatin1(t.Typed));
        QTest::keyClick(window(), Qt::Key_Return);
        EXPECT_EQ(chart().Drawings().first().Lots(), t.Lots);
    }
    chart().PositionToTicketOffered = true;
    // The offer is set as a plain field, so the drawing is deselected and selected again to give
    // the bar a selection change after it.
    chart().SelectDrawing(std::nullopt);
    chart().SelectDrawing(chart().Drawings().first());
    // The spies are attached by signature text since the source is known only as a QObject; the
    // text has to match the signal's declaration.
    QSignalSpy toTicket(source, SIGNAL(SendToTicketRequested(ondel::charting::ChartDrawing)));
    QSignalSpy order(source, SIGNAL(PlaceOrderRequested(ondel::charting::ChartDrawing)));
    QSignalSpy settings(source, SIGNAL(SettingsRequested()));
    QSignalSpy objectList(source, SIGNAL(ObjectListRequested()));
    ClickItem(QStringLiteral("StyleSendToTicket"));
    ClickItem(QStringLiteral("StylePlaceOrder"));
    ClickItem(QStringLiteral("StyleSettings"));
    EXPECT_EQ(toTicket.size(), 1);
    EXPECT_EQ(order.size(), 1);
    EXPECT_EQ(settings.size(), 1);

    // The template menu: nothing saved yet, then save, restyle and apply the saved style.
    const auto menuItem = [&](const QString& name) {
        QQuickItem* it = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { it = Find(name); return it && it->isVisible(); })) << name.toStdString();
        return it;
    };
    ClickItem(QStringLiteral("StyleTemplate"));
    EXPECT_FALSE(menuItem(QStringLiteral("StyleApplyDefault"))->isEnabled());
    scene.Click(menuItem(QStringLiteral("StyleSaveDefault")));
    // The default is stored per drawing kind, here from the drawing's style before its width is
    // changed.
    EXPECT_TRUE(chart().DefaultFor(DrawingKind::LongPosition));
    ClickItem(QStringLiteral("Width_4"));
    ASSERT_EQ(chart().Drawings().first().Width(), 4);
    QTest::qWait(400);   // a menu just closed by its button does not open again at once
    ClickItem(QStringLiteral("StyleTemplate"));
    scene.Click(menuItem(QStringLiteral("StyleApplyDefault")));
    // The width was set to 4 after the style was saved, so any other width shows that the saved
    // style came back.
    EXPECT_NE(chart().Drawings().first().Width(), 4);

    ClickItem(QStringLiteral("StyleClone"));
    ASSERT_EQ(chart().Drawings().size(), 2);
    ClickItem(QStringLiteral("StyleMore"));
    scene.Click(menuItem(QStringLiteral("StyleObjectList")));
    EXPECT_EQ(objectList.size(), 1);
    // The clone is the selected drawing at this point, and the check after hiding confirms that it
    // is also the last in the list. The id is kept because hiding takes the bar away.
    const QString selected = chart().SelectedDrawingId();
    QTest::qWait(400);
    ClickItem(QStringLiteral("StyleMore"));
    scene.Click(menuItem(QStringLiteral("StyleHide")));
    EXPECT_TRUE(chart().Drawings()[chart().Drawings().size() - 1].Id() == selected &&
                chart().Drawings()[chart().Drawings().size() - 1].Hidden());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Find(QStringLiteral("StyleBar"))->isVisible(); }));

    // The hidden clone isn't the one wanted now, so the first drawing is selected to bring the bar
    // back for the lock and delete steps.
    chart().SelectDrawing(chart().Drawings().first());
    ClickItem(QStringLiteral("StyleLock"));
    EXPECT_TRUE(chart().Drawings().first().Locked());
    // The button is pressed on a locked drawing first and again after unlocking, so the count
    // drops from 2 to 1 only at the second try.
    ClickItem(QStringLiteral("StyleRemove"));
    EXPECT_EQ(chart().Drawings().size(), 2) << "a locked drawing stays";
    ClickItem(QStringLiteral("StyleLock"));
    ClickItem(QStringLiteral("StyleRemove"));
    EXPECT_EQ(chart().Drawings().size(), 1);
}

// Works through the list's row buttons and checks each against the control's drawings, from the
// empty list to undoing a delete.
TEST_F(DrawingViews, TheObjectListHidesLocksAndDeletes) {
    QQuickItem* list = Find(QStringLiteral("ObjectList"));
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->isVisible());
    list->setProperty("shown", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    EXPECT_TRUE(Find(QStringLiteral("ObjectListEmpty"))->isVisible());

    PlaceTrendLine({150, 400}, {300, 300});
    PlaceTrendLine({150, 150}, {300, 200});
    ASSERT_EQ(chart().Drawings().size(), 2);
    // Rows are named by drawing id, not by position. The ids are kept because deleting the first
    // drawing moves the second one to index 0.
    const QString first = chart().Drawings()[0].Id(), second = chart().Drawings()[1].Id();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Find("Row_" + first) && Find("Row_" + second); }));
    EXPECT_FALSE(Find(QStringLiteral("ObjectListEmpty"))->isVisible());

    ClickItem("Hide_" + first);
    EXPECT_TRUE(chart().Drawings()[0].Hidden());
    EXPECT_TRUE(Find("Hide_" + first)->property("on").toBool());
    ClickItem("Lock_" + second);
    EXPECT_TRUE(chart().Drawings()[1].Locked());
    // The second drawing is locked by now, so this also shows that a lock doesn't stop a drawing
    // from being selected in the list.
    ClickItem("Row_" + second);
    EXPECT_EQ(chart().SelectedDrawingId(), second) << "a press on a row selects its drawing";
    ClickItem("Delete_" + first);
    ASSERT_EQ(chart().Drawings().size(), 1);
    EXPECT_EQ(chart().Drawings()[0].Id(), second);
    // The row has to be gone altogether, not just hidden, once its drawing is deleted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Find("Row_" + first) == nullptr; }));

    chart().Undo();
    EXPECT_EQ(chart().Drawings().size(), 2) << "a delete from the list is one undo step";
    ClickItem(QStringLiteral("ObjectListClose"));
    EXPECT_FALSE(list->isVisible());
}

// A right press opens the chart's menu at the point through MenuHost; "Remove this …" removes the drawing
// that was under the press.
TEST_F(DrawingViews, TheContextMenuOpensAtThePressAndRemovesTheDrawingUnderIt) {
    PlaceTrendLine({150, 400}, {350, 300});
    ASSERT_EQ(chart().Drawings().size(), 1);
    const QString kind = ondel::charting::DrawingEnums::KindName(DrawingKind::TrendLine);
    // The middle of the line from (150, 400) to (350, 300), so the press lands on the drawing and
    // the menu offers to remove it.
    QTest::mouseMove(window(), OnChart(250, 350));
    QTest::mouseClick(window(), Qt::RightButton, {}, OnChart(250, 350));
    QQuickItem* remove = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The entry's object name is built from its caption, so it contains the kind's display
        // name.
        remove = Find("ChartMenu_Remove this " + kind);
        return remove && remove->isVisible();
    }));
    const QPointF spot = Find(QStringLiteral("ChartMenuSpot"))->mapToScene({0, 0});
    // Window coordinates are whole pixels after rounding, hence the tolerance of 1.
    EXPECT_NEAR(spot.x(), OnChart(250, 350).x(), 1);
    EXPECT_NEAR(spot.y(), OnChart(250, 350).y(), 1);
    scene.Click(remove);
    EXPECT_TRUE(chart().Drawings().isEmpty());
}

// Presses buttons with keys alone; the focus is set with the Tab reason, as if the user had tabbed
// to them.
TEST_F(DrawingViews, ToolbarButtonsTakeFocusAndReactToTheKeyboard) {
    QQuickItem* fib = Find(QStringLiteral("Group_fib"));
    ASSERT_TRUE(fib);
    fib->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window(), Qt::Key_Space);
    EXPECT_EQ(chart().ActiveTool(), DrawingKind::Fibonacci) << "Space presses the focused group button";

    // Right opens the flyout; Down and Space pick its second tool.
    QTest::keyClick(window(), Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QQuickItem* row = Find(QStringLiteral("FlyoutRow_Trend-based fib extension"));
        return row && row->isVisible();
    }));
    // The flyout takes the keyboard when it opens: Down moves on from its first row, and Space
    // picks the row reached.
    QTest::keyClick(window(), Qt::Key_Down);
    QTest::keyClick(window(), Qt::Key_Space);
    EXPECT_EQ(chart().ActiveTool(), DrawingKind::FibExtension);

    QQuickItem* cross = Find(QStringLiteral("ToolCrosshair"));
    cross->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window(), Qt::Key_Space);
    // The fib extension was still armed, so crosshair mode has to clear the tool as well as switch
    // itself on.
    EXPECT_FALSE(chart().ActiveTool());
    EXPECT_TRUE(chart().CrosshairMode());
    EXPECT_TRUE(cross->property("on").toBool());
}

// The style bar is never wider than the chart's plot less 10 px, and never narrower than 300 px for that.
TEST_F(DrawingViews, TheStyleBarsWidthIsCappedByItsChart) {
    PlaceTrendLine({250, 380}, {450, 250});
    QQuickItem* bar = Find(QStringLiteral("StyleBar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }));
    const double natural = bar->width();
    // With a bar of 400 px or less the second case would pass without any cap at work.
    ASSERT_GT(natural, 400) << "the case needs a bar wider than the capped chart";
    // At 472 px the result of 400 means that 62 px aren't plot: 472 - 62 - 10 = 400. At 200 px the
    // same sum gives 128, so the lower limit of 300 applies. At 1000 px there is room for the
    // natural width.
    for (const auto& [chartWidth, expected] : {std::pair{1000.0, natural}, {472.0, 400.0}, {200.0, 300.0}}) {
        item->setWidth(chartWidth);
        EXPECT_DOUBLE_EQ(bar->width(), expected) << chartWidth;
    }
}

// The zoom buttons step the pitch; with the setting "hover" they show only while the pointer is over the chart or
// the toolbar, with "never" not at all.
TEST_F(DrawingViews, ZoomButtonsFollowTheNavButtonsSetting) {
    QQuickItem* in = Find(QStringLiteral("ToolZoomIn"));
    ASSERT_TRUE(in && in->isVisible());
    const double pitch = chart().Viewport().PitchPx;
    ClickItem(QStringLiteral("ToolZoomIn"));
    // One step in multiplies the pitch by 1.15 and one step out divides by the same factor, so the
    // pair returns to the starting pitch.
    EXPECT_NEAR(chart().Viewport().PitchPx, pitch * 1.15, 1e-9);
    ClickItem(QStringLiteral("ToolZoomOut"));
    EXPECT_NEAR(chart().Viewport().PitchPx, pitch, 1e-9);

    // This is a copy: a change to it takes effect only through SetVisual. The same copy is used
    // again for the second setting.
    auto visual = chart().Model().Visual();
    visual.Canvas.NavButtons = QStringLiteral("hover");
    chart().Model().SetVisual(visual);
    QTest::mouseMove(window(), OnChart(400, 300));
    EXPECT_TRUE(QTest::qWaitFor([&] { return in->opacity() == 1; }));
    // The pointer leaves the chart (the scene has no room beside both).
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(400, 300));
    QCoreApplication::sendEvent(item, &leave);
    // With hover the buttons fade by opacity and remain visible items, whereas never turns their
    // visibility off, so the two settings are checked through different properties.
    EXPECT_EQ(in->opacity(), 0);

    visual.Canvas.NavButtons = QStringLiteral("never");
    chart().Model().SetVisual(visual);
    EXPECT_FALSE(in->isVisible());
    EXPECT_FALSE(Find(QStringLiteral("ToolZoomOut"))->isVisible());
}

}  // namespace
