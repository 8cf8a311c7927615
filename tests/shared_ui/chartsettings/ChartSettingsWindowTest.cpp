/*
 * Drives the settings windows with real clicks and key presses and checks the effect on the dialog
 * behind them. The fixture opens the window and supplies a save whose result the tests steer
 * through _answer and _answered. Windows and dialogs are deleted from the event loop after a
 * close, so the tests hold them in QPointers and wait for these to turn null.
 */
#include "DialogWindowFixture.h"

#include "shared/theme/Palette.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/chartsettings/ChartDialogWindows.h"
#include "support/QuickClick.h"

#include <QCoroTimer>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

// Keeps the statically linked QML module in this test program, so that the engine can load the
// windows.
Q_IMPORT_QML_PLUGIN(Ondel_Ui_ChartSettingsPlugin)

using ondel::charting::ChartVisualSettings;
using ondel::chartsettings::ChartDialogWindows;
using ondel::chartsettings::ChartSettingsDialog;
using ondel::chartsettings::test::ChartSettingsWindowFixture;

TEST_F(ChartSettingsWindowFixture, EditsPreviewAndEscapeReverts) {
    auto* dialog = new ChartSettingsDialog(Save(), ChartVisualSettings());
    QSignalSpy previews(dialog, &ChartSettingsDialog::Preview);
    QSignalSpy reverted(dialog, &ChartSettingsDialog::Reverted);
    QPointer<QQuickWindow> window = Open(dialog);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->width(), 700);
    EXPECT_EQ(window->height(), 620);

    // Arrows move the section list; Scales holds the margins.
    Click(window, "Section_Symbol");
    // The click puts the list on Symbol, the first section; two steps down lead to the third,
    // scales.
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Down);
    EXPECT_EQ(dialog->Vm()->SectionKey(), "scales");
    QQuickItem* top = Item(window, "Number_marginTop");
    ASSERT_TRUE(top);
    top->forceActiveFocus();
    // Selecting everything first makes the typed text replace the old margin instead of being
    // inserted into it.
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char c : QByteArray("12,5"))
        QTest::keyClick(window, c);
    // How many previews the four keys cause is left open; only the last one is read, and it must
    // carry 12.5.
    EXPECT_TRUE(QTest::qWaitFor([&] { return previews.count() > 0; }, 2000));
    EXPECT_DOUBLE_EQ(previews.last().at(0).value<ChartVisualSettings>().Canvas.MarginTopPct, 12.5);

    // A choice button reacts to Space.
    Click(window, "Section_Canvas");
    EXPECT_EQ(dialog->Vm()->SectionKey(), "canvas");
    QQuickItem* gradient = Item(window, "Choice_gradient");
    ASSERT_TRUE(gradient);
    // Key presses go to the item with the focus, so the button needs it before Space can choose
    // it.
    gradient->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(dialog->Vm()->BgIsGradient());

    // Takes the focus off the choice button, so that Escape is not handled there but reaches the
    // window.
    window->contentItem()->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Escape);
    // The window may be hidden or already deleted at this point, so the pointer is tested before
    // it is used.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 2000));
    EXPECT_EQ(reverted.count(), 1);
    EXPECT_EQ(_saves, 0);
}

TEST_F(ChartSettingsWindowFixture, PaletteChipAndSaveFailureKeepTheWindowOpen) {
    auto* dialog = new ChartSettingsDialog(Save(), ChartVisualSettings());
    QPointer<ChartSettingsDialog> alive(dialog);
    QSignalSpy saved(dialog, &ChartSettingsDialog::Saved);
    QPointer<QQuickWindow> window = Open(dialog);
    ASSERT_TRUE(window);
    Click(window, "Swatch_candleUpColor");
    Click(window, "Chip_#00BCD4");
    EXPECT_EQ(dialog->Vm()->C("candleUpColor")->Hex(), "#00BCD4");
    QTest::keyClick(window, Qt::Key_Escape);  // closes the flyout only
    ASSERT_TRUE(window && window->isVisible());

    // The refusal is set before the click but held back by _answered, which leaves time to see the
    // "saving…" status.
    _answer = QString("refused by the server");
    Click(window, "SaveButton");
    EXPECT_EQ(dialog->Vm()->Status(), "saving…");
    _answered = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->Saving(); }, 2000));
    EXPECT_EQ(dialog->Vm()->Status(), "FAILED · refused by the server");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(saved.count(), 0);

    // An empty answer means success. _answered is still true from the first try, so this save
    // needs no further release.
    _answer.reset();
    Click(window, "SaveButton");
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1; }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000)) << "the window closes after a save";
    // The dialog deletes itself after the window, so from here on only the QPointer may be used,
    // not the raw pointer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive; }, 2000)) << "and the dialog goes with it";
}

TEST_F(ChartSettingsWindowFixture, IndicatorWindowAppliesOnceAndShowsItsError) {
    QList<ondel::charting::ActiveIndicator> applied;
    auto rsi = ondel::charting::ActiveIndicator::WithDefaults(ondel::charting::IndicatorKind::RSI);
    QPointer<QQuickWindow> window = ChartDialogWindows::ShowIndicatorSettings(
        _engine, &_owner, rsi, [&](const ondel::charting::ActiveIndicator& i) { applied << i; });
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->title(), "RSI settings");
    QQuickItem* period = Item(window, "Param_period");
    ASSERT_TRUE(period);
    period->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    // 14.5 is within 1 to 1000 but not a whole number, so Return shows the error, calls no handler
    // and leaves the window open for a second try.
    for (const char c : QByteArray("14.5"))
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    QQuickItem* error = Item(window, "IndicatorError");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->property("text").toString(), "Period: whole number 1 to 1000");
    EXPECT_TRUE(applied.isEmpty());

    period->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char c : QByteArray("21"))
        QTest::keyClick(window, c);
    Click(window, "IndicatorApply");
    // A valid apply closes the window, and the handler must have run exactly once by then.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 2000));
    ASSERT_EQ(applied.size(), 1);
    // The typed text arrives as the number 21, and the legend label is built from the new period.
    EXPECT_EQ(applied[0].Params->Get("period"), std::optional<double>(21));
    EXPECT_EQ(applied[0].LegendLabel(), "RSI 21 close");
}
