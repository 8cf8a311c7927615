/*
 * Checks the chart settings from single fields up to the dialog, without opening a window. A view
 * model is built from a ChartVisualSettings, edited through its fields and turned back by
 * ToSettings, which lays the edits over a base the caller passes in. The later tests wrap that
 * view model in a dialog and count its previews, reverts, saves and closes, with HandSave standing
 * for the save operation. Previews and save results arrive through the event loop, so those tests
 * must run it before they look.
 */
#include "shared/theme/Palette.h"
#include "shared_ui/chartsettings/ChartSettingsDialog.h"
#include "shared_ui/chartsettings/ChartSettingsViewModel.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

#include <gtest/gtest.h>

using ondel::charting::ChartVisualSettings;
using ondel::chartsettings::ChartSettingsViewModel;
using ondel::chartsettings::ChoiceFieldViewModel;
using ondel::chartsettings::ColorFieldViewModel;
using ondel::theme::Palette;

namespace {

// The palette is process-wide, so it is reset on both sides of a test: a theme left by another
// test cannot shift the colours compared here, and none leaks out.
class ChartSettingsVm : public ::testing::Test {
protected:
    void SetUp() override { Palette::ResetForTests(); }
    void TearDown() override { Palette::ResetForTests(); }
};

}  // namespace

// The field compares its text, not its colour: going from #ffffff to #FFFFFF raises both signals
// although the swatch looks the same, while setting the identical text raises none.
TEST_F(ChartSettingsVm, ColourFieldsNotifyBrushBeforeHexAndShowOnlyValidColours) {
    ColorFieldViewModel field("k", "K", "#ffffff");
    QStringList order;
    QObject::connect(&field, &ColorFieldViewModel::BrushChanged, [&] { order << "brush"; });
    QObject::connect(&field, &ColorFieldViewModel::HexChanged, [&] { order << "hex"; });
    field.SetHex("#ffffff");
    EXPECT_TRUE(order.isEmpty());
    field.SetHex("#FFFFFF");
    EXPECT_EQ(order, QStringList({"brush", "hex"}));

    // The swatch follows the stored rule: what validation refuses shows empty.
    const struct {
        // Expected values are ARGB: six digits get the alpha FF, with or without the #, and eight
        // digits bring their own. A refused text gives alpha 0. Names such as "red" and the short
        // form #FFF are refused too, although QColor itself can parse them.
        const char* Hex;
        QRgb Expected;
    } cases[] = {{"#3CC98A", 0xFF3CC98A}, {"3cc98a", 0xFF3CC98A}, {"#803CC98A", 0x803CC98A},
                 {"red", 0x00FFFFFF},     {"#FFF", 0x00FFFFFF},   {"#GG0000", 0x00FFFFFF}};
    for (const auto& c : cases) {
        field.SetHex(c.Hex);
        EXPECT_EQ(field.Brush().rgba(), c.Expected) << c.Hex;
    }
    // The refused text stays in the field as typed; only the brush falls back to empty.
    EXPECT_EQ(field.Hex(), "#GG0000");
    EXPECT_EQ(ColorFieldViewModel::Palette().size(), 30);
}

// One change makes all three options notify, including "dotted", which was unselected before and
// after. That is why "option" appears three times ahead of the choice's own two signals.
TEST_F(ChartSettingsVm, ChoiceNotifiesEveryOptionAndChangedBeforeSelected) {
    ChoiceFieldViewModel choice("crossStyle", "Crosshair", "dashed",
                                {{"dashed", "Dashed"}, {"dotted", "Dotted"}, {"solid", "Solid"}});
    QStringList order;
    for (auto* o : choice.Options())
        QObject::connect(o, &ondel::chartsettings::ChoiceOption::IsSelectedChanged, [&] { order << "option"; });
    QObject::connect(&choice, &ChoiceFieldViewModel::Changed, [&] { order << "changed"; });
    QObject::connect(&choice, &ChoiceFieldViewModel::SelectedChanged, [&] { order << "selected"; });
    choice.SetSelected("dashed");
    EXPECT_TRUE(order.isEmpty());
    choice.SetSelected("solid");
    EXPECT_EQ(order, QStringList({"option", "option", "option", "changed", "selected"}));
    EXPECT_TRUE(choice.Options()[2]->IsSelected());
    // A value outside the options is taken without an error and simply leaves none of them
    // selected.
    choice.SetSelected("wavy");
    for (auto* o : choice.Options())
        EXPECT_FALSE(o->IsSelected());
}

TEST_F(ChartSettingsVm, InvalidColoursNameTheFieldsInOrder) {
    ChartSettingsViewModel vm{ChartVisualSettings()};
    EXPECT_EQ(vm.Colors().size(), 17);
    EXPECT_EQ(vm.Toggles().size(), 19);
    EXPECT_FALSE(vm.InvalidColors());
    // The edits come in the reverse of the field order, so the message below proves that the names
    // follow the fields and not the order of editing.
    vm.C("crossColor")->SetHex("#12345");
    vm.C("candleUpColor")->SetHex("green");
    EXPECT_EQ(vm.InvalidColors().value_or(""),
              "Up body, Crosshair colour: Colours are hex: #RRGGBB or #AARRGGBB (e.g. #26A69A).");
    vm.MarginTop->SetText("50");
    EXPECT_EQ(vm.InvalidFields(), vm.InvalidColors());  // the colour text wins
    // Lower case and a missing # are valid input, and ToSettings writes the stored form: "3cc98a"
    // becomes "#3CC98A".
    vm.C("candleUpColor")->SetHex("3cc98a");
    vm.C("crossColor")->SetHex("#7E8794");
    EXPECT_FALSE(vm.InvalidColors());
    EXPECT_EQ(vm.ToSettings(ChartVisualSettings()).CandleUpColor, "#3CC98A");
}

// An empty volume colour means "same as the candle body". The field then shows the body's colour,
// and ToSettings writes the empty text back while the two match, whatever their case.
TEST_F(ChartSettingsVm, VolumeColourEqualToItsBodyIsStoredEmpty) {
    ChartVisualSettings s;
    s.VolumeUpColor = "";
    s.VolumeDownColor = "#112233";
    ChartSettingsViewModel vm(s);
    EXPECT_EQ(vm.C("volumeUpColor")->Hex(), s.CandleUpColor);
    auto out = vm.ToSettings(s);
    EXPECT_EQ(out.VolumeUpColor, "");
    EXPECT_EQ(out.VolumeDownColor, "#112233");
    vm.C("volumeUpColor")->SetHex("#3cc98a");  // the body colour in lower case
    EXPECT_EQ(vm.ToSettings(s).VolumeUpColor, "");
    // The volume field still holds "#3cc98a" while the body is now #00BCD4. They no longer match,
    // so the volume colour is written out, in upper case.
    vm.C("candleUpColor")->SetHex("#00BCD4");  // the body moves, the bar keeps the old colour explicitly
    EXPECT_EQ(vm.ToSettings(s).VolumeUpColor, "#3CC98A");
}

TEST_F(ChartSettingsVm, ToSettingsLeavesItsBaseAndUnknownKeysAlone) {
    ChartVisualSettings base;
    base.ChartStyle = "line";
    base.SoundError = true;
    base.Canvas.BgColor = "#010203";
    // An empty map is not the same as no map: the optional has a value, and the check on Extra
    // below needs that to survive the round trip.
    base.Extra = ChartVisualSettings::ExtraMap{};
    const ChartVisualSettings before = base;
    ChartSettingsViewModel vm(base);
    vm.C("candleDownColor")->SetHex("#ABCDEF");
    vm.T("showOhlcBar")->SetIsOn(false);
    // Switching on the vertical lines alone is enough for ShowGrid to come out true.
    vm.GridVRow.Toggle->SetIsOn(true);
    vm.SetPosMode("Grouped", true);
    const auto out = vm.ToSettings(base);
    // ToSettings must build its result on a copy. The base keeps its old values while the result
    // carries the edits plus what the view model does not edit, such as ChartStyle and SoundError.
    EXPECT_EQ(base.CandleDownColor, before.CandleDownColor);
    EXPECT_EQ(base.Canvas, before.Canvas);
    EXPECT_EQ(out.CandleDownColor, "#ABCDEF");
    EXPECT_FALSE(out.ShowOhlcBar);
    EXPECT_TRUE(out.ShowGrid);
    EXPECT_EQ(out.PositionLines, "Grouped");
    EXPECT_EQ(out.ChartStyle, "line");
    EXPECT_TRUE(out.SoundError);
    EXPECT_TRUE(out.Extra.has_value());
    EXPECT_EQ(out.Canvas.BgColor, "#010203");
    // The result holds an explicit false here, which is different from an optional without a
    // value.
    EXPECT_EQ(out.SlTpTagPnlAlwaysStored, std::optional<bool>(false));
}

// A comma works as the decimal sign, outer spaces are ignored, and both limits are inclusive: 40
// and 500 pass, 40.01 and 501 do not. For the right margin, empty and "AUTO" are both stored as 0.
TEST_F(ChartSettingsVm, MarginsAreReadAndCheckedByTheirRanges) {
    const struct {
        const char* Top;
        const char* Right;
        std::optional<QString> Error;
        double StoredTop;
        double StoredRight;
    } cases[] = {
        {"12,5", "", std::nullopt, 12.5, 0},
        {"40", "AUTO", std::nullopt, 40, 0},
        {" 7 ", "500", std::nullopt, 7, 500},
        {"40.01", "", "Top margin: a number from 0 to 40.", 10, 0},
        {"-1", "", "Top margin: a number from 0 to 40.", 10, 0},
        {"10", "501", "Right margin: a number of bars from 0 to 500, or empty for automatic.", 10, 0},
    };
    for (const auto& c : cases) {
        ChartSettingsViewModel vm{ChartVisualSettings()};
        vm.MarginTop->SetText(c.Top);
        vm.RightBars->SetText(c.Right);
        EXPECT_EQ(vm.InvalidNumbers(), c.Error) << c.Top << " " << c.Right;
        // ToSettings does not fail on a refused number but keeps the base's value: "40.01" leaves
        // the top margin at the default 10, and "501" leaves the right one at 0.
        const auto out = vm.ToSettings(ChartVisualSettings());
        EXPECT_DOUBLE_EQ(out.Canvas.MarginTopPct, c.StoredTop) << c.Top;
        EXPECT_DOUBLE_EQ(out.Canvas.RightBars, c.StoredRight) << c.Right;
    }
    // With two bad numbers only the first is reported, unlike the colours, whose message lists
    // every bad field.
    ChartSettingsViewModel both{ChartVisualSettings()};
    both.MarginTop->SetText("x");
    both.MarginBottom->SetText("x");
    EXPECT_EQ(both.InvalidNumbers().value_or(""), "Top margin: a number from 0 to 40.");
}

TEST_F(ChartSettingsVm, ThemeColoursAreStoredEmptySoTheChartFollowsTheTheme) {
    ChartVisualSettings s;
    s.Canvas.RightBars = 20.25;
    // 16 is not among the offered sizes, so no option is selected. ToSettings still returns 16
    // from the base until an option is picked, as "12" is further down.
    s.Canvas.ScaleTextSize = 16;
    ChartSettingsViewModel vm(s);
    EXPECT_EQ(vm.CrossColor->Hex(), ChartSettingsViewModel::ThemeDefault("cross"));
    EXPECT_EQ(vm.RightBars->Text(), "20.25");
    for (auto* o : vm.ScaleTextSize->Options())
        EXPECT_FALSE(o->IsSelected());
    // The theme's own colour in lower case still counts as the theme's colour and is stored as
    // empty. A colour of the user's own is stored in upper case.
    vm.CrossColor->SetHex(ChartSettingsViewModel::ThemeDefault("cross").toLower());
    vm.BgColor->SetHex("#0a0b0c");
    auto out = vm.ToSettings(s);
    EXPECT_EQ(out.Canvas.CrossColor, "");
    EXPECT_EQ(out.Canvas.BgColor, "#0A0B0C");
    EXPECT_EQ(out.Canvas.ScaleTextSize, 16);
    vm.ScaleTextSize->SetSelected("12");
    EXPECT_EQ(vm.ToSettings(s).Canvas.ScaleTextSize, 12);
    // An unknown name gives white rather than an empty text, so a caller always has a colour to
    // show.
    EXPECT_EQ(ChartSettingsViewModel::ThemeDefault("nothing"), "#FFFFFF");
    EXPECT_EQ(ChartSettingsViewModel::Hex(0x80112233), "#80112233");
}

// ShowGrid overrides the stored GridH: with the grid off the horizontal switch opens off, although
// its own flag is true. Turning on that one switch brings ShowGrid back.
TEST_F(ChartSettingsVm, GridOffInTheSettingsOpensBothSwitchesOff) {
    ChartVisualSettings s;
    s.ShowGrid = false;
    s.Canvas.GridH = true;
    ChartSettingsViewModel vm(s);
    EXPECT_FALSE(vm.GridHRow.Toggle->IsOn());
    EXPECT_FALSE(vm.ToSettings(s).ShowGrid);
    vm.GridHRow.Toggle->SetIsOn(true);
    EXPECT_TRUE(vm.ToSettings(s).ShowGrid);
}

TEST_F(ChartSettingsVm, ApplyDefaultsResetsAndRaisesChangedOnlyForRealChanges) {
    ChartVisualSettings s;
    s.ShowLastPriceLine = false;
    // The stored mode is matched without regard to case, so "grouped" reads as "Grouped".
    s.PositionLines = "grouped";
    ChartSettingsViewModel vm(s);
    EXPECT_EQ(vm.PositionLines(), "Grouped");
    QSignalSpy changed(&vm, &ChartSettingsViewModel::Changed);
    vm.ApplyDefaults();
    EXPECT_FALSE(vm.T("showBidAskLines")->IsOn());
    EXPECT_TRUE(vm.T("showLastPriceLine")->IsOn());
    EXPECT_EQ(vm.PositionLines(), "Each");
    EXPECT_EQ(vm.Status(), "Defaults applied. Save to keep them.");
    // Bid/ask lines, last-price line, mode, and the horizontal grid (opened off: the settings' grid is off).
    EXPECT_EQ(changed.count(), 4);
    // The second call finds every field at its default already and must stay silent, or a repeated
    // click would count as an edit.
    changed.clear();
    vm.ApplyDefaults();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ChartSettingsVm, PositionModesAndSectionsNotifyOnlyOnChange) {
    ChartSettingsViewModel vm{ChartVisualSettings()};
    QSignalSpy changed(&vm, &ChartSettingsViewModel::Changed);
    QSignalSpy section(&vm, &ChartSettingsViewModel::SelectedSectionChanged);
    // The second argument is the button's checked state. Switching between two exclusive buttons
    // reports one going off and one going on; the "off" call is ignored, so the switch counts as
    // one change.
    vm.SetPosMode("Each", false);
    vm.SetPosMode("Grouped", true);
    EXPECT_EQ(vm.PositionLines(), "Grouped");
    EXPECT_EQ(changed.count(), 1);
    vm.SetSectionIndex(3);
    EXPECT_TRUE(vm.IsSection("canvas"));
    vm.SetSectionIndex(3);
    EXPECT_EQ(section.count(), 1);
    EXPECT_EQ(changed.count(), 1);  // a section is no edit
    ChartVisualSettings odd;
    // An unknown mode falls back to "Each".
    odd.PositionLines = "ALL";
    EXPECT_EQ(ChartSettingsViewModel(odd).PositionLines(), "Each");
}

namespace {

using ondel::chartsettings::ChartSettingsDialog;

// A save the test answers by hand.
struct HandSave {
    // Holds the settings of the latest call, and stays empty until a save has started.
    std::optional<ChartVisualSettings> Received;
    bool Answered = false;
    // No value means the save succeeded, a text is the reason it was refused. It is read only once
    // Answered is true, so a test may set it while the save is running.
    std::optional<QString> Answer;
    // Copied when the save starts, so it has to be set before save() is called; a later change has
    // no effect on the running save.
    bool Throw = false;
    int Calls = 0;

    // The returned function keeps a pointer to this object, so the HandSave must outlive the
    // dialog. The tests declare it first for that reason.
    ChartSettingsDialog::SaveOperation Operation() {
        return [this](ChartVisualSettings s) -> QCoro::Task<std::optional<QString>> {
            ++Calls;
            Received = s;
            const bool fail = Throw;
            // The 5 ms sleeps need a running event loop, so the save goes on only while a test
            // waits. If Answered is already true, the loop is skipped and the save ends without
            // suspending.
            while (!Answered)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            if (fail)
                throw std::runtime_error("connection reset");
            co_return Answer;
        };
    }
};

}  // namespace

TEST_F(ChartSettingsVm, DialogCoalescesPreviewsAndRevertsOnceOnClose) {
    HandSave save;
    ChartSettingsDialog dialog(save.Operation(), ChartVisualSettings());
    QSignalSpy previews(&dialog, &ChartSettingsDialog::Preview);
    QSignalSpy reverted(&dialog, &ChartSettingsDialog::Reverted);
    // Edits only ask for a preview; it is sent when the event loop runs, from the values held
    // then. The margin is 41 by that time, so the valid defaults are not previewed either.
    dialog.Vm()->ApplyDefaults();
    dialog.Vm()->MarginTop->SetText("41");
    QCoreApplication::processEvents();
    EXPECT_EQ(previews.count(), 0);  // invalid: nothing previewed
    // Two edits before the event loop runs share one preview that carries both values.
    dialog.Vm()->MarginTop->SetText("12,5");
    dialog.Vm()->C("candleUpColor")->SetHex("#00BCD4");
    QCoreApplication::processEvents();
    ASSERT_EQ(previews.count(), 1);
    const auto shown = previews.at(0).at(0).value<ChartVisualSettings>();
    EXPECT_DOUBLE_EQ(shown.Canvas.MarginTopPct, 12.5);
    EXPECT_EQ(shown.CandleUpColor, "#00BCD4");
    // Closing can be reported twice, but the chart must be reverted only once.
    dialog.closed();
    dialog.closed();
    EXPECT_EQ(reverted.count(), 1);
}

// A save can fail by returning a text or by throwing. Both must end as "FAILED · " plus the
// reason, clear Saving and raise no Saved signal.
TEST_F(ChartSettingsVm, DialogSaveFailuresReadFailedAndSaveCannotStartTwice) {
    for (const bool thrown : {false, true}) {
        HandSave save;
        save.Throw = thrown;
        save.Answer = QString("refused by the server");
        ChartSettingsDialog dialog(save.Operation(), ChartVisualSettings());
        QSignalSpy saved(&dialog, &ChartSettingsDialog::Saved);
        dialog.Vm()->C("candleUpColor")->SetHex("#00BCD4");
        dialog.save();
        EXPECT_TRUE(dialog.Saving());
        EXPECT_EQ(dialog.Vm()->Status(), "saving…");
        // The first save is still waiting for its answer, so this call must not reach the
        // operation: Calls stays at 1.
        dialog.save();
        EXPECT_EQ(save.Calls, 1);
        save.Answered = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.Saving(); }, 2000));
        EXPECT_EQ(dialog.Vm()->Status(),
                  thrown ? QString("FAILED · connection reset") : QString("FAILED · refused by the server"));
        EXPECT_EQ(saved.count(), 0);
    }
}

TEST_F(ChartSettingsVm, DialogSaveSendsTheSettingsItSavedAndReportsALateFailure) {
    HandSave save;
    QStringList actionLine;
    ChartSettingsDialog dialog(save.Operation(), ChartVisualSettings(), [&](const QString& t) { actionLine << t; });
    QSignalSpy saved(&dialog, &ChartSettingsDialog::Saved);
    QSignalSpy close(&dialog, &ChartSettingsDialog::CloseRequested);
    // 50 is over the limit of 40, so save() puts the message in the status and never calls the
    // operation.
    dialog.Vm()->MarginTop->SetText("50");
    dialog.save();
    EXPECT_EQ(save.Calls, 0);
    EXPECT_EQ(dialog.Vm()->Status(), "Top margin: a number from 0 to 40.");
    dialog.Vm()->MarginTop->SetText("20");
    dialog.save();
    save.Answered = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1; }, 2000));
    EXPECT_DOUBLE_EQ(saved.at(0).at(0).value<ChartVisualSettings>().Canvas.MarginTopPct, 20);
    EXPECT_DOUBLE_EQ(save.Received->Canvas.MarginTopPct, 20);
    // A successful save asks for the close by itself and writes nothing to the action line.
    EXPECT_EQ(close.count(), 1);
    EXPECT_TRUE(actionLine.isEmpty());

    HandSave late;
    late.Answer = QString("server busy");
    ChartSettingsDialog closing(late.Operation(), ChartVisualSettings(), [&](const QString& t) { actionLine << t; });
    QSignalSpy finished(&closing, &ChartSettingsDialog::Finished);
    // The dialog is closed while its save is pending. Finished has to wait for the save to end,
    // and the failure goes to the action line, since the dialog's own status is no longer on
    // screen.
    closing.save();
    closing.closed();
    EXPECT_EQ(finished.count(), 0);  // the save still runs
    late.Answered = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 2000));
    EXPECT_EQ(actionLine, QStringList({"FAILED · server busy"}));
}

TEST_F(ChartSettingsVm, ApplyDefaultsGivesOnePreviewAndNoEditNone) {
    HandSave save;
    ChartVisualSettings odd;
    odd.ShowLastPriceLine = false;
    odd.CandleUpColor = "#112233";
    odd.Canvas.MarginTopPct = 30;
    ChartSettingsDialog dialog(save.Operation(), odd);
    QSignalSpy previews(&dialog, &ChartSettingsDialog::Preview);
    QSignalSpy reverted(&dialog, &ChartSettingsDialog::Reverted);
    dialog.Vm()->CrossStyle->SetSelected(dialog.Vm()->CrossStyle->Selected());  // the option already chosen
    QCoreApplication::processEvents();
    EXPECT_EQ(previews.count(), 0);
    // Price line, body colour and top margin all change in this one call, yet the chart gets a
    // single preview.
    dialog.Vm()->ApplyDefaults();
    QCoreApplication::processEvents();
    EXPECT_EQ(previews.count(), 1);
    EXPECT_EQ(dialog.PreviewCount(), 1);
    dialog.closed();
    EXPECT_EQ(reverted.count(), 1);
}
