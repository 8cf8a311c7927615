/*
 * Paints the part of the chart that ends before the bar LastStatic: background, session columns,
 * watermark, grid, candles or line, averages, studies, past trades, axes and subpanes. Paint fixes
 * the order, and each step draws over the ones before it. The cached price range and bar pitch in
 * the frame's output are read here, so they have to be set before Paint runs. In return it stores
 * the volume maximum and the time axis texts there. Grid, session columns and time axis run to End
 * instead of LastStatic.
 */
#include "shared_ui/charting/StaticLayerPainter.h"

#include "shared/charting/CandleGeometry.h"
#include "shared/charting/PriceGrid.h"
#include "shared/charting/TimeAxisLabels.h"
#include "shared_ui/charting/StudyPainter.h"
#include "shared_ui/charting/TradeMarksPainter.h"

#include <QLinearGradient>
#include <QTimeZone>

#include <cmath>

namespace ondel::chartui {

namespace {

// Timeframes not listed get no session map; a daily bar, for one, would span all the sessions.
bool SessionTf(const QString& tf) {
    return tf == u"M1" || tf == u"M5" || tf == u"M15" || tf == u"M30" || tf == u"H1" || tf == u"H4";
}

// The second modulo keeps hours before 1970 in range: one hour before the epoch gives -1, then 23.
int UtcHour(qint64 ms) { return int(((ms / 3600000) % 24 + 24) % 24); }

// The time labels of the visible bars, at least 90 px apart; the vertical grid stands under them.
QList<charting::TimeAxisLabels::Label> TimeLabels(const ChartFrame& f) {
    const int n = int(f.M.BucketStarts->size());
    if (n == 0)
        return {};
    // The range passed on is inclusive and cut to existing bars: First -5, End 210 and 200 bars
    // give 0 to 199.
    return charting::TimeAxisLabels::Build([&](int i) { return f.Display(f.M.BucketStarts->at(i)); },
                                           [&](int i) { return f.X(i); }, std::max(f.First, 0), std::min(n, f.End) - 1,
                                           f.M.Tf, 90);
}

}  // namespace

void StaticLayerPainter::Background(const ChartFrame& f, ChartCanvas& c) {
    const auto& p = f.Paints;
    if (p.BgGradient) {
        QLinearGradient g(0, 0, 0, f.H);
        g.setColorAt(0, QColor::fromRgba(p.BgGradient->first));
        g.setColorAt(1, QColor::fromRgba(p.BgGradient->second));
        // The gradient goes straight to the painter, as a brush instead of a ChartPaint.
        c.Painter().fillRect(QRectF(0, 0, f.W, f.H), g);
        return;
    }
    c.FillRect(QRectF(0, 0, f.W, f.H), p.BgPaint);
}

void StaticLayerPainter::Watermark(const ChartFrame& f, ChartCanvas& c) {
    const auto& o = f.M.Visual().Canvas;
    if (!o.Watermark)
        return;
    const QString text = o.WatermarkText == u"symbol-tf" ? f.M.Symbol + QStringLiteral(", ") + f.M.Tf : f.M.Symbol;
    if (text.isEmpty())
        return;
    ChartPaint paint = f.Paints.WatermarkPaint;
    // Scales the paint's own alpha to 16 percent, so an opaque colour ends up at 41 of 255.
    paint.Color = ChartPaints::A(paint.Color, int(std::lround((paint.Color >> 24) * 0.16)));
    paint.Bold = true;
    const float e = f.PlotBottom();
    // The size follows the plot height within 18 to 90: a height of 400 gives 68.
    float size = std::clamp(e * 0.17f, 18.0f, 90.0f);
    paint.TextSize = size;
    const float room = (f.W - ChartFrame::AxisW) * 0.7f;
    const qreal width = c.TextWidth(text, paint);
    // Text that is too wide shrinks in proportion: size 68 at width 800 with room for 560 becomes
    // 47.6. The floor of 12 wins over fitting, so a long name in a very narrow chart may exceed
    // the room.
    if (width > room && width > 0) {
        size = std::max(12.0f, float(size * room / width));
        paint.TextSize = size;
    }
    // Measured again, because the size may have changed and centring needs the final width.
    const qreal w2 = c.TextWidth(text, paint);
    c.Text(text, (f.W - ChartFrame::AxisW - w2) / 2, e * 0.5 + size * 0.35, paint);
}

void StaticLayerPainter::VerticalGrid(const ChartFrame& f, ChartCanvas& c, const QList<charting::TimeAxisLabels::Label>& labels) {
    for (const auto& l : labels) {
        // The half puts the line's centre in the middle of a pixel column at scale 1, where a
        // one-pixel line stays sharp: 120.7 becomes 120.5.
        const double x = std::floor(f.X(l.Index)) + 0.5;
        if (x < 0 || x > f.PlotRight())
            continue;
        c.Line(x, 0, x, f.PlotBottom(), f.Paints.GridVPaint);
    }
}

void StaticLayerPainter::PriceGrid(const ChartFrame& f, ChartCanvas& c) {
    const auto [start, step] =
        charting::PriceGrid::Nice(f.Out.CachedLo, f.Out.CachedHi, f.PlotBottom(), f.M.Digits, 32);
    // Written as a negation so that a NaN step is rejected too.
    if (!(step > 0) || !std::isfinite(start))
        return;
    const bool grid = f.M.Visual().ShowGrid && f.M.Visual().Canvas.GridH;
    const float dy = f.Paints.ScaleDy();
    // Counted, not stepped: a step below the price's resolution would never move v.
    for (int k = 0; k < MaxPriceRows; ++k) {
        const double v = start + step * k;
        // The small tolerance keeps a top row that rounding has pushed just above the range, and
        // the negated test also ends the loop on NaN.
        if (!(v <= f.Out.CachedHi + step * 0.000001))
            break;
        const float y = float(f.Y(v));
        // Rows this close to the top or bottom are left out with their text, which would otherwise
        // run over the edge.
        if (y < 6 || y > f.PlotBottom() - 2)
            continue;
        // The switches affect the lines only; the price texts are drawn either way.
        if (grid)
            c.Line(0, y, f.PlotRight(), y, f.Paints.GridHPaint);
        c.Text(ChartPaints::Fmt(v, f.M.Digits), f.PlotRight() + 6, y + dy, f.Paints.ScaleText);
    }
}

void StaticLayerPainter::TimeAxis(const ChartFrame& f, ChartCanvas& c, const QList<charting::TimeAxisLabels::Label>& labels) {
    for (const auto& l : labels) {
        f.Out.LastTimeAxisLabels.append(l.Text);
        const ChartPaint& paint = l.Rank == charting::TimeAxisLabels::Rank::Time ? f.Paints.ScaleText : f.Paints.AxisDateText;
        const qreal width = c.TextWidth(l.Text, paint);
        // Centres the text on its bar but keeps it 2 px inside the plot: with a width of 40 and a
        // plot of 500, x stays within 2 to 458. The inner maximum keeps the upper bound from
        // falling below the lower one in a narrow plot, which std::clamp does not allow.
        const qreal x = std::clamp<qreal>(f.X(l.Index) - width / 2, 2, std::max<qreal>(2, f.PlotRight() - width - 2));
        c.Text(l.Text, x, f.MainH - 5, paint);
    }
}

void StaticLayerPainter::ScaleLines(const ChartFrame& f, ChartCanvas& c) {
    if (!f.M.Visual().Canvas.ScaleLines)
        return;
    c.Line(f.PlotRight() + 0.5, 0, f.PlotRight() + 0.5, f.H, f.Paints.ScaleLinePaint);
    c.Line(0, f.PlotBottom() + 0.5, f.PlotRight(), f.PlotBottom() + 0.5, f.Paints.ScaleLinePaint);
}

// Any style other than "bars" or "line" falls back to candles.
QString StaticLayerPainter::Style(const charting::ChartModel& m) {
    const QString& s = m.Visual().ChartStyle;
    return s == u"bars" || s == u"line" ? s : QStringLiteral("candles");
}

void StaticLayerPainter::Candle(const ChartFrame& f, ChartCanvas& c, const charting::Candle& k, double x) {
    const auto& p = f.Paints;
    // A bar that closes where it opened counts as up.
    const bool up = k.O <= k.C;
    const ChartPaint wick = p.WickFill(up ? p.CUpWick : p.CDownWick);
    const float s = float(c.ScaleX());
    const auto yh = float(f.Y(k.H)), yl = float(f.Y(k.L));
    if (!std::isfinite(yh) || !std::isfinite(yl) || !std::isfinite(x))
        return;
    if (Style(f.M) == u"bars") {
        // The two ticks together span 4.4 / 7 of the pitch, the width a candle body gets: a pitch
        // of 14 gives 4.4 on each side, and never less than 2.
        const float half = std::max(2.0f, float(f.Out.CachedPitch / 7 * 4.4 * 0.5));
        // Rounds to whole device pixels: at scale 2, 10.3 becomes 10.5.
        const auto px = [s](double v) { return float(std::round(v * s) / s); };
        const float u = 1 / s;
        const float xx = px(x);
        const float yo = px(f.Y(k.O)), yc = px(f.Y(k.C));
        // The extra device pixel at the bottom keeps a bar visible when its high and low fall on
        // the same row.
        c.FillRect(QRectF(QPointF(xx, px(yh)), QPointF(xx + u, px(yl) + u)), wick);
        c.FillRect(QRectF(QPointF(xx - half, yo), QPointF(xx, yo + u)), wick);
        c.FillRect(QRectF(QPointF(xx + u, yc), QPointF(xx + u + half, yc + u)), wick);
        return;
    }
    const float bw = std::max(1.0f, float(f.Out.CachedPitch / 7 * 4.4));
    // Rows grow downwards, so the higher of open and close gives the body's top edge.
    const auto r = charting::CandleGeometry::Snap(float(x), yh, yl, float(f.Y(std::max(k.O, k.C))),
                                                  float(f.Y(std::min(k.O, k.C))), bw, s);
    const auto rect = [](const charting::CandleGeometry::Box& b) { return QRectF(QPointF(b.L, b.T), QPointF(b.R, b.B)); };
    // Snapped edges: no anti-aliasing is needed, and none keeps the columns exact. At a whole scale the edges
    // land exactly on device pixels and a plain fill covers the same pixels as the outline, at a fraction of its
    // cost; at 1.5 the snapped edges miss by a float's rounding and the outline's coverage is kept.
    ChartPaint plainWick = wick;
    plainWick.Antialias = s != std::floor(s);
    c.FillRect(rect(r.Wick), plainWick);
    ChartPaint body = up ? p.CUpFill : p.CDownFill;
    body.Antialias = false;
    c.FillRect(rect(r.Body), body);
    const quint32 borderColor = (up ? p.CUpBorder : p.CDownBorder).Color;
    // The border's sides lie on the body's outermost pixels: an opaque border of the opaque body's colour leaves
    // them as the body left them.
    if (r.HasBorder && !(borderColor == body.Color && (borderColor >> 24) == 0xFF)) {
        // The border's sides as fills: snapped, they cover whole device pixels exactly.
        const ChartPaint border = ChartPaint::Fill(borderColor);
        // The border box is the centre line of the sides, so each side reaches half its width to
        // both sides of it.
        const float h = r.BorderWidth / 2;
        const auto& b = r.Border;
        // Top and bottom take the full width and the two uprights fit between them. No corner is
        // filled twice, which would show with a translucent colour.
        c.FillRect(QRectF(QPointF(b.L - h, b.T - h), QPointF(b.R + h, b.T + h)), border);
        c.FillRect(QRectF(QPointF(b.L - h, b.B - h), QPointF(b.R + h, b.B + h)), border);
        c.FillRect(QRectF(QPointF(b.L - h, b.T + h), QPointF(b.L + h, b.B - h)), border);
        c.FillRect(QRectF(QPointF(b.R - h, b.T + h), QPointF(b.R + h, b.B - h)), border);
    }
}

void StaticLayerPainter::Line(const ChartFrame& f, ChartCanvas& c) {
    const auto& candles = *f.M.Candles;
    QList<QPointF> pts;
    // Starts one bar before the first visible one, so that the line enters from the left edge
    // instead of beginning inside the plot.
    for (int j = std::max(0, f.First - 1); j < f.LastStatic && j < candles.size(); ++j)
        pts.append(QPointF(f.X(j), f.Y(candles[j].C)));
    c.Polyline(pts, f.Paints.LineStylePaint());
}

void StaticLayerPainter::SessionMap(const ChartFrame& f, ChartCanvas& c) {
    const auto& starts = *f.M.BucketStarts;
    const int n = int(starts.size());
    const double pitch = f.Out.CachedPitch;
    for (int i = std::max(0, f.First); i < f.End && i < n; ++i) {
        const int hr = UtcHour(starts[i]);
        const QRectF col(QPointF(f.X(i) - pitch / 2, 0), QPointF(f.X(i) - pitch / 2 + pitch, f.PlotBottom()));
        // Separate tests, not a chain: hour 8 gets both the Asia and London fills, and hours 13 to
        // 16 both London and New York.
        if (hr < 9)
            c.FillRect(col, f.Paints.SessionAsia);
        if (hr >= 8 && hr < 17)
            c.FillRect(col, f.Paints.SessionLondon);
        if (hr >= 13 && hr < 22)
            c.FillRect(col, f.Paints.SessionNy);
    }
    struct Name {
        const char* Text;
        int From, To;
        float Dy;
    };
    // From and To are inclusive and match the hours of the fills above. The differing heights keep
    // the names of overlapping sessions apart.
    const Name names[] = {{"ASIA", 0, 8, 30}, {"LONDON", 8, 16, 18}, {"NY", 13, 21, 6}};
    for (const auto& nm : names) {
        const QString text = QString::fromLatin1(nm.Text);
        const qreal tw = c.TextWidth(text, f.Paints.SessionText);
        int d = -1;
        // Runs one step past the last visible bar, where `in` is false, so a session still open
        // there gets its name too. Bars 10 to 14 in a session are closed at i = 15, and the name
        // is centred between bars 10 and 14.
        for (int i = std::max(0, f.First); i <= f.End; ++i) {
            const bool in = i < f.End && i < n && UtcHour(starts[i]) >= nm.From && UtcHour(starts[i]) <= nm.To;
            if (in && d < 0)
                d = i;
            if (!in && d >= 0) {
                const double x = (f.X(d) + f.X(i - 1)) / 2;
                c.Text(text, x - tw / 2, f.PlotBottom() - nm.Dy, f.Paints.SessionText);
                d = -1;
            }
            if (i >= n)
                break;
        }
    }
}

void StaticLayerPainter::Ema(const ChartFrame& f, ChartCanvas& c, const std::vector<double>& series, int first,
                             int last, const ChartPaint& paint) {
    // A line needs two points, so a range of one bar or none is skipped.
    if (series.empty() || first + 1 >= last)
        return;
    QList<QPointF> pts;
    pts.reserve(last - first);
    // Values that are not finite are left out, and the line joins the points on either side of
    // them.
    for (int i = std::max(0, first); i < last && i < int(series.size()); ++i)
        if (std::isfinite(series[size_t(i)]))
            pts.append(QPointF(f.X(i), f.Y(series[size_t(i)])));
    c.Polyline(pts, paint);
}

void StaticLayerPainter::Paint(ChartFrame& f, ChartCanvas& c) {
    const auto& v = f.M.Visual();
    Background(f, c);
    if (v.ShowSessionMap && SessionTf(f.M.Tf))
        SessionMap(f, c);
    Watermark(f, c);
    // The grid's columns stand at the axis labels: laid out once for both.
    const auto timeLabels = TimeLabels(f);
    if (v.ShowGrid && v.Canvas.GridV)
        VerticalGrid(f, c, timeLabels);
    PriceGrid(f, c);
    c.Save();
    // Keeps candles, averages and overlays off the price and time axes. It is lifted before the
    // trade marks, axis texts and subpanes, which are drawn without it.
    c.ClipRect(QRectF(0, 0, f.PlotRight(), f.PlotBottom()));
    // Reset first, so that a chart without a volume study reports 0 and not an earlier maximum.
    f.Out.CachedVolHi = 0;
    const auto overlays = f.M.Overlays();
    // Volume is drawn ahead of the candles, so that they stand in front of it. Its maximum is
    // taken over the range up to End, while the columns stop at LastStatic.
    for (const auto& [study, result] : overlays)
        if (study->Kind == charting::IndicatorKind::VOL) {
            f.Out.CachedVolHi = StudyPainter::VolumeHi(*result, f.First, f.End, f.Bars() - 1);
            StudyPainter::VolumeOverlay(f, c, *result, f.First, f.LastStatic, f.Out.CachedVolHi);
        }
    const auto& candles = *f.M.Candles;
    if (Style(f.M) == u"line") {
        Line(f, c);
    } else {
        for (int i = f.First; i < f.LastStatic && i < candles.size(); ++i)
            Candle(f, c, candles[i], f.X(i));
    }
    if (f.In.ShowEma) {
        Ema(f, c, f.M.Ema20Array, f.First, f.LastStatic, f.Paints.Ema20Paint);
        Ema(f, c, f.M.Ema50Array, f.First, f.LastStatic, f.Paints.Ema50Paint);
    }
    for (const auto& [study, result] : overlays)
        StudyPainter::Overlay(f, c, *study, *result, f.First, f.LastStatic);
    c.Restore();
    TradeMarksPainter::History(f, c);
    TimeAxis(f, c, timeLabels);
    ScaleLines(f, c);
    const auto panes = f.M.Subpanes();
    // Subpanes stack downwards from the main pane, all of the same height: with MainH 400 and a
    // height of 100 they start at 400, 500 and so on.
    float top = f.MainH;
    f.Out.CachedPanes.clear();
    for (const auto& [study, result] : panes) {
        StudyPainter::Subpane(f, c, *study, *result, f.First, f.End, f.LastStatic, top, float(f.In.SubpaneHeight));
        top += float(f.In.SubpaneHeight);
    }
}

}  // namespace ondel::chartui
