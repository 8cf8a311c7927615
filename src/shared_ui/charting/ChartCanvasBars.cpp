// The canvas's tall antialiased rounded rectangles (volume bars): painted short and stretched, alone or a
// row of bars at once, leaving the pixels the painter leaves for each.
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartCanvasBlend.h"
#include "shared_ui/charting/ChartCanvasDetail.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace ondel::chartui {

namespace {

// Where tall rounded rectangles are painted short before they are stretched (see TallRoundRect).
QImage& TallScratch(int w, int h) {
    thread_local QImage scratch;
    if (scratch.width() < w || scratch.height() < h)
        scratch = QImage(std::max(w, scratch.width()), std::max(h, scratch.height()), QImage::Format_ARGB32_Premultiplied);
    return scratch;
}

// Where RoundBars paints a pass of tall bars short, side by side, before they are stretched and blended over.
// Transparent between passes: each pass clears the pixels it wrote, not the whole image.
QImage& BarsScratch(int w, int h) {
    thread_local QImage scratch;
    if (scratch.width() < w || scratch.height() < h) {
        scratch = QImage(std::max(w, scratch.width()), std::max(h, scratch.height()), QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
    }
    return scratch;
}

// The device columns [first, end) a bar's pixels can reach: its box and `reach` more each way (half the width of
// a wide stroke; half a pixel for a hairline, whose two pixels a row lie within half a pixel of it each way).
std::pair<int, int> BarColumns(const QRectF& d, qreal reach) {
    return {int(std::floor(d.left() - reach - 1e-3)), int(std::ceil(d.right() + reach + 1e-3))};
}

// Where BarsInOrder paints its bars short, each in its own cell, before they are stretched and blended over.
QImage& OrderScratch(int w, int h) {
    thread_local QImage scratch;
    if (scratch.width() < w || scratch.height() < h)
        scratch = QImage(std::max(w, scratch.width()), std::max(h, scratch.height()), QImage::Format_ARGB32_Premultiplied);
    return scratch;
}

// One bar's shape as TallRoundRect paints it: its box in device pixels (ox, oy, w, h), painted with `cut` straight
// rows left out after row `keep` (0: whole), at column `cell` of the scratch image.
struct OrderBarCell {
    int Ox = 0, Oy = 0, W = 0, H = 0, Keep = 0, Cut = 0, Cell = 0;
    int Pad = 0;   // blank columns and rows each side of the box
    int Tail = -1;  // the bar whose rows below the kept one this bar's are
};

// What places a cut bar's rows below its kept row within its cell.
struct OrderTail {
    qreal Left, Width, Bottom, Rx, Ry;
    int Paint, W, Rows;
    int Bar;
    bool Alike(const OrderTail& o) const {
        return Left == o.Left && Width == o.Width && Bottom == o.Bottom && Rx == o.Rx && Ry == o.Ry && Paint == o.Paint &&
               W == o.W && Rows == o.Rows;
    }
};

bool OrderCellOf(const QTransform& t, const QRectF& rect, qreal radius, qreal hw, OrderBarCell& c) {
    const QRectF d = t.mapRect(rect.normalized());
    if (!std::isfinite(d.left()) || !std::isfinite(d.top()) || !std::isfinite(d.right()) || !std::isfinite(d.bottom()) ||
        d.width() > 64 || d.height() > 4096 || std::abs(d.left()) > 1e6 || std::abs(d.top()) > 1e6)
        return false;
    const qreal rd = std::clamp<qreal>(radius * t.m11(), 0, std::min(d.width(), d.height()) / 2);
    const int m0 = int(std::ceil(d.top() + rd + hw)) + 1;
    const int m1 = int(std::floor(d.bottom() - rd - hw)) - 1;
    const int pad = int(std::ceil(hw)) + 2;
    c.Pad = pad;
    c.Ox = int(std::floor(d.left())) - pad;
    c.Oy = int(std::floor(d.top())) - pad;
    c.W = int(std::ceil(d.right())) + pad - c.Ox;
    c.H = int(std::ceil(d.bottom())) + pad - c.Oy;
    c.Cut = m1 - m0 - 1 >= 16 ? m1 - m0 - 1 : 0;
    c.Keep = m0 - c.Oy;
    return c.H - c.Cut <= 160;
}

}  // namespace

bool ChartCanvas::TallRoundRect(const QRectF& r, qreal radius, const ChartPaint& p) {
    // Rasterised whole, a tall antialiased shape makes more spans than Qt blends on this thread, and in bands
    // each band rasterises all of it again (a volume bar at scale 2 was stroked a dozen times). Between its
    // rounded ends every device row of such a shape is alike: it is painted with all but one of those rows
    // left out, on a small image at the same sub-pixel place, whose one straight row is then repeated, and
    // blended over in one blit.
    if (!p.Antialias || !p.Dash.isEmpty() || _s.T.type() > QTransform::TxScale || _s.T.m11() != _s.T.m22() || !(_s.T.m11() > 0))
        return false;
    const qreal s = _s.T.m11();
    const QRectF d = _s.T.mapRect(r.normalized());
    if (!std::isfinite(d.left()) || !std::isfinite(d.top()) || !std::isfinite(d.right()) || !std::isfinite(d.bottom()) ||
        d.width() > 64 || d.height() > 4096 || std::abs(d.left()) > 1e6 || std::abs(d.top()) > 1e6)
        return false;
    const bool stroke = p.Style == ChartPaint::Kind::Stroke;
    // A hairline's pixels where its segments meet are blended twice: over the image, not over a blank one.
    if (stroke && p.Width * s <= 1.5)
        return false;
    const qreal hw = stroke ? p.Width * s / 2 : 0;
    const qreal rd = std::clamp<qreal>(radius * s, 0, std::min(d.width(), d.height()) / 2);
    // Rows [m0, m1) meet only the straight sides (a row of margin each way for the joins of the outline).
    const int m0 = int(std::ceil(d.top() + rd + hw)) + 1;
    const int m1 = int(std::floor(d.bottom() - rd - hw)) - 1;
    const int cut = m1 - m0 - 1;
    if (cut < 16)
        return false;
    const int pad = int(std::ceil(hw)) + 2;
    const int ox = int(std::floor(d.left())) - pad, oy = int(std::floor(d.top())) - pad;
    const int w = int(std::ceil(d.right())) + pad - ox, h = int(std::ceil(d.bottom())) + pad - oy;
    const int shortH = h - cut;
    QImage& scratch = TallScratch(w, h);
    for (int y = 0; y < h; ++y)
        std::memset(scratch.scanLine(y), 0, size_t(w) * 4);
    {
        QPainter sp(&scratch);
        // Blank under the one shape: copied in, its spans leave what blending them over nothing leaves.
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        sp.setTransform(_s.T * QTransform::fromTranslate(-ox, -oy));
        CanvasApplyPaint(sp, p, s);
        const QRectF n = r.normalized();
        sp.drawRoundedRect(QRectF(n.x(), n.y(), n.width(), n.height() - cut / s), radius, radius);
    }
    // The rows below the kept straight row move down by `cut`; the gap repeats the straight row.
    const int keep = m0 - oy;
    const size_t bytes = size_t(w) * 4;
    for (int y = shortH - 1; y > keep; --y)
        std::memcpy(scratch.scanLine(y + cut), scratch.constScanLine(y), bytes);
    for (int y = keep + 1; y <= keep + cut; ++y)
        std::memcpy(scratch.scanLine(y), scratch.constScanLine(keep), bytes);
    _p.save();
    _p.resetTransform();
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(QPoint(ox, oy), scratch, QRect(0, 0, w, h));
    _p.restore();
    return true;
}

bool ChartCanvas::TallHairlineRoundRect(const QRectF& r, qreal radius, const ChartPaint& p) {
    // A hairline outline is stroked segment by segment, and pixels where two segments meet are blended twice:
    // its rounded ends are stroked in place. Between them each device row holds only the two straight sides,
    // every pixel blended once and alike from row to row: one such row is stroked on a blank strip, repeated,
    // and blended over in one blit, which leaves exactly the pixels of stroking it in place.
    if (!p.Antialias || !p.Dash.isEmpty() || _s.T.type() > QTransform::TxScale || _s.T.m11() != _s.T.m22() || !(_s.T.m11() > 0))
        return false;
    const qreal s = _s.T.m11();
    if (!(p.Width * s <= 1.5))
        return false;
    const QRectF d = _s.T.mapRect(r.normalized());
    if (!std::isfinite(d.left()) || !std::isfinite(d.top()) || !std::isfinite(d.right()) || !std::isfinite(d.bottom()) ||
        d.width() > 64 || d.height() > 4096 || std::abs(d.left()) > 1e6 || std::abs(d.top()) > 1e6)
        return false;
    const qreal rd = std::clamp<qreal>(radius * s, 0, std::min(d.width(), d.height()) / 2);
    // Rows [m0, m1) meet only the straight sides, with two rows of margin each way.
    const int m0 = int(std::ceil(d.top() + rd)) + 2;
    const int m1 = int(std::floor(d.bottom() - rd)) - 2;
    if (m1 - m0 < 24)
        return false;
    constexpr int Pad = 3;
    const int ox = int(std::floor(d.left())) - Pad, w = int(std::ceil(d.right())) + Pad - ox;
    const int top = int(std::floor(d.top())) - Pad, bottom = int(std::ceil(d.bottom())) + Pad;
    // Near the clip's edges the stroker clips its segments, and a strip would not: the strip's columns and the
    // shape's rows lie inside the clip.
    if (_s.ClipKey != 0 || !_s.Clip.contains(QRectF(ox, d.top() - 1, w, d.height() + 2)))
        return false;
    // Three straight rows on a blank strip; rows that differ (a side not straight) leave it to the bands.
    constexpr int Probe = 3;
    QImage& scratch = TallScratch(w, m1 - m0);
    for (int y = 0; y < Probe; ++y)
        std::memset(scratch.scanLine(y), 0, size_t(w) * 4);
    {
        QPainter sp(&scratch);
        sp.setClipRect(QRect(0, 0, w, Probe));
        sp.setTransform(_s.T * QTransform::fromTranslate(-ox, -m0));
        CanvasApplyPaint(sp, p, s);
        sp.drawRoundedRect(r, radius, radius);
    }
    const size_t bytes = size_t(w) * 4;
    for (int y = 1; y < Probe; ++y)
        if (std::memcmp(scratch.constScanLine(y), scratch.constScanLine(0), bytes) != 0)
            return false;
    for (int y = Probe; y < m1 - m0; ++y)
        std::memcpy(scratch.scanLine(y), scratch.constScanLine(0), bytes);
    // The ends in place, in bands short enough for this thread.
    constexpr int Rows = 24;
    Apply(p);
    const auto stroke = [&](int from, int to) {
        for (int y = from; y < to; y += Rows) {
            _p.save();
            _p.resetTransform();
            _p.setClipRect(QRect(ox, y, w, std::min(Rows, to - y)), Qt::IntersectClip);
            _p.setTransform(_s.T);
            _p.drawRoundedRect(r, radius, radius);
            _p.restore();
        }
    };
    stroke(top, m0);
    stroke(m1, bottom);
    _p.save();
    _p.resetTransform();
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(QPoint(ox, m0), scratch, QRect(0, 0, w, m1 - m0));
    _p.restore();
    return true;
}

void ChartCanvas::RoundBars(const std::vector<RoundBar>& bars, const ChartPaint* fills, const ChartPaint* edges) {
    // Painted one by one, each tall bar would be painted short on a scratch image and blended over by itself,
    // and the painter's fixed costs of both are most of a bar's. Bars whose pixels no other bar reaches are
    // painted in passes instead: every fill (short, on one scratch image, then one blit), then every stroke. A
    // pixel is then blended by the same calls, in the same order, as one by one.
    const auto oneByOne = [&] {
        for (const RoundBar& b : bars) {
            FillRoundRect(b.Rect, b.Radius, fills[b.Paint]);
            if (edges)
                StrokeRoundRect(b.Rect, b.Radius, edges[b.Paint]);
        }
    };
    const bool plain = !_tape && _tw == 0 && !_hashOnly && !_only && _s.T.type() <= QTransform::TxScale &&
                       _s.T.m11() == _s.T.m22() && _s.T.m11() > 0 && _s.T.dx() == std::floor(_s.T.dx()) &&
                       _s.T.dy() == std::floor(_s.T.dy()) && std::abs(_s.T.dx()) < 1e6 && std::abs(_s.T.dy()) < 1e6;
    if (!plain || bars.size() < 2) {
        oneByOne();
        return;
    }
    const qreal s = _s.T.m11();
    qreal reach = 0;
    for (const RoundBar& b : bars) {
        const ChartPaint& f = fills[b.Paint];
        if (!f.Antialias || !f.Dash.isEmpty() || (edges && (!edges[b.Paint].Antialias || !edges[b.Paint].Dash.isEmpty()))) {
            oneByOne();
            return;
        }
        if (edges)
            reach = std::max<qreal>(reach, std::max<qreal>(edges[b.Paint].Width * s, 1) / 2);
    }
    int right = std::numeric_limits<int>::min();
    for (const RoundBar& b : bars) {
        const QRectF d = _s.T.mapRect(b.Rect.normalized());
        if (!std::isfinite(d.left()) || !std::isfinite(d.top()) || !std::isfinite(d.right()) || !std::isfinite(d.bottom()) ||
            std::abs(d.left()) > 1e6 || std::abs(d.right()) > 1e6 || std::abs(d.top()) > 1e6 || std::abs(d.bottom()) > 1e6) {
            oneByOne();
            return;
        }
        const auto [l, r] = BarColumns(d, reach);
        if (l < right) {
            // Bars that share pixels (a narrow pitch) are blended one after the other.
            if (edges || !BarsInOrder(bars, fills))
                oneByOne();
            return;
        }
        right = r;
    }
    // Fills alone are blended over from cells in bar order as well: no stretched rows on a scratch image at the
    // bars' places, no blit of all of it, and the short bars with the tall ones.
    if (!edges && BarsInOrder(bars, fills))
        return;
    std::vector<ChartPaint> fillPaints;
    for (int k = 0, n = 1 + int(std::max_element(bars.begin(), bars.end(), [](const RoundBar& a, const RoundBar& b) { return a.Paint < b.Paint; })->Paint); k < n; ++k)
        fillPaints.push_back(ChartPaint::Fill(fills[k].Color, fills[k].Antialias));
    TallBarsPass(bars, fillPaints.data(), false, 0);
    if (!edges)
        return;
    std::vector<ChartPaint> strokePaints;
    bool hair = false;
    for (int k = 0; k < int(fillPaints.size()); ++k) {
        ChartPaint e = edges[k];
        e.Style = ChartPaint::Kind::Stroke;
        hair = hair || e.Width * s <= 1.5;
        strokePaints.push_back(e);
    }
    // Under a clip of whole device pixels the engine blends a hairline's pixels straight into the image, without
    // handing spans to its thread pool: each bar's own stroke is the cheapest.
    const QRectF& cl = _s.Clip;
    if (hair && _s.ClipKey == 0 && CanvasWholePixelEdges(cl) && CanvasIntSized(cl) &&
        std::all_of(strokePaints.begin(), strokePaints.end(), [s](const ChartPaint& e) { return e.Width * s <= 1.5; })) {
        int applied = -1;
        for (const RoundBar& b : bars) {
            if (b.Paint != applied) {
                Apply(strokePaints[size_t(b.Paint)]);
                applied = b.Paint;
            }
            _p.drawRoundedRect(b.Rect, b.Radius, b.Radius);
        }
    } else if (hair)
        HairBarsPass(bars, strokePaints.data());
    else
        TallBarsPass(bars, strokePaints.data(), true, reach);
}

bool ChartCanvas::BarsInOrder(const std::vector<RoundBar>& bars, const ChartPaint* fills) {
    // Painted one by one, each bar is painted short on a scratch image of its own and blended over by the painter,
    // whose fixed costs are most of a bar's. Here every bar is painted short in a cell of one scratch image, with
    // one painter, and then, bar by bar in their order, its cell is stretched and blended into the image as the
    // painter blends an image (source over, only inside the clip): a pixel two bars share is blended by the same
    // steps, in the same order, as by each bar's own calls.
    const QRectF& cl = _s.Clip;
    if (_s.ClipKey != 0 || !CanvasWholePixelEdges(cl) || !CanvasIntSized(cl) || !_bits || _image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const qreal s = _s.T.m11();
    thread_local std::vector<OrderBarCell> cells;
    thread_local std::vector<OrderTail> tails;
    thread_local QPainterPath tailPath;
    cells.resize(bars.size());
    int width = 0, height = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (!OrderCellOf(_s.T, bars[i].Rect, bars[i].Radius, 0, cells[i]))
            return false;
        cells[i].Cell = width;
        width += cells[i].W;
        height = std::max(height, cells[i].H - cells[i].Cut);
    }
    if (width > 1 << 16)
        return false;
    QImage& scratch = OrderScratch(width, height);
    uchar* bits = scratch.bits();
    const qsizetype bpl = scratch.bytesPerLine();
    for (int y = 0; y < height; ++y)
        std::memset(bits + qsizetype(y) * bpl, 0, size_t(width) * 4);
    {
        QPainter sp(&scratch);
        // Each cell is blank under its one bar: copied in, the spans leave what blending them over nothing leaves.
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        sp.setRenderHint(QPainter::Antialiasing, true);
        sp.setPen(Qt::NoPen);
        // Below its kept row a cut bar's short shape is its lower end, placed by its columns and by where its
        // bottom falls within its rows: bars alike there share it. The first of them is painted whole; each other
        // is painted down to the row below its kept one, whose pixels take only the outline within them, and its
        // lower rows are copied from the first's.
        tails.clear();
        int applied = -1;
        for (size_t i = 0; i < bars.size(); ++i) {
            const RoundBar& b = bars[i];
            OrderBarCell& c = cells[i];
            if (b.Paint != applied) {
                sp.setBrush(CanvasArgb(fills[b.Paint].Color));
                applied = b.Paint;
            }
            const QTransform t = _s.T * QTransform::fromTranslate(c.Cell - c.Ox, -c.Oy);
            sp.setTransform(t);
            const QRectF n = b.Rect.normalized();
            const QRectF r(n.x(), n.y(), n.width(), n.height() - c.Cut / s);
            c.Tail = -1;
            const qreal cutAt = (c.Keep + 1 - t.dy()) / s;   // the row boundary below the kept row, in units
            if (c.Cut > 0 && b.Radius > 0 && t.type() <= QTransform::TxScale && t.m22() * cutAt + t.dy() == c.Keep + 1) {
                const qreal xr = std::min(b.Radius, r.width() / 2), yr = std::min(b.Radius, r.height() / 2);
                const OrderTail key{t.map(r.topLeft()).x() - c.Cell, r.width(), t.map(r.bottomLeft()).y() - c.Keep,
                                    xr, yr, b.Paint, c.W, c.H - c.Cut - c.Keep, 0};
                const auto same = std::find_if(tails.begin(), tails.end(), [&](const OrderTail& o) { return o.Alike(key); });
                if (same != tails.end() && r.top() + yr < cutAt) {
                    c.Tail = same->Bar;
                    // The engine's outline of a rounded rectangle down to the cut: its top corners' curves as they are.
                    constexpr qreal kappa = 0.5522847498;
                    const qreal x1 = r.left(), x2 = r.right(), y1 = r.top();
                    QPainterPath& path = tailPath;
                    path.clear();
                    path.moveTo(x1 + xr, y1);
                    path.lineTo(x2 - xr, y1);
                    path.cubicTo(x2 - (1 - kappa) * xr, y1, x2, y1 + (1 - kappa) * yr, x2, y1 + yr);
                    path.lineTo(x2, cutAt);
                    path.lineTo(x1, cutAt);
                    path.lineTo(x1, y1 + yr);
                    path.cubicTo(x1, y1 + (1 - kappa) * yr, x1 + (1 - kappa) * xr, y1, x1 + xr, y1);
                    sp.drawPath(path);
                    continue;
                }
                // A few kinds at most at one pitch; bars whose places all differ must not cost a search each.
                if (same == tails.end() && tails.size() < 64) {
                    tails.push_back(key);
                    tails.back().Bar = int(i);
                }
            }
            sp.drawRoundedRect(r, b.Radius, b.Radius);
        }
    }
    for (size_t i = 0; i < bars.size(); ++i) {
        const OrderBarCell& c = cells[i];
        if (c.Tail < 0)
            continue;
        const OrderBarCell& from = cells[size_t(c.Tail)];
        for (int j = c.Keep + 1; j < c.H - c.Cut; ++j)
            std::memcpy(bits + qsizetype(j) * bpl + size_t(c.Cell) * 4,
                        bits + qsizetype(j - c.Keep + from.Keep) * bpl + size_t(from.Cell) * 4, size_t(c.W) * 4);
    }
    const int cx0 = int(cl.left()), cx1 = int(cl.right()), cy0 = int(cl.top()), cy1 = int(cl.bottom());
    const int imageW = _image.width();
    for (size_t i = 0; i < bars.size(); ++i) {
        const OrderBarCell& c = cells[i];
        // The cell's margins stay blank (a fill touches only the pixels its box reaches): only the box is blended.
        const int x0 = std::max(c.Ox + c.Pad, cx0), x1 = std::min(c.Ox + c.W - c.Pad, cx1);
        const int j0 = std::max(c.Pad, cy0 - c.Oy), j1 = std::min(c.H - c.Pad, cy1 - c.Oy);
        if (x1 <= x0 || j1 <= j0)
            continue;
        const bool lanes = x0 - c.Ox + 4 <= c.W && x0 + 4 <= imageW;
        const auto dst = [&](int j) { return reinterpret_cast<quint32*>(_bits + qsizetype(c.Oy + j) * _bytesPerLine) + x0; };
        CanvasBlendCell(dst, reinterpret_cast<const quint32*>(bits) + c.Cell + (x0 - c.Ox), bpl / 4, x1 - x0, j0, j1,
                        c.Keep, c.Cut, lanes);
    }
    return true;
}

void ChartCanvas::TallBarsPass(const std::vector<RoundBar>& bars, const ChartPaint* paints, bool stroke, qreal reach) {
    // Each tall bar as TallRoundRect paints it, on one scratch image at the bars' true places: painted short,
    // its rows below the kept straight row moved down within its own columns, the gap filled with that row.
    const qreal s = _s.T.m11();
    struct TallBar {
        size_t Index;
        int Ox, Oy, W, H, Keep, Cut, Left, Right;
    };
    thread_local std::vector<TallBar> tall;
    tall.clear();
    thread_local std::vector<quint8> isTall;
    isTall.assign(bars.size(), 0);
    QRect area;
    for (size_t i = 0; i < bars.size(); ++i) {
        const RoundBar& b = bars[i];
        const ChartPaint& p = paints[b.Paint];
        const QRectF d = _s.T.mapRect(b.Rect.normalized());
        if (d.width() > 64 || d.height() > 4096)
            continue;
        const qreal hw = stroke ? p.Width * s / 2 : 0;
        const qreal rd = std::clamp<qreal>(b.Radius * s, 0, std::min(d.width(), d.height()) / 2);
        const int m0 = int(std::ceil(d.top() + rd + hw)) + 1;
        const int m1 = int(std::floor(d.bottom() - rd - hw)) - 1;
        const int cut = m1 - m0 - 1;
        if (cut < 16)
            continue;
        const int pad = int(std::ceil(hw)) + 2;
        const int ox = int(std::floor(d.left())) - pad, oy = int(std::floor(d.top())) - pad;
        const int w = int(std::ceil(d.right())) + pad - ox, h = int(std::ceil(d.bottom())) + pad - oy;
        const auto [l, r] = BarColumns(d, reach);
        tall.push_back({i, ox, oy, w, h, m0, cut, std::max(l, ox), std::min(r, ox + w)});
        isTall[i] = 1;
        area = area.united(QRect(ox, oy, w, h));
    }
    if (!tall.empty()) {
        QImage& scratch = BarsScratch(area.width(), area.height());
        uchar* bits = scratch.bits();
        const qsizetype bpl = scratch.bytesPerLine();
        {
            QPainter sp(&scratch);
            // The scratch is blank where a bar paints, and no two bars share a pixel: each pixel takes one span,
            // whose colour at its coverage is what blending it over nothing leaves. Spans copied in (not blended)
            // are never handed to Qt's thread pool.
            sp.setCompositionMode(QPainter::CompositionMode_Source);
            sp.setTransform(_s.T * QTransform::fromTranslate(-area.left(), -area.top()));
            int applied = -1;
            for (const TallBar& t : tall) {
                const RoundBar& b = bars[t.Index];
                if (b.Paint != applied) {
                    CanvasApplyPaint(sp, paints[b.Paint], s);
                    applied = b.Paint;
                }
                const QRectF n = b.Rect.normalized();
                sp.drawRoundedRect(QRectF(n.x(), n.y(), n.width(), n.height() - t.Cut / s), b.Radius, b.Radius);
            }
        }
        for (const TallBar& t : tall) {
            const size_t x0 = size_t(t.Left - area.left()) * 4, n = size_t(t.Right - t.Left) * 4;
            const auto row = [&](int y) { return bits + qsizetype(y - area.top()) * bpl + x0; };
            const int shortEnd = t.Oy + t.H - t.Cut;
            for (int y = shortEnd - 1; y > t.Keep; --y)
                std::memcpy(row(y + t.Cut), row(y), n);
            for (int y = t.Keep + 1; y <= t.Keep + t.Cut; ++y)
                std::memcpy(row(y), row(t.Keep), n);
        }
        _p.save();
        _p.resetTransform();
        _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        _p.drawImage(area.topLeft(), scratch, QRect(QPoint(0, 0), area.size()));
        _p.restore();
        // Blended over: every bar's own scratch box may be cleared, its neighbours' columns with it.
        for (const TallBar& t : tall)
            for (int y = t.Oy; y < t.Oy + t.H; ++y)
                std::memset(bits + qsizetype(y - area.top()) * bpl + size_t(t.Ox - area.left()) * 4, 0, size_t(t.W) * 4);
    }
    // The others one by one, as their own calls paint them: no pixel of theirs is one of the scratch's.
    for (size_t i = 0; i < bars.size(); ++i) {
        if (isTall[i])
            continue;
        const RoundBar& b = bars[i];
        if (stroke)
            StrokeRoundRect(b.Rect, b.Radius, paints[b.Paint]);
        else
            FillRoundRect(b.Rect, b.Radius, paints[b.Paint]);
    }
}

void ChartCanvas::HairBarsPass(const std::vector<RoundBar>& bars, const ChartPaint* paints) {
    // Each bar as TallHairlineRoundRect strokes it: three straight rows probed on a blank strip and repeated
    // down its straight part, its rounded ends stroked in place in bands. Here every strip lies on one scratch
    // image, blended over in one blit, and the ends are stroked under one saved painter state.
    const qreal s = _s.T.m11();
    const QRectF& cl = _s.Clip;
    const bool whole = _s.ClipKey == 0 && CanvasWholePixelEdges(cl) && CanvasIntSized(cl);
    constexpr int Pad = 3, Probe = 3, Rows = 24;
    struct HairBar {
        size_t Index;
        int Ox, W, Top, Bottom, M0, M1, Left, Right;
    };
    thread_local std::vector<HairBar> hair;
    hair.clear();
    thread_local std::vector<quint8> done;
    done.assign(bars.size(), 0);
    QRect area;
    for (size_t i = 0; i < bars.size() && whole; ++i) {
        const RoundBar& b = bars[i];
        const ChartPaint& p = paints[b.Paint];
        if (!(p.Width * s <= 1.5))
            continue;
        const QRectF d = _s.T.mapRect(b.Rect.normalized());
        if (d.width() > 64 || d.height() > 4096)
            continue;
        const qreal rd = std::clamp<qreal>(b.Radius * s, 0, std::min(d.width(), d.height()) / 2);
        const int m0 = int(std::ceil(d.top() + rd)) + 2;
        const int m1 = int(std::floor(d.bottom() - rd)) - 2;
        if (m1 - m0 < 24)
            continue;
        const int ox = int(std::floor(d.left())) - Pad, w = int(std::ceil(d.right())) + Pad - ox;
        if (!cl.contains(QRectF(ox, d.top() - 1, w, d.height() + 2)))
            continue;
        const auto [l, r] = BarColumns(d, 0.5);
        hair.push_back({i, ox, w, int(std::floor(d.top())) - Pad, int(std::ceil(d.bottom())) + Pad, m0, m1, std::max(l, ox),
                        std::min(r, ox + w)});
        area = area.united(QRect(ox, m0, w, m1 - m0));
    }
    if (!hair.empty()) {
        QImage& scratch = BarsScratch(area.width(), area.height());
        uchar* bits = scratch.bits();
        const qsizetype bpl = scratch.bytesPerLine();
        {
            QPainter sp(&scratch);
            const QTransform t = _s.T * QTransform::fromTranslate(-area.left(), -area.top());
            int applied = -1;
            for (const HairBar& h : hair) {
                const RoundBar& b = bars[h.Index];
                sp.resetTransform();
                sp.setClipRect(QRect(h.Ox - area.left(), h.M0 - area.top(), h.W, Probe));
                sp.setTransform(t);
                if (b.Paint != applied) {
                    CanvasApplyPaint(sp, paints[b.Paint], s);
                    applied = b.Paint;
                }
                sp.drawRoundedRect(b.Rect, b.Radius, b.Radius);
            }
        }
        const auto row = [&](int y, int x) { return bits + qsizetype(y - area.top()) * bpl + size_t(x - area.left()) * 4; };
        for (const HairBar& h : hair) {
            const size_t n = size_t(h.Right - h.Left) * 4;
            bool same = true;
            for (int y = 1; y < Probe && same; ++y)
                same = std::memcmp(row(h.M0 + y, h.Left), row(h.M0, h.Left), n) == 0;
            if (!same) {
                // Not straight: left to the bar's own call.
                for (int y = 0; y < Probe; ++y)
                    std::memset(row(h.M0 + y, h.Left), 0, n);
                continue;
            }
            for (int y = h.M0 + Probe; y < h.M1; ++y)
                std::memcpy(row(y, h.Left), row(h.M0, h.Left), n);
            done[h.Index] = 1;
        }
        // The ends in place, in bands short enough for this thread, under the layer's clip.
        const QRect clip(QPoint(int(cl.left()), int(cl.top())), QPoint(int(cl.right()) - 1, int(cl.bottom()) - 1));
        _p.save();
        int applied = -1;
        for (const HairBar& h : hair) {
            if (!done[h.Index])
                continue;
            const RoundBar& b = bars[h.Index];
            if (b.Paint != applied) {
                Apply(paints[b.Paint]);
                applied = b.Paint;
            }
            const auto stroke = [&](int from, int to) {
                for (int y = from; y < to; y += Rows) {
                    _p.resetTransform();
                    _p.setClipRect(QRect(h.Ox, y, h.W, std::min(Rows, to - y)).intersected(clip), Qt::ReplaceClip);
                    _p.setTransform(_s.T);
                    _p.drawRoundedRect(b.Rect, b.Radius, b.Radius);
                }
            };
            stroke(h.Top, h.M0);
            stroke(h.M1, h.Bottom);
        }
        _p.resetTransform();
        _p.setClipRect(clip, Qt::ReplaceClip);
        _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        _p.drawImage(area.topLeft(), scratch, QRect(QPoint(0, 0), area.size()));
        _p.restore();
        for (const HairBar& h : hair)
            for (int y = h.M0; y < h.M1; ++y)
                std::memset(row(y, h.Ox), 0, size_t(h.W) * 4);
    }
    for (size_t i = 0; i < bars.size(); ++i)
        if (!done[i])
            StrokeRoundRect(bars[i].Rect, bars[i].Radius, paints[bars[i].Paint]);
}

}  // namespace ondel::chartui
