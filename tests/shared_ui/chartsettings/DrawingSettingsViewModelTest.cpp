/*
 * Checks, without a window, how edits to the settings rows become a drawing. A test makes a
 * drawing with Drawn, wraps it in a view model, changes rows, swatches or setters, and calls
 * TryBuild, which hands back either a drawing or an error message. What was left at its default
 * should come back unset rather than spelled out. The last test watches the Changed signal
 * instead, since that separates real edits from tab moves and error texts.
 */
#include "shared_ui/chartsettings/DrawingSettingsViewModel.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

using ondel::charting::ChartDrawing;
using ondel::charting::DrawingKind;
using ondel::chartsettings::DrawingSettingsViewModel;

namespace {

const qint64 kDrawT1 = QDateTime(QDate(2026, 10, 27), QTime(9, 0), QTimeZone::utc()).toMSecsSinceEpoch();
// Three hours after the first point: 3 * 3600 * 1000 = 10,800,000 ms, which still fits an int
// before it is added to the 64-bit start.
const qint64 kDrawT2 = kDrawT1 + 3 * 3600 * 1000;

ChartDrawing Drawn(DrawingKind kind) { return ChartDrawing::New(kind, kDrawT1, 1.1, kDrawT2, 1.2); }

// The drawing is dropped and the message kept. The message starts empty, so an empty result means
// that TryBuild reported nothing.
QString BuildError(DrawingSettingsViewModel& vm) {
    QString message;
    vm.TryBuild(message);
    return message;
}

}  // namespace

TEST(DrawingSettingsBuild, LevelsAreReadAsPercentAndSortedWithTheirColours) {
    DrawingSettingsViewModel vm(Drawn(DrawingKind::Fibonacci));
    QStringList shown;
    for (auto* row : vm.FibRows())
        shown << row->Value();
    EXPECT_EQ(shown, QStringList({"0", "23.6", "38.2", "50", "61.8", "78.6", "100"}));
    QString message;
    auto unchanged = vm.TryBuild(message);
    ASSERT_TRUE(unchanged);
    // The default levels come back as unset lists, not as copies of the seven values shown.
    EXPECT_FALSE(unchanged->Levels());
    EXPECT_FALSE(unchanged->LevelsOff());
    EXPECT_FALSE(unchanged->LevelColors());

    const struct {
        const char* Text;
        const char* Error;
    } texts[] = {{" 61.8 % ", ""}, {"61.8%", ""}, {"abc", "'abc' is not a level"}, {"", "'' is not a level"}};
    for (const auto& t : texts) {
        // The row is overwritten on each pass, so a bad text does not linger into the next case.
        // With 61.8 here the row repeats the value of a later row, and that is accepted.
        vm.FibRows()[0]->SetValue(t.Text);
        EXPECT_EQ(BuildError(vm), t.Error) << t.Text;
    }

    DrawingSettingsViewModel three(Drawn(DrawingKind::Fibonacci));
    // Typed out of order on purpose: the build must sort by level and move each colour along with
    // its value.
    const QList<std::pair<QString, quint32>> typed = {{"61.8", 0xFFF5A623}, {"23.6", 0}, {"50", 0xFF5B9CFF}};
    for (int i = 0; i < three.FibRows().size(); ++i) {
        if (i < typed.size()) {
            three.FibRows()[i]->SetValue(typed[i].first);
            three.FibRows()[i]->SetColor(typed[i].second);
        }
    }
    // Leave exactly three rows meaningful: the rest are switched off and set to high levels.
    for (int i = 3; i < three.FibRows().size(); ++i)
        three.FibRows()[i]->SetValue(QString::number(200 + i));
    // This is the 23.6 row. Sorted, it lands at index 0, which is why the off flag is expected
    // there and not at index 1.
    three.FibRows()[1]->SetOn(false);
    const auto built = three.TryBuild(message);
    ASSERT_TRUE(built) << message.toStdString();
    ASSERT_TRUE(built->Levels());
    // Percent becomes a fraction: 23.6 is stored as 0.236. The untyped rows hold 203 to 206 and
    // sort behind these three.
    EXPECT_DOUBLE_EQ(built->Levels()->at(0), 0.236);
    EXPECT_DOUBLE_EQ(built->Levels()->at(1), 0.5);
    EXPECT_DOUBLE_EQ(built->Levels()->at(2), 0.618);
    ASSERT_TRUE(built->LevelColors());
    EXPECT_EQ(built->LevelColors()->mid(0, 3), QList<quint32>({0, 0xFF5B9CFF, 0xFFF5A623}));
    ASSERT_TRUE(built->LevelsOff());
    EXPECT_EQ(built->LevelsOff()->count(true), 1);
    EXPECT_TRUE(built->LevelsOff()->at(0));
    // With the row on again the off list is unset, not a list of false values.
    three.FibRows()[1]->SetOn(true);
    EXPECT_FALSE(three.TryBuild(message)->LevelsOff());
}

TEST(DrawingSettingsBuild, WidthTextSizeAndPointsAreChecked) {
    const struct {
        const char* Width;
        const char* FontSize;
        const char* Price;
        const char* Time;
        const char* Error;
    } cases[] = {
        {"", "", "1.15", "2026-10-27 14:30", ""},
        {"0.5", "6", "1.15", "2026-10-27 14:30", ""},
        {"6", "72", "1.15", "2026-10-27T14:30:00Z", ""},
        {"0.4", "", "1.15", "2026-10-27 14:30", "Width: 0.5 to 6"},
        {"6.5", "", "1.15", "2026-10-27 14:30", "Width: 0.5 to 6"},
        {"", "5", "1.15", "2026-10-27 14:30", "Text size: 6 to 72"},
        {"", "73", "1.15", "2026-10-27 14:30", "Text size: 6 to 72"},
        {"", "", "0", "2026-10-27 14:30", "Point 1: price is not a number"},
        {"", "", "-1", "2026-10-27 14:30", "Point 1: price is not a number"},
        {"", "", "1.15", "yesterday", "Point 1: time as 2026-10-27 14:30 (UTC)"},
    };
    for (const auto& c : cases) {
        // A new view model for each case keeps a refused value from spoiling the next one. Empty
        // width and text size are accepted.
        DrawingSettingsViewModel vm(Drawn(DrawingKind::TrendLine));
        ASSERT_EQ(vm.AnchorRows().size(), 2);
        vm.SetWidth(c.Width);
        vm.SetFontSize(c.FontSize);
        vm.AnchorRows()[0]->SetPrice(c.Price);
        vm.AnchorRows()[0]->SetTime(c.Time);
        QString message;
        const auto built = vm.TryBuild(message);
        EXPECT_EQ(message, c.Error) << c.Width << "|" << c.FontSize << "|" << c.Price << "|" << c.Time;
        if (built) {
            EXPECT_EQ(built->T1(), QDateTime(QDate(2026, 10, 27), QTime(14, 30), QTimeZone::utc()).toMSecsSinceEpoch());
            EXPECT_DOUBLE_EQ(built->Y1(), 1.15);
            // Editing point 1 must leave point 2 where it was.
            EXPECT_EQ(built->T2(), kDrawT2);
        }
    }
}

TEST(DrawingSettingsBuild, TimeframesOpacityAlignAndStrokes) {
    DrawingSettingsViewModel vm(Drawn(DrawingKind::TrendLine));
    QString message;
    for (auto* tf : vm.TfRows())
        tf->SetOn(false);
    // No timeframe switched on builds to an unset list, not to an empty one.
    EXPECT_FALSE(vm.TryBuild(message)->Tfs());
    for (auto* tf : vm.TfRows())
        tf->SetOn(tf->Code() != "H1");
    // One timeframe off is enough for a list, which holds the remaining codes in row order.
    const auto built = vm.TryBuild(message);
    ASSERT_TRUE(built->Tfs());
    EXPECT_EQ(*built->Tfs(), QStringList({"M1", "M5", "M15", "M30", "H4", "D1", "W1"}));
    // Opacity is limited, not refused: 5 percent is raised to 0.1, and 100.4 is cut to 1.
    vm.SetOpacityPct(5);
    EXPECT_DOUBLE_EQ(vm.TryBuild(message)->Opacity(), 0.1);
    vm.SetOpacityPct(100.4);
    EXPECT_DOUBLE_EQ(vm.TryBuild(message)->Opacity(), 1);
    EXPECT_FALSE(vm.TryBuild(message)->TextAlign());
    vm.AlignCells()[0]->pick();
    EXPECT_EQ(vm.TryBuild(message)->TextAlign(), std::optional<QString>("TL"));

    // A stroke shows its points read-only and keeps them.
    auto stroke = Drawn(DrawingKind::Brush);
    DrawingSettingsViewModel brush(stroke);
    for (auto* row : brush.AnchorRows())
        EXPECT_FALSE(row->Editable());
    EXPECT_LE(brush.AnchorRows().size(), 6);
    EXPECT_EQ(DrawingSettingsViewModel(Drawn(DrawingKind::Pitchfork)).AnchorRows().size(), 3);
}

TEST(DrawingSettingsBuild, ChangedComesForEditsNotForTabsOrMessages) {
    DrawingSettingsViewModel vm(Drawn(DrawingKind::Fibonacci));
    // The spy is connected after construction, so it counts just what the test does from here on.
    QSignalSpy changed(&vm, &DrawingSettingsViewModel::Changed);
    vm.SelectTab(2);
    vm.SetError("x");
    EXPECT_EQ(changed.count(), 0);
    vm.Swatches()[4]->pick();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(vm.Swatches()[4]->IsSelected());
    EXPECT_FALSE(vm.Swatches()[0]->IsSelected());
    vm.FibRows()[0]->nextColor();
    // The first call is the third change. The second sets the same value again and must stay
    // silent, so the count ends at 3 and not 4.
    vm.TfRows()[0]->SetOn(false);
    vm.TfRows()[0]->SetOn(false);
    EXPECT_EQ(changed.count(), 3);
    auto* row = vm.FibRows()[0];
    row->SetColor(0xFFFFFFFF);
    // From this colour the next one is 0, the unset colour, whose brush shows as grey. A colour
    // such as 0xFF123456 also moves on to 0.
    row->nextColor();
    EXPECT_EQ(row->Color(), 0u);
    EXPECT_EQ(row->ColorBrush().rgba(), 0xFF808080u);
    row->SetColor(0xFF123456);
    row->nextColor();
    EXPECT_EQ(row->Color(), 0u);
    EXPECT_EQ(vm.AnchorRows().at(0)->Label(), "Point 1");
}
