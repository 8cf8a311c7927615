// The positions dock on screen under live prices: 1,000 open positions on 50 symbols, each symbol ticking
// 20 times a second, in a real window (offscreen). Every frame first hands the symbols that ticked since
// the last frame to their rows (one group batch), then the scene is polished, synchronised and rendered.
// Per frame it reports the UI-thread time (tick flush, bindings, polish and sync: what blocks input) and
// the frame time (until the frame is swapped), median and 99th percentile, for the grouped and the flat
// view. Goal: no frame over 16 ms. The render loop is the single-threaded one so both times are plain
// wall time of this thread.
#include "app/viewmodels/MainViewModel.h"
#include "app/views/PositionsPanelBase.h"
#include "BenchDesk.h"
#include "shared_ui/Theme.h"
#include "shared_ui/ThemeService.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <random>

Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_AppPlugin)

using namespace ondel::app;

namespace {

constexpr int Symbols = 50;
constexpr int RowsPerSymbol = 20;
constexpr double TicksPerSecond = 20;
constexpr double FrameMs = 1000.0 / 60;
constexpr int Frames = 600;

struct Figures {
    double median = 0;
    double p99 = 0;
    double worst = 0;
};

Figures Of(QList<double> values) {
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[std::min<qsizetype>(values.size() - 1, static_cast<qsizetype>(q * values.size()))]; };
    return {at(0.5), at(0.99), values.last()};
}

struct StillChart : ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

void Run(const QString& view, const QString& theme) {
    ondel::ui::ThemeService::Apply(theme, false, nullptr);
    StillChart chart;
    MainViewModel main(chart, {"Ondel", "OND> ", "Ondel Markets", false}, QDateTime::currentDateTimeUtc());
    DockViewModel& dock = *main.Dock();
    dock.SetPositionsView(view);
    QList<QList<PositionRowViewModel*>> bySymbol;
    QList<double> mid;
    ondel::bench::FillDesk(dock, Symbols, RowsPerSymbol, mid, bySymbol);
    // Two groups open, as a trader watching a couple of symbols would have them.
    dock.Groups().Raw(0)->SetIsExpanded(true);
    dock.Groups().Raw(1)->SetIsExpanded(true);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(1280, 320);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Ondel.App\nPositionsPanel {}\n", QUrl(QStringLiteral("qrc:/bench/Dock.qml")));
    auto* panel = qobject_cast<PositionsPanelBase*>(component.beginCreate(engine.rootContext()));
    if (!panel) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return;
    }
    panel->SetContext(&main);
    component.completeCreate();
    panel->setParentItem(window.contentItem());
    panel->setSize(window.size());
    window.show();

    QElapsedTimer clock;
    qint64 frameStart = 0, synced = 0, swapped = 0;
    bool done = false;
    QObject::connect(&window, &QQuickWindow::afterSynchronizing, [&] { synced = clock.nsecsElapsed(); });
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
        swapped = clock.nsecsElapsed();
        done = true;
    });
    auto waitFrame = [&] {
        done = false;
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(1000);
        while (!done && guard.isActive())
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        return done;
    };
    clock.start();
    window.update();
    for (int i = 0; i < 30; ++i) {  // warm up: first layout, fitting, delegates
        window.update();
        waitFrame();
    }

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 1);
    std::normal_distribution<double> step(0, 0.00004);
    const double chance = TicksPerSecond * FrameMs / 1000;
    QList<double> ui, frame;
    for (int f = 0; f < Frames; ++f) {
        QList<int> ticked;
        for (int s = 0; s < Symbols; ++s)
            if (u(rng) < chance) {
                mid[s] += step(rng);
                ticked.append(s);
            }
        frameStart = clock.nsecsElapsed();
        {
            auto batch = PositionGroupViewModel::Batch();
            for (int s : ticked)
                for (PositionRowViewModel* r : bySymbol[s])
                    r->Tick(mid[s], mid[s] + 0.00012, 1.0);
        }
        window.update();
        if (!waitFrame())
            break;
        ui.append((synced - frameStart) / 1e6);
        frame.append((swapped - frameStart) / 1e6);
    }
    if (ui.isEmpty())
        return;
    const Figures a = Of(ui), b = Of(frame);
    const qsizetype over = std::count_if(frame.begin(), frame.end(), [](double ms) { return ms > 16.0; });
    std::printf("%-9s %-5s frames %4lld | UI thread ms: median %.2f p99 %.2f worst %.2f | frame ms: median %.2f p99 %.2f worst %.2f | over 16 ms: %lld\n",
                qPrintable(view), qPrintable(theme), static_cast<long long>(frame.size()), a.median, a.p99, a.worst, b.median, b.p99,
                b.worst, static_cast<long long>(over));
    delete panel;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    ondel::ui::UiFonts::Register();
    std::printf("Positions dock, 1,000 positions on 50 symbols, 20 ticks/s per symbol, window 1280 x 320\n");
    for (const QString& view : {QStringLiteral("BySymbol"), QStringLiteral("Flat")})
        Run(view, QStringLiteral("dark"));
    return 0;
}
