/*
 * Checks the rules that turn typed indicator settings into an accepted indicator, and those of the
 * colour picker beside them. The indicator tests start from a kind's defaults, type into fields by
 * key and call Build, which returns an indicator or leaves its reason in Error. The picker test
 * feeds text and numbers into the model and records what it signals.
 */
#include "shared/charting/Indicators.h"
#include "shared_ui/chartsettings/ColorPickerModel.h"
#include "shared_ui/chartsettings/IndicatorSettingsViewModel.h"

#include <gtest/gtest.h>

using ondel::charting::ActiveIndicator;
using ondel::charting::IndicatorKind;
using ondel::chartsettings::IndicatorSettingsViewModel;

namespace {

// Types into the field with that key. A key without a field changes nothing.
void SetIndicatorField(IndicatorSettingsViewModel& vm, const QString& key, const QString& value) {
    for (auto* f : vm.Fields())
        if (f->Key() == key)
            f->SetValue(value);
}

}  // namespace

TEST(IndicatorSettingsBuild, ChecksEachRowAndTheCrossRules) {
    const struct {
        IndicatorKind Kind;
        QList<std::pair<QString, QString>> Edits;
        // Texts are trimmed and read as numbers, so 14.0 and 1e1 pass as whole, while a comma is
        // no number. Zero gets its own message, not the range one. Equal values break a cross rule
        // too: 26 is not below 26.
        QString Error;  // empty: accepted
    } cases[] = {
        {IndicatorKind::RSI, {{"period", "14.0"}}, ""},
        {IndicatorKind::RSI, {{"period", "14.5"}}, "Period: whole number 1 to 1000"},
        {IndicatorKind::RSI, {{"period", "0"}}, "Period: must be above 0"},
        {IndicatorKind::RSI, {{"period", "1001"}}, "Period: whole number 1 to 1000"},
        {IndicatorKind::RSI, {{"period", "1000"}}, ""},
        {IndicatorKind::RSI, {{"period", "1,5"}}, "Period: enter a number"},
        {IndicatorKind::RSI, {{"period", ""}}, "Period: enter a number"},
        {IndicatorKind::RSI, {{"period", " 1e1 "}}, ""},
        {IndicatorKind::MACD, {{"fast", "26"}, {"slow", "26"}}, "Fast must be below Slow"},
        {IndicatorKind::RSI, {{"lower", "70"}, {"upper", "70"}}, "Lower must be below Upper"},
        {IndicatorKind::RSI, {{"middle", "30"}, {"lower", "30"}}, "Middle band must be between Lower and Upper"},
        {IndicatorKind::CCI, {{"lower", "-100"}, {"upper", "100"}}, ""},
        {IndicatorKind::WR, {{"upper", "-20"}, {"lower", "-80"}}, ""},
        {IndicatorKind::SAR, {{"increment", "0.5"}}, ""},
        {IndicatorKind::SAR, {{"increment", "0"}}, "Increment: must be above 0"},
    };
    for (const auto& c : cases) {
        // Fields that a case does not list keep their defaults and take part in the cross rules as
        // well.
        IndicatorSettingsViewModel vm(ActiveIndicator::WithDefaults(c.Kind));
        for (const auto& [key, value] : c.Edits)
            SetIndicatorField(vm, key, value);
        const auto built = vm.Build();
        // The label reads the first edit, so a case needs at least one.
        EXPECT_EQ(vm.Error(), c.Error) << c.Edits.first().second.toStdString();
        EXPECT_EQ(built.has_value(), c.Error.isEmpty());
    }
    IndicatorSettingsViewModel rsi(ActiveIndicator::WithDefaults(IndicatorKind::RSI));
    SetIndicatorField(rsi, "period", "21");
    const auto built = rsi.Build();
    ASSERT_TRUE(built);
    EXPECT_EQ(built->Params->Get("period"), std::optional<double>(21));
    // The built indicator keeps the original's Id, which ties the edit to the indicator it came
    // from.
    EXPECT_EQ(built->Id, rsi.Original().Id);
}

TEST(IndicatorSettingsBuild, WidthStyleColourAndUnlistedParameters) {
    const struct {
        const char* Width;
        bool Ok;
        double Stored;
    } widths[] = {{"", true, 0}, {"0.5", true, 0.5}, {"6", true, 6}, {"0.4", false, 0}, {"6.1", false, 0},
                  {"wide", false, 0}};
    for (const auto& w : widths) {
        IndicatorSettingsViewModel vm(ActiveIndicator::WithDefaults(IndicatorKind::VOL));
        // This kind has no fields and no source, so the width is all that can be refused here. An
        // empty width is stored as 0.
        EXPECT_TRUE(vm.Fields().isEmpty());
        EXPECT_FALSE(vm.ShowSource());
        vm.SetWidth(w.Width);
        const auto built = vm.Build();
        EXPECT_EQ(built.has_value(), w.Ok) << w.Width;
        EXPECT_EQ(vm.Error(), w.Ok ? "" : "Width: 0.5 to 6") << w.Width;
        if (built) {
            EXPECT_DOUBLE_EQ(built->Style.Width, w.Stored);
        }
    }

    auto ma = ActiveIndicator::WithDefaults(IndicatorKind::MA);
    // Works on a copy and then swaps the pointer, so the parameter object used before stays
    // unchanged.
    auto params = std::make_shared<ondel::charting::IndicatorParams>(*ma.Params);
    params->Set("custom", 3);
    ma.Params = params;
    ma.Style.Color = 0xFF123456;  // not a preset
    // Beyond the known styles: it shows as Dotted and is built as 2, not kept as 7.
    ma.Style.LineStyle = 7;
    IndicatorSettingsViewModel vm(ma);
    EXPECT_EQ(vm.LineStyleName(), "Dotted");
    for (auto* s : vm.Swatches())
        EXPECT_FALSE(s->IsSelected());
    EXPECT_EQ(vm.Swatches().size(), 11);
    vm.Swatches()[0]->pick();
    EXPECT_TRUE(vm.Swatches()[0]->IsSelected());
    const auto built = vm.Build();
    ASSERT_TRUE(built);
    // A parameter that has no field on screen must survive the edit.
    EXPECT_EQ(built->Params->Get("custom"), std::optional<double>(3));
    EXPECT_EQ(built->Style.Color, 0u);
    EXPECT_EQ(built->Style.LineStyle, 2);
}

TEST(ColorPickerRules, SwatchesHexBoxAndOpacity) {
    using ondel::chartsettings::ColorPickerModel;
    ColorPickerModel picker;
    // One entry for no colour, then rows of ten: 1 + 5 * 10 = 51. The index below is 1 + 20 + 3 =
    // 24.
    EXPECT_EQ(picker.SwatchCount(), 51);
    EXPECT_EQ(ColorPickerModel::Swatches().first(), 0u);
    EXPECT_EQ(ColorPickerModel::Swatches().at(1 + 2 * 10 + 3), 0xFFC8E6C9u);  // third row, fourth swatch
    QList<quint32> picks;
    QList<double> opacities;
    QObject::connect(&picker, &ColorPickerModel::colorPicked, [&](quint32 c) { picks << c; });
    QObject::connect(&picker, &ColorPickerModel::opacityPicked, [&](double p) { opacities << p; });
    const struct {
        const char* Text;
        std::optional<quint32> Pick;
    } hexes[] = {{"c8e6c9", 0xFFC8E6C9}, {" ##C8E6C9 ", 0xFFC8E6C9}, {"80C8E6C9", std::nullopt},
                 {"C8E6C", std::nullopt}, {"C8E6CG", std::nullopt}, {"0xE6C9", std::nullopt},
                 {"+8E6C9", std::nullopt}};
    for (const auto& h : hexes) {
        // The list collects across signals, so it is emptied before each text.
        picks.clear();
        picker.SetHexText(h.Text);
        picker.applyHex();
        EXPECT_EQ(picks, h.Pick ? QList<quint32>{*h.Pick} : QList<quint32>{}) << h.Text;
    }
    picker.set(0xFF2962FF, 5);
    EXPECT_EQ(picker.PercentText(), "10%");
    EXPECT_EQ(picker.HexText(), "#2962FF");
    picker.set(0, 250);
    EXPECT_EQ(picker.PercentText(), "100%");
    EXPECT_EQ(picker.HexText(), "");
    picker.SetHexText("#12");
    // The third argument leaves the box alone, so a half-typed text is not overwritten while the
    // colour changes.
    picker.set(0xFF2962FF, 50, true);
    EXPECT_EQ(picker.HexText(), "#12");
    EXPECT_TRUE(opacities.isEmpty());
    // Halves go to the even number: 54.5 gives 54 and 55.5 gives 56. The set calls above signalled
    // no opacity, but both slides do.
    picker.slide(54.5);
    picker.slide(55.5);
    EXPECT_EQ(opacities, QList<double>({54, 56}));
    EXPECT_EQ(picker.PercentText(), "56%");
}
