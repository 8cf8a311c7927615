// Screenshots of the chart's dialog windows, written into the folder ONDEL_SCREENSHOT_DIR names
// (scripts/screenshot-chart-dialogs.sh runs them under Xvfb at scales 1 and 2).
#include "DialogWindowFixture.h"

#include "shared_ui/ThemeService.h"
#include "shared_ui/chartsettings/ChartSettingsViewModel.h"
#include "shared_ui/chartsettings/DrawingSettingsDialog.h"

#include <QDir>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// The QML module is linked in as a static plugin. This macro references the plugin so that the
// linker keeps it and its types are registered; without it the engine could not find the dialogs'
// QML.
Q_IMPORT_QML_PLUGIN(Ondel_Ui_ChartSettingsPlugin)

using ondel::charting::ChartDrawing;
using ondel::charting::ChartVisualSettings;
using ondel::charting::DrawingKind;
using ondel::chartsettings::ChartDialogWindows;
using ondel::chartsettings::ChartSettingsDialog;
using ondel::chartsettings::DrawingSettingsDialog;
using ondel::chartsettings::test::ChartSettingsWindowFixture;
using ondel::chartsettings::test::DrawingSettingsWindowTest;
using ondel::chartsettings::test::EditedKind;

// Every page of the chart settings, its colour flyout and template menu, and the indicator settings (RSI, VOL) in
// both themes.
TEST_F(ChartSettingsWindowFixture, Screens) {
    // An unset variable and an empty one read the same here. Both end the test as a failure rather
    // than a skip, before any window opens.
    const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_FAIL() << "ONDEL_SCREENSHOT_DIR names no folder";
    for (const QString& theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        ondel::ui::ThemeService::Apply(theme, false, nullptr);
        ChartVisualSettings settings;
        settings.Canvas.BgMode = "gradient";
        auto* dialog = new ChartSettingsDialog(Save(), settings);
        // The QPointer turns null when the window is destroyed, which is what the wait after
        // close() looks for.
        QPointer<QQuickWindow> window = Open(dialog);
        ASSERT_TRUE(window);
        // The spy exists before update() asks for a frame, so the swap cannot slip past it. The
        // wait ends after 500 ms at the latest and its result is not checked: a swap that never
        // comes delays the grab but does not fail the test.
        auto shoot = [&](const QString& name) {
            ondel::test::WaitForLayout(window);
            QSignalSpy swapped(window.data(), &QQuickWindow::frameSwapped);
            window->contentItem()->update();
            swapped.wait(500);
            const QString file = QDir(dir).filePath(QStringLiteral("chart-settings-%1-%2.png").arg(name, theme));
            EXPECT_TRUE(window->grabWindow().save(file)) << file.toStdString();
        };
        const auto& sections = ondel::chartsettings::ChartSettingsViewModel::Sections();
        for (int i = 0; i < sections.size(); ++i) {
            // The view model switches the page without a click, and the section's key goes into
            // the file name: index 3 in the dark theme gives chart-settings-canvas-dark.png.
            dialog->Vm()->SetSectionIndex(i);
            shoot(sections[i].Key);
        }
        // The loop above leaves the last page open, so the canvas page with the background swatch
        // has to be selected again before the click.
        dialog->Vm()->SetSectionIndex(3);
        Click(window, "Swatch_bgColor");
        shoot(QStringLiteral("flyout"));
        // Escape closes only the flyout here; the window is still needed for the template shot.
        QTest::keyClick(window, Qt::Key_Escape);
        dialog->Vm()->SetSectionIndex(2);
        // 41 lies above the top margin's limit of 40, so save() stops at validation, puts the
        // error into the status and leaves the window open for the next shot.
        dialog->Vm()->MarginTop->SetText("41");
        dialog->save();
        Click(window, "TemplateButton");
        shoot(QStringLiteral("template"));
        QTest::keyClick(window, Qt::Key_Escape);
        window->close();
        // close() destroys the window later, from the event loop. Waiting for it keeps this dialog
        // from overlapping the indicator windows.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000));

        for (const auto kind : {ondel::charting::IndicatorKind::RSI, ondel::charting::IndicatorKind::VOL}) {
            // The empty last argument means no apply handler: these windows are only shown,
            // grabbed and closed.
            QPointer<QQuickWindow> indicator = ChartDialogWindows::ShowIndicatorSettings(
                _engine, &_owner, ondel::charting::ActiveIndicator::WithDefaults(kind), {});
            ASSERT_TRUE(indicator);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(indicator));
            ondel::test::WaitForLayout(indicator);
            const QString name = kind == ondel::charting::IndicatorKind::RSI ? "rsi" : "vol";
            const QString file = QDir(dir).filePath(QStringLiteral("indicator-settings-%1-%2.png").arg(name, theme));
            EXPECT_TRUE(indicator->grabWindow().save(file)) << file.toStdString();
            indicator->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !indicator; }, 2000));
        }
    }
    // The theme is shared by the whole process, so it is put back for the tests that run after
    // this one.
    ondel::ui::ThemeService::ResetForTests();
}

// The drawing dialog's tabs (Fibonacci, rectangle, position tool, text, coordinates, visibility) and its colour
// picker in both themes.
TEST_F(DrawingSettingsWindowTest, Screens) {
    const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_FAIL() << "ONDEL_SCREENSHOT_DIR names no folder";
    // Tab is the page the dialog opens on, and Press names an item to click before the grab, or is
    // null for none. The picker row is a plain trend line whose ColorButton is pressed.
    const struct {
        const char* Name;
        DrawingKind Kind;
        int Tab;
        const char* Press;
    } shots[] = {{"fibonacci", DrawingKind::Fibonacci, 0, nullptr},
                 {"rectangle", DrawingKind::Rectangle, 0, nullptr},
                 {"position", DrawingKind::LongPosition, 0, nullptr},
                 {"picker", DrawingKind::TrendLine, 0, "ColorButton"},
                 {"text", DrawingKind::Note, 1, nullptr},
                 {"coordinates", DrawingKind::ParallelChannel, 2, nullptr},
                 {"visibility", DrawingKind::TrendLine, 3, nullptr}};
    for (const QString& theme : {QStringLiteral("dark"), QStringLiteral("light")}) {
        ondel::ui::ThemeService::Apply(theme, false, nullptr);
        for (const auto& shot : shots) {
            ChartDrawing drawn = EditedKind(shot.Kind);
            // Only the note is given a text, so that the text tab has something to show.
            if (shot.Kind == DrawingKind::Note)
                drawn = drawn.WithText(QStringLiteral("Breakout above the range"));
            // Each shot gets a dialog and window of its own, so no tab or open picker carries
            // over: seven shots in two themes make 14 files.
            QPointer<QQuickWindow> window = Open(new DrawingSettingsDialog(drawn), shot.Tab);
            ASSERT_TRUE(window);
            if (shot.Press)
                Click(window, shot.Press);
            ondel::test::WaitForLayout(window);
            QSignalSpy swapped(window.data(), &QQuickWindow::frameSwapped);
            window->contentItem()->update();
            swapped.wait(500);
            const QString file =
                QDir(dir).filePath(QStringLiteral("drawing-settings-%1-%2.png").arg(shot.Name, theme));
            // A failed write is recorded and the loop goes on, so one bad file does not cost the
            // remaining shots.
            EXPECT_TRUE(window->grabWindow().save(file)) << file.toStdString();
            window->close();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000));
        }
    }
    ondel::ui::ThemeService::ResetForTests();
}
