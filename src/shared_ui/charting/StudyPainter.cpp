/*
 * Turns indicator results into drawing calls in two passes. The static pass scales the values,
 * draws the closed bars and, through Subpane, appends each pane's position and range to
 * CachedPanes. Live then reads those panes back by index to add the newest bar and the legend
 * texts, so the panes must be appended in the order Subpanes() returns them. RangesHold compares
 * the newest values with the same cached ranges to tell whether the static pass still stands.
 * Non-finite values mark bars without a value and leave gaps.
 */
#include "shared_ui/charting/StudyPainter.h"

#include "shared/charting/Indicators.h"

#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace ondel::chartui {

namespace {

using charting::IndicatorKind;

// A line index past the result, or a line without values, yields a shared empty vector. It is
// static so the returned reference stays valid, and its zero size makes the callers' bounds checks
// skip the line without a separate null test.
const std::vector<double>& StudyValues(const charting::IndicatorResult& r, int line) {
    static const std::vector<double> none;
    if (line >= r.Lines.size() || !r.Lines[line].Values)
        return none;
    return *r.Lines[line].Values;
}

// A missing direction array or an index outside it counts as not up.
bool StudyUp(const charting::IndicatorLine& l, int i) {
    return l.Up && i >= 0 && size_t(i) < l.Up->size() && (*l.Up)[size_t(i)];
}

}  // namespace

// Collects consecutive finite values into a run and draws each run on its own, so a gap is not
// bridged. A run of one point draws nothing: 1, NaN, 2, 3 gives a single segment from 2 to 3. The
// bar at last is excluded.
void StudyPainter::Polyline(const ChartFrame& f, ChartCanvas& c, const std::vector<double>& values, int first,
                            int last, const std::function<double(double)>& y, const ChartPaint& paint) {
    QList<QPointF> run;
    const auto flush = [&] {
        if (run.size() >= 2)
            c.Polyline(run, paint);
        run.clear();
    };
    for (int i = std::max(0, first); i < last && size_t(i) < values.size(); ++i) {
        const double v = values[size_t(i)];
        if (!std::isfinite(v)) {
            flush();
            continue;
        }
        run.append(QPointF(f.X(i), y(v)));
    }
    flush();
}

// Draws on the price scale through f.Y. Volume has no place on that scale, so it draws nothing
// here and goes through VolumeOverlay with its own high.
void StudyPainter::Overlay(const ChartFrame& f, ChartCanvas& c, const charting::ActiveIndicator& study,
                           const charting::IndicatorResult& result, int first, int last) {
    const auto& p = f.Paints;
    const auto y = [&f](double v) { return f.Y(v); };
    switch (study.Kind) {
    case IndicatorKind::BOLL:
        Polyline(f, c, StudyValues(result, 0), first, last, y, p.Styled(p.StudyA, study.Style, true));
        for (int n = 1; n <= 2; ++n)
            Polyline(f, c, StudyValues(result, n), first, last, y, p.Styled(p.StudyB, study.Style, false));
        return;
    case IndicatorKind::SAR: {
        const auto& v = StudyValues(result, 0);
        // Each value is a separate dot, so a gap needs no run handling and a lone value still
        // shows.
        for (int i = std::max(0, first); i < last && size_t(i) < v.size(); ++i)
            if (std::isfinite(v[size_t(i)]))
                c.FillCircle(QPointF(f.X(i), f.Y(v[size_t(i)])), 1.6, p.StudyDot);
        return;
    }
    case IndicatorKind::VOL:
        return;
    case IndicatorKind::MA:
        Polyline(f, c, StudyValues(result, 0), first, last, y, p.Styled(p.StudyA, study.Style, true));
        return;
    default:
        Polyline(f, c, StudyValues(result, 0), first, last, y, p.Styled(p.StudyC, study.Style, true));
        return;
    }
}

// With closed volumes 100 and 90 and a live 95, the live bar counts as 95 * 1.08 = 102.6, so it
// can grow to 102.6 before RangesHold asks for a repaint. With the default live of -1 no bar gets
// the room, since the loop starts at 0. The result is 1 when there is no positive volume, which
// keeps it usable as a divisor.
double StudyPainter::VolumeHi(const charting::IndicatorResult& result, int first, int end, int live) {
    const auto& v = StudyValues(result, 0);
    if (result.Lines.isEmpty())
        return 1;
    double hi = 0;
    for (int i = std::max(0, first); i < end && size_t(i) < v.size(); ++i)
        if (std::isfinite(v[size_t(i)]))
            hi = std::max(hi, i == live ? v[size_t(i)] * LiveVolumeRoom : v[size_t(i)]);
    return hi > 0 ? hi : 1;
}

void StudyPainter::VolumeOverlay(const ChartFrame& f, ChartCanvas& c, const charting::IndicatorResult& result,
                                 int first, int last, double volHi) {
    // Written as a negated comparison so that a NaN high is refused along with zero and negative
    // ones.
    if (result.Lines.isEmpty() || !(volHi > 0))
        return;
    const double pitch = f.Out.CachedPitch;
    // Bars take 60% of the pitch between 1.5 and 12 pixels: a pitch of 10 gives 6, and from 20
    // upwards the width stays 12. Without a positive pitch the width is 4.2.
    const float bw = std::min(12.0f, pitch > 0 ? std::max(1.5f, float(pitch * 0.6)) : 4.2f);
    const float b = f.PlotBottom();
    // The bars use the bottom 14% of the plot, but at least 20 pixels: a plot bottom at 500 gives
    // 70.
    const float area = std::max(20.0f, b * VolumeAreaShare);
    const auto& line = result.Lines[0];
    const auto& v = StudyValues(result, 0);
    const auto& vis = f.M.Visual();
    const ChartPaint fills[2] = {f.Paints.VolumePill(false, 110, false, vis), f.Paints.VolumePill(true, 110, false, vis)};
    const ChartPaint edges[2] = {f.Paints.VolumePill(false, 165, true, vis), f.Paints.VolumePill(true, 165, true, vis)};
    // Kept between calls so its capacity is reused; it must be cleared before each fill.
    thread_local std::vector<ChartCanvas::RoundBar> bars;
    bars.clear();
    for (int i = std::max(0, first); i < last && size_t(i) < v.size(); ++i) {
        const double val = v[size_t(i)];
        if (!std::isfinite(val) || val <= 0)
            continue;
        // With a high of 200 and an area of 70, a volume of 50 is 17.5 pixels tall. Tiny volumes
        // still get 2 pixels, and one above the high is cut at the area's height.
        const float barH = std::clamp(float(val / volHi * area), 2.0f, area);
        const double x = f.X(i);
        const QRectF r(QPointF(x - bw / 2, b - 1 - barH), QPointF(x + bw / 2, b - 1));
        // Half the shorter side at most, so the corners of a low or narrow bar cannot overlap.
        const qreal radius = std::min(bw / 2, barH / 2);
        // The last field is the index into fills and edges: 0 for not up, 1 for up.
        bars.push_back({r, radius, StudyUp(line, i) ? 1 : 0});
    }
    // Bars narrower than 3 pixels go without edges, which would otherwise cover most of their
    // fill.
    c.RoundBars(bars, fills, bw >= 3 ? edges : nullptr);
}

// The range has three sources: volume runs from 0 to its highest bar plus 8%, a result with its
// own RangeLo and RangeHi uses those, and a result with both at 0 is measured over all its lines.
// The end bound includes the live bar when it is in view, although the static pass does not draw
// it.
std::pair<double, double> StudyPainter::SubpaneRange(const charting::ActiveIndicator& study,
                                                     const charting::IndicatorResult& result, int first, int end) {
    double lo = 0, hi = 1;
    if (study.Kind == IndicatorKind::VOL) {
        hi = 0;
        const auto& v = StudyValues(result, 0);
        for (int i = std::max(0, first); i < end && size_t(i) < v.size(); ++i)
            if (std::isfinite(v[size_t(i)]))
                hi = std::max(hi, v[size_t(i)]);
        // Subpane divides by the same 1.08 to print the volume high on the scale, so the two
        // factors must change together.
        hi = hi <= 0 ? 1 : hi * 1.08;
    } else if (result.RangeLo == 0 && result.RangeHi == 0) {
        lo = std::numeric_limits<double>::infinity();
        hi = -lo;
        for (int n = 0; n < result.Lines.size(); ++n) {
            const auto& v = StudyValues(result, n);
            for (int i = std::max(0, first); i < end && size_t(i) < v.size(); ++i)
                if (std::isfinite(v[size_t(i)])) {
                    lo = std::min(lo, v[size_t(i)]);
                    hi = std::max(hi, v[size_t(i)]);
                }
        }
        // Still infinite means no line had a finite value in view.
        if (!std::isfinite(lo) || !std::isfinite(hi)) {
            lo = -1;
            hi = 1;
        }
        // A flat line gets a height of 1 before padding: all values at 5 give 5 to 6, then 4.92 to
        // 6.08.
        if (hi <= lo)
            hi = lo + 1;
        const double pad = (hi - lo) * 0.08;
        lo -= pad;
        hi += pad;
    } else {
        lo = result.RangeLo;
        hi = result.RangeHi;
    }
    // The same guard as the price pane: a flat or huge range still maps.
    return ChartFrame::SafeRange(lo, hi, 6);
}

namespace {

// Maps a value to a y coordinate, with Hi at YTop and Lo at YBottom. Hi and Lo must differ, or the
// division fails. For rows 116 to 194 and a range of 0 to 100, the value 50 lands at 155.
struct PaneRows {
    float YTop, YBottom;
    double Lo, Hi;
    double operator()(double v) const { return YTop + (YBottom - YTop) * (Hi - v) / (Hi - Lo); }
};

// The 16 pixels at the top hold the pane's legend row, whose baseline Live puts at Top + 12. Both
// passes must take their rows from here, or the live bar would not line up with the closed ones.
PaneRows RowsOf(const ChartFrameOutput::Pane& pane) {
    return {pane.Top + 16, pane.Top + pane.Height - 6, pane.Lo, pane.Hi};
}

// Starts one pixel below the separator and ends at the plot's right edge, so study lines stay off
// the separator and the axis texts.
QRectF PaneClip(const ChartFrame& f, const ChartFrameOutput::Pane& pane) {
    return QRectF(QPointF(0, pane.Top + 1), QPointF(f.PlotRight(), pane.Top + pane.Height));
}

const ChartPaint& LineBase(const ChartPaints& p, const charting::ActiveIndicator& study, int n) {
    return n == 0   ? p.StudyA
           : n == 1 ? (study.Kind == IndicatorKind::MACD ? p.StudyC : p.StudyB)
                    : p.StudyC;
}

// One histogram bar of a sub-pane, or nothing for a bar it skips.
void HistogramBar(const ChartFrame& f, ChartCanvas& c, const charting::IndicatorLine& line, double val, int i,
                  const PaneRows& y) {
    // A line with direction data is coloured by direction and skips values of 0 or less; one
    // without it is coloured by the value's sign and grows from zero either way.
    const auto& p = f.Paints;
    if (!std::isfinite(val))
        return;
    ChartPaint paint;
    if (line.Up) {
        if (val <= 0)
            return;
        paint = p.VolumePaint(StudyUp(line, i));
    } else {
        paint = val >= 0 ? p.HistUp : p.HistDown;
    }
    // A pitch of 7 gives a half width of 2.2, so the bar is 4.4 pixels wide.
    const double half = f.Out.CachedPitch / 7 * 2.2;
    const double z = y(0), yv = y(val);
    // The smaller y is the top edge whichever side of zero the value is on. Width and height are
    // at least 1 pixel, so a value of 0 still shows as a thin line.
    c.FillRect(QRectF(f.X(i) - half, std::min(yv, z), std::max(1.0, 2 * half), std::max(1.0, std::abs(yv - z))), paint);
}

}  // namespace

void StudyPainter::Subpane(ChartFrame& f, ChartCanvas& c, const charting::ActiveIndicator& study,
                           const charting::IndicatorResult& result, int first, int end, int last, float top,
                           float height) {
    const auto& p = f.Paints;
    const bool vol = study.Kind == IndicatorKind::VOL;
    if (!vol)
        c.Line(0, top, f.W, top, p.PaneSep);
    // The range covers bars up to end while the lines stop at last, so the live bar already fits
    // the scale when Live adds it.
    const auto [lo, hi] = SubpaneRange(study, result, first, end);
    const ChartFrameOutput::Pane pane{top, height, lo, hi};
    f.Out.CachedPanes.append(pane);
    const PaneRows y = RowsOf(pane);
    std::vector<double> levels;
    if (study.Params)
        levels = charting::Indicators::Levels(study.Kind, *study.Params);
    // A study without levels of its own gets a reference line at zero; volume gets none.
    if (!vol && levels.empty())
        levels = {0};
    const bool rsi = study.Kind == IndicatorKind::RSI;
    for (size_t k = 0; k < levels.size() && k < 16; ++k) {
        const double v = levels[k];
        // Levels on or outside the range's edges are skipped, which also keeps them off the two
        // scale texts.
        if (!(lo < v && v < hi))
            continue;
        const bool middle = levels.size() == 3 && k == 1;
        c.Line(0, y(v), f.PlotRight(), y(v), rsi ? p.RsiLevelPaint(middle) : p.PaneRef);
    }
    const float ax = f.PlotRight() + 6;
    c.Text(vol ? ChartPaints::VolText(hi / 1.08) : ChartPaints::Hash2(hi), ax, y.YTop + 4, p.ScaleText);
    c.Text(vol ? QStringLiteral("0") : ChartPaints::Hash2(lo), ax, y.YBottom, p.ScaleText);
    if (rsi)
        for (size_t k = 0; k < levels.size() && k < 16; ++k)
            if (lo < levels[k] && levels[k] < hi)
                LevelLabel(f, c, ChartPaints::Hash2(levels[k]), f.PlotRight(), float(y(levels[k])));
    // Clipping starts only now because the scale texts and level labels lie right of the plot and
    // would be cut off.
    c.Save();
    c.ClipRect(PaneClip(f, pane));
    const int to = std::min(end, last);
    for (int n = 0; n < result.Lines.size(); ++n) {
        const auto& line = result.Lines[n];
        const auto& v = StudyValues(result, n);
        if (line.IsHistogram) {
            for (int i = std::max(0, first); i < to && size_t(i) < v.size(); ++i)
                HistogramBar(f, c, line, v[size_t(i)], i, y);
            continue;
        }
        Polyline(f, c, v, first, to, y, p.Styled(LineBase(p, study, n), study.Style, n == 0));
    }
    c.Restore();
}

void StudyPainter::Live(ChartFrame& f, ChartCanvas& c) {
    const auto& p = f.Paints;
    if (f.M.Studies().isEmpty())
        return;
    const auto panes = f.M.Subpanes();
    // A different count means the cached panes belong to another set of studies, so pairing by
    // index would be wrong. Only the price pane's legend is painted then.
    const bool painted = panes.size() == f.Out.CachedPanes.size();
    // The live bar, when the view holds it: the static layer stopped one bar before it.
    const int d = f.Bars() - 1;
    // LastStatic must equal the live index: if the static pass had gone past it, translucent or
    // antialiased parts would be painted twice.
    if (painted && d >= std::max(0, f.First) && d < f.End && f.LastStatic == d) {
        for (qsizetype k = 0; k < panes.size(); ++k) {
            const auto& [study, result] = panes[k];
            const ChartFrameOutput::Pane& pane = f.Out.CachedPanes[k];
            const PaneRows y = RowsOf(pane);
            c.Save();
            c.ClipRect(PaneClip(f, pane));
            for (int n = 0; n < result->Lines.size(); ++n) {
                const auto& line = result->Lines[n];
                const auto& v = StudyValues(*result, n);
                if (size_t(d) >= v.size())
                    continue;
                if (line.IsHistogram)
                    HistogramBar(f, c, line, v[size_t(d)], d, y);
                else
                    Polyline(f, c, v, d - 1, d + 1, y, p.Styled(LineBase(p, *study, n), study->Style, n == 0));
            }
            c.Restore();
        }
    }
    Legend(f, c, f.End - 1);
    if (!painted)
        return;
    for (qsizetype k = 0; k < panes.size(); ++k) {
        const auto& [study, result] = panes[k];
        const bool vol = study->Kind == IndicatorKind::VOL;
        const auto& v0 = StudyValues(*result, 0);
        // The newest bar that is both in view and covered by the first line. With no values it is
        // -1, and the row shows the label alone.
        const int i = std::min(int(v0.size()), f.End) - 1;
        QString text = study->LegendLabel();
        for (int n = 0; n < result->Lines.size() && i >= 0; ++n) {
            const auto& v = StudyValues(*result, n);
            if (size_t(i) >= v.size() || !std::isfinite(v[size_t(i)]))
                continue;
            const auto& line = result->Lines[n];
            // A volume line named like the study would repeat the label already at the start of
            // the text, so its name is left out.
            const QString name = vol && line.Name == study->Label() ? QString() : line.Name + u' ';
            text += QStringLiteral("  ") + name + (vol ? ChartPaints::VolText(v[size_t(i)]) : ChartPaints::Hash2(v[size_t(i)]));
        }
        LegendRow(f, c, *study, text, 6, f.Out.CachedPanes[k].Top + 12, p.LegendMut);
    }
}

// With the live bar out of view no tick can break a range, so the answer is true; an empty candle
// list ends the same way with d at -1. A changed number of panes returns false.
bool StudyPainter::RangesHold(const charting::ChartModel& m, int first, int end, const ChartFrameOutput& painted) {
    const int d = int(m.Candles->size()) - 1;
    if (m.Studies().isEmpty() || d < std::max(0, first) || d >= end)
        return true;
    const auto at = [d](const charting::IndicatorResult& r, int n) {
        const auto& v = StudyValues(r, n);
        // NaN stands for no value. It compares false with the volume high and fails the finite
        // test below, so it does not force a repaint.
        return size_t(d) < v.size() ? v[size_t(d)] : std::numeric_limits<double>::quiet_NaN();
    };
    for (const auto& [study, result] : m.Overlays())
        if (study->Kind == IndicatorKind::VOL && at(*result, 0) > painted.CachedVolHi)
            return false;
    const auto panes = m.Subpanes();
    if (panes.size() != painted.CachedPanes.size())
        return false;
    for (qsizetype k = 0; k < panes.size(); ++k) {
        const ChartFrameOutput::Pane& pane = painted.CachedPanes[k];
        for (int n = 0; n < panes[k].second->Lines.size(); ++n) {
            const double v = at(*panes[k].second, n);
            if (std::isfinite(v) && (v < pane.Lo || v > pane.Hi))
                return false;
        }
    }
    return true;
}

void StudyPainter::LevelLabel(const ChartFrame& f, ChartCanvas& c, const QString& text, float axisX, float y) {
    const auto& p = f.Paints;
    const float left = axisX + 2;
    // The box is the text plus 5 pixels on each side, but stops 2 pixels before the canvas edge.
    const float right = std::min<float>(f.W - 2, left + c.TextWidth(text, p.LegendText) + 10);
    const QRectF r(QPointF(left, y - 7), QPointF(right, y + 7));
    c.FillRoundRect(r, 2, ChartPaint::Fill(p.P().Bg, true));
    c.StrokeRoundRect(r, 2, ChartPaint::Stroke(ChartPaints::A(p.Ink().Mut, 210), 1, true));
    c.Text(text, left + 5, y + 3.5, p.LegendText);
}

void StudyPainter::Legend(ChartFrame& f, ChartCanvas& c, int index) {
    const auto& in = f.In;
    const float x = in.LegendTop > 0 ? 6 : in.TopLeftInset + 6;
    float y = in.LegendTop > 0 ? std::max(24.0f, in.LegendTop + 10) : 24;
    // Cleared before the early return, so a legend without rows leaves no old toggle rectangle to
    // click.
    f.Out.LegendToggle = QRectF();
    const auto& studies = f.M.Studies();
    const auto& results = f.M.StudyResults();
    QList<int> listed;
    for (int k = 0; k < studies.size(); ++k)
        if (studies[k].IsOverlay() || !studies[k].Visible)
            listed.append(k);
    if (listed.isEmpty())
        return;
    const QString& buttons = f.M.Visual().Canvas.PaneButtons;
    // Collapsing is ignored when buttons are set to never, since no toggle would be there to open
    // the legend again.
    if (!(in.LegendCollapsed && buttons != u"never")) {
        for (const int k : listed) {
            const auto& s = studies[k];
            QString text = s.LegendLabel();
            // The results may be fewer than the studies; such a row falls back to the empty vector
            // and shows its label only.
            const auto& v = k < results.size() ? StudyValues(results[k], 0) : StudyValues({}, 0);
            if (s.Visible && index >= 0 && size_t(index) < v.size() && std::isfinite(v[size_t(index)]))
                text += QStringLiteral("  ") + (s.Kind == IndicatorKind::VOL ? ChartPaints::VolText(v[size_t(index)])
                                                                              : ChartPaints::Fmt(v[size_t(index)], f.M.Digits));
            LegendRow(f, c, s, text, x, y, f.Paints.LegendText);
            y += LegendRowH;
        }
    }
    // Placed after the rows have advanced y, so it sits below them, or in the first row's place
    // when collapsed.
    if (buttons != u"never")
        LegendToggle(f, c, x - 4, y - 14, int(listed.size()));
}

// Draws one row with its text baseline at b, records its rectangles for hit testing and returns
// its width. The price pane and the sub-panes share it, so their rows look and respond alike.
float StudyPainter::LegendRow(ChartFrame& f, ChartCanvas& c, const charting::ActiveIndicator& study,
                              const QString& text, float x, float b, const ChartPaint& textPaint) {
    const auto& p = f.Paints;
    const auto& ink = p.Ink();
    // A colour of 0 means the study has none set, and the palette's accent is used.
    const quint32 color = study.Style.Color != 0 ? study.Style.Color : p.P().AccentFillOrAmber();
    const float tw = float(c.TextWidth(text, textPaint));
    const float ex = x + tw + 12 + 6;
    const QRectF eye(ex, b - 13.5f, LegendBtn, LegendBtn), gear(ex + 20, b - 13.5f, LegendBtn, LegendBtn),
        close(ex + 40, b - 13.5f, LegendBtn, LegendBtn);
    // The close button ends at tw + 18 + 40 + 18 = tw + 76, and 3 pixels of margin make 79. The
    // width is the same whether or not the buttons show, so the hover area does not jump.
    const float rw = tw + 79;
    const QString& buttons = f.M.Visual().Canvas.PaneButtons;
    const bool hovered = f.In.LegendHoverId == study.Id && buttons != u"never";
    const bool shown = hovered || buttons == u"always";
    if (hovered) {
        const QRectF plate(x - 4, b - 14, rw + 4, 19);
        c.FillRoundRect(plate, 4, ChartPaint::Fill(ChartPaints::A(p.P().Bg, 240), true));
        c.StrokeRoundRect(plate, 4, ChartPaint::Stroke(ChartPaints::A(ink.Mut, 90), 1, true));
    }
    c.FillRoundRect(QRectF(QPointF(x, b - 8.5), QPointF(x + 8, b - 0.5)), 1.5,
                    ChartPaint::Fill(study.Visible ? color : ink.Dim, true));
    c.Text(text, x + 12, b, study.Visible ? textPaint : p.DimText);
    if (shown) {
        const QString& part = f.In.LegendHoverPart;
        const auto plate = [&](const QRectF& r) { c.FillRoundRect(r, 3, ChartPaint::Fill(ChartPaints::A(ink.Mut, 55), true)); };
        if (hovered && part == u"eye")
            plate(eye);
        if (hovered && part == u"gear")
            plate(gear);
        if (hovered && part == u"close")
            plate(close);
        Eye(f, c, eye, !study.Visible, ink.Txt);
        const ChartPaint g = p.Glyph(ink.Txt);
        const QPointF gc = gear.center();
        c.StrokeOval(QRectF(gc.x() - 2.4, gc.y() - 2.4, 4.8, 4.8), g);
        // Eight teeth, 45 degrees apart, run from radius 3.9 to 5.4 around the ring of radius 2.4.
        for (int k = 0; k < 8; ++k) {
            const double a = k * std::numbers::pi / 4;
            c.Line(gc.x() + 3.9 * std::cos(a), gc.y() + 3.9 * std::sin(a), gc.x() + 5.4 * std::cos(a),
                   gc.y() + 5.4 * std::sin(a), g);
        }
        const QPointF cc = close.center();
        c.Line(cc.x() - 4, cc.y() - 4, cc.x() + 4, cc.y() + 4, g);
        c.Line(cc.x() - 4, cc.y() + 4, cc.x() + 4, cc.y() - 4, g);
    } else if (!study.Visible) {
        // A hidden study keeps its crossed eye even while the other buttons are not shown.
        Eye(f, c, eye, true, ink.Mut);
    }
    ChartFrameOutput::LegendRow row;
    row.StudyId = study.Id;
    row.Row = QRectF(x - 4, b - 14, rw + 4, 19);
    // With buttons set to never the three rectangles stay empty, so there is nothing to hit.
    if (buttons != u"never") {
        row.Eye = eye;
        row.Gear = gear;
        row.Close = close;
    }
    f.Out.LegendRows.append(row);
    // Covers only the swatch and the text, while the row's rectangle above also takes in the
    // buttons.
    f.Out.LegendHits.append({QRectF(x, b - 12, tw + 12, 16), study.Id});
    return rw;
}

void StudyPainter::Eye(const ChartFrame& f, ChartCanvas& c, const QRectF& r, bool crossed, quint32 color) {
    const ChartPaint g = f.Paints.Glyph(color);
    const QPointF m = r.center();
    c.StrokeOval(QRectF(QPointF(m.x() - 5.5, m.y() - 3.4), QPointF(m.x() + 5.5, m.y() + 3.4)), g);
    c.FillCircle(m, 1.6, ChartPaint::Fill(color, true));
    if (crossed)
        c.Line(m.x() - 5, m.y() + 4.5, m.x() + 5, m.y() - 4.5, g);
}

void StudyPainter::LegendToggle(ChartFrame& f, ChartCanvas& c, float x, float y, int count) {
    const auto& p = f.Paints;
    const auto& ink = p.Ink();
    const bool collapsed = f.In.LegendCollapsed;
    const QString n = QString::number(count);
    // Collapsed, the count starts 19 pixels in and leaves 5 after it, hence the text width plus
    // 24.
    const float width = collapsed ? float(c.TextWidth(n, p.LegendText)) + 24 : 22;
    const QRectF r(x, y, width, 16);
    f.Out.LegendToggle = r;
    const bool hovered = f.In.LegendHoverPart == u"toggle";
    // Here 0 means no background at all: an open toggle that is not hovered shows just its
    // chevron.
    const quint32 fill = hovered ? ChartPaints::A(ink.Mut, 55) : collapsed ? ChartPaints::A(p.P().Bg, 220) : 0;
    if (fill)
        c.FillRoundRect(r, 3, ChartPaint::Fill(fill, true));
    if (collapsed)
        c.StrokeRoundRect(r, 3, ChartPaint::Stroke(ChartPaints::A(ink.Mut, 90), 1, true));
    const ChartPaint g = p.Glyph(hovered ? ink.Txt : ink.Mut);
    // The sign of d flips the chevron: 1 puts its middle point lower, so it points down when
    // collapsed, and -1 points it up when open.
    const double cx = x + 11, cy = y + 8, d = collapsed ? 1 : -1;
    const QList<QPointF> chevron{{cx - 4, cy - 2 * d}, {cx, cy + 2 * d}, {cx + 4, cy - 2 * d}};
    c.Polyline(chevron, g);
    if (collapsed)
        c.Text(n, x + 19, y + 11.5, p.LegendText);
}

}  // namespace ondel::chartui
