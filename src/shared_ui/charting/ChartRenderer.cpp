#include "shared_ui/charting/ChartRenderer.h"

#include "shared/charting/ChartMath.h"
#include "shared_ui/Theme.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"
#include "shared_ui/charting/ChartJobThread.h"
#include "shared_ui/charting/ChartPaints.h"
#include "shared_ui/charting/CrosshairPainter.h"
#include "shared_ui/charting/DrawingsPainter.h"
#include "shared_ui/charting/DynamicPainter.h"
#include "shared_ui/charting/StaticLayerPainter.h"
#include "shared_ui/charting/StudyPainter.h"
#include "shared_ui/charting/TradeMarksPainter.h"

#include <QElapsedTimer>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace ondel::chartui {

// The renderer's working state between frames: the paints and the static part of the answer.
class ChartPainter {
public:
    ChartPaints Paints;
    ChartFrameOutput StaticOut;   // view, legend and axis texts of the last static rebuild
    quint32 DrawingsSignature = 0;
    quint32 HistorySignature = 0;
    // The trade history as it was last hashed, and how: while the frame's list still shares its data, nobody can
    // have changed it (a write to a shared list copies it first), and its signature stands.
    QList<charting::TradeHistoryMark> HistoryHashed;
    bool HistoryHashedShown = false, HistoryHashedCompact = false;
    quint32 HistoryHashedSignature = 0;
    bool HasView = false;
    ChartPaints StaticPaints;      // the paints the worker paints the static layer with
    ChartFrameOutput StaticWork;   // the worker's answer
    DynamicTradingCache Trading;   // the dynamic pass's trading lines and labels of the last recorded pass
};

namespace {

// The bars a frame shows, first … end − 1, from the fractional index of its leftmost bar.
std::pair<int, int> ShownBars(double leftGlobal, const charting::ChartViewport& viewport, float width, int n) {
    const int first = std::max(0, int(std::floor(std::clamp(leftGlobal, -1e9, 1e9))));
    return {first, std::min(n, first + std::max(0, viewport.VisibleCount(width)) + 2)};
}

QImage NewLayer(QSize pixels) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A layer image that a texture still holds would be copied whole by the next paint (a shared image is detached
// first): the layer is painted into its spare instead, which the texture made of it a frame earlier has let go.
// Without a free spare the held image becomes the spare and the layer starts on a new, transparent one. `used`
// and `spareUsed` follow their images.
void PaintOnUnshared(QImage& image, QImage& spare, std::vector<quint8>* used = nullptr, std::vector<quint8>* spareUsed = nullptr) {
    if (image.isDetached())
        return;
    if (spare.size() == image.size() && spare.format() == image.format() && spare.isDetached()) {
        std::swap(image, spare);
        if (used)
            std::swap(*used, *spareUsed);
        return;
    }
    spare = image;
    image = NewLayer(image.size());
    if (used) {
        *spareUsed = std::move(*used);
        used->clear();
    }
}

// Whether the tile differs between the two images; if so, copies it from `now` into `shown`.
bool TakeChangedTile(const QImage& now, QImage& shown, const QRect& t) {
    const size_t bytes = size_t(t.width()) * 4;
    int y = t.top();
    for (; y <= t.bottom(); ++y)
        if (std::memcmp(now.constScanLine(y) + size_t(t.left()) * 4, shown.constScanLine(y) + size_t(t.left()) * 4, bytes) != 0)
            break;
    if (y > t.bottom())
        return false;
    // The rows through one pointer: scanLine looks for a detach on every call.
    uchar* const to = shown.bits();
    const qsizetype line = shown.bytesPerLine();
    for (; y <= t.bottom(); ++y)
        std::memcpy(to + qsizetype(y) * line + size_t(t.left()) * 4, now.constScanLine(y) + size_t(t.left()) * 4, bytes);
    return true;
}

// The thread that paints the static layers of the charts one rendering thread (a window's) renders, one job at a
// time, kept while that thread lives.
ChartJobThread& StaticWorkerOfThisThread() {
    thread_local ChartJobThread worker;
    return worker;
}

// What the dynamic pass reads of the static layer's answer, known before that layer is painted: the volume
// overlay's high and each sub-pane's rows and range, as StaticLayerPainter finds them.
void TakeStaticScales(const ChartFrameInput& in, const ChartFrameView& view, ChartFrameOutput& out) {
    const charting::ChartModel& m = *in.Model;
    out.CachedVolHi = 0;
    for (const auto& [study, result] : m.Overlays())
        if (study->Kind == charting::IndicatorKind::VOL)
            out.CachedVolHi = StudyPainter::VolumeHi(*result, view.First, view.End, int(m.Candles->size()) - 1);
    out.CachedPanes.clear();
    float top = view.MainH;
    for (const auto& [study, result] : m.Subpanes()) {
        const auto [lo, hi] = StudyPainter::SubpaneRange(*study, *result, view.First, view.End);
        out.CachedPanes.append({top, float(in.SubpaneHeight), lo, hi});
        top += float(in.SubpaneHeight);
    }
}

// What the static layer's painters write into a frame's answer besides its scales, from its own answer into the
// frame's.
void TakeStaticAnswer(ChartFrameOutput& to, const ChartFrameOutput& from) {
    Q_ASSERT(to.CachedVolHi == from.CachedVolHi && to.CachedPanes == from.CachedPanes);
    to.TradeHistoryHits = from.TradeHistoryHits;
    to.LastTradeHistoryMarks = from.LastTradeHistoryMarks;
    to.LastTimeAxisLabels = from.LastTimeAxisLabels;
}

}  // namespace

struct ChartRenderer::StaticJob {
    const ChartFrameInput* In = nullptr;
    QSizeF Size;
    qreal Dpr = 1;
    ChartFrameView View;
    ChartPaints* Paints = nullptr;
    ChartFrameOutput* Out = nullptr;   // holds the view; the pass writes its answer into it
    QSize Pixels;
    bool Drawings = false;             // the drawings layer is painted after it
};

void ChartRenderer::PaintStatic(const StaticJob& job) {
    ChartFrame f(*job.In, *job.Paints, *job.Out);
    f.W = float(job.Size.width());
    f.H = float(job.Size.height());
    f.Dpr = job.Dpr;
    f.First = job.View.First;
    f.End = job.View.End;
    f.LastStatic = std::min(int(job.In->Model->Candles->size()) - 1, f.End);
    f.MainH = job.View.MainH;
    {
        ChartCanvas c(_static.Image, job.Dpr);
        StaticLayerPainter::Paint(f, c);
    }
    if (job.Drawings) {
        // Its painter reads only the view of the answer.
        QElapsedTimer spent;
        spent.start();
        PaintDrawingsLayer(f, job.Pixels, job.Dpr);
        _drawingsJobNs = spent.nsecsElapsed();
    }
}

void ChartRenderer::PaintDrawingsLayer(const ChartFrame& f, QSize pixels, qreal dpr) {
    if (_drawings.Image.size() != pixels) {
        _drawings.Image = NewLayer(pixels);
        _drawingsSpare = QImage();
        _drawingsUsed.clear();
        _drawingsSpareUsed.clear();
    } else {
        PaintOnUnshared(_drawings.Image, _drawingsSpare, &_drawingsUsed, &_drawingsSpareUsed);
        // Only the tiles the last paint of this image touched hold pixels: a chart without drawings clears nothing.
        const int tilesX = (pixels.width() + TileW - 1) / TileW;
        for (size_t k = 0; k < _drawingsUsed.size(); ++k) {
            if (!_drawingsUsed[k])
                continue;
            const QRect t = QRect(int(k % size_t(tilesX)) * TileW, int(k / size_t(tilesX)) * TileH, TileW, TileH)
                                .intersected(QRect(QPoint(), pixels));
            for (int y = t.top(); y <= t.bottom(); ++y)
                std::memset(_drawings.Image.scanLine(y) + size_t(t.left()) * 4, 0, size_t(t.width()) * 4);
        }
    }
    {
        ChartCanvas c(_drawings.Image, dpr);
        c.TrackTiles(TileW, TileH);
        DrawingsPainter::PaintLayer(f, c);
        _drawingsUsed = c.Touched();
    }
    ++_drawings.Revision;
    _drawings.Whole = true;
}

ChartRenderer::ChartRenderer() : _painter(std::make_unique<ChartPainter>()) {
    ui::UiFonts::Register();
    _output = std::make_shared<const ChartFrameOutput>();
}

ChartRenderer::~ChartRenderer() = default;

void ChartRenderer::Invalidate() { _composedVersion = -1; }

ChartFrameView ChartRenderer::ViewOf(const ChartFrameInput& in, QSizeF size,
                                     const std::function<std::pair<double, double>(double, double)>& eased) {
    ChartFrameView v;
    const auto& candles = *in.Model->Candles;
    const int n = int(candles.size());
    const double left = std::isfinite(in.Viewport.LeftmostGlobalIndex) ? in.Viewport.LeftmostGlobalIndex : 0;
    std::tie(v.First, v.End) = ShownBars(left, in.Viewport, float(size.width()), n);
    double hi = -1.7976931348623157e308, lo = 1.7976931348623157e308;
    for (int i = v.First; i < v.End; ++i) {
        if (std::isfinite(candles[i].H))
            hi = std::max(hi, candles[i].H);
        if (std::isfinite(candles[i].L))
            lo = std::min(lo, candles[i].L);
    }
    std::tie(lo, hi) = ChartFrame::SafeRange(lo, hi, in.Model->Digits);
    const auto& canvas = in.Model->Visual().Canvas;
    auto autoRange = charting::ChartMath::AutoRange(lo, hi, canvas.MarginTopPct, canvas.MarginBottomPct);
    autoRange = ChartFrame::SafeRange(autoRange.first, autoRange.second, in.Model->Digits);
    v.AutoLo = autoRange.first;
    v.AutoHi = autoRange.second;
    std::tie(lo, hi) = eased ? eased(autoRange.first, autoRange.second) : autoRange;
    if (in.PriceScaleManual) {
        const double centre = (hi + lo) * 0.5 + (hi - lo) * in.PriceShift;
        const double half = (hi - lo) * 0.5 * in.PriceZoom;
        hi = centre + half;
        lo = centre - half;
    }
    std::tie(v.Lo, v.Hi) = ChartFrame::SafeRange(lo, hi, in.Model->Digits);
    v.LeftGlobal = left;
    v.Pitch = std::clamp(in.Viewport.PitchPx, charting::ChartViewport::MinPitch, charting::ChartViewport::MaxPitch);
    v.MainH = std::max(80.0f, float(size.height()) - in.Model->SubpaneCount() * float(in.SubpaneHeight));
    return v;
}

bool ChartRenderer::Render(const ChartFrameInput& in, QSizeF size, qreal dpr) {
    if (!in.Model || !(size.width() > 0) || !(size.height() > 0))
        return false;
    if (!(dpr > 0) || !std::isfinite(dpr))
        dpr = 1;
    const auto palette = in.Palette ? in.Palette : theme::Palette::Current();
    const QSize pixels(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr)));
    const bool same = pixels == _composedPixels && dpr == _composedDpr && palette.get() == _composedPalette;
    // The countdown moves with the clock, not with the frame version: its second changing repaints.
    const QString countdown = in.ShowCountdown && !in.Model->Candles->isEmpty()
                                  ? DynamicPainter::CountdownText(in.MarketClosed, in.NowMs, in.Model->Tf, in.GridOffsetMs)
                                  : QString();
    if (same && !in.StaticDirty && in.FrameVersion <= _composedVersion && countdown == _countdown) {
        ++_counters.Hits;
        return false;
    }
    _countdown = countdown;
    auto& p = *_painter;
    p.Paints.Face = in.TextFamily;
    p.Paints.TagFace = in.TagFamily;
    p.Paints.Ensure(palette, in.Model->Visual());

    auto out = std::make_shared<ChartFrameOutput>();
    // The trade history is painted with the static layer: a new list or its toggle rebuilds it.
    const bool historyShown = in.Model->Visual().ShowTradeHistory;
    quint32 history = p.HistoryHashedSignature;
    if (in.TradeHistory.isEmpty() || in.TradeHistory.constData() != p.HistoryHashed.constData() ||
        in.TradeHistory.size() != p.HistoryHashed.size() || historyShown != p.HistoryHashedShown ||
        in.Compact != p.HistoryHashedCompact) {
        history = TradeMarksPainter::HistorySignature(in, historyShown);
        p.HistoryHashed = in.TradeHistory;
        p.HistoryHashedShown = historyShown;
        p.HistoryHashedCompact = in.Compact;
        p.HistoryHashedSignature = history;
    }
    bool rebuild = in.StaticDirty || !same || !p.HasView || _static.Image.size() != pixels ||
                   history != p.HistorySignature;
    if (!rebuild) {
        // A tick moves a study's live value: its sub-pane's range or the volume high may move with it.
        const auto [first, end] =
            ShownBars(p.StaticOut.CachedLeftGlobal, in.Viewport, float(size.width()), int(in.Model->Candles->size()));
        rebuild = !StudyPainter::RangesHold(*in.Model, first, end, p.StaticOut);
    }
    p.HistorySignature = history;
    QElapsedTimer clock;
    clock.start();
    // A frame that rebuilds the static layer paints it on the worker while this thread paints the other layers:
    // they read from the static pass only the view and the scales, known before it starts. A hovered history mark
    // is looked up among the marks the static pass places: that frame paints the static layer here first. The
    // worker paints with this thread's sprites, lent for the time (the two passes make different ones), so the
    // frame is the one this thread alone would paint.
    const bool parallel = rebuild && _parallel && !in.HoverTrade;
    std::optional<ChartCanvas::SpriteLoan> loan;
    bool drawingsThere = false;
    quint64 staticJob = 0;
    const qint64 dynamicBefore = _counters.DynamicNs;
    if (rebuild) {
        const ChartFrameView view = ViewOf(in, size, in.EasedRange);
        ChartFrameOutput base;
        base.CachedAutoLo = view.AutoLo;
        base.CachedAutoHi = view.AutoHi;
        base.CachedHi = view.Hi;
        base.CachedLo = view.Lo;
        base.CachedLeftGlobal = view.LeftGlobal;
        base.CachedPitch = view.Pitch;
        base.CachedMainH = view.MainH;
        // The layer is made at device pixels: scaled afterwards it would blur candles, grid and text.
        if (_static.Image.size() != pixels) {
            _static.Image = NewLayer(pixels);
            _staticSpare = QImage();
        } else {
            PaintOnUnshared(_static.Image, _staticSpare);
            // The spare holds an older frame: a background that lets it through starts from nothing.
            const auto opaque = [](quint32 c) { return (c >> 24) == 0xFF; };
            const bool covers = p.Paints.BgGradient ? opaque(p.Paints.BgGradient->first) && opaque(p.Paints.BgGradient->second)
                                                    : opaque(p.Paints.BgPaint.Color);
            if (!covers)
                _static.Image.fill(Qt::transparent);
        }
        ++_static.Revision;
        _static.Whole = true;
        ++_counters.StaticRebuilds;
        p.HasView = true;
        if (parallel) {
            // The worker paints with its own copy of the paints (the dynamic pass adjusts its dotted lines) into
            // its own answer, taken into this frame's once it is done.
            // The drawings layer, when it repaints, goes to the side that is done sooner without it: there, after
            // the static layer, while the last such frame's static layer took no longer than its dynamic pass.
            p.StaticPaints = p.Paints;
            p.StaticWork = base;
            StaticJob job{&in, size, dpr, view, &p.StaticPaints, &p.StaticWork, pixels};
            {
                ChartFrame probe(in, p.Paints, p.StaticWork);
                probe.W = float(size.width());
                probe.MainH = view.MainH;
                probe.Dpr = dpr;
                const quint32 sig = DrawingsPainter::Signature(probe);
                const bool repaint = _drawings.Image.size() != pixels || sig != p.DrawingsSignature || _drawings.Revision == 0;
                // A chart with drawings paints them here: the dynamic pass lays them over its live bar.
                job.Drawings = repaint && _lastStaticThereNs <= _lastDynamicBesideNs && in.Model->Drawings->isEmpty();
                if (job.Drawings) {
                    drawingsThere = true;
                    p.DrawingsSignature = sig;
                    ++_counters.DrawingsRebuilds;
                }
            }
            loan.emplace();
            staticJob = StaticWorkerOfThisThread().Start([this, &loan, job] {
                    const ChartCanvas::SpriteBorrow borrow(*loan);
                    QElapsedTimer spent;
                    spent.start();
                    PaintStatic(job);
                    _staticJobNs = spent.nsecsElapsed();
                });
            *out = base;
            TakeStaticScales(in, view, *out);
            ++_counters.ParallelRebuilds;
        } else {
            *out = base;
            PaintStatic(StaticJob{&in, size, dpr, view, &p.Paints, out.get()});
            p.StaticOut = *out;
            _counters.StaticNs += clock.nsecsElapsed();
        }
    }
    if (!parallel)
        *out = p.StaticOut;
    ChartFrame f(in, p.Paints, *out);
    f.W = float(size.width());
    f.H = float(size.height());
    f.Dpr = dpr;
    f.MainH = out->CachedMainH;
    out->DrawingInk = DrawingsPainter::ThemeInk(f);
    {
        const int n = f.Bars();
        std::tie(f.First, f.End) = ShownBars(out->CachedLeftGlobal, in.Viewport, f.W, n);
        f.LastStatic = std::min(n - 1, f.End);
    }

    // Drawings layer: repainted only when its signature changes (on the worker, after the static layer, when the
    // frame paints that there).
    clock.start();
    const quint32 sig = DrawingsPainter::Signature(f);
    if (!drawingsThere && (_drawings.Image.size() != pixels || sig != p.DrawingsSignature || _drawings.Revision == 0)) {
        PaintDrawingsLayer(f, pixels, dpr);
        p.DrawingsSignature = sig;
        ++_counters.DrawingsRebuilds;
    }
    _counters.DrawingsNs += clock.nsecsElapsed();
    if (!drawingsThere) {
        f.DrawingsLayer = &_drawings.Image;
        f.DrawingsRevision = _drawings.Revision;
        f.DrawingsTiles = &_drawingsUsed;
        f.DrawingsTileW = TileW;
        f.DrawingsTileH = TileH;
    }

    // Dynamic layer. Most of what it holds (the order and position lines across the chart, their plates and
    // labels) stays as it was from tick to tick: the pass is first only hashed, tile by tile, and then drawn
    // again only where a tile's hash changed, on a work image, whose changed tiles are copied into the layer.
    // A new view draws everything at once.
    clock.start();
    _dynamic.Dirty.clear();
    const bool fresh = _dynamic.Image.size() != pixels;
    if (fresh) {
        _dynamic.Image = NewLayer(pixels);
        _dynamicWork = NewLayer(pixels);
        _dynamicPainted.clear();
        _dynamicHashes.clear();
        _workUsed.clear();
    }
    if (fresh || rebuild) {
        _checkpointPixels.clear();
        _checkpointHashes.clear();
        _drawnWhole.clear();
    }
    const bool whole = fresh || rebuild;
    std::vector<quint64> hashes;
    std::vector<quint8> changed;
    const int tilesX = (pixels.width() + TileW - 1) / TileW;
    const auto tileRect = [&](size_t k) {
        return QRect(int(k % size_t(tilesX)) * TileW, int(k / size_t(tilesX)) * TileH, TileW, TileH).intersected(QRect(QPoint(), pixels));
    };
    const auto clearWork = [&](const std::vector<quint8>& which) {
        for (size_t k = 0; k < which.size() && k < _workUsed.size(); ++k) {
            if (!which[k] || !_workUsed[k])
                continue;
            const QRect t = tileRect(k);
            uchar* const bits = _dynamicWork.bits();
            const qsizetype line = _dynamicWork.bytesPerLine();
            for (int y = t.top(); y <= t.bottom(); ++y)
                std::memset(bits + qsizetype(y) * line + size_t(t.left()) * 4, 0, size_t(t.width()) * 4);
            _workUsed[k] = 0;
        }
    };
    const auto noteUsed = [&](const std::vector<quint8>& touched) {
        if (_workUsed.size() != touched.size())
            _workUsed.assign(touched.size(), 0);
        for (size_t k = 0; k < touched.size(); ++k)
            _workUsed[k] |= touched[k];
    };
    if (whole) {
        // Every tile the work image used is cleared and everything drawn, hashed on the way.
        clearWork(std::vector<quint8>(_workUsed.size(), 1));
        ChartCanvas c(_dynamicWork, dpr);
        c.TrackTiles(TileW, TileH);
        c.HashTiles(hashes, true);
        DynamicPainter::Paint(f, c, &p.Trading);
        noteUsed(c.Touched());
        // A tile whose hash stands holds the pixels it held (the premise of the tick's reuse): it is neither
        // compared nor copied.
        changed.assign(hashes.size(), 0);
        qint64 drawn = 0;
        for (size_t k = 0; k < hashes.size(); ++k) {
            const quint64 before = k < _dynamicHashes.size() ? _dynamicHashes[k] : 0;
            drawn += hashes[k] != 0 || before != 0;
            changed[k] = hashes[k] != before;
        }
        _counters.DynamicTilesDrawn += drawn;
    } else {
        // Hashed only, every call kept on a tape: the answer (hit lists, view) is this pass's.
        _tape.clear();
        std::vector<std::vector<quint64>> checkpoints;
        {
            ChartCanvas c(_dynamicWork, dpr);
            c.TrackTiles(TileW, TileH);
            c.HashTiles(hashes, false);
            c.HashCheckpoints(checkpoints);
            c.RecordInto(_tape);
            DynamicPainter::Paint(f, c, &p.Trading);
        }
        changed.assign(hashes.size(), 0);
        bool any = false;
        for (size_t k = 0; k < hashes.size(); ++k) {
            const quint64 before = k < _dynamicHashes.size() ? _dynamicHashes[k] : 0;
            changed[k] = hashes[k] != before;
            any = any || changed[k];
        }
        if (any) {
            // The kept calls are played again where a tile changed; the pass itself does not run twice. A changed
            // tile whose pixels at a checkpoint are held starts from them there (from the last such checkpoint),
            // and the calls before it are played only for the other changed tiles.
            clearWork(changed);
            const size_t points = checkpoints.size();
            bool held = points > 0;
            for (const auto& at : checkpoints)
                held = held && at.size() == hashes.size();
            if (held && (_checkpointHashes.size() != points || _checkpointHashes.front().size() != hashes.size())) {
                _checkpointHashes.assign(points, std::vector<quint64>(hashes.size(), 0));
                _checkpointPixels.assign(points, std::vector<CheckpointTile>(hashes.size()));
            }
            // Per changed tile, the checkpoint it starts from (−1: the start of the pass).
            std::vector<int> from(changed.size(), -1);
            std::vector<quint8> drawn(changed.size(), 0), restored(changed.size(), 0);
            bool anyDrawn = false;
            for (size_t k = 0; k < changed.size(); ++k) {
                if (!changed[k])
                    continue;
                for (int i = held ? int(points) - 1 : -1; i >= 0; --i)
                    if (_checkpointHashes[size_t(i)][k] == checkpoints[size_t(i)][k] &&
                        (checkpoints[size_t(i)][k] == 0 || _checkpointPixels[size_t(i)][k].Held)) {
                        from[k] = i;
                        break;
                    }
                drawn[k] = from[k] < 0;
                anyDrawn = anyDrawn || drawn[k];
            }
            // A tile that changes below the first checkpoint pass after pass (the live bar's) would never start from
            // its pixels there: after two such passes they are kept only every eighth pass, which lets a tile that
            // settles start from them again soon.
            if (_drawnWhole.size() != changed.size())
                _drawnWhole.assign(changed.size(), 0);
            std::vector<quint8> keepNone(changed.size(), 0);
            for (size_t k = 0; k < changed.size(); ++k) {
                if (!changed[k])
                    continue;
                const int n = _drawnWhole[k];
                keepNone[k] = from[k] < 0 && n >= 2 && n % 8 != 0;
                _drawnWhole[k] = from[k] < 0 ? quint8(n >= 15 ? 8 : n + 1) : 0;
            }
            ChartCanvas c(_dynamicWork, dpr);
            c.TrackTiles(TileW, TileH);
            c.OnlyTiles(drawn);
            c.SkipDraws(!anyDrawn);
            if (held)
                c.OnCheckpoint([&](int i) {
                    if (i < 0 || size_t(i) >= points)
                        return;
                    const std::vector<quint64>& at = checkpoints[size_t(i)];
                    for (size_t k = 0; k < changed.size(); ++k) {
                        if (!changed[k] || from[k] > i)
                            continue;
                        const QRect t = tileRect(k);
                        const size_t bytes = size_t(t.width()) * 4;
                        auto& kept = _checkpointPixels[size_t(i)][k];
                        if (from[k] < i) {
                            // Drawn up to here: its pixels are kept for a later pass (nothing on it: nothing to keep).
                            _checkpointHashes[size_t(i)][k] = at[k];
                            if (at[k] == 0 || keepNone[k]) {
                                kept.Held = false;
                                continue;
                            }
                            kept.Pixels.resize(size_t(t.width()) * size_t(t.height()));
                            kept.Held = true;
                            for (int y = t.top(); y <= t.bottom(); ++y)
                                std::memcpy(kept.Pixels.data() + size_t(y - t.top()) * size_t(t.width()),
                                            _dynamicWork.constScanLine(y) + size_t(t.left()) * 4, bytes);
                        } else {
                            uchar* const bits = _dynamicWork.bits();
                            const qsizetype line = _dynamicWork.bytesPerLine();
                            for (int y = t.top(); y <= t.bottom(); ++y) {
                                uchar* row = bits + qsizetype(y) * line + size_t(t.left()) * 4;
                                if (!kept.Held)
                                    std::memset(row, 0, bytes);
                                else
                                    std::memcpy(row, kept.Pixels.data() + size_t(y - t.top()) * size_t(t.width()), bytes);
                            }
                            restored[k] = kept.Held;
                            drawn[k] = 1;
                            anyDrawn = true;
                        }
                    }
                    c.SkipDraws(!anyDrawn);
                });
            c.Replay(_tape);
            noteUsed(c.Touched());
            for (size_t k = 0; k < restored.size() && k < _workUsed.size(); ++k)
                if (restored[k])
                    _workUsed[k] = 1;
            _counters.DynamicTilesDrawn += qint64(std::count(changed.begin(), changed.end(), quint8(1)));
        }
        // The tape holds copies of texts, paths and sprites: let them go now, keep the room.
        _tape.clear();
    }
    // Only the tiles whose pixels really changed are handed on.
    _dynamicPainted.clear();
    for (size_t k = 0; k < hashes.size(); ++k) {
        const QRect t = tileRect(k);
        if (hashes[k])
            _dynamicPainted.append(t);
        if (!changed[k])
            continue;
        if (!hashes[k]) {
            // Nothing left on it: the work image may hold strokes of neighbours there.
            bool held = false;
            for (int y = t.top(); y <= t.bottom() && !held; ++y) {
                const quint32* row = reinterpret_cast<const quint32*>(_dynamic.Image.constScanLine(y)) + t.left();
                held = std::any_of(row, row + t.width(), [](quint32 v) { return v != 0; });
            }
            if (held) {
                for (int y = t.top(); y <= t.bottom(); ++y)
                    std::memset(_dynamic.Image.scanLine(y) + size_t(t.left()) * 4, 0, size_t(t.width()) * 4);
                _dynamic.Dirty.append(t);
            }
            continue;
        }
        if (TakeChangedTile(_dynamicWork, _dynamic.Image, t) || fresh)
            _dynamic.Dirty.append(t);
    }
    _dynamicHashes = std::move(hashes);
    ++_dynamic.Revision;
    _dynamic.Whole = fresh;
    _counters.DynamicNs += clock.nsecsElapsed();

    if (parallel) {
        _lastDynamicBesideNs = _counters.DynamicNs - dynamicBefore;
        StaticWorkerOfThisThread().RunOrWait(staticJob);
        loan.reset();
        _lastStaticThereNs = _staticJobNs - (drawingsThere ? _drawingsJobNs : 0);
        _counters.StaticNs += _lastStaticThereNs;
        if (drawingsThere)
            _counters.DrawingsNs += _drawingsJobNs;
        p.StaticOut = p.StaticWork;
        TakeStaticAnswer(*out, p.StaticOut);
    }

    _composedVersion = std::max(_composedVersion, in.FrameVersion);
    _composedPixels = pixels;
    _composedDpr = dpr;
    _composedPalette = palette.get();
    ++_counters.Builds;
    _output = std::move(out);
    return true;
}

void ChartRenderer::RenderOverlay(const ChartFrameInput& in, QSizeF size, qreal dpr) {
    _overlay.clear();
    if (!in.Model || !(size.width() > 0) || !(size.height() > 0) || !_painter->HasView)
        return;
    if (!(dpr > 0) || !std::isfinite(dpr))
        dpr = 1;
    auto& p = *_painter;
    p.Paints.Ensure(in.Palette ? in.Palette : theme::Palette::Current(), in.Model->Visual());
    auto out = std::make_shared<ChartFrameOutput>(*_output);
    ChartFrame f(in, p.Paints, *out);
    f.W = float(size.width());
    f.H = float(size.height());
    f.Dpr = dpr;
    f.MainH = out->CachedMainH > 0 ? out->CachedMainH : f.H;
    _overlay = CrosshairPainter::Overlay(f);
    ++_counters.OverlayPaints;
    _output = std::move(out);
}

QImage ChartRenderer::Compose() const {
    QImage frame = _static.Image.copy();
    if (frame.isNull())
        return frame;
    QPainter painter(&frame);
    painter.drawImage(0, 0, _drawings.Image);
    painter.drawImage(0, 0, _dynamic.Image);
    const qreal dpr = _composedDpr > 0 ? _composedDpr : 1;
    for (const auto& piece : _overlay)
        painter.drawImage(QPointF(std::round(piece.Rect.x() * dpr), std::round(piece.Rect.y() * dpr)), piece.Image);
    return frame;
}

}  // namespace ondel::chartui
