#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <utility>

namespace ondel::settings {
class TerminalSettings;
}

namespace ondel::app {

// What the performance probes read of a terminal service once a second.
class PerfSource {
public:
    virtual ~PerfSource() = default;
    virtual std::pair<qint64, qint64> TickCounters() const = 0;  // received, applied
    virtual qint64 PanelRecomputes() const = 0;
    virtual int PendingTickCount() const = 0;
    virtual qint64 TickRepaints() const = 0;
};

// The UI-thread probes of one terminal service: a 50 ms lateness timer ("stall" records) and a 1 s counter
// of ticks, panel recomputes and repaints with a posted-job wait probe ("ticks" and "queue" records).
class PerfProbes : public QObject {
    Q_OBJECT
public:
    explicit PerfProbes(const PerfSource& source, QObject* parent = nullptr);
    void Sync();
    void OnStall();
    void OnSecond();
    bool Running() const { return _stall.isActive(); }
    const PerfSource& Source() const { return _source; }

    // Lateness of a 50 ms tick that gives a record: over 100 ms and under 60 s.
    static bool IsStall(double lateMs) { return lateMs > 100 && lateMs < 60000; }

private:
    const PerfSource& _source;
    QTimer _stall;
    QTimer _second;
    QElapsedTimer _clock;
    qint64 _expected = 0;
    std::pair<qint64, qint64> _lastTicks{0, 0};
    qint64 _lastPanels = 0;
    qint64 _lastRepaints = 0;
};

// The terminal's side of diagnostics: software rendering, the renderer line, and the performance log's
// switch (launch argument, or the settings' switch that stays on for 48 hours across restarts).
class PerfMonitor {
public:
    static QStringList LaunchArgs;
    static QString LastRenderer;

    static bool SoftwareRenderingRequested();
    // Whether an OpenGL renderer string names a GPU that is the CPU itself (llvmpipe, softpipe and the like), or no
    // GPU at all (empty).
    static bool IsSoftwareGpu(const QString& renderer);
    // What the machine tells of its OpenGL without a context: read before the first window, in microseconds.
    struct GraphicsFacts {
        bool QtDrawsWithOpenGl = true;  // Qt Quick's own backend here is OpenGL (not Direct3D, Metal)
        bool GpuDevice = true;          // a GPU's device node exists (DRM, NVIDIA, WSL)
        bool DirectRendering = true;    // the display lets a client draw on that GPU (X: DRI3, DRI2 or NVIDIA's GLX)
    };
    // What the facts decide: software, Qt's own choice, or only an OpenGL context can tell.
    enum class RendererVerdict { Software, QtsChoice, AskOpenGl };
    static RendererVerdict Verdict(const GraphicsFacts& facts);
    static GraphicsFacts ReadGraphicsFacts();
    // Picks Qt Quick's scene graph before the first window is made (needs the application object): the software one
    // when it is requested or the only GPU is a software one, Qt's own choice otherwise. True when software was picked.
    static bool ChooseRenderer();
    static QString DescribeRenderer();
    // The adapter as OpenGL names it, once a context was made (the renderer probe or the scene graph's own); empty
    // before that and where none is.
    static QString GpuName();
    // The scene graph's OpenGL context, current on the calling thread, names the adapter.
    static void NoteGpuFromCurrentContext();
    // The render probe's verdict once the first frame was drawn.
    static void ReportRenderProbe(bool gpu);
    static void LogRenderer();
    static void LogRendererNow();
    static void WriteStartupRecord();
    static void Configure(settings::TerminalSettings& settings);
    static void SetDiagnostics(settings::TerminalSettings& settings, bool on);
    static void Attach(const PerfSource& source);
    static void Detach();
    // A service that goes away takes its probes and its settings with it, unless a newer one replaced them.
    static void Release(const PerfSource& source, settings::TerminalSettings& settings);
    static PerfProbes* Probes();
    static QString PerfFolder();
};

}  // namespace ondel::app
