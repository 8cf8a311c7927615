// The canvas itself: its state and clip, the tiles it marks and hashes, its tape and segments, and the fills,
// lines and shapes that are not bars, texts or sprites (those have files of their own).
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartCanvasBlend.h"
#include "shared_ui/charting/ChartCanvasDetail.h"

#include <QHash>
#include <QLineF>
#include <QPen>

#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ondel::chartui {

namespace {

// The dash brushes of axis-aligned lines, one tile of the pattern in device pixels.
QBrush DashBrush(quint32 color, int on, int off, bool horizontal, int thickness) {
    thread_local QHash<quint64, QBrush> brushes;
    const quint64 key = (quint64(color) << 32) ^ (quint64(on & 0xFF) << 24) ^ (quint64(off & 0xFF) << 16) ^
                        (quint64(thickness & 0xFF) << 8) ^ quint64(horizontal ? 1 : 0);
    const auto it = brushes.constFind(key);
    if (it != brushes.constEnd())
        return *it;
    if (brushes.size() > 256)
        brushes.clear();
    const int period = on + off;
    QImage tile(horizontal ? period : thickness, horizontal ? thickness : period, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter tp(&tile);
    tp.fillRect(horizontal ? QRect(0, 0, on, thickness) : QRect(0, 0, thickness, on), CanvasArgb(color));
    tp.end();
    QBrush b(tile);
    brushes.insert(key, b);
    return b;
}

}  // namespace

ChartCanvas::ChartCanvas(QImage& image, qreal dpr) : _image(image), _p(&image) {
    _s.T = QTransform::fromScale(dpr, dpr);
    _s.Clip = QRectF(0, 0, image.width(), image.height());
    _p.setTransform(_s.T);
    _p.setClipRect(QRectF(0, 0, image.width() / dpr, image.height() / dpr));
    // The buffer the painter paints into (it detached the image when it began).
    _bits = const_cast<uchar*>(image.constBits());
    _bytesPerLine = image.bytesPerLine();
}

ChartCanvas::~ChartCanvas() { _p.end(); }

void ChartCanvas::TrackTiles(int tw, int th) {
    _tw = tw;
    _th = th;
    _tilesX = (_image.width() + tw - 1) / tw;
    _tilesY = (_image.height() + th - 1) / th;
    _touched.assign(size_t(_tilesX) * size_t(_tilesY), 0);
}

void ChartCanvas::HashTiles(std::vector<quint64>& hashes, bool paint) {
    hashes.assign(_touched.size(), 0);
    _hashes = &hashes;
    _hashOnly = !paint;
}

void ChartCanvas::OnlyTiles(const std::vector<quint8>& only) { _only = &only; }

void ChartCanvas::RecordInto(Tape& tape) { _tape = &tape; }

void ChartCanvas::Replay(const Tape& tape) {
    using Op = ChartCanvasCall::Op;
    for (const ChartCanvasCall& k : tape) {
        if (_skipDraws && k.Kind > Op::Shear && k.Kind != Op::Segment && k.Kind != Op::Checkpoint)
            continue;
        // A call that touched no tile to draw when it was kept would draw nothing now: it is not made at all.
        if (_only && k.Bounded && k.Kind > Op::Shear && k.Kind != Op::Segment && k.Kind != Op::Checkpoint && !DrawsIn(k.Device))
            continue;
        const QRectF r(k.A, k.B, k.C, k.D);
        switch (k.Kind) {
        case Op::Save: Save(); break;
        case Op::Restore: Restore(); break;
        case Op::ClipRect: ClipRect(r); break;
        case Op::ClipOut: ClipOut(r); break;
        case Op::Translate: Translate(k.A, k.B); break;
        case Op::Scale: Scale(k.A, k.B); break;
        case Op::Shear: Shear(k.A); break;
        case Op::Clear: Clear(quint32(k.Key)); break;
        case Op::FillRect: FillRect(r, k.Paint); break;
        case Op::FillRoundRect: FillRoundRect(r, k.E, k.Paint); break;
        case Op::StrokeRect: StrokeRect(r, k.Paint); break;
        case Op::StrokeRoundRect: StrokeRoundRect(r, k.E, k.Paint); break;
        case Op::Line: Line(k.A, k.B, k.C, k.D, k.Paint); break;
        case Op::Polyline: Polyline(k.Points, k.Paint); break;
        case Op::FillPolygon: FillPolygon(k.Points, k.Paint); break;
        case Op::StrokePolygon: StrokePolygon(k.Points, k.Paint); break;
        case Op::FillPath: FillPath(k.Path, k.Paint); break;
        case Op::StrokePath: StrokePath(k.Path, k.Paint); break;
        case Op::FillCircle: FillCircle(QPointF(k.A, k.B), k.C, k.Paint); break;
        case Op::StrokeOval: StrokeOval(r, k.Paint); break;
        case Op::Text:
            // The checks Text makes passed when the call was kept. A tape kept on another thread (a frame painted
            // ahead on the worker, played on the UI thread, or the other way) lays its texts out here again.
            if (k.Layout && !_tape && k.LayoutThread == CanvasThreadTag())
                LaidOutText(k.Text, k.A, k.B, k.Paint, *k.Layout, k.TextWidth, k.TextAscent);
            else
                Text(k.Text, k.A, k.B, k.Paint);
            break;
        case Op::TextHalo: TextHalo(k.Text, k.A, k.B, k.Paint, k.C); break;
        case Op::CopyImage: CopyImage(k.A, k.B, k.Image, k.Source); break;
        case Op::DrawImage: DrawImage(k.A, k.B, k.Image, k.Source); break;
        case Op::ImageAtop: ImageAtop(k.Key, k.Source, k.Image); break;
        case Op::Sprite: BlitSprite(k.Key, int(k.A), int(k.B), k.Image); break;
        case Op::Segment:
            if (k.Nested)
                Replay(*k.Nested);
            break;
        case Op::Checkpoint:
            if (_onCheckpoint)
                _onCheckpoint(_checkpointsPlayed);
            ++_checkpointsPlayed;
            break;
        }
    }
}

bool ChartCanvas::DrawsIn(const QRectF& d) const {
    if (d.isEmpty() || !_only)
        return !d.isEmpty();
    // Bounds within the image (as kept, cut to the clip) round by truncation: floor and ceil cost a call each.
    const qreal l = d.left(), r = d.right(), t = d.top(), b = d.bottom();
    const bool inImage = l >= 0 && t >= 0 && r < 1e6 && b < 1e6;
    const auto up = [](qreal v) {
        const int i = int(v);
        return i + (qreal(i) < v ? 1 : 0);
    };
    const int x0 = qBound(0, (inImage ? int(l) : int(std::floor(l))) / _tw, _tilesX - 1);
    const int x1 = qBound(0, (inImage ? up(r) : int(std::ceil(r))) / _tw, _tilesX - 1);
    const int y0 = qBound(0, (inImage ? int(t) : int(std::floor(t))) / _th, _tilesY - 1);
    const int y1 = qBound(0, (inImage ? up(b) : int(std::ceil(b))) / _th, _tilesY - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if ((*_only)[size_t(y) * size_t(_tilesX) + size_t(x)])
                return true;
    return false;
}

void ChartCanvas::Checkpoint() {
    if (_segment)
        return;
    if (_checkpointInto && _hashes)
        _checkpointInto->push_back(*_hashes);
    const Kept kept = Keep(ChartCanvasCall::Op::Checkpoint, [](ChartCanvasCall&) {});
}

void ChartCanvas::BeginSegment(Segment& s) {
    if (!CanSegment())
        return;
    s.Calls.clear();
    s.Hashes.assign(_hashes->size(), 0);
    s.T = _s.T;
    s.Clip = _s.Clip;
    s.ClipKey = _s.ClipKey;
    _segment = &s;
    _outerTape = _tape;
    _outerHashes = _hashes;
    _tape = &s.Calls;
    _hashes = &s.Hashes;
}

void ChartCanvas::EndSegment() {
    if (!_segment)
        return;
    const Segment& s = *_segment;
    _tape = _outerTape;
    _hashes = _outerHashes;
    _segment = nullptr;
    _outerTape = nullptr;
    _outerHashes = nullptr;
    Fold(s);
    if (_tape) {
        ChartCanvasCall& call = _tape->emplace_back();
        call.Kind = ChartCanvasCall::Op::Segment;
        call.Nested = &s.Calls;
    }
}

void ChartCanvas::Fold(const Segment& s) {
    auto& hashes = *_hashes;
    for (size_t k = 0; k < hashes.size() && k < s.Hashes.size(); ++k) {
        if (!s.Hashes[k])
            continue;
        _touched[k] = 1;
        const quint64 h = (hashes[k] ^ s.Hashes[k]) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
        hashes[k] = h ? h : 1;
    }
}

bool ChartCanvas::PlaySegment(const Segment& s) {
    if (!Recording() || s.Hashes.size() != _hashes->size() || s.Hashes.size() != _touched.size() || s.T != _s.T ||
        s.Clip != _s.Clip || s.ClipKey != _s.ClipKey)
        return false;
    Fold(s);
    ChartCanvasCall& call = _tape->emplace_back();
    call.Kind = ChartCanvasCall::Op::Segment;
    call.Nested = &s.Calls;
    return true;
}

void ChartCanvas::Save() {
    const Kept kept = Keep(ChartCanvasCall::Op::Save, [](ChartCanvasCall&) {});
    _stack.push_back(_s);
    _p.save();
}

void ChartCanvas::Restore() {
    const Kept kept = Keep(ChartCanvasCall::Op::Restore, [](ChartCanvasCall&) {});
    if (_stack.empty())
        return;
    _s = _stack.back();
    _stack.pop_back();
    _p.restore();
}

void ChartCanvas::ClipRect(const QRectF& r) {
    const Kept kept = Keep(ChartCanvasCall::Op::ClipRect, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); });
    _s.Clip = _s.Clip.intersected(_s.T.mapRect(r));
    // Only hashed, nothing is drawn: the painter's clip would go unused.
    if (!_hashOnly)
        _p.setClipRect(r, Qt::IntersectClip);
}

void ChartCanvas::ClipOut(const QRectF& r) {
    const Kept kept = Keep(ChartCanvasCall::Op::ClipOut, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); });
    const QRectF d = _s.T.mapRect(r);
    // A cut-out a pixel or more clear of a clip of whole device pixels holds no pixel the clip lets through: the
    // clip stays a rectangle (hundreds of label cut-outs a crosshair piece, most of them far from it).
    const QRectF& cl = _s.Clip;
    if (CanvasWholePixelEdges(cl) && std::isfinite(d.left()) && std::isfinite(d.top()) && std::isfinite(d.right()) && std::isfinite(d.bottom()) &&
        !d.normalized().intersects(cl.adjusted(-1, -1, 1, 1)))
        return;
    _s.ClipKey = qHashMulti(size_t(_s.ClipKey), d.x(), d.y(), d.width(), d.height());
    if (_hashOnly)
        return;
    QPainterPath all;
    all.addRect(_s.T.inverted().mapRect(_s.Clip));
    QPainterPath hole;
    hole.addRect(r);
    _p.setClipPath(all.subtracted(hole), Qt::IntersectClip);
}

void ChartCanvas::Translate(qreal dx, qreal dy) {
    const Kept kept = Keep(ChartCanvasCall::Op::Translate, [&](ChartCanvasCall& k) { k.A = dx; k.B = dy; });
    _s.T = QTransform::fromTranslate(dx, dy) * _s.T;
    _p.setTransform(_s.T);
}

void ChartCanvas::Scale(qreal sx, qreal sy) {
    const Kept kept = Keep(ChartCanvasCall::Op::Scale, [&](ChartCanvasCall& k) { k.A = sx; k.B = sy; });
    _s.T = QTransform::fromScale(sx, sy) * _s.T;
    _p.setTransform(_s.T);
}

void ChartCanvas::Shear(qreal sh) {
    const Kept kept = Keep(ChartCanvasCall::Op::Shear, [&](ChartCanvasCall& k) { k.A = sh; });
    QTransform t;
    t.shear(sh, 0);
    _s.T = t * _s.T;
    _p.setTransform(_s.T);
}

qreal ChartCanvas::ScaleX() const {
    const qreal s = _s.T.m11();
    return s > 0 ? s : 1;
}

QRectF ChartCanvas::ClipBounds() const { return _s.T.inverted().mapRect(_s.Clip); }

void ChartCanvas::Clear(quint32 color) {
    const Kept kept = Keep(ChartCanvasCall::Op::Clear, [&](ChartCanvasCall& k) { k.Key = color; });
    // Ignores clip and tiles: drawn alone or not at all.
    if (_hashes || _only) {
        const QRectF all(0, 0, _image.width(), _image.height());
        const QRectF clip = std::exchange(_s.Clip, all);
        const bool draw = TouchDevice(all, [&] { return qHashMulti(0x434Cu, color); });
        _s.Clip = clip;
        if (!draw)
            return;
    } else {
        TouchDevice(QRectF(0, 0, _image.width(), _image.height()), [] { return size_t(0); });
    }
    _image.fill(CanvasArgb(color));
}

void ChartCanvas::Apply(const ChartPaint& p) { CanvasApplyPaint(_p, p, ScaleX()); }

void ChartCanvas::FillRect(const QRectF& r, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::FillRect, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); k.Paint = p; });
    if (!Touch(r, 0, [&] { return qHashMulti(0x4652u, r.x(), r.y(), r.width(), r.height(), CanvasPaintHash(p)); }))
        return;
    if (!p.Antialias && _s.T.type() <= QTransform::TxScale) {
        const QRectF d = _s.T.mapRect(r);
        // The engine fills the device rectangle of the mapped edges, each rounded to the nearest pixel: blended
        // here straight into the image, without the painter's costs per call.
        // A large opaque fill is the engine's (its fill of whole rows is faster than a loop here).
        if (CanvasIntSized(d) && ((p.Color >> 24) != 0xFF || d.width() * d.height() < 16384)) {
            int x1 = qRound(d.x()), y1 = qRound(d.y()), x2 = qRound(d.right()), y2 = qRound(d.bottom());
            if (x2 < x1)
                std::swap(x1, x2);
            if (y2 < y1)
                std::swap(y1, y2);
            if (x2 == x1 || y2 == y1 || DirectRun(QRect(x1, y1, x2 - x1, y2 - y1), p.Color, 0, 0, true))
                return;
        }
        _p.setRenderHint(QPainter::Antialiasing, false);
        // Qt hands a fill of more than 96 rows to its thread pool: waking threads costs more than the fill.
        if (d.height() <= BandRows || !std::isfinite(d.height())) {
            _p.fillRect(r, CanvasArgb(p.Color));
            return;
        }
        _p.save();
        _p.resetTransform();
        for (qreal top = d.top(); top < d.bottom(); top += BandRows)
            _p.fillRect(QRectF(d.left(), top, d.width(), std::min<qreal>(BandRows, d.bottom() - top)), CanvasArgb(p.Color));
        _p.restore();
        return;
    }
    Apply(ChartPaint::Fill(p.Color, p.Antialias));
    _p.drawRect(r);
}

void ChartCanvas::InRowBands(const QRectF& bounds, const std::function<void()>& draw) {
    // An antialiased shape makes a few spans per row (its edges' partial pixels and the inside), and Qt hands
    // more than 96 spans at once to its thread pool: a tall shape is drawn in bands of a few dozen rows.
    constexpr int Rows = 24;
    const QRectF d = _s.T.mapRect(bounds);
    if (!(d.height() > 2 * Rows) || d.height() > 1e5 || _s.T.type() > QTransform::TxScale) {
        draw();
        return;
    }
    const QTransform back = _s.T.inverted();
    for (qreal top = std::floor(d.top()); top < d.bottom(); top += Rows) {
        _p.save();
        _p.setClipRect(back.mapRect(QRectF(d.left() - 2, top, d.width() + 4, Rows)), Qt::IntersectClip);
        draw();
        _p.restore();
    }
}

void ChartCanvas::InNarrowBands(const QRectF& bounds, int spansPerRow, const std::function<void()>& draw) {
    // Qt hands a fill of 96 spans or more to its thread pool and waits for it: each hand-over wakes threads that, on a
    // busy machine, wait for a core. A row of a small shape holds a few spans (its edges' partial pixels; a run of
    // equal coverage is one span), never more than its width: it is drawn in bands of rows that stay under 96. The
    // clip cuts whole device rows, so every pixel gets the coverage it gets unbanded, once.
    const QRectF d = _s.T.mapRect(bounds);
    const int wide = int(std::ceil(d.width())) + 1;
    const int perRow = std::min(wide, spansPerRow);
    if (_s.T.type() > QTransform::TxScale || !std::isfinite(d.width()) || !std::isfinite(d.height()) || wide >= 96 ||
        d.height() * perRow < 96) {
        draw();
        return;
    }
    const int rows = 95 / perRow;
    const QTransform back = _s.T.inverted();
    for (qreal top = std::floor(d.top()); top < d.bottom(); top += rows) {
        _p.save();
        _p.setClipRect(back.mapRect(QRectF(d.left() - 2, top, d.width() + 4, rows)), Qt::IntersectClip);
        draw();
        _p.restore();
    }
}

void ChartCanvas::FillRoundRect(const QRectF& r, qreal radius, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::FillRoundRect, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); k.E = radius; k.Paint = p; });
    if (!Touch(r, 0, [&] { return qHashMulti(0x4652u, r.x(), r.y(), r.width(), r.height(), radius, CanvasPaintHash(p)); }))
        return;
    if (TallRoundRect(r, radius, ChartPaint::Fill(p.Color, p.Antialias)))
        return;
    Apply(ChartPaint::Fill(p.Color, p.Antialias));
    if (!p.Antialias) {
        _p.drawRoundedRect(r, radius, radius);
        return;
    }
    InRowBands(r, [&] { _p.drawRoundedRect(r, radius, radius); });
}

void ChartCanvas::StrokeRect(const QRectF& r, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::StrokeRect, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); k.Paint = p; });
    if (!Touch(r, p.Width, [&] { return qHashMulti(0x5352u, r.x(), r.y(), r.width(), r.height(), CanvasPaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    Apply(s);
    _p.drawRect(r);
}

void ChartCanvas::StrokeRoundRect(const QRectF& r, qreal radius, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::StrokeRoundRect, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); k.E = radius; k.Paint = p; });
    if (!Touch(r, p.Width, [&] { return qHashMulti(0x5352u, r.x(), r.y(), r.width(), r.height(), radius, CanvasPaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    if (TallRoundRect(r, radius, s) || TallHairlineRoundRect(r, radius, s))
        return;
    Apply(s);
    InRowBands(r.adjusted(-p.Width, -p.Width, p.Width, p.Width), [&] { _p.drawRoundedRect(r, radius, radius); });
}

bool ChartCanvas::AxisLine(qreal x1, qreal y1, qreal x2, qreal y2, const ChartPaint& p) {
    if (_s.T.type() > QTransform::TxScale || (x1 != x2 && y1 != y2))
        return false;
    // In device pixels: a line of width w covers the pixels whose centres lie within w/2 of it.
    const QPointF a = _s.T.map(QPointF(x1, y1));
    const QPointF b = _s.T.map(QPointF(x2, y2));
    const qreal s = ScaleX();
    const int thick = qMax(1, int(std::lround(p.Width * s)));
    QRect dev;
    const bool horizontal = y1 == y2;
    if (p.Antialias && !AntialiasedRunIsFill(a, b, p, thick, horizontal))
        return false;
    if (horizontal) {
        const qreal lo = std::min(a.x(), b.x()), hi = std::max(a.x(), b.x());
        const int top = int(std::floor(a.y() - thick / 2.0 + 0.5));
        dev = QRect(QPoint(int(std::floor(lo)), top), QPoint(int(std::ceil(hi)) - 1, top + thick - 1));
    } else {
        const qreal lo = std::min(a.y(), b.y()), hi = std::max(a.y(), b.y());
        const int left = int(std::floor(a.x() - thick / 2.0 + 0.5));
        dev = QRect(QPoint(left, int(std::floor(lo))), QPoint(left + thick - 1, int(std::ceil(hi)) - 1));
    }
    if (dev.isEmpty())
        return true;
    const bool dashed = p.Dash.size() >= 2;
    const int on = dashed ? qMax(1, int(std::lround(p.Dash[0] * s))) : 0;
    const int off = dashed ? qMax(1, int(std::lround(p.Dash[1] * s))) : 0;
    // Its pixels are the device rectangle's, in its colour and dash: a line that moves less than a pixel
    // leaves its tiles as they were.
    if (!TouchDevice(QRectF(dev), [&] { return qHashMulti(0x414Cu, dev.x(), dev.y(), dev.width(), dev.height(), p.Color, horizontal, on, off); }))
        return true;
    // Blended straight into the image where the painter's clip is exactly the tracked rectangle: the engine
    // fills a dash pattern a few pixels at a time.
    if (DirectRun(dev, p.Color, dashed ? on : 0, off, horizontal))
        return true;
    // A painter's save and restore copy its whole state: hundreds of lines a frame only swap the transform.
    _p.resetTransform();
    _p.setRenderHint(QPainter::Antialiasing, false);
    const QBrush brush = dashed ? DashBrush(p.Color, on, off, horizontal, thick) : QBrush(CanvasArgb(p.Color));
    const QPointF origin = _p.brushOrigin();
    if (dashed)
        _p.setBrushOrigin(horizontal ? QPointF(0, dev.top()) : QPointF(dev.left(), 0));
    // Only the tiles to draw need its pixels: a line across the chart is cut to their runs (the dash pattern
    // stays anchored to the image).
    ForEachDrawnRun(dev, [&](const QRect& run) { FillBands(run, brush); });
    if (dashed)
        _p.setBrushOrigin(origin);
    _p.setTransform(_s.T);
    return true;
}

bool ChartCanvas::DirectRun(const QRect& dev, quint32 color, int on, int off, bool horizontal) {
    // The painter clips to the tracked rectangle exactly only when its edges are whole device pixels and
    // nothing was cut out of it.
    const QRectF& cl = _s.Clip;
    if (_s.ClipKey != 0 || !_bits || _image.format() != QImage::Format_ARGB32_Premultiplied || !CanvasWholePixelEdges(cl) ||
        !CanvasIntSized(cl))
        return false;
    QRect r = dev.intersected(QRect(QPoint(int(cl.left()), int(cl.top())), QPoint(int(cl.right()) - 1, int(cl.bottom()) - 1)))
                  .intersected(_image.rect());
    if (r.isEmpty() || (color >> 24) == 0)
        return true;
    const quint32 c = EnginePremultiplied(color);
    if (c == 0)
        return true;
    const int period = on + off;
    const auto row = [&](int y, int x0, int x1) {
        quint32* line = reinterpret_cast<quint32*>(_bits + qsizetype(y) * _bytesPerLine);
        if (period == 0 || !horizontal) {
            if (period != 0) {
                // Vertical dashes: the pattern runs down the image from its top.
                const int phase = ((y % period) + period) % period;
                if (phase >= on)
                    return;
            }
            CanvasBlendSpan(line + x0, x1 - x0 + 1, c);
            return;
        }
        // Horizontal dashes: the pattern runs along the image from its left.
        int x = x0;
        int phase = ((x % period) + period) % period;
        if (x1 - x0 + 1 >= 16) {
            CanvasBlendDashedSpan(line + x0, x1 - x0 + 1, c, phase, on, period);
            return;
        }
        while (x <= x1) {
            if (phase < on) {
                const int n = std::min(on - phase, x1 - x + 1);
                CanvasBlendSpan(line + x, n, c);
                x += n;
                phase += n;
            } else {
                x += period - phase;
                phase = 0;
                continue;
            }
            if (phase >= period)
                phase = 0;
        }
    };
    const auto fill = [&](const QRect& run) {
        const qsizetype stride = _bytesPerLine / qsizetype(sizeof(quint32));
        if (period == 0 && (c >> 24) == 0xFF && run.width() <= 16) {
            // A narrow opaque fill (candle bodies and wicks, hundreds a frame): stored row by row in a plain loop, where a
            // span call's set-up per row costs more than its pixels.
            const int w = run.width();
            quint32* d = reinterpret_cast<quint32*>(_bits + qsizetype(run.top()) * _bytesPerLine) + run.left();
            int y = run.top();
            if (w == 1) {
                for (; y + 3 <= run.bottom(); y += 4, d += 4 * stride) {
                    d[0] = c;
                    d[stride] = c;
                    d[2 * stride] = c;
                    d[3 * stride] = c;
                }
                for (; y <= run.bottom(); ++y, d += stride)
                    *d = c;
                return;
            }
            for (; y <= run.bottom(); ++y, d += stride)
                CanvasFillSpan(d, w, c);
            return;
        }
        if (period == 0 && run.width() == 1) {
            // A solid column one pixel wide (the leaders of stacked labels): down the column in one loop.
            const quint32 ia = 255 - (c >> 24);
            quint32* d = reinterpret_cast<quint32*>(_bits + qsizetype(run.top()) * _bytesPerLine) + run.left();
            int y = run.top();
            if (ia == 0) {
                for (; y <= run.bottom(); ++y, d += stride)
                    *d = c;
                return;
            }
#if defined(__SSE2__)
            // Four rows at a time, with the sums of CanvasByteMul4.
            const __m128i cv = _mm_set1_epi32(int(c)), iav = _mm_set1_epi32(int(ia * 0x01010101u));
            for (; y + 3 <= run.bottom(); y += 4, d += 4 * stride) {
                const __m128i t = _mm_setr_epi32(int(d[0]), int(d[stride]), int(d[2 * stride]), int(d[3 * stride]));
                const __m128i v = _mm_add_epi32(cv, CanvasByteMul4(t, iav));
                d[0] = quint32(_mm_cvtsi128_si32(v));
                d[stride] = quint32(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, 0x55)));
                d[2 * stride] = quint32(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, 0xAA)));
                d[3 * stride] = quint32(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, 0xFF)));
            }
#endif
            for (; y <= run.bottom(); ++y, d += stride)
                *d = c + CanvasByteMul(*d, ia);
            return;
        }
        for (int y = run.top(); y <= run.bottom(); ++y)
            row(y, run.left(), run.right());
    };
    ForEachDrawnRun(r, fill);
    return true;
}

void ChartCanvas::FillBands(const QRect& dev, const QBrush& brush) {
    // A fill of more than 96 rows goes to Qt's thread pool, and a vertical line is one span per row: waking
    // the pool's threads costs far more than filling a few hundred pixels here.
    for (int top = dev.top(); top <= dev.bottom(); top += BandRows)
        _p.fillRect(QRect(dev.left(), top, dev.width(), std::min(BandRows, dev.bottom() - top + 1)), brush);
}

void ChartCanvas::Line(qreal x1, qreal y1, qreal x2, qreal y2, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::Line, [&](ChartCanvasCall& k) { k.A = x1; k.B = y1; k.C = x2; k.D = y2; k.Paint = p; });
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    if (AxisLine(x1, y1, x2, y2, p))
        return;
    if (!Touch(QRectF(QPointF(x1, y1), QPointF(x2, y2)), p.Width + 1,
               [&] { return qHashMulti(0x4C49u, x1, y1, x2, y2, CanvasPaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    if (DashByDash(x1, y1, x2, y2, s))
        return;
    Apply(s);
    _p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

bool ChartCanvas::AntialiasedRunIsFill(QPointF a, QPointF b, const ChartPaint& p, int thick, bool horizontal) const {
    // An antialiased line covers whole pixels only where its edges lie on pixel edges (the one-pixel cosmetic pen
    // centred on a pixel, a wider pen of whole pixels between pixel edges) and its ends show no partial pixels; its
    // run is then blended as DirectRun blends, clipped exactly.
    const QRectF& cl = _s.Clip;
    if (!p.Dash.isEmpty() || _s.ClipKey != 0 || !_bits || _image.format() != QImage::Format_ARGB32_Premultiplied ||
        !CanvasWholePixelEdges(cl) || !CanvasIntSized(cl))
        return false;
    const qreal s = ScaleX();
    const bool hair = p.Width * s <= 1.5;
    if (!hair && p.Width * s != thick)
        return false;
    const qreal across = horizontal ? a.y() : a.x();
    const qreal edge = across - (hair ? 1 : thick) / 2.0;
    if (!std::isfinite(edge) || edge != std::floor(edge) || std::abs(edge) > 1e6)
        return false;
    const qreal lo = horizontal ? std::min(a.x(), b.x()) : std::min(a.y(), b.y());
    const qreal hi = horizontal ? std::max(a.x(), b.x()) : std::max(a.y(), b.y());
    if (!(std::abs(lo) < 1e6) || !(std::abs(hi) < 1e6) || !(hi > lo))
        return false;
    // An end shows no partial pixel when it lies beyond the clip, or when a flat cap ends it on a pixel edge.
    const qreal reach = thick + 2;
    const bool flat = p.Cap == Qt::FlatCap;
    const bool loHidden = lo <= (horizontal ? cl.left() : cl.top()) - reach || (flat && lo == std::floor(lo));
    const bool hiHidden = hi >= (horizontal ? cl.right() : cl.bottom()) + reach || (flat && hi == std::floor(hi));
    return loHidden && hiHidden;
}

bool ChartCanvas::DashByDash(qreal x1, qreal y1, qreal x2, qreal y2, const ChartPaint& p) {
    // A dashed antialiased hairline stroked whole makes hundreds of spans, which Qt hands to its thread pool;
    // its dashes one by one make a few each. They go to the engine in one call: its hairline stroker blends each
    // line's spans before the next, so the pixels are those of one call a dash, without the cost of each call.
    if (!p.Antialias || p.Dash.size() < 2 || p.Width * ScaleX() > 1.5)
        return false;
    qreal period = 0;
    for (const qreal v : p.Dash)
        period += std::max<qreal>(0, v);
    const qreal len = std::hypot(x2 - x1, y2 - y1);
    if (!(period > 0.5) || !(len > 0) || len / period * qreal(p.Dash.size()) > 4096)
        return false;
    ChartPaint solid = p;
    solid.Dash.clear();
    Apply(solid);
    const qreal ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    thread_local std::vector<QLineF> dashes;
    dashes.clear();
    qreal t = 0;
    for (qsizetype k = 0; t < len; ++k) {
        const qreal v = std::max<qreal>(0, p.Dash[k % p.Dash.size()]);
        if (k % 2 == 0 && v > 0) {
            const qreal e = std::min(len, t + v);
            dashes.emplace_back(QPointF(x1 + ux * t, y1 + uy * t), QPointF(x1 + ux * e, y1 + uy * e));
        }
        t += v;
    }
    if (!dashes.empty())
        _p.drawLines(dashes.data(), int(dashes.size()));
    return true;
}

void ChartCanvas::Polyline(const QPointF* points, int count, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::Polyline, [&](ChartCanvasCall& k) { k.Points = QList<QPointF>(points, points + std::max(0, count)); k.Paint = p; });
    if (count < 2)
        return;
    if (_tw > 0) {
        qreal l = points[0].x(), r = l, t = points[0].y(), b = t;
        for (int i = 1; i < count; ++i) {
            l = std::min(l, points[i].x());
            r = std::max(r, points[i].x());
            t = std::min(t, points[i].y());
            b = std::max(b, points[i].y());
        }
        if (!Touch(QRectF(QPointF(l, t), QPointF(r, b)), p.Width + 1,
                   [&] { return qHashMulti(0x504Cu, CanvasPointsHash(points, count), CanvasPaintHash(p)); }))
            return;
    }
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    Apply(s);
    if (WidePolyline(points, count, s))
        return;
    _p.drawPolyline(points, count);
}

bool ChartCanvas::WidePolyline(const QPointF* points, int count, const ChartPaint& p) {
    // A wide antialiased polyline is stroked into one outline, and Qt rasterises an outline in bands of rows,
    // each band walking all its edges: across a chart at scale 2 that grows with the square of the size. Cut
    // into strips of device columns, each strip strokes only the run of segments that reaches it, one segment
    // more each way so that its joins are the whole line's, clipped to the strip: its pixels are the whole
    // line's. Only lines whose x never goes back (series over bars) and without dashes, whose phase would
    // restart in each strip. A strip holds about sixteen segments: more make its outline costly (bars 4 device
    // pixels apart at scale 2), fewer its fixed costs.
    constexpr int StripPx = 256;
    const qreal s = ScaleX();
    if (!p.Antialias || !p.Dash.isEmpty() || p.Width * s <= 1.5 || count < 16 || _s.T.type() > QTransform::TxScale ||
        !(_s.T.m11() > 0))
        return false;
    thread_local std::vector<qreal> xs;
    xs.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        xs[size_t(i)] = points[i].x() * _s.T.m11() + _s.T.dx();
        if (!std::isfinite(xs[size_t(i)]) || !std::isfinite(points[i].y()) || std::abs(xs[size_t(i)]) > 1e6 ||
            (i > 0 && xs[size_t(i)] < xs[size_t(i) - 1]))
            return false;
    }
    // Joins reach at most the miter limit (2) times half the width past a vertex; caps half the width.
    const qreal reach = p.Width * s * 2 + 2;
    const int left = int(std::floor(xs.front() - reach)), right = int(std::ceil(xs.back() + reach));
    if (right - left < 2 * StripPx)
        return false;
    const QTransform t = _s.T;
    int first = 0;
    const int strip = std::clamp(int(std::lround(16 * (xs.back() - xs.front()) / (count - 1))), 64, StripPx);
    for (int x0 = left; x0 < right; x0 += strip) {
        const int x1 = std::min(right, x0 + strip);
        // Segment i runs from vertex i to i + 1; the strip needs those within reach of [x0, x1).
        while (first < count - 2 && xs[size_t(first) + 1] + reach < x0)
            ++first;
        int last = first;
        while (last < count - 2 && xs[size_t(last) + 1] - reach < x1)
            ++last;
        const int from = std::max(0, first - 1), to = std::min(count - 1, last + 2);
        _p.save();
        _p.resetTransform();
        _p.setClipRect(QRect(x0, -(1 << 20), x1 - x0, 1 << 21), Qt::IntersectClip);
        _p.setTransform(t);
        _p.drawPolyline(points + from, to - from + 1);
        _p.restore();
    }
    return true;
}

void ChartCanvas::FillPolygon(const QList<QPointF>& points, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::FillPolygon, [&](ChartCanvasCall& k) { k.Points = points; k.Paint = p; });
    if (points.size() < 3)
        return;
    // An axis-aligned rectangle (zones, plates) is a rectangle fill, cut into bands.
    if (points.size() == 4 && _s.T.type() <= QTransform::TxScale) {
        const QPointF& a = points[0], &b = points[1], &c = points[2], &d = points[3];
        const bool rect = (a.y() == b.y() && b.x() == c.x() && c.y() == d.y() && d.x() == a.x()) ||
                          (a.x() == b.x() && b.y() == c.y() && c.x() == d.x() && d.y() == a.y());
        if (rect) {
            FillRect(QRectF(a, c).normalized(), ChartPaint::Fill(p.Color));
            return;
        }
    }
    if (!Touch(QPolygonF(points).boundingRect(), 1,
               [&] { return qHashMulti(0x4650u, CanvasPointsHash(points.constData(), int(points.size())), CanvasPaintHash(p)); }))
        return;
    Apply(ChartPaint::Fill(p.Color, p.Antialias));
    const auto fill = [&] { _p.drawPolygon(points.constData(), int(points.size())); };
    // A fill's row crosses two edges, an outline's four.
    if (p.Antialias)
        InNarrowBands(QPolygonF(points).boundingRect().adjusted(-1, -1, 1, 1), 4, fill);
    else
        fill();
}

void ChartCanvas::StrokePolygon(const QList<QPointF>& points, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::StrokePolygon, [&](ChartCanvasCall& k) { k.Points = points; k.Paint = p; });
    if (points.size() < 2)
        return;
    if (!Touch(QPolygonF(points).boundingRect(), p.Width + 1,
               [&] { return qHashMulti(0x5350u, CanvasPointsHash(points.constData(), int(points.size())), CanvasPaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    Apply(s);
    const auto stroke = [&] { _p.drawPolygon(points.constData(), int(points.size())); };
    // A miter join (limit 2) reaches at most the width past its vertex.
    const qreal reach = p.Width + 1;
    if (p.Antialias)
        InNarrowBands(QPolygonF(points).boundingRect().adjusted(-reach, -reach, reach, reach), 12, stroke);
    else
        stroke();
}

void ChartCanvas::FillPath(const QPainterPath& path, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::FillPath, [&](ChartCanvasCall& k) { k.Path = path; k.Paint = p; });
    if (!Touch(path.controlPointRect(), 1, [&] { return qHashMulti(0x4654u, CanvasPathHash(path), CanvasPaintHash(p)); }))
        return;
    Apply(ChartPaint::Fill(p.Color, p.Antialias));
    _p.drawPath(path);
}

void ChartCanvas::StrokePath(const QPainterPath& path, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::StrokePath, [&](ChartCanvasCall& k) { k.Path = path; k.Paint = p; });
    if (!Touch(path.controlPointRect(), p.Width + 1, [&] { return qHashMulti(0x5354u, CanvasPathHash(path), CanvasPaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    Apply(s);
    _p.drawPath(path);
}

void ChartCanvas::FillCircle(QPointF c, qreal r, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::FillCircle, [&](ChartCanvasCall& k) { k.A = c.x(); k.B = c.y(); k.C = r; k.Paint = p; });
    if (!Touch(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 1, [&] { return qHashMulti(0x4643u, c.x(), c.y(), r, CanvasPaintHash(p)); }))
        return;
    Apply(ChartPaint::Fill(p.Color, p.Antialias));
    _p.drawEllipse(c, r, r);
}

void ChartCanvas::StrokeOval(const QRectF& r, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::StrokeOval, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); k.Paint = p; });
    if (!Touch(r, p.Width + 1, [&] { return qHashMulti(0x534Fu, r.x(), r.y(), r.width(), r.height(), CanvasPaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    Apply(s);
    _p.drawEllipse(r);
}

void ChartCanvas::CopyImage(qreal x, qreal y, const QImage& image, const QRect& source) {
    const Kept kept = Keep(ChartCanvasCall::Op::CopyImage, [&](ChartCanvasCall& k) { k.A = x; k.B = y; k.Image = image; k.Source = source; });
    const QPointF at = _s.T.map(QPointF(x, y));
    if (!TouchDevice(QRectF(at, QSizeF(source.size())), [&] { return qHashMulti(0x4349u, image.cacheKey(), at.x(), at.y(), source.x(), source.y(), source.width(), source.height()); }))
        return;
    _p.save();
    _p.resetTransform();
    _p.setCompositionMode(QPainter::CompositionMode_Source);
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(at, image, source);
    _p.restore();
}

void ChartCanvas::DrawImage(qreal x, qreal y, const QImage& image, const QRect& source) {
    const Kept kept = Keep(ChartCanvasCall::Op::DrawImage, [&](ChartCanvasCall& k) { k.A = x; k.B = y; k.Image = image; k.Source = source; });
    const QPointF at = _s.T.map(QPointF(x, y));
    if (!TouchDevice(QRectF(at, QSizeF(source.size())), [&] { return qHashMulti(0x4449u, image.cacheKey(), at.x(), at.y(), source.x(), source.y(), source.width(), source.height()); }))
        return;
    _p.save();
    _p.resetTransform();
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(at, image, source);
    _p.restore();
}

void ChartCanvas::ImageAtop(quint64 hash, const QRect& device, const QImage& image) {
    const Kept kept = Keep(ChartCanvasCall::Op::ImageAtop, [&](ChartCanvasCall& k) { k.Key = hash; k.Image = image; k.Source = device; });
    const QRect d = device.intersected(image.rect());
    if (d.isEmpty() || !TouchDevice(QRectF(d), [&] { return qHashMulti(0x4154u, hash, d.x(), d.y(), d.width(), d.height()); }))
        return;
    _p.save();
    _p.resetTransform();
    _p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(d.topLeft(), image, d);
    _p.restore();
}

}  // namespace ondel::chartui
