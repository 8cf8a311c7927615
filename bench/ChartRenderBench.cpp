// The candle chart's frame at 1600 × 900: 10,000 candles (pitch 7 and 2), EMA, BOLL, RSI and volume,
// 100 positions with stop-loss and take-profit, 100 pending orders, 100 drawings and 2,000 history trades.
// First the renderer alone (the canvas over QPainter, the layers at device pixels), at scales 1 and 2: a tick
// (the last close moves and every position's live P/L with it, as the terminal feeds them), a full re-render
// after a zoom, and a crosshair move. Then the real window with the host item (offscreen, the basic render loop:
// every phase but the paint ahead runs on this thread): a tick, a pointer move, a tick while the crosshair shows, and
// a tick that rebuilds the static layer (the price range moves with it). The host paints a requested frame ahead: when
// this thread is about to idle after the request, it takes the frame from the logic, and a worker paints it
// while Qt waits to start the frame. Its figure is the frame's work, "sync + render": from the update request that
// starts the frame to the swap, split into polish (the logic hands over the frame, unless it was taken ahead), sync
// (the host item places the layers painted ahead, or paints the frame through the renderer, and updates its nodes),
// render (the software scene-graph renderer draws the changed nodes into the window) and swap, plus any time this
// thread waited for the paint ahead (its first event after the take waits for it; that wait is also shown alone);
// beside it that work's thread CPU time. Left out is only the wait between asking for the frame and its start: Qt's
// update-request timer (QT_QPA_UPDATE_IDLE_TIME, 5 ms), in which the thread sleeps and is free for other work; its CPU
// time is printed, and holds this thread's work at the request (the take of the frame painted ahead). The wall times
// from the request, that wait included, are printed beside it. Median / p99.
// Goals at scale 1: tick ≤ 1 / 2 ms painted, ≤ 1.5 / 3 ms sync + render; zoom ≤ 8 / 12 ms; crosshair ≤ 0.5 ms.
// The window part runs at the process's scale: run it again with QT_SCALE_FACTOR=2. Last, the chart control in the
// window: a stop-loss drag of 2 s by the mouse (goal p99 ≤ 16 ms per frame).
// ONDEL_BENCH_LOAD=N (or =all) runs it while a second process keeps N other cores busy (see MachineLoad.h): pin the
// benchmark to two cores, and the load takes the first N of the rest.
#include "../tests/shared_ui/charting/ChartScene.h"
#include "shared_ui/Theme.h"
#include "BusyChart.h"
#include "MachineLoad.h"
#include "shared_ui/charting/ChartControlHost.h"
#include "shared_ui/charting/ChartControlItem.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/ChartControl.h"
#include "shared_ui/charting/ChartHostItem.h"
#include "shared_ui/charting/ChartRenderer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimeZone>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <optional>

using namespace ondel::chartui;
using namespace ondel::chartui::test;

namespace {

const QSizeF Size(1600, 900);

struct Figures {
    double Median = 0, P99 = 0;
};

Figures Of(QList<double> v) {
    if (v.isEmpty())
        return {};
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) { return v[std::min<qsizetype>(v.size() - 1, qsizetype(q * v.size()))]; };
    return {at(0.5), at(0.99)};
}

// The time this process's threads have waited, runnable, for a core so far (the kernel's schedstat), in nanoseconds:
// a frame's share of it is the machine's noise (another task held one of the benchmark's cores), not its own work.
qint64 RunQueueWaitNs() {
    qint64 sum = 0;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    while (const dirent* e = readdir(tasks)) {
        if (e->d_name[0] == '.')
            continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/schedstat", e->d_name);
        if (std::FILE* f = std::fopen(path, "r")) {
            long long run = 0, wait = 0;
            if (std::fscanf(f, "%lld %lld", &run, &wait) == 2)
                sum += wait;
            std::fclose(f);
        }
    }
    closedir(tasks);
    return sum;
}

qint64 ThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// One timed part of the canvas: each frame's wall time, this thread's CPU time in it, and how long its threads waited
// for a core in it.
// With ONDEL_BENCH_PACE=ms the frames start that far apart and the thread sleeps in between, as the terminal's
// frames come (a tick or a zoom paints at most once a display frame); unset, they run back to back.
struct FrameTimes {
    QList<double> Wall, Cpu, Waited;
    int Preempted = 0;   // frames that waited 0.1 ms or more for a core
    QElapsedTimer Pace;
    qint64 Next = 0;
    qint64 WaitAt = 0;
    qint64 CpuAt = 0;
    QElapsedTimer Clock;
    void Start() {
        static const double paceMs = qEnvironmentVariable("ONDEL_BENCH_PACE").toDouble();
        if (paceMs > 0) {
            if (!Pace.isValid())
                Pace.start();
            Next += qint64(paceMs * 1e6);
            const qint64 wait = Next - Pace.nsecsElapsed();
            if (wait > 0) {
                const timespec t{time_t(wait / 1'000'000'000), long(wait % 1'000'000'000)};
                nanosleep(&t, nullptr);
            }
        }
        WaitAt = RunQueueWaitNs();
        CpuAt = ThreadCpuNs();
        Clock.start();
    }
    void Stop() {
        Wall.append(Clock.nsecsElapsed() / 1e6);
        Cpu.append((ThreadCpuNs() - CpuAt) / 1e6);
        Waited.append((RunQueueWaitNs() - WaitAt) / 1e6);
        Preempted += Waited.last() >= 0.1;
    }
};

ChartScene Busy(double pitch) { return ChartScene(10000, pitch, 100, 100, 100, 2000, Size.width()); }

void Tick(ChartScene& s, int i) {
    s.Model->Candles->last().C += (i % 2 ? 1 : -1) * 0.00001;
    // The positions' live P/L moves with the price, as the terminal feeds it on every tick.
    const double last = s.Model->Candles->last().C;
    const auto revalue = [last](ondel::charting::PositionOverlay& p) {
        p.LivePnl = (last - p.OpenPrice) * p.ContractSize * p.Volume * (p.IsBuy ? 1 : -1);
    };
    if (s.Input.Position)
        revalue(*s.Input.Position);
    for (ondel::charting::PositionOverlay& p : s.Input.OtherPositions)
        revalue(p);
    s.Model->PatchLastEma();
    s.Model->PatchLastStudies();
    ++s.Input.FrameVersion;
    s.Input.StaticDirty = false;
    s.Input.NowMs += 16;
}

// `only` runs one part alone, longer, for a profiler: "tick" or "zoom" (empty: all three).
void Canvas(double pitch, qreal dpr, const QString& only = {}) {
    ChartScene s = Busy(pitch);
    ChartRenderer r;
    r.Render(s.Input, Size, dpr);
    QElapsedTimer t;
    QList<double> cross;
    FrameTimes tick, zoom;
    // ONDEL_BENCH_FRAMES=n: that many frames of the part run alone (for callgrind).
    const int frames = qEnvironmentVariableIntValue("ONDEL_BENCH_FRAMES");
    const int ticks = only == u"tick" ? (frames > 0 ? frames : 3000) : only.isEmpty() ? 300 : 0;
    const int zooms = only == u"zoom" ? (frames > 0 ? frames : 400) : only.isEmpty() ? 40 : 0;
    const int moves = only.isEmpty() ? 300 : 0;
    const qint64 tilesBefore = r.Counters().DynamicTilesDrawn;
    for (int i = 0; i < ticks; ++i) {
        Tick(s, i);
        tick.Start();
        r.Render(s.Input, Size, dpr);
        tick.Stop();
    }
    const double tilesPerTick = ticks > 0 ? double(r.Counters().DynamicTilesDrawn - tilesBefore) / ticks : 0;
    // The same ticks through a chart control holding the same candles and studies: its ApplyTick decides whether
    // the static layer is painted again, from the view the renderer last published to it, as in the terminal.
    QList<double> controlTick;
    auto series = std::make_shared<ondel::charting::CandleSeries>(s.Model->Symbol, s.Model->Tf);
    {
        QList<ondel::api::CandleRow> rows;
        for (qsizetype i = 0; i < s.Model->Candles->size(); ++i) {
            const auto& k = (*s.Model->Candles)[i];
            rows.append({s.Model->BucketStarts->at(i), k.O, k.H, k.L, k.C, 0, qint64(k.V)});
        }
        series->Load(rows);
    }
    ondel::charting::ChartControl control;
    control.SetSize(Size.width(), Size.height());
    control.SetSeries(series, s.Model->Digits);
    control.Model().SetStudies(s.Model->Studies());
    ChartFrameInput controlIn = s.Input;
    controlIn.Model = &control.Model();
    controlIn.StaticDirty = control.ConsumeDirty();
    const auto publish = [&] {
        auto [layout, hits] = ChartControlHost::HitsOf(*r.Output(), control.Model().Studies());
        control.PublishFrame(layout, std::move(hits));
    };
    r.Render(controlIn, Size, dpr);
    publish();
    const qint64 staticBefore = r.Counters().StaticRebuilds;
    for (int i = 0; i < ticks / 3; ++i) {
        const double price = series->Candles().last().C + (i % 2 ? 1 : -1) * 0.00001;
        control.ApplyTick(price, series->LastBucketStartMs(), nullptr);
        for (ondel::charting::PositionOverlay& p : controlIn.OtherPositions)
            p.LivePnl = (price - p.OpenPrice) * p.ContractSize * p.Volume * (p.IsBuy ? 1 : -1);
        ++controlIn.FrameVersion;
        controlIn.StaticDirty = control.ConsumeDirty();
        controlIn.NowMs += 16;
        t.start();
        r.Render(controlIn, Size, dpr);
        controlTick.append(t.nsecsElapsed() / 1e6);
        publish();
    }
    const qint64 controlStatic = r.Counters().StaticRebuilds - staticBefore;
    const ChartRenderCounters beforeZoom = r.Counters();
    for (int i = 0; i < zooms; ++i) {
        s.Input.Viewport.PitchPx = pitch * (i % 2 ? 1.0 : 1.1);
        s.Input.StaticDirty = true;
        ++s.Input.FrameVersion;
        zoom.Start();
        r.Render(s.Input, Size, dpr);
        zoom.Stop();
    }
    // Where a zoom's time goes, a mean per zoom: the static layer, the drawings layer, the dynamic pass.
    const auto perZoom = [&](qint64 ChartRenderCounters::*ns) { return zooms > 0 ? (r.Counters().*ns - beforeZoom.*ns) / 1e6 / zooms : 0.0; };
    const double zStatic = perZoom(&ChartRenderCounters::StaticNs), zDrawings = perZoom(&ChartRenderCounters::DrawingsNs),
                 zDynamic = perZoom(&ChartRenderCounters::DynamicNs);
    for (int i = 0; i < moves; ++i) {
        s.Input.Hover = QPointF(200 + (i * 7) % 1200, 100 + (i * 3) % 600);
        t.start();
        r.RenderOverlay(s.Input, Size, dpr);
        cross.append(t.nsecsElapsed() / 1e6);
    }
    const Figures a = Of(tick.Wall), b = Of(zoom.Wall), c = Of(cross), d = Of(controlTick), aCpu = Of(tick.Cpu), bCpu = Of(zoom.Cpu);
    std::printf("canvas  pitch %-3g scale %g | tick as the control marks it %.2f / %.2f ms (static rebuilt %lld of %lld)\n",
                pitch, dpr, d.Median, d.P99, static_cast<long long>(controlStatic), static_cast<long long>(controlTick.size()));
    std::printf("canvas  pitch %-3g scale %g | tick %.2f / %.2f ms (%.0f tiles drawn) | zoom %.2f / %.2f ms (mean: static %.2f, drawings %.2f, dynamic %.2f) | crosshair %.3f / %.3f ms | layers rebuilt: static %lld, drawings %lld\n",
                pitch, dpr, a.Median, a.P99, tilesPerTick, b.Median, b.P99, zStatic, zDrawings, zDynamic, c.Median, c.P99,
                static_cast<long long>(r.Counters().StaticRebuilds), static_cast<long long>(r.Counters().DrawingsRebuilds));
    // The wall times against this thread's CPU time: a p99 that grows only in the wall time is the machine's
    // (preemption), one that grows in both is the frame's own work (or its memory traffic).
    const Figures aWait = Of(tick.Waited), bWait = Of(zoom.Waited);
    std::printf("canvas  pitch %-3g scale %g | this thread's cpu: tick %.2f / %.2f ms, zoom %.2f / %.2f ms | waited for a core: tick %.2f / %.2f ms "
                "(%d of %lld frames 0.1 ms or more), zoom %.2f / %.2f ms (%d of %lld)\n",
                pitch, dpr, aCpu.Median, aCpu.P99, bCpu.Median, bCpu.P99, aWait.Median, aWait.P99, tick.Preempted,
                static_cast<long long>(tick.Wall.size()), bWait.Median, bWait.P99, zoom.Preempted, static_cast<long long>(zoom.Wall.size()));
}

class BenchLogic : public ChartHostLogic {
public:
    ChartScene* Scene = nullptr;
    ChartFrameInput TakeFrame(QSizeF, bool) override {
        ChartFrameInput copy = Scene->Input;
        Scene->Input.StaticDirty = false;
        return copy;
    }
    void FramePainted(const ChartFrameOutputPtr&) override {}
    bool OnPointer(const ChartPointerInput&) override { return true; }
    bool OnKey(const ChartKeyInput&) override { return true; }
    void OnResized(QSizeF) override { Scene->Input.StaticDirty = true; }
};

// The thread's CPU time in nanoseconds (the basic render loop runs every phase of a frame on this thread).
qint64 WindowThreadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Timestamps of one frame's phases, wall and thread CPU: the update request that starts it, polish (up to
// beforeSynchronizing), sync (the host item paints the frame through the renderer and updates its nodes), render
// (the software scene-graph renderer draws the changed nodes into the window's backing store) and swap (the flush).
struct WindowFrameClock : QObject {
    QElapsedTimer Clock;
    struct Stamp {
        qint64 Wall = 0, Cpu = 0;
    };
    Stamp Requested, Begun, SyncBegun, Synced, RenderBegun, Rendered, Swapped;
    bool Done = false;
    Stamp Now() const { return {Clock.nsecsElapsed(), WindowThreadCpuNs()}; }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest)
            Begun = Now();
        return false;
    }
};

void Window(double pitch) {
    ChartScene s = Busy(pitch);
    BenchLogic logic;
    logic.Scene = &s;
    QQuickWindow window;
    window.resize(Size.toSize());
    auto* host = new ChartHostItem(window.contentItem());
    host->setSize(Size);
    host->SetLogic(&logic);
    WindowFrameClock fc;
    window.installEventFilter(&fc);
    QObject::connect(&window, &QQuickWindow::beforeSynchronizing, [&] { fc.SyncBegun = fc.Now(); });
    QObject::connect(&window, &QQuickWindow::afterSynchronizing, [&] { fc.Synced = fc.Now(); });
    QObject::connect(&window, &QQuickWindow::beforeRendering, [&] { fc.RenderBegun = fc.Now(); });
    QObject::connect(&window, &QQuickWindow::afterRendering, [&] { fc.Rendered = fc.Now(); });
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
        fc.Swapped = fc.Now();
        fc.Done = true;
    });
    const auto waitFrame = [&] {
        fc.Done = false;
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        guard.start(2000);
        // Blocks until an event comes (with a time limit, Qt would poll without sleeping and the wait would burn CPU).
        while (!fc.Done && guard.isActive())
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        return fc.Done;
    };
    fc.Clock.start();
    window.show();
    for (int i = 0; i < 10; ++i) {
        host->RequestFrame();
        waitFrame();
    }
    struct Phases {
        QList<double> WallSync, WallFrame, Wait, WaitCpu, Polish, Sync, Render, Swap, Work, WorkCpu, Ahead;
        qint64 AheadFrames = 0;
        void Add(const WindowFrameClock& c, const ChartRenderCounters& before, const ChartRenderCounters& after) {
            const qint64 waited = after.AheadWaitNs - before.AheadWaitNs;
            AheadFrames += after.AheadFrames - before.AheadFrames;
            const auto ms = [](qint64 ns) { return ns / 1e6; };
            WallSync.append(ms(c.Synced.Wall - c.Requested.Wall));
            WallFrame.append(ms(c.Swapped.Wall - c.Requested.Wall));
            Wait.append(ms(c.Begun.Wall - c.Requested.Wall));
            WaitCpu.append(ms(c.Begun.Cpu - c.Requested.Cpu));
            Polish.append(ms(c.SyncBegun.Wall - c.Begun.Wall));
            Sync.append(ms(c.Synced.Wall - c.SyncBegun.Wall));
            Render.append(ms(c.Rendered.Wall - c.RenderBegun.Wall));
            Swap.append(ms(c.Swapped.Wall - c.Rendered.Wall));
            Work.append(ms(c.Swapped.Wall - c.Begun.Wall + waited));
            WorkCpu.append(ms(c.Swapped.Cpu - c.Begun.Cpu));
            Ahead.append(ms(waited));
        }
    };
    // ONDEL_BENCH_DUMP=folder: the window as shown after some ticks and pointer moves, as PNG files to compare
    // between builds (the times are then not the product's).
    const QString dump = qEnvironmentVariable("ONDEL_BENCH_DUMP");
    const auto dumpShown = [&](const char* what, int i) {
        if (!dump.isEmpty() && (i < 4 || i % 37 == 0))
            window.grabWindow().save(QStringLiteral("%1/%2-%3-%4.png").arg(dump).arg(pitch).arg(QLatin1String(what)).arg(i));
    };
    // 300 ticks, each waited for until swapped (with `rebuild`, each one rebuilds the static layer); the pieces handed
    // over per frame.
    const auto ticks = [&](Phases& into, const char* what, bool rebuild = false) {
        const qint64 before = host->Uploads();
        for (int i = 0; i < 300; ++i) {
            Tick(s, i);
            s.Input.StaticDirty = rebuild;
            const ChartRenderCounters before = host->Counters();
            fc.Requested = fc.Now();
            host->RequestFrame();
            if (!waitFrame())
                break;
            into.Add(fc, before, host->Counters());
            dumpShown(what, i);
        }
        return double(host->Uploads() - before) / std::max<qsizetype>(1, into.Work.size());
    };
    Phases tick, cross;
    const double tickUploads = ticks(tick, "tick");
    qint64 uploads = host->Uploads();
    uploads = host->Uploads();
    for (int i = 0; i < 300; ++i) {
        s.Input.Hover = QPointF(200 + (i * 7) % 1200, 100 + (i * 3) % 600);
        const ChartRenderCounters before = host->Counters();
        fc.Requested = fc.Now();
        host->RequestCrosshair();
        if (!waitFrame())
            break;
        cross.Add(fc, before, host->Counters());
        dumpShown("cross", i);
    }
    const double crossUploads = double(host->Uploads() - uploads) / std::max<qsizetype>(1, cross.Work.size());
    // Ticks under the crosshair (the pointer rests on the chart): each frame paints the crosshair over the new frame.
    Phases tickCross;
    const double tickCrossUploads = ticks(tickCross, "tickcross");
    // Ticks that rebuild the static layer, as on a chart whose price range moves with every tick: the whole window is
    // shown anew each time.
    s.Input.Hover.reset();
    Phases tickStatic;
    const double tickStaticUploads = ticks(tickStatic, "tickstatic", true);
    const auto show = [](const char* what, const Phases& p, double uploadsPer) {
        const Figures work = Of(p.Work), cpu = Of(p.WorkCpu), sync = Of(p.Sync), render = Of(p.Render), polish = Of(p.Polish),
                      swap = Of(p.Swap), wait = Of(p.Wait), waitCpu = Of(p.WaitCpu), wall = Of(p.WallFrame), wallSync = Of(p.WallSync),
                      ahead = Of(p.Ahead);
        std::printf("  %-10s sync + render %.2f / %.2f ms (cpu %.2f / %.2f) = polish %.2f / %.2f, sync %.2f / %.2f, render %.2f / %.2f, "
                    "swap %.2f / %.2f, waited for the paint ahead %.2f / %.2f (%lld of %lld frames painted ahead) | %.1f uploads | "
                    "wall from the request: sync %.2f / %.2f, frame %.2f / %.2f, of it the wait %.2f / %.2f (cpu %.2f / %.2f)\n",
                    what, work.Median, work.P99, cpu.Median, cpu.P99, polish.Median, polish.P99, sync.Median, sync.P99,
                    render.Median, render.P99, swap.Median, swap.P99, ahead.Median, ahead.P99, static_cast<long long>(p.AheadFrames),
                    static_cast<long long>(p.Work.size()), uploadsPer, wallSync.Median, wallSync.P99, wall.Median, wall.P99,
                    wait.Median, wait.P99, waitCpu.Median, waitCpu.P99);
    };
    std::printf("window  pitch %-3g scale %g | texture uploads %lld\n", pitch, window.effectiveDevicePixelRatio(),
                static_cast<long long>(host->Uploads()));
    show("tick", tick, tickUploads);
    show("crosshair", cross, crossUploads);
    show("tick+xhair", tickCross, tickCrossUploads);
    show("tick+static", tickStatic, tickStaticUploads);
    host->SetLogic(nullptr);
}

// The chart control in the real window (1600 × 900, 10,000 candles, EMA, BOLL, RSI, 50 positions, 20 pending
// orders, 300 drawings): a stop-loss line dragged for 2 s by the mouse, a move every 16 ms; each move's time until
// its frame is on screen. Goal p99 ≤ 16 ms.
void ControlDrag() {
    using namespace ondel::charting;
    QQuickWindow window;
    window.resize(Size.toSize());
    auto* item = new ChartControlItem(window.contentItem());
    item->setSize(Size);
    ChartControl& chart = item->Control();
    QObject::connect(&chart, &ChartControl::CloseRequested, &window, [](const ChartCloseRequest&) {});
    QObject::connect(&chart, &ChartControl::PositionLegDragCommitted, &window, [](auto&&...) {});
    // The primary position's stop-loss lies inside the shown range: the last close is about 1.1.
    const auto primary = ondel::bench::FeedBusyChart(chart, 1.1005, 1.098, 1.102);

    QElapsedTimer clock;
    qint64 swapped = 0;
    bool done = false;
    // A frame that only redraws the crosshair leaves the line where it was: a move's frame is the first one swapped
    // after a frame was composed.
    qint64 buildsBefore = -1;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] {
        if (buildsBefore >= 0 && item->Counters().Builds <= buildsBefore)
            return;
        swapped = clock.nsecsElapsed();
        done = true;
    });
    const auto runUntil = [&](const std::function<bool()>& stop, int ms) {
        QEventLoop loop;
        QElapsedTimer guard;
        guard.start();
        while (!stop() && guard.elapsed() < ms)
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 1);
        return stop();
    };
    clock.start();
    window.show();
    runUntil([&] { return chart.Layout().MainH > 0; }, 5000);
    for (int i = 0; i < 5; ++i) {
        done = false;
        item->RequestFrame();
        runUntil([&] { return done; }, 2000);
    }
    const QPoint sl(700, int(std::lround(chart.YForPrice(*primary->SlPrice))));
    QTest::mouseMove(&window, sl);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, sl);
    QTest::qWait(400);
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, sl);
    if (chart.Dragging() != ChartControl::DragHandle::StopLoss) {
        std::printf("control drag: no stop-loss drag started\n");
        return;
    }
    QList<double> frames;
    const qint64 begin = clock.nsecsElapsed();
    for (int i = 0; i < 125; ++i) {
        runUntil([&] { return clock.nsecsElapsed() - begin >= qint64(i) * 16'000'000; }, 100);
        done = false;
        buildsBefore = item->Counters().Builds;
        const qint64 start = clock.nsecsElapsed();
        // Up and down by 2 px a move: every move changes the dragged price.
        QTest::mouseMove(&window, sl + QPoint(0, std::abs((i * 2) % 120 - 60) - 30));
        if (!runUntil([&] { return done; }, 1000))
            continue;
        frames.append((swapped - start) / 1e6);
        if (qEnvironmentVariableIsSet("ONDEL_BENCH_TRACE"))
            std::printf("  move %d: %.2f ms, static %lld drawings %lld\n", i, frames.last(),
                        static_cast<long long>(item->Counters().StaticRebuilds), static_cast<long long>(item->Counters().DrawingsRebuilds));
    }
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, sl);
    const Figures f = Of(frames);
    std::printf("control drag 2 s in the window, scale %g | move to frame on screen %.2f / %.2f ms over %lld frames\n",
                window.effectiveDevicePixelRatio(), f.Median, f.P99, static_cast<long long>(frames.size()));
}

}  // namespace

int main(int argc, char** argv) {
    // Before anything starts a thread: the load process is forked from this one.
    const int loadCores = ondel::bench::RequestedLoad();
    std::optional<ondel::bench::MachineLoad> load;
    if (loadCores != 0)
        load.emplace(loadCores);
    // The load average lags by a minute: it is shown again at the end.
    struct AtEnd {
        ~AtEnd() { std::printf("load average at the end %s\n", ondel::bench::LoadAverage().c_str()); }
    } atEnd;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QSG_RENDER_LOOP", "basic");
    QGuiApplication app(argc, argv);
    ondel::ui::UiFonts::Register();
    std::printf("Chart frame 1600 x 900: 10,000 candles, EMA, BOLL, RSI, volume, 100 positions with SL/TP, 100 pending, "
                "100 drawings, 2,000 history trades (median / p99)\n");
    std::printf("%s | load average %s\n", load ? load->Describe().c_str() : "load: none", ondel::bench::LoadAverage().c_str());
    // One part alone, for a profiler: the drag with each move's time, the window at pitch 7 (ONDEL_BENCH_WINDOW=7;
    // =2: at pitch 2), or the canvas at pitch 7 and scale 1 (ONDEL_BENCH_CANVAS=tick or zoom: that part alone, ten
    // times as long; ONDEL_BENCH_SCALE=2: at scale 2; ONDEL_BENCH_PITCH=2: at pitch 2; ONDEL_BENCH_FRAMES=n: n
    // frames; ONDEL_BENCH_PACE=ms: a frame every ms, sleeping in between). Instructions per frame under callgrind:
    // the difference of two runs of n and 2n frames, over the frames between them.
    if (qEnvironmentVariableIsSet("ONDEL_BENCH_TRACE")) {
        ControlDrag();
        return 0;
    }
    if (qEnvironmentVariableIsSet("ONDEL_BENCH_WINDOW")) {
        Window(qEnvironmentVariableIntValue("ONDEL_BENCH_WINDOW") == 2 ? 2 : 7);
        return 0;
    }
    if (qEnvironmentVariableIsSet("ONDEL_BENCH_CANVAS")) {
        const QString part = qEnvironmentVariable("ONDEL_BENCH_CANVAS");
        const qreal scale = qEnvironmentVariableIsSet("ONDEL_BENCH_SCALE") ? qEnvironmentVariable("ONDEL_BENCH_SCALE").toDouble() : 1.0;
        const double pitch = qEnvironmentVariableIsSet("ONDEL_BENCH_PITCH") ? qEnvironmentVariable("ONDEL_BENCH_PITCH").toDouble() : 7.0;
        Canvas(pitch > 0 ? pitch : 7.0, scale > 0 ? scale : 1.0, part == u"tick" || part == u"zoom" ? part : QString());
        return 0;
    }
    for (const qreal dpr : {1.0, 2.0})
        for (const double pitch : {7.0, 2.0})
            Canvas(pitch, dpr);
    for (const double pitch : {7.0, 2.0})
        Window(pitch);
    ControlDrag();
    return 0;
}
