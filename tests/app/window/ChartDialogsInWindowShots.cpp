// Screenshots of the chart's dialogs over the live terminal, written into the folder ONDEL_SCREENSHOT_DIR names
// (scripts/screenshot-app.sh runs them under Xvfb).
#include "ChartDialogsInWindowFixture.h"

#include "shared/charting/ActiveIndicator.h"
#include "shared_ui/ThemeService.h"

#include <QDir>
#include <QPainter>

namespace ondel::test {
namespace {

class ChartDialogShots : public ChartDialogsInWindowTest {
protected:
    // The terminal with a dialog over it, as the screen shows them.
    void ShotWith(QQuickWindow* dialog, const QString& name) {
        const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
        if (!dialog)
            return;
        QTest::qWait(300);
        QImage image = W()->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QImage top = dialog->grabWindow();
        QPainter painter(&image);
        const qreal scale = image.width() / qreal(W()->width());
        painter.scale(scale, scale);
        painter.drawImage(QRectF(dialog->position() - W()->position(), dialog->size()), top);
        painter.end();
        image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

// The dialogs over the live terminal in both themes: chart settings, its colour flyout, drawing settings and
// indicator settings.
TEST_F(ChartDialogShots, OverTheLiveTerminalInBothThemes) {
    if (qEnvironmentVariableIsEmpty("ONDEL_SCREENSHOT_DIR"))
        GTEST_FAIL() << "ONDEL_SCREENSHOT_DIR names no folder";
    OpenLive();
    // The indicator's pane first: it moves the drawing's pixels.
    const auto rsi = window->Host().AddIndicator(charting::IndicatorKind::RSI, &Chart());
    ASSERT_TRUE(rsi);
    ASSERT_TRUE(NextFrame());
    DrawTrendLine();
    for (const char* theme : {"dark", "light"}) {
        ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
        Settle(200);
        const QString suffix = u'-' + QString::fromLatin1(theme);

        window->Host().ShowChartSettings();
        QPointer<QQuickWindow> dialog = window->Host().ChartSettingsDialog();
        ASSERT_TRUE(dialog && QTest::qWaitForWindowExposed(dialog));
        ShotWith(dialog, QStringLiteral("chartdlg-chart-settings") + suffix);
        ClickIn(dialog, QStringLiteral("Swatch_candleUpColor"));
        ShotWith(dialog, QStringLiteral("chartdlg-colour-picker") + suffix);
        QTest::keyClick(dialog, Qt::Key_Escape);
        ClickIn(dialog, QStringLiteral("CancelButton"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 2000));

        dialog = DoubleClickDrawing();
        ASSERT_TRUE(dialog);
        ShotWith(dialog, QStringLiteral("chartdlg-drawing-settings") + suffix);
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 2000));

        dialog = window->Host().OpenIndicatorSettings(*rsi, &Chart());
        ASSERT_TRUE(dialog && QTest::qWaitForWindowExposed(dialog));
        ShotWith(dialog, QStringLiteral("chartdlg-indicator-settings") + suffix);
        QTest::keyClick(dialog, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, 2000));
    }
    ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
}

}  // namespace
}  // namespace ondel::test
