// The market watch under live prices in a real window (offscreen): every symbol ticks 20 times a second,
// the feed keeps the latest tick per symbol and hands them over once per frame, as the tick pump does.
// Each iteration is one frame: UI-thread time (ticks into rows, bindings, polish and the scene-graph sync)
// and frame time (up to the swapped frame), reported as median and 99th percentile, for 500 and for 50
// symbols side by side.
#include "app/viewmodels/MainViewModel.h"
#include "shared_ui/Theme.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <random>

Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_AppPlugin)

using namespace ondel::app;

namespace {

constexpr double TicksPerSecond = 20;
constexpr double FrameMs = 1000.0 / 60;

struct Chart : ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

// Feeds ticks at a rate: each symbol is due every 50 ms; what came due since the last frame is
// coalesced to its latest price and handed over at once.
struct Feeder {
    QList<MwLiveRowViewModel*> rows;
    QList<double> mid, nextDue;
    std::mt19937 rng{11};
    double now = 0;

    void Frame() {
        now += FrameMs;
        std::uniform_real_distribution<double> step(-0.0004, 0.0004);
        for (int i = 0; i < rows.size(); ++i) {
            if (nextDue[i] > now)
                continue;
            while (nextDue[i] <= now)
                nextDue[i] += 1000.0 / TicksPerSecond;
            mid[i] = std::max(0.5, mid[i] + step(rng));
            rows[i]->Tick(mid[i], mid[i] + 0.00012, 0, 0);
        }
    }
};

double Percentile(QList<double> v, double p) {
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min<qsizetype>(v.size() - 1, static_cast<qsizetype>(p * (v.size() - 1) + 0.5))];
}

void BM_MarketWatchFrame(benchmark::State& state) {
    const int symbols = static_cast<int>(state.range(0));
    Chart chart;
    MainViewModel vm(chart, {"Acme", "ACM> ", "Acme", false}, QDateTime::currentDateTimeUtc());
    Feeder feed;
    const int perGroup = 25;
    for (int g = 0; g * perGroup < symbols; ++g) {
        auto group = std::make_shared<MwLiveGroupViewModel>(QStringLiteral("GROUP %1").arg(g));
        for (int i = g * perGroup; i < std::min(symbols, (g + 1) * perGroup); ++i) {
            auto row = std::make_shared<MwLiveRowViewModel>(QStringLiteral("SYM%1").arg(i, 3, 10, QLatin1Char('0')), QString::number(i), 5);
            feed.rows.append(row.get());
            feed.mid.append(1.0 + i * 0.001);
            feed.nextDue.append((i % 3) * FrameMs);
            group->Rows().Append(row);
        }
        vm.MarketWatch()->Groups().Append(group);
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(560, 900);
    QQmlComponent component(&engine);
    component.setData("import Ondel.App\nMarketWatchPanel {}", QUrl(QStringLiteral("qrc:/bench/Scene.qml")));
    auto* panel = qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"vm", QVariant::fromValue(&vm)}}));
    if (!panel) {
        state.SkipWithError(component.errorString().toUtf8().constData());
        return;
    }
    panel->setParentItem(window.contentItem());
    panel->setSize(window.size());
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    QTest::qWait(200);

    QElapsedTimer clock;
    // Stamped on whichever thread renders.
    std::atomic<qint64> synced = 0, swapped = 0;
    QObject::connect(&window, &QQuickWindow::afterSynchronizing, &window, [&] { synced = clock.nsecsElapsed(); }, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swapped = clock.nsecsElapsed(); }, Qt::DirectConnection);
    QList<double> ui, frame;
    for (auto _ : state) {
        synced = swapped = 0;
        clock.start();
        feed.Frame();
        // The frame is rendered at once, as the window's frame timer would: the wait for that timer is no
        // part of the frame.
        window.update();
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &request);
        while (swapped == 0 && clock.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ui.append(synced / 1e6);
        frame.append(swapped / 1e6);
        // Timers and deferred deletes run between frames, outside the measured time.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["ui_median_ms"] = Percentile(ui, 0.5);
    state.counters["ui_p99_ms"] = Percentile(ui, 0.99);
    state.counters["frame_median_ms"] = Percentile(frame, 0.5);
    state.counters["frame_p99_ms"] = Percentile(frame, 0.99);
    state.counters["frames_over_16ms"] = static_cast<double>(std::count_if(frame.begin(), frame.end(), [](double f) { return f > 16; }));
    delete panel;
}

}  // namespace

BENCHMARK(BM_MarketWatchFrame)->Arg(50)->Arg(500)->Iterations(600)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ondel::ui::UiFonts::Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
