#pragma once

// What the canvas's own source files share: the small tests of device rectangles, the hashes of what a call draws,
// a paint handed to a painter, and the marking of the tiles a call touches. Not for the canvas's users. The helpers
// are file-local to each includer (as they were when the canvas was one file), so that they inline as they did.
#include "shared_ui/charting/ChartCanvas.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace ondel::chartui {

namespace {

// The painter clips to a tracked rectangle exactly when its edges are whole device pixels.
[[maybe_unused]] bool CanvasWholePixelEdges(const QRectF& r) {
    return r.left() == std::floor(r.left()) && r.top() == std::floor(r.top()) && r.right() == std::floor(r.right()) &&
           r.bottom() == std::floor(r.bottom());
}

// Edges small enough to take as ints.
[[maybe_unused]] bool CanvasIntSized(const QRectF& r) {
    return std::abs(r.left()) < 1e6 && std::abs(r.top()) < 1e6 && std::abs(r.right()) < 1e6 && std::abs(r.bottom()) < 1e6;
}

[[maybe_unused]] QColor CanvasArgb(quint32 c) { return QColor::fromRgba(c); }

}  // namespace

// One address per thread, the same in every file.
inline const void* CanvasThreadTag() {
    thread_local const char tag = 0;
    return &tag;
}

namespace {

[[maybe_unused]] size_t CanvasPaintHashOf(const ChartPaint& p) {
    return qHashMulti(0, p.Color, int(p.Style), p.Width, qHashRange(p.Dash.begin(), p.Dash.end()), p.Antialias, int(p.Cap),
                      int(p.Join), p.Family, p.TextSize, p.Bold, p.Skew);
}

// The last paints hashed on this thread: a pass hashes a few paints hundreds of times, and comparing one costs a
// fraction of hashing it.
struct CanvasPaintHashMemo {
    static constexpr int Slots = 8;
    ChartPaint Paints[Slots];
    size_t Hashes[Slots] = {};
    int Used = 0, Next = 0;
};

[[maybe_unused]] size_t CanvasPaintHash(const ChartPaint& p) {
    thread_local CanvasPaintHashMemo memo;
    for (int i = 0; i < memo.Used; ++i)
        if (memo.Hashes[i] != 0 && memo.Paints[i] == p)
            return memo.Hashes[i];
    const size_t h = CanvasPaintHashOf(p);
    const int at = memo.Next;
    memo.Paints[at] = p;
    memo.Hashes[at] = h;
    memo.Next = (at + 1) % CanvasPaintHashMemo::Slots;
    memo.Used = std::max(memo.Used, at + 1);
    return h;
}

[[maybe_unused]] size_t CanvasPointsHash(const QPointF* points, int count) { return qHashBits(points, size_t(count) * sizeof(QPointF)); }

[[maybe_unused]] size_t CanvasPathHash(const QPainterPath& path) {
    size_t h = qHashMulti(0, int(path.fillRule()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        h = qHashMulti(h, int(e.type), e.x, e.y);
    }
    return h;
}

// Sets a painter's pen, brush and anti-aliasing for a paint, under a scale of `s` device pixels per unit.
[[maybe_unused]] void CanvasApplyPaint(QPainter& painter, const ChartPaint& p, qreal s) {
    painter.setRenderHint(QPainter::Antialiasing, p.Antialias);
    if (p.Style == ChartPaint::Kind::Fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(CanvasArgb(p.Color));
        return;
    }
    // A stroke of at most about one device pixel is the cosmetic pen: the raster engine's fast path.
    const bool hair = p.Width * s <= 1.5;
    QPen pen(CanvasArgb(p.Color));
    pen.setCapStyle(p.Cap);
    pen.setJoinStyle(p.Join);
    if (hair) {
        pen.setWidthF(0);
        pen.setCosmetic(true);
    } else {
        pen.setWidthF(p.Width);
    }
    if (!p.Dash.isEmpty()) {
        // QPen dashes count in pen widths.
        const qreal unit = hair ? 1.0 / s : p.Width;
        QList<qreal> d;
        for (const qreal v : p.Dash)
            d.append(qMax<qreal>(0.01, v / unit));
        if (d.size() % 2 == 1)
            d.append(d.last());
        pen.setDashPattern(d);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

}  // namespace

template <class Hash>
bool ChartCanvas::TouchDevice(QRectF d, const Hash& hash) {
    if (_tw <= 0)
        return true;
    // Bounds that are not finite (a drawing far away) count as the whole clip.
    d = std::isfinite(d.left()) && std::isfinite(d.right()) && std::isfinite(d.top()) && std::isfinite(d.bottom())
            ? d.intersected(_s.Clip)
            : _s.Clip;
    if (_keptCall) {
        if (!d.isEmpty())
            _keptCall->Device = _keptCall->Bounded && !_keptCall->Device.isEmpty() ? _keptCall->Device.united(d) : d;
        _keptCall->Bounded = true;
    }
    if (d.isEmpty())
        return _hashes == nullptr && _only == nullptr;
    const int x0 = qBound(0, int(std::floor(d.left())) / _tw, _tilesX - 1);
    const int x1 = qBound(0, int(std::ceil(d.right())) / _tw, _tilesX - 1);
    const int y0 = qBound(0, int(std::floor(d.top())) / _th, _tilesY - 1);
    const int y1 = qBound(0, int(std::ceil(d.bottom())) / _th, _tilesY - 1);
    if (_only) {
        bool any = false;
        for (int y = y0; y <= y1 && !any; ++y)
            for (int x = x0; x <= x1 && !any; ++x)
                any = (*_only)[size_t(y) * size_t(_tilesX) + size_t(x)] != 0;
        if (!any)
            return false;
    }
    quint64 op = 0;
    if (_hashes) {
        // The transform and clip change far less often than operations are hashed: their hash is kept with them.
        if (!_stateHashed || !(_hashedState.T == _s.T) || _hashedState.Clip != _s.Clip || _hashedState.ClipKey != _s.ClipKey) {
            const QTransform& t = _s.T;
            _hashedState = _s;
            _stateHash = qHashMulti(0, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(), _s.Clip.x(), _s.Clip.y(),
                                    _s.Clip.width(), _s.Clip.height(), _s.ClipKey);
            _stateHashed = true;
        }
        op = qHashMulti(size_t(hash()), _stateHash);
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t k = size_t(y) * size_t(_tilesX) + size_t(x);
            _touched[k] = 1;
            if (_hashes) {
                const quint64 h = ((*_hashes)[k] ^ op) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
                (*_hashes)[k] = h ? h : 1;
            }
        }
    return !_hashOnly;
}

template <class Hash>
bool ChartCanvas::Touch(const QRectF& logical, qreal pad, const Hash& hash) {
    if (_tw <= 0)
        return true;
    return TouchDevice(_s.T.mapRect(logical.normalized()).adjusted(-pad - 1, -pad - 1, pad + 1, pad + 1), hash);
}

}  // namespace ondel::chartui
