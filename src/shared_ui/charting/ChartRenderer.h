#pragma once

#include "shared_ui/charting/ChartFrameInput.h"
#include "shared_ui/charting/ChartFrameOutput.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ondel::chartui {

struct ChartCanvasCall;
struct ChartFrame;
class ChartPainter;

// Counters of one chart's renderer, for tests, benchmarks and the performance monitor.
struct ChartRenderCounters {
    qint64 StaticRebuilds = 0;     // static layer painted
    qint64 DrawingsRebuilds = 0;   // drawings layer painted
    qint64 Builds = 0;             // frames composed (the dynamic pass painted)
    qint64 Hits = 0;               // frames served from the retained layers
    qint64 OverlayPaints = 0;      // crosshair overlays painted
    qint64 DynamicTilesDrawn = 0;  // dynamic layer tiles drawn (the others kept what they held)
    qint64 ParallelRebuilds = 0;   // static layers painted on the worker while this thread painted the other layers
    // Time spent, summed over the frames, in nanoseconds: painting the static layer, painting the drawings layer,
    // and the dynamic pass with the compare and copy of its tiles.
    qint64 StaticNs = 0;
    qint64 DrawingsNs = 0;
    qint64 DynamicNs = 0;
    // Filled by the host item: frames shown as painted ahead on its worker, and the time the UI thread waited for
    // such paints (nanoseconds).
    qint64 AheadFrames = 0;
    qint64 AheadWaitNs = 0;
};

// One layer of a frame in device pixels, transparent where nothing was painted. Revision grows whenever
// any pixel may have changed; Dirty lists the tiles (device pixels) whose pixels the last change altered,
// so that a host uploads only those.
struct ChartLayer {
    QImage Image;
    qint64 Revision = 0;
    QList<QRect> Dirty;
    bool Whole = true;   // the last change may have touched every pixel (a new image)
};

// One piece of the crosshair overlay: a small image laid at a rectangle in control units.
struct ChartOverlayPiece {
    QRectF Rect;
    QImage Image;
};

// The view a frame is painted in: the bars in sight, the price range (auto, then eased and manually scaled),
// the leftmost bar's fractional index, the pitch and the price pane's height.
struct ChartFrameView {
    int First = 0, End = 0;
    double AutoLo = 0, AutoHi = 1;
    double Lo = 0, Hi = 1;
    double LeftGlobal = 0, Pitch = 7;
    float MainH = 0;
};

// The chart's draw operation: paints a frame from a ChartFrameInput into three retained layers (static,
// drawings, dynamic) at device pixels, and the crosshair overlay into small pieces. One per chart; used on
// one thread at a time (the host item's worker painting a frame ahead, the scene graph's render thread, or the UI
// thread when it renders itself).
class ChartRenderer {
public:
    ChartRenderer();
    ~ChartRenderer();
    ChartRenderer(const ChartRenderer&) = delete;
    ChartRenderer& operator=(const ChartRenderer&) = delete;

    // Paints one frame of `size` control units at device scale `dpr`. A frame whose version is not newer
    // than the composed one, at the same size, scale and palette, is served as it stands (a hit) and
    // paints nothing; it returns false then.
    bool Render(const ChartFrameInput& in, QSizeF size, qreal dpr);
    // Paints the crosshair and the hover note over the composed frame, reading the view and label hits of
    // the last painted frame. Never touches the layers.
    void RenderOverlay(const ChartFrameInput& in, QSizeF size, qreal dpr);
    // The view of a frame of `size` for this input; `eased` turns the auto range into the range shown.
    static ChartFrameView ViewOf(const ChartFrameInput& in, QSizeF size,
                                 const std::function<std::pair<double, double>(double, double)>& eased);
    // Forgets the composed frame, so that the next Render paints (the layers stay).
    void Invalidate();
    // Whether a frame that rebuilds the static layer paints it on a worker thread (one per rendering thread)
    // while this thread paints the drawings layer and the dynamic pass (on by default). The pixels and the
    // answer are the same either way.
    void SetParallel(bool on) { _parallel = on; }

    ChartFrameOutputPtr Output() const { return _output; }
    const ChartLayer& StaticLayer() const { return _static; }
    const ChartLayer& DrawingsLayer() const { return _drawings; }
    const ChartLayer& DynamicLayer() const { return _dynamic; }
    // The dynamic layer's tiles that hold pixels (device pixels).
    const QList<QRect>& DynamicTiles() const { return _dynamicPainted; }
    const QList<ChartOverlayPiece>& Overlay() const { return _overlay; }
    const ChartRenderCounters& Counters() const { return _counters; }
    // The layers and the overlay laid over each other, as a window shows them (tests, screenshots).
    QImage Compose() const;

    // Tile size of the dynamic layer's change tracking, in device pixels.
    static constexpr int TileW = 128;
    static constexpr int TileH = 32;

private:
    struct StaticJob;
    void PaintStatic(const StaticJob& job);
    void PaintDrawingsLayer(const ChartFrame& f, QSize pixels, qreal dpr);

    std::unique_ptr<ChartPainter> _painter;
    ChartLayer _static;
    ChartLayer _drawings;
    ChartLayer _dynamic;
    QList<ChartOverlayPiece> _overlay;
    ChartFrameOutputPtr _output;
    ChartRenderCounters _counters;
    qint64 _composedVersion = -1;
    QSize _composedPixels;
    qreal _composedDpr = 0;
    const theme::Palette* _composedPalette = nullptr;
    QList<QRect> _dynamicPainted;          // tiles the last dynamic pass painted
    QImage _dynamicWork;                   // where the dynamic pass draws; only changed tiles are right
    std::vector<quint64> _dynamicHashes;   // the last pass's hash of each tile (0: nothing on it)
    std::vector<quint8> _workUsed;         // tiles of the work image that may hold pixels
    QImage _staticSpare;                   // the static layer's other image (see PaintOnUnshared)
    QImage _drawingsSpare;
    std::vector<quint8> _drawingsUsed;       // tiles the drawings image may hold pixels on
    std::vector<quint8> _drawingsSpareUsed;
    QString _countdown;             // the countdown text of the composed frame
    std::vector<ChartCanvasCall> _tape;   // the dynamic pass's canvas calls of this frame
    // Per checkpoint of the pass (see ChartCanvas::Checkpoint) and dynamic tile, its pixels there and the hash they
    // were made under: a changed tile whose hash at a checkpoint is the same starts from them.
    // A tile that held nothing keeps its room, so that holding pixels again does not clear it first.
    struct CheckpointTile {
        std::vector<quint32> Pixels;
        bool Held = false;
    };
    std::vector<std::vector<CheckpointTile>> _checkpointPixels;
    std::vector<std::vector<quint64>> _checkpointHashes;
    std::vector<quint8> _drawnWhole;   // per dynamic tile, the passes in a row that drew it from their start (8 to 15 beyond)
    bool _parallel = true;
    qint64 _staticJobNs = 0;     // the worker's time on its last job
    qint64 _drawingsJobNs = 0;   // of it, on the drawings layer it painted after the static layer
    // The last frame that painted the static layer on the worker: that layer's time there, and the dynamic pass's
    // time here meanwhile.
    qint64 _lastStaticThereNs = 0;
    qint64 _lastDynamicBesideNs = 0;
    friend class ChartPainter;
};

}  // namespace ondel::chartui
