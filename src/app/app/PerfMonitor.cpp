/*
 * Picks Qt Quick's renderer before the first window, reports what it turned out to be, and runs
 * the performance log's switch and probes. ChooseRenderer weighs explicit requests, then device
 * facts, and only then makes an OpenGL context. The render probe's result and the adapter's name
 * arrive in file-level state, which DescribeRenderer turns into text for the log line and startup
 * record. Configure restores the switch from the settings and SetDiagnostics changes it; both keep
 * a settings pointer for the auto-off job until Release clears it. Attach creates the PerfProbes
 * object, whose timers follow the log's state through Sync.
 */
#include "app/app/PerfMonitor.h"

#include "app/app/App.h"
#include "shared/client/BrandStore.h"
#include "shared/client/ClientIdentity.h"
#include "shared/diagnostics/PerfLog.h"
#include "shared/diagnostics/UiQueue.h"
#include "shared/settings/TerminalSettings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSysInfo>
#include <QThread>

#include <cstdio>

#include <atomic>
#include <mutex>
#include <optional>

#include <dirent.h>
#include <unistd.h>

#ifdef ONDEL_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace ondel::app {

QStringList PerfMonitor::LaunchArgs;
QString PerfMonitor::LastRenderer;

namespace {

// Written by the render thread, read on the UI thread: 0 not reported, 1 GPU, 2 software.
std::atomic<int> renderProbe{0};
// True while LogRenderer has been asked for a line that must wait for the render probe;
// ReportRenderProbe takes the flag and posts the line.
std::atomic<bool> rendererPending{false};
// Not owned: Configure and SetDiagnostics set it, and Release must clear it before those settings
// are destroyed.
settings::TerminalSettings* lastSettings = nullptr;
// The probes are a child of the application object; QPointer turns null when they are deleted, by
// Detach or by that parent.
QPointer<PerfProbes> probes;
// Set by the renderer probe on the UI thread or by the scene graph on its render thread.
std::mutex gpuNameGate;
QString gpuName;

void NoteGpuName(const QString& name) {
    std::lock_guard lock(gpuNameGate);
    gpuName = name;
}

// Empty when no context is current on the calling thread, since a context is current per thread.
QString CurrentGlRenderer() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return {};
    const auto* text = context->functions()->glGetString(GL_RENDERER);
    return text ? QString::fromLatin1(reinterpret_cast<const char*>(text)) : QString();
}

// The renderer of a throwaway context; none when no context or surface can be made.
std::optional<QString> ProbeOpenGl() {
    QOpenGLContext context;
    if (!context.create())
        return std::nullopt;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return std::nullopt;
    const QString renderer = CurrentGlRenderer();
    context.doneCurrent();
    return renderer;
}

// A 3D-capable DRM driver has a render node; NVIDIA's own driver and WSL's GPU bridge have devices of their own.
bool HasGpuDevice(bool& wslGpu) {
    wslGpu = access("/dev/dxg", F_OK) == 0;
    if (wslGpu || access("/dev/nvidiactl", F_OK) == 0)
        return true;
    DIR* dri = opendir("/dev/dri");
    if (!dri)
        return false;
    bool render = false;
    while (const dirent* entry = readdir(dri))
        if (qstrncmp(entry->d_name, "renderD", 7) == 0) {
            render = true;
            break;
        }
    closedir(dri);
    return render;
}

// An X server without DRI3, DRI2 or NVIDIA's GLX leaves OpenGL to the CPU (indirect GLX cannot run Qt Quick).
// Another display system: only a context tells.
bool DisplayRendersDirect() {
#ifdef ONDEL_HAVE_X11
    if (QGuiApplication::platformName() != u"xcb")
        return true;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return true;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (XQueryExtension(display, name, &opcode, &event, &error))
            return true;
    }
    return false;
#else
    return true;
#endif
}

// Counts all physical memory, not what is free: 4194304 pages of 4096 bytes give 16384. The page
// count is widened before the multiplication so the product is computed in 64 bits; a failed query
// gives 0.
qint64 AvailableRamMb() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? qint64(pages) * size / 1048576 : 0;
}

void SwitchOff(settings::TerminalSettings& s) {
    s.Diagnostics = false;
    s.DiagnosticsSince.clear();
    s.Save();
}

}  // namespace

QString PerfMonitor::PerfFolder() { return client::AppDataFolder::FilePath(QStringLiteral("perf")); }

bool PerfMonitor::SoftwareRenderingRequested() {
    // The environment is asked first, so a match needs no settings load. Settings that cannot be
    // loaded count as no request, which keeps the start going.
    if (qEnvironmentVariable("ONDEL_SOFTWARE_RENDERING") == u"1" ||
        qEnvironmentVariable("ONDEL_RENDER").compare(u"software", Qt::CaseInsensitive) == 0)
        return true;
    try {
        return settings::TerminalSettings::Load().SoftwareRendering;
    } catch (...) {
        return false;
    }
}

bool PerfMonitor::IsSoftwareGpu(const QString& renderer) {
    static const char* const software[] = {"llvmpipe", "softpipe", "software rasterizer", "swrast", "lavapipe",
                                           "basic render driver"};
    if (renderer.trimmed().isEmpty())
        return true;
    for (const char* name : software)
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    return false;
}

PerfMonitor::RendererVerdict PerfMonitor::Verdict(const GraphicsFacts& f) {
    // An OpenGL probe says nothing of the Direct3D or Metal that Qt draws with there.
    if (!f.QtDrawsWithOpenGl)
        return RendererVerdict::QtsChoice;
    if (!f.GpuDevice || !f.DirectRendering)
        return RendererVerdict::Software;
    return RendererVerdict::AskOpenGl;
}

PerfMonitor::GraphicsFacts PerfMonitor::ReadGraphicsFacts() {
    GraphicsFacts f;
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    // The other two facts keep their default of true; Verdict does not look at them once this one
    // is false.
    f.QtDrawsWithOpenGl = false;
#elif defined(Q_OS_LINUX)
    bool wslGpu = false;
    // Must come before the next step: it also fills wslGpu, which spares WSL the display check.
    f.GpuDevice = HasGpuDevice(wslGpu);
    // WSL draws through its GPU bridge without direct rendering.
    f.DirectRendering = f.GpuDevice && (wslGpu || DisplayRendersDirect());
#endif
    return f;
}

bool PerfMonitor::ChooseRenderer() {
    // On a GPU that is the CPU, OpenGL repaints the whole window for every frame (a core for a scrolling tape); the
    // software scene graph repaints only the areas that changed.
    const auto software = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    };
    // An explicit request comes first and so wins over Qt's own backend variables below.
    if (SoftwareRenderingRequested())
        return software();
    // A backend named to Qt itself stays.
    if (!qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") || !qEnvironmentVariableIsEmpty("QSG_RHI_BACKEND"))
        return false;
    switch (Verdict(ReadGraphicsFacts())) {
    case RendererVerdict::Software: return software();
    case RendererVerdict::QtsChoice: return false;
    case RendererVerdict::AskOpenGl: break;
    }
    // Only a context names the adapter. None made: OpenGL, which Qt Quick would draw with here, cannot start.
    const std::optional<QString> renderer = ProbeOpenGl();
    // Noted even when the name leads to software rendering, so the log can still tell which
    // adapter was turned down.
    if (renderer)
        NoteGpuName(*renderer);
    // An empty name counts as a software GPU here, so a context that cannot name its adapter ends
    // in the software scene graph too.
    if (renderer && !IsSoftwareGpu(*renderer))
        return false;
    return software();
}

QString PerfMonitor::DescribeRenderer() {
    if (SoftwareRenderingRequested())
        return QStringLiteral("Software (CPU)");
    if (renderProbe == 0)
        return QStringLiteral("pending");
    if (renderProbe != 1)
        return QStringLiteral("Software (CPU, GPU not available)");
    // The API the scene graph draws with here, and the adapter as its driver names it.
    QString api;
    switch (QQuickWindow::graphicsApi()) {
    case QSGRendererInterface::OpenGL: api = QStringLiteral("OpenGL"); break;
    case QSGRendererInterface::Vulkan: api = QStringLiteral("Vulkan"); break;
    case QSGRendererInterface::Direct3D11: api = QStringLiteral("Direct3D 11"); break;
    case QSGRendererInterface::Metal: api = QStringLiteral("Metal"); break;
    default: api = QStringLiteral("OpenGL"); break;
    }
    // Without a known adapter the text is just "GPU (Vulkan)"; with one, the name follows after a
    // colon.
    const QString adapter = GpuName();
    return QStringLiteral("GPU (") + api + (adapter.isEmpty() ? QString() : QStringLiteral(": ") + adapter) +
           QLatin1Char(')');
}

QString PerfMonitor::GpuName() {
    std::lock_guard lock(gpuNameGate);
    return gpuName;
}

void PerfMonitor::NoteGpuFromCurrentContext() {
    if (const QString renderer = CurrentGlRenderer(); !renderer.isEmpty())
        NoteGpuName(renderer);
}

void PerfMonitor::ReportRenderProbe(bool gpu) {
    // Stored before the pending flag is taken, so the posted line finds a result instead of
    // "pending". The exchange lets one request give one line, and the post moves the work off the
    // render thread.
    renderProbe = gpu ? 1 : 2;
    if (rendererPending.exchange(false))
        diagnostics::UiQueue::Post([] { LogRendererNow(); });
}

void PerfMonitor::LogRenderer() {
    if (renderProbe != 0 || SoftwareRenderingRequested())
        LogRendererNow();
    else
        rendererPending = true;
}

void PerfMonitor::LogRendererNow() {
    LastRenderer = DescribeRenderer();
    const bool software = SoftwareRenderingRequested();
    const QString chosen = software ? QStringLiteral(" (software rendering chosen)") : QString();
    // With a settings folder named in the environment the error log is left alone; the line still
    // goes to stderr. A failing error log must not stop the startup record either.
    if (qEnvironmentVariable("ONDEL_SETTINGS_DIR").isEmpty()) {
        try {
            App::ErrorLog(QStringLiteral("startup: renderer ") + LastRenderer + chosen + QStringLiteral(", gpu ") +
                          GpuName());
        } catch (...) {
        }
    }
    std::fprintf(stderr, "renderer: %s%s\n", qPrintable(LastRenderer), qPrintable(chosen));
    WriteStartupRecord();
}

void PerfMonitor::WriteStartupRecord() {
    if (!diagnostics::PerfLog::Enabled())
        return;
    // LastRenderer is empty until LogRendererNow has run, so an earlier record describes the
    // renderer afresh.
    diagnostics::PerfLog::Startup(LastRenderer.isEmpty() ? DescribeRenderer() : LastRenderer, GpuName(),
                                  QThread::idealThreadCount(), AvailableRamMb(), QSysInfo::prettyProductName(),
                                  client::ClientIdentity::BuildId());
}

void PerfMonitor::Configure(settings::TerminalSettings& s) {
    lastSettings = &s;
    diagnostics::PerfLog::SetAutoOffHandler([] {
        // Settings and timers are touched in a posted job, not in the handler itself. The job
        // reads both pointers when it runs, because Release or Detach may have cleared them since.
        diagnostics::UiQueue::Post([] {
            if (!lastSettings)
                return;
            SwitchOff(*lastSettings);
            if (probes)
                probes->Sync();
        });
    });
    // A launch request starts the log without a stored start time and leaves the saved switch as
    // it is.
    if (diagnostics::PerfLog::RequestedByLaunch(LaunchArgs)) {
        diagnostics::PerfLog::Start(PerfFolder());
        return;
    }
    if (!s.Diagnostics)
        return;
    QDateTime since = QDateTime::fromString(s.DiagnosticsSince, Qt::ISODateWithMs);
    // A stored time with no zone is parsed as local time but means UTC here: 10:00:00 stays
    // 10:00:00 UTC instead of shifting by the machine's offset.
    if (since.isValid() && since.timeSpec() == Qt::LocalTime && !s.DiagnosticsSince.contains(u'+') &&
        !s.DiagnosticsSince.endsWith(u'Z'))
        since.setTimeSpec(Qt::UTC);
    if (since.isValid() && diagnostics::PerfLog::Start(PerfFolder(), since.toUTC()))
        return;
    // Reached when the stored time is unreadable or Start refuses it; the switch is saved as off
    // so the next start does not try again.
    SwitchOff(s);
}

void PerfMonitor::SetDiagnostics(settings::TerminalSettings& s, bool on) {
    lastSettings = &s;
    // Both must agree: a switch that is on while the log has stopped still goes through and starts
    // it again.
    if (on == s.Diagnostics && on == diagnostics::PerfLog::Enabled())
        return;
    s.Diagnostics = on;
    // Literal zeros pad the milliseconds to seven digits, as in 12.3450000+00:00; the explicit
    // offset keeps Configure from taking the time for a zoneless one.
    s.DiagnosticsSince = on ? QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz0000+00:00"))
                            : QString();
    if (on) {
        diagnostics::PerfLog::Start(PerfFolder());
        // Has to follow Start, as no record is written while the log is off.
        WriteStartupRecord();
    } else {
        diagnostics::PerfLog::Stop();
    }
    if (probes)
        probes->Sync();
}

void PerfMonitor::Attach(const PerfSource& source) {
    // Removes earlier probes first, so two sets never write records side by side.
    Detach();
    probes = new PerfProbes(source, QCoreApplication::instance());
    probes->Sync();
}

void PerfMonitor::Detach() {
    if (probes)
        delete probes.data();
}

void PerfMonitor::Release(const PerfSource& source, settings::TerminalSettings& s) {
    // Compared by address, so a service going away late does not delete its successor's probes.
    // PerfProbes holds the source by reference, which is why this must run before the source is
    // destroyed.
    if (probes && &probes->Source() == &source)
        Detach();
    if (lastSettings == &s)
        lastSettings = nullptr;
}

PerfProbes* PerfMonitor::Probes() { return probes.data(); }

PerfProbes::PerfProbes(const PerfSource& source, QObject* parent) : QObject(parent), _source(source) {
    _clock.start();
    _stall.setInterval(50);
    _stall.setTimerType(Qt::PreciseTimer);
    _second.setInterval(1000);
    connect(&_stall, &QTimer::timeout, this, &PerfProbes::OnStall);
    connect(&_second, &QTimer::timeout, this, &PerfProbes::OnSecond);
}

// Brings the timers in line with the log and can be called repeatedly: a running timer keeps its
// baseline.
void PerfProbes::Sync() {
    if (!diagnostics::PerfLog::Enabled()) {
        _stall.stop();
        _second.stop();
        return;
    }
    if (!_stall.isActive()) {
        _expected = _clock.elapsed() + 50;
        _stall.start();
    }
    if (!_second.isActive()) {
        // Fresh baselines keep counts gathered while the log was off out of the first record.
        _lastTicks = _source.TickCounters();
        _lastPanels = _source.PanelRecomputes();
        _lastRepaints = _source.TickRepaints();
        _second.start();
    }
}

void PerfProbes::OnStall() {
    const qint64 now = _clock.elapsed();
    const double lateMs = double(now - _expected);
    // Counted from now, not from the missed deadline: a tick due at 1050 that comes at 1200 is 150
    // ms late and recorded, and the next is due at 1250, so one stall is not reported again.
    _expected = now + 50;
    if (IsStall(lateMs))
        diagnostics::PerfLog::Stall(lateMs);
}

void PerfProbes::OnSecond() {
    if (!diagnostics::PerfLog::Enabled()) {
        // The log can stop without a call to Sync, so the timers are stopped here at the next
        // second.
        Sync();
        return;
    }
    const auto ticks = _source.TickCounters();
    const qint64 panels = _source.PanelRecomputes();
    const qint64 repaints = _source.TickRepaints();
    diagnostics::PerfLog::Ticks(ticks.first - _lastTicks.first, ticks.second - _lastTicks.second, panels - _lastPanels,
                                repaints - _lastRepaints);
    _lastTicks = ticks;
    _lastPanels = panels;
    _lastRepaints = repaints;
    // Read before the probe's own job is posted, so that job is not part of the depth.
    const int depth = diagnostics::UiQueue::Depth();
    const qint64 posted = _clock.elapsed();
    // Detach may delete the probes while the job waits; the guarded pointer then makes it do
    // nothing.
    QPointer<PerfProbes> self(this);
    diagnostics::UiQueue::Post([self, depth, posted] {
        if (self)
            diagnostics::PerfLog::Queue(depth, double(self->_clock.elapsed() - posted), self->_source.PendingTickCount());
    }, Qt::HighEventPriority);
}

}  // namespace ondel::app
