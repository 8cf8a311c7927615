#include "ChartFixture.h"

#include "shared_ui/charting/ChartHostItem.h"

#include <QDir>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::chartui;
using namespace ondel::chartui::test;
using ondel::theme::Palette;

namespace {

// H1 bars of an FX symbol (open Sunday 22:00 to Friday 22:00 UTC) from start on.
std::unique_ptr<ondel::charting::ChartModel> FxHours(const QDateTime& start, int count) {
    auto m = MakeModel(count);
    auto starts = std::make_shared<QList<qint64>>();
    for (QDateTime t = start; starts->size() < count; t = t.addSecs(3600)) {
        const int day = t.date().dayOfWeek(), hour = t.time().hour();
        if (day == 6 || (day == 7 && hour < 22) || (day == 5 && hour >= 22))
            continue;
        starts->append(t.toMSecsSinceEpoch());
    }
    m->BucketStarts = starts;
    return m;
}

// The time axis in a real window, where the day boundaries lie close together: a Christmas weekend at 13 px a bar,
// whose Sunday open stands beside Monday, and days 72 px apart at 3 px a bar. Both themes, into
// ONDEL_SCREENSHOT_DIR (scripts/screenshot-chart.sh).
TEST(TimeAxisScreens, CrowdedDaysAndAWeekend) {
    const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    ASSERT_FALSE(dir.isEmpty()) << "ONDEL_SCREENSHOT_DIR names no folder";
    const struct {
        const char* Name;
        QDateTime From;
        int Bars;
        double Pitch;
    } scenes[] = {
        {"time-axis-weekend", QDateTime(QDate(2026, 12, 21), QTime(0, 0), Qt::UTC), 170, 13},
        {"time-axis-crowded", QDateTime(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC), 400, 3},
    };
    for (const auto& s : scenes)
        for (const bool dark : {true, false}) {
            const auto model = FxHours(s.From, s.Bars);
            TestLogic logic;
            logic.Frame = MakeInput(*model, 1000, s.Pitch);
            logic.Frame.ShowCountdown = false;
            logic.Frame.Palette = dark ? Palette::Dark() : Palette::Light();
            QQuickWindow window;
            window.resize(1000, 400);
            auto* host = new ChartHostItem(window.contentItem());
            host->setSize(QSizeF(1000, 400));
            host->SetLogic(&logic);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            ASSERT_TRUE(QTest::qWaitFor([&] { return logic.Painted >= 1; }));
            const int scale = int(std::lround(window.effectiveDevicePixelRatio()));
            const QString file = QDir(dir).filePath(QStringLiteral("chart-%1-%2-s%3.png").arg(QLatin1String(s.Name), dark ? "dark" : "light").arg(scale));
            EXPECT_TRUE(window.grabWindow().save(file)) << file.toStdString();
            host->SetLogic(nullptr);
        }
}

}  // namespace
