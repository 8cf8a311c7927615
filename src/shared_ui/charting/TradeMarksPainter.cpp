/*
 * Paints trade marks over a chart in four static passes: alert flags, the trade history, the
 * hovered trade with its tooltip, and one revealed trade. The history pass drops trades outside
 * the visible time range, draws the rest through a shared helper and stores the painted arrows as
 * hits in the frame's output. The hover pass reads those hits, so it has to run after the history
 * pass has filled them. All passes turn times into bars and bars into x through the frame, and
 * paint nothing on a compact chart or one without bars.
 */
#include "shared_ui/charting/TradeMarksPainter.h"

#include "shared/charting/TradeMarker.h"

#include <QLocale>
#include <QPolygonF>

#include <cmath>
#include <limits>

namespace ondel::chartui {

namespace {

// Stands for "no bar at this time": it fails the isfinite tests below, so such a point is neither
// in view nor joined by a connector.
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// Moves each channel the fraction k of the way to 255 and makes the result opaque. With k = 0.35 a
// channel of 100 becomes 100 + 155 * 0.35 = 154. k has to stay within 0 to 1, or a channel spills
// into its neighbour.
quint32 Lighten(quint32 c, double k) {
    const auto ch = [&](int shift) {
        const int v = int((c >> shift) & 0xFF);
        return quint32(int(v + (255 - v) * k)) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// The arrow lies beside the price, not on it: y grows downward, so an up arrow hangs below the
// point with its tip 1 px away and its base at 6.5 px, or 8.8 px when big.
void HistoryArrow(ChartCanvas& c, double x, double y, bool up, bool big, quint32 color, const ChartPaint& halo) {
    const double k = big ? 1.35 : 1;
    const double d = up ? 1 : -1;
    const QList<QPointF> tri{{x, y + d}, {x + 3.25 * k, y + 6.5 * d * k}, {x - 3.25 * k, y + 6.5 * d * k}};
    const double m = halo.Width + 1;
    const QRectF bounds = QPolygonF(tri).boundingRect().adjusted(-m, -m, m, m);
    // The key holds what changes the arrow's look and leaves out x and y. A new input to the
    // drawing belongs in the key too, or two different arrows would share one. The bounds include
    // the halo's width so that it is not cut off.
    c.Sprite(qHashMulti(0x4841525Fu, up, big, color, halo.Color, qRound(halo.Width * 100), halo.Antialias), bounds,
             [&](ChartCanvas& s) {
                 s.StrokePolygon(tri, halo);
                 s.FillPolygon(tri, ChartPaint::Fill(color, true));
             });
}

}  // namespace

void TradeMarksPainter::Alerts(const ChartFrame& f, ChartCanvas& c) {
    const auto& in = f.In;
    if (in.AlertMarkers.isEmpty() || in.Compact || f.M.BucketStarts->isEmpty())
        return;
    const quint32 amber = f.Paints.P().AccentFillOrAmber();
    const ChartPaint fill = ChartPaint::Fill(amber, true);
    const ChartPaint stroke = ChartPaint::Stroke(amber, 1);
    const ChartPaint text = f.Paints.TagText.WithColor(amber);
    for (const auto& m : in.AlertMarkers) {
        if (m.Symbol.compare(f.M.Symbol, Qt::CaseInsensitive) != 0)
            continue;
        const auto bar = f.BarOf(m.TimeMs);
        if (!bar)
            continue;
        const double x = f.X(*bar);
        if (x < 0 || x > f.PlotRight())
            continue;
        const double y = f.Y(m.TriggeredPrice);
        // Written as a negated range so that a NaN y is skipped as well.
        if (!(y >= 0 && y <= f.PlotBottom()))
            continue;
        c.Line(x, y, x, y - 14, stroke);
        c.FillPolygon({{x, y - 14}, {x + 9, y - 11}, {x, y - 8}}, fill);
        c.FillCircle(QPointF(x, y), 2.5, fill);
        c.Text(m.Label(f.M.Digits), x + 12, y - 8, text);
    }
}

namespace {

// One trade's connector and arrows; the hovered one's connector is stronger and its hovered arrow bigger.
struct HistoryStyle {
    ChartPaint Halo;
    bool Dark = false;
    float PlotRight = 0, PlotBottom = 0;
};

HistoryStyle HistoryStyleOf(const ChartFrame& f) {
    const auto& pal = f.Paints.P();
    HistoryStyle s;
    s.Halo = ChartPaint::Stroke(ChartPaints::A(pal.Bg, 210), 2, true);
    s.Halo.Join = Qt::RoundJoin;
    // Weighted brightness from 0 to 255, with green counting most; below the middle, 128, the
    // background counts as dark. For 0x131722 it gives about 23.
    const auto luma = [](quint32 v) { return 0.2126 * ((v >> 16) & 0xFF) + 0.7152 * ((v >> 8) & 0xFF) + 0.0722 * (v & 0xFF); };
    s.Dark = luma(pal.Bg) < 128;
    s.PlotRight = f.PlotRight();
    s.PlotBottom = f.PlotBottom();
    return s;
}

// Paints one mark; false when no part of it is in view. Hits get the arrows painted.
bool HistoryMark(const ChartFrame& f, ChartCanvas& c, const HistoryStyle& st, const charting::TradeHistoryMark& m,
                 bool hovered, QList<ChartFrameOutput::TradeHit>* hits) {
    const auto& pal = f.Paints.P();
    const auto& in = f.In;
    const float pr = st.PlotRight, pb = st.PlotBottom;
    // The 8 px margin keeps an arrow whose price point lies just outside the plot but whose body
    // reaches in. The callers' clip cuts off the rest.
    const auto inView = [&](double x, double y) {
        return std::isfinite(x) && x >= -8 && x <= pr + 8 && y >= -8 && y <= pb + 8;
    };
    const auto xOf = [&](qint64 t) {
        const auto bar = f.BarOf(t);
        return bar ? f.X(*bar) : NotANumber;
    };
    const double ex = xOf(m.OpenMs), ey = f.Y(m.OpenPrice);
    const bool exit = m.HasExit();
    const double xx = exit ? xOf(m.CloseMs) : NotANumber, xy = exit ? f.Y(m.ClosePrice) : NotANumber;
    const bool entryIn = inView(ex, ey), exitIn = exit && inView(xx, xy);
    const bool bothX = std::isfinite(ex) && std::isfinite(xx);
    // With neither end in view a trade still counts when its connector spans the plot, such as an
    // entry at x = -200 and an exit at x = 900 on a plot 800 wide. Only x is tested for this; the
    // height is left to the clip.
    if (!entryIn && !exitIn && !(exit && bothX && ex < pr && xx > 0))
        return false;
    const quint32 side = m.IsBuy ? pal.Blue : pal.Down;
    if (exit && bothX) {
        // On a dark background the connector has the same lightened colour hovered or not; on a
        // light one hovering raises its alpha from 140 to 230.
        const quint32 col = st.Dark ? Lighten(side, 0.35) : ChartPaints::A(side, hovered ? 230 : 140);
        c.Line(ex, ey, xx, xy, ChartPaint::Stroke(col, 1, true, {3, 3}));
    }
    if (entryIn) {
        // HoverTrade is read only when hovered is true, so a caller passing true must have checked
        // that it is set, as HistoryHover does.
        const bool big = hovered && !in.HoverTrade->IsExit;
        HistoryArrow(c, ex, ey, m.IsBuy, big, side, st.Halo);
        // The hit point is the middle of the normal arrow, (1 + 6.5) / 2 = 3.75 px from the price,
        // on the side where the arrow lies.
        if (hits)
            hits->append({m, false, ex, m.IsBuy ? ey + 3.75 : ey - 3.75});
    }
    if (exitIn) {
        const bool big = hovered && in.HoverTrade->IsExit;
        // The exit arrow points against the entry's, so a buy's exit sits above its price. A trade
        // without a known profit takes the Up colour.
        HistoryArrow(c, xx, xy, !m.IsBuy, big, m.Pnl.value_or(0) >= 0 ? pal.Up : pal.Down, st.Halo);
        if (hits)
            hits->append({m, true, xx, m.IsBuy ? xy - 3.75 : xy + 3.75});
    }
    return true;
}

}  // namespace

quint32 TradeMarksPainter::HistorySignature(const ChartFrameInput& in, bool shown) {
    if (!shown || in.Compact)
        return 1;
    // Only what places or colours a mark; cheap enough for every frame.
    size_t h = qHashMulti(0, in.TradeHistory.size());
    // Profit enters by its sign alone, since only that picks a colour: going from 5 to 7 keeps the
    // signature, going from 5 to -1 changes it.
    for (const auto& m : in.TradeHistory)
        h = qHashMulti(h, m.OpenMs, m.CloseMs, m.OpenPrice, m.ClosePrice, m.IsBuy, m.Pnl.value_or(0) >= 0);
    // Folds the upper half into the lower so that both count in the 32 bits returned.
    return quint32(h ^ (h >> 32));
}

void TradeMarksPainter::History(ChartFrame& f, ChartCanvas& c) {
    auto& out = f.Out;
    // Cleared before any early return, so that hidden history leaves no old arrows to hover.
    out.TradeHistoryHits.clear();
    out.LastTradeHistoryMarks = 0;
    const auto& in = f.In;
    if (!f.M.Visual().ShowTradeHistory || in.Compact || in.TradeHistory.isEmpty() || f.M.BucketStarts->isEmpty())
        return;
    const HistoryStyle st = HistoryStyleOf(f);
    c.Save();
    c.ClipRect(QRectF(0, 0, st.PlotRight, st.PlotBottom));
    // A time before `before` falls on a bar left of the plot by more than a mark reaches, one at or after `after`
    // on a bar right of it: a trade with both its times on one side is out of view, whatever its prices, and is
    // passed over without looking for its bars.
    const auto& starts = *f.M.BucketStarts;
    const int n = int(starts.size());
    const double left = f.Out.CachedLeftGlobal, pitch = f.Out.CachedPitch;
    qint64 before = std::numeric_limits<qint64>::min(), after = std::numeric_limits<qint64>::max();
    if (pitch > 0 && std::isfinite(pitch) && std::abs(left) < 1e9) {
        // First guess at the leftmost bar that matters, 13 px beyond the edge: left = 100 and
        // pitch = 5 give floor(97.4) = 97. The loop then lowers it until the bar before it really
        // lies left of -8, the limit HistoryMark uses. If it reaches 0, or the pitch or left edge
        // is unusable, `before` keeps its minimum and skips nothing.
        int lo = int(std::floor(left - 13 / pitch));
        while (lo >= 1 && !(f.X(lo - 1) < -8))
            --lo;
        if (lo >= 1 && lo < n)
            before = starts[lo];
        // The same on the right: with a plot 800 wide, ceil(100 + 813 / 5) = 263, raised until
        // that bar lies beyond the 8 px margin. Running past the last bar leaves `after` at its
        // maximum.
        int hi = int(std::ceil(left + (st.PlotRight + 13) / pitch));
        while (hi >= 0 && hi < n && !(f.X(hi) > st.PlotRight + 8))
            ++hi;
        if (hi >= 0 && hi < n)
            after = starts[hi];
    }
    QList<ChartFrameOutput::TradeHit> hits;
    for (const auto& m : in.TradeHistory) {
        const bool exit = m.HasExit();
        // An open trade is judged by its entry alone. One that opened before the range and closed
        // after it is kept, because its connector crosses the plot.
        if ((m.OpenMs < before && (!exit || m.CloseMs < before)) || (m.OpenMs >= after && (!exit || m.CloseMs >= after)))
            continue;
        HistoryMark(f, c, st, m, false, &hits);
    }
    c.Restore();
    // Counts arrows, not trades: a trade with both ends in view adds two.
    out.LastTradeHistoryMarks = int(hits.size());
    out.TradeHistoryHits = hits;
}

void TradeMarksPainter::HistoryHover(const ChartFrame& f, ChartCanvas& c) {
    const auto& in = f.In;
    if (!in.HoverTrade || !f.M.Visual().ShowTradeHistory || in.Compact || f.M.BucketStarts->isEmpty())
        return;
    const auto& hv = *in.HoverTrade;
    const auto& hits = f.Out.TradeHistoryHits;
    // A hover can outlast its arrow, for instance after a scroll, so the trade must still have an
    // arrow among the painted hits.
    const bool mine = std::any_of(hits.cbegin(), hits.cend(), [&](const auto& h) { return h.Mark.Id == hv.Mark.Id; });
    if (!mine)
        return;
    const HistoryStyle st = HistoryStyleOf(f);
    const float pr = st.PlotRight, pb = st.PlotBottom;
    const auto& pal = f.Paints.P();
    c.Save();
    c.ClipRect(QRectF(0, 0, pr, pb));
    // Gets no hit list, because the history pass already recorded these arrows.
    HistoryMark(f, c, st, hv.Mark, true, nullptr);
    c.Restore();
    const QStringList lines = charting::TradeHistoryMarks::Describe(
        hv.Mark, f.M.Symbol, f.M.Digits, in.TradeHistoryCurrency, [&f](qint64 ms) { return f.CrossTime(ms); });
    ChartPaint text = ChartPaint::Text(f.Paints.Ink().Txt, f.Paints.DrawText.Family, 11);
    qreal widest = 0;
    for (const auto& l : lines)
        widest = std::max(widest, c.TextWidth(l, text));
    const qreal bw = widest + 16, bh = lines.size() * 15.0 + 10;
    // The box goes right of and above the pointer position and is pushed back inside: at X = 700,
    // with pr = 800 and bw = 140, 712 becomes 656. The inner max keeps the upper limit from
    // falling below 4, which std::clamp requires, so a box too big for the plot starts at 4.
    const qreal left = std::clamp<qreal>(hv.X + 12, 4, std::max<qreal>(4, pr - bw - 4));
    const qreal top = std::clamp<qreal>(hv.Y - bh - 10, 4, std::max<qreal>(4, pb - bh - 4));
    const QRectF box(left, top, bw, bh);
    const quint32 side = hv.Mark.IsBuy ? pal.Blue : pal.Down;
    c.FillRoundRect(box, 4, ChartPaint::Fill(pal.P1, true));
    c.StrokeRoundRect(box, 4, ChartPaint::Stroke(ChartPaints::A(side, 200), 1, true));
    for (int i = 0; i < lines.size(); ++i) {
        quint32 col = f.Paints.Ink().Txt;
        if (i == 0)
            col = side;
        else if (lines[i].startsWith(QStringLiteral("P/L")))
            col = hv.Mark.Pnl.value_or(0) >= 0 ? pal.Up : pal.Down;
        c.Text(lines[i], left + 8, top + 17 + 15.0 * i, text.WithColor(col));
    }
}

void TradeMarksPainter::Marker(const ChartFrame& f, ChartCanvas& c) {
    const auto& in = f.In;
    if (!in.TradeMark || in.Compact || f.M.BucketStarts->isEmpty() ||
        in.TradeMark->Symbol.compare(f.M.Symbol, Qt::CaseInsensitive) != 0)
        return;
    const auto& m = *in.TradeMark;
    const auto& pal = f.Paints.P();
    // A point that does not exist is never in view.
    struct Pt {
        double X = 0, Y = 0;
        bool In = false;
    };
    const auto point = [&](qint64 t, double price) {
        const auto bar = f.BarOf(t);
        // The negated comparison also turns away a NaN price.
        if (!bar || !(price > 0))
            return Pt{};
        const double x = f.X(*bar), y = f.Y(price);
        return Pt{x, y, x >= 0 && x <= f.PlotRight() && y >= 0 && y <= f.PlotBottom()};
    };
    const Pt entry = point(m.OpenMs, m.OpenPrice);
    const Pt exit = m.HasExit() ? point(m.CloseMs, m.ClosePrice) : Pt{};
    const quint32 entryColor = m.IsBuy ? pal.Blue : pal.Down;
    const quint32 exitColor = m.Profit ? pal.Up : pal.Down;
    // Unlike in the history, the connector needs both ends in view.
    if (entry.In && exit.In)
        c.Line(entry.X, entry.Y, exit.X, exit.Y, ChartPaint::Stroke(ChartPaints::A(entryColor, 150), 1, true, {2, 3}));
    const ChartPaint text = f.Paints.TagText.WithColor(f.Paints.Ink().Txt);
    ChartPaint outline = ChartPaint::Stroke(ChartPaints::A(pal.Bg, 200), 2.5f, true);
    outline.Join = Qt::RoundJoin;
    const auto arrow = [&](double x, double y, bool up, quint32 color, const QString& caption) {
        const double d = up ? 1 : -1;
        const QList<QPointF> shape{{x, y},           {x + 6, y + 9 * d},  {x + 2.2, y + 9 * d},  {x + 2.2, y + 16 * d},
                                   {x - 2.2, y + 16 * d}, {x - 2.2, y + 9 * d}, {x - 6, y + 9 * d}};
        // The outline goes first, so the fill covers its inner half and leaves a thin rim in the
        // background colour.
        c.StrokePolygon(shape, outline);
        c.FillPolygon(shape, ChartPaint::Fill(color, true));
        c.Text(caption, x + 9, up ? y + 14 : y - 12, text);
    };
    if (entry.In)
        arrow(entry.X, entry.Y, m.IsBuy, entryColor, m.EntryLabel(f.M.Digits));
    if (exit.In)
        arrow(exit.X, exit.Y, !m.IsBuy, exitColor, m.ExitLabel(f.M.Digits));
}

}  // namespace ondel::chartui
