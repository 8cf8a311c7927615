/*
 * Turns the hover point of a ChartFrame into crosshair geometry and paints it, either straight
 * onto a canvas or as small transparent images. At is the common first step: Lines, Plates and
 * Overlay call it, so they agree on the bar and the position. Overlay clears the last price and
 * time in f.Out before it paints, and Plates writes those strings back while it paints. The
 * mirrored line takes another route, from a time through SyncedX to a bar, and Overlay uses it
 * when there is no hover point.
 */
#include "shared_ui/charting/CrosshairPainter.h"

#include "shared/charting/HoverBar.h"
#include "shared_ui/charting/DrawingsPainter.h"

#include <cmath>
#include <functional>

namespace ondel::chartui {

std::optional<CrosshairPainter::Cross> CrosshairPainter::At(const ChartFrame& f, double scale) {
    if (!f.In.Hover)
        return std::nullopt;
    const QPointF h = *f.In.Hover;
    // The test is written as a negated "inside", so a NaN coordinate, which fails each comparison,
    // is rejected as well. The plot's edges count as inside.
    if (!(h.x() >= 0 && h.x() <= f.PlotRight() && h.y() >= 0 && h.y() <= f.PlotBottom()))
        return std::nullopt;
    Cross c;
    c.Point = f.In.CrosshairAt ? f.In.CrosshairAt(h) : h;
    // The legend's rule: the plate and the legend always name the same bar.
    const int idx = charting::HoverBar::IndexAt(c.Point.x(), f.Out.CachedLeftGlobal, f.Out.CachedPitch > 0 ? f.Out.CachedPitch : 1,
                                                f.Bars(), int(f.M.BucketStarts->size()));
    // A negative index leaves Bar empty; the vertical line then follows the point itself and the
    // time plate is left out.
    if (idx >= 0)
        c.Bar = idx;
    // With a bar the line stands at the bar's x, not at the pointer. Snap at scale 2 turns 10.3
    // into (20 + 0.5) / 2 = 10.25, the middle of one device pixel.
    c.X = Snap(c.Bar ? f.X(*c.Bar) : c.Point.x(), scale);
    c.Y = Snap(c.Point.y(), scale);
    return c;
}

void CrosshairPainter::Lines(const ChartFrame& f, ChartCanvas& c) {
    const auto cross = At(f, c.ScaleX());
    if (!cross)
        return;
    c.Line(cross->X, 0, cross->X, f.PlotBottom(), f.Paints.CrossPaint);
    c.Line(0, cross->Y, f.PlotRight(), cross->Y, f.Paints.CrossPaint);
}

void CrosshairPainter::Plates(ChartFrame& f, ChartCanvas& c) {
    const auto cross = At(f, c.ScaleX());
    if (!cross)
        return;
    const auto& p = f.Paints;
    const double y = cross->Y;
    // The price is read at the snapped y, so it belongs to the line as drawn and can differ
    // slightly from the one under the pointer.
    const QString price = ChartPaints::Fmt(f.PriceAtY(y), f.M.Digits);
    f.Out.LastCrossPrice = price;
    c.FillRect(QRectF(QPointF(f.PlotRight(), y - 7), QPointF(f.PlotRight() + ChartFrame::AxisW, y + 7)), p.CrossPlateFill);
    c.Text(price, f.PlotRight() + 5, y + 3.5, p.CrossPlateText);
    QString time;
    if (cross->Bar && *cross->Bar < f.M.BucketStarts->size())
        time = f.CrossTime(f.M.BucketStarts->at(*cross->Bar));
    f.Out.LastCrossTime = time;
    if (time.isEmpty())
        return;
    const double width = c.TextWidth(time, p.CrossPlateText) + 10;
    double left = cross->X - width / 2;
    // Keeps the plate within the plot: with the right edge at 500, a width of 80 and X at 490,
    // left goes from 450 to 420. A plot narrower than the plate is handled first, because
    // std::clamp needs an upper bound that is not below the lower one.
    left = f.PlotRight() < width ? 0 : std::clamp<double>(left, 0, f.PlotRight() - width);
    c.FillRect(QRectF(left, f.PlotBottom() + 1, width, 18), p.CrossPlateFill);
    c.Text(time, left + 5, f.PlotBottom() + 13.5, p.CrossPlateText);
}

std::optional<double> CrosshairPainter::SyncedX(const ChartFrame& f) {
    const auto& starts = *f.M.BucketStarts;
    if (!f.In.SyncedCrosshairMs || starts.isEmpty())
        return std::nullopt;
    const qint64 t = *f.In.SyncedCrosshairMs;
    // Bisects the ascending bar starts until lo and hi are neighbours. For starts 0, 60, 120, 180
    // and t = 100 it ends at lo = 1, hi = 2, and bar 2 wins with a distance of 20 against 40. A
    // single bar gives lo = hi = 0 and skips the loop.
    int lo = 0, hi = int(starts.size()) - 1;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (t < starts[mid])
            hi = mid;
        else
            lo = mid;
    }
    const int bar = std::abs(starts[hi] - t) < std::abs(starts[lo] - t) ? hi : lo;
    const double x = f.X(bar);
    if (x < 0 || x > f.PlotRight())
        return std::nullopt;
    return x;
}

void CrosshairPainter::Synced(const ChartFrame& f, ChartCanvas& c) {
    if (const auto x = SyncedX(f))
        c.Line(*x, 0, *x, f.MainH, f.Paints.SyncCrossPaint);
}

void CrosshairPainter::EmaTail(const ChartFrame& f, ChartCanvas& c, const std::vector<double>& values, int index,
                               const ChartPaint& paint) {
    // The segment needs the value before index, hence the lower bound of 1. Testing that first
    // also keeps a negative index from reaching the cast to size_t.
    if (index < 1 || size_t(index) >= values.size())
        return;
    c.Line(f.X(index - 1), f.Y(values[size_t(index - 1)]), f.X(index), f.Y(values[size_t(index)]), paint);
}

QList<ChartOverlayPiece> CrosshairPainter::Overlay(ChartFrame& f) {
    QList<ChartOverlayPiece> pieces;
    // Cleared ahead of the early return, so the strings of an earlier crosshair do not outlive it.
    // The time plate below also relies on this.
    f.Out.LastCrossPrice.clear();
    f.Out.LastCrossTime.clear();
    if (f.M.Candles->isEmpty())
        return pieces;
    const qreal dpr = f.Dpr;
    // One piece: an image of the rectangle (device pixels), painted with the frame's coordinates.
    const auto piece = [&](QRectF r, const std::function<void(ChartCanvas&)>& paint) {
        r = r.intersected(QRectF(0, 0, f.W, f.MainH));
        // Rounds outward to whole device pixels. QRect's second corner is inclusive, hence the -
        // 1: at a dpr of 1.5, x from 10.2 to 14.2 becomes pixels 15 to 21, seven columns.
        const QRect dev(QPoint(int(std::floor(r.left() * dpr)), int(std::floor(r.top() * dpr))),
                        QPoint(int(std::ceil(r.right() * dpr)) - 1, int(std::ceil(r.bottom() * dpr)) - 1));
        if (dev.isEmpty())
            return;
        QImage image(dev.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            ChartCanvas c(image, dpr);
            // Moves the piece's top left corner to the image's origin, so the callbacks can go on
            // using frame coordinates.
            c.Translate(-dev.left() / dpr, -dev.top() / dpr);
            c.ClipRect(QRectF(0, 0, f.W, f.MainH));
            paint(c);
        }
        pieces.append({QRectF(dev.left() / dpr, dev.top() / dpr, dev.width() / dpr, dev.height() / dpr), image});
    };
    if (f.In.Hover) {
        if (f.In.CrosshairVisible) {
            if (const auto cross = At(f, dpr)) {
                const auto cutLabels = [&](ChartCanvas& c) {
                    for (const auto& hit : f.Out.LabelHits)
                        c.ClipOut(QRectF(hit.Rect.X, hit.Rect.Y, hit.Rect.W, hit.Rect.H));
                    if (f.Out.LastSelectedTagRect)
                        c.ClipOut(*f.Out.LastSelectedTagRect);
                };
                piece(QRectF(cross->X - 2, 0, 4, f.PlotBottom() + 1), [&](ChartCanvas& c) {
                    cutLabels(c);
                    c.Line(cross->X, 0, cross->X, f.PlotBottom(), f.Paints.CrossPaint);
                });
                piece(QRectF(0, cross->Y - 2, f.PlotRight(), 4), [&](ChartCanvas& c) {
                    cutLabels(c);
                    c.Line(0, cross->Y, f.PlotRight(), cross->Y, f.Paints.CrossPaint);
                });
                // This piece must come before the time plate's: running Plates here is what fills
                // LastCrossTime, which the next test reads. Both pieces run the whole of Plates,
                // and each image keeps just the part that falls inside it.
                piece(QRectF(f.PlotRight(), cross->Y - 8, ChartFrame::AxisW, 16), [&](ChartCanvas& c) { Plates(f, c); });
                if (!f.Out.LastCrossTime.isEmpty())
                    piece(QRectF(0, f.PlotBottom(), f.PlotRight(), ChartFrame::TimeAxisH),
                          [&](ChartCanvas& c) { Plates(f, c); });
            }
        }
    } else if (const auto x = SyncedX(f)) {
        piece(QRectF(*x - 2, 0, 4, f.MainH), [&](ChartCanvas& c) { Synced(f, c); });
    }
    // Asked for with or without a crosshair, and appended last, after the crosshair pieces in the
    // list.
    const QRectF note = DrawingsPainter::HoverNoteRect(f);
    if (!note.isEmpty())
        piece(note, [&](ChartCanvas& c) {
            c.ClipRect(PlotClip(f));
            DrawingsPainter::PaintHoverNote(f, c);
        });
    return pieces;
}

}  // namespace ondel::chartui
