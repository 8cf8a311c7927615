/*
 * Paints the parts of a chart that change between ticks, with Paint running the steps in a fixed
 * order. The live bar, price lines and history gap report the plot areas they cover, and
 * DrawingsOver lays the stored drawings over those areas again. The price axis is laid out once
 * per pass as a single column, which the order plates and the price plates both draw from. One key
 * describing the frame's inputs guards two kept results, the order plates' contents and the
 * trading lines with their labels. When it still matches, the lines are replayed and the position
 * tags made anew; otherwise everything is painted and recorded again.
 */
#include "shared_ui/charting/DynamicPainter.h"

#include "shared/charting/EdgeMarkers.h"
#include "shared/charting/LevelPnl.h"
#include "shared/charting/OrderAxisPlates.h"
#include "shared/charting/PositionGrouping.h"
#include "shared/charting/Timeframe.h"
#include "shared_ui/charting/CrosshairPainter.h"
#include "shared_ui/charting/DrawingsPainter.h"
#include "shared_ui/charting/PositionLinesPainter.h"
#include "shared_ui/charting/StaticLayerPainter.h"
#include "shared_ui/charting/StudyPainter.h"
#include "shared_ui/charting/TradeMarksPainter.h"

#include <QLocale>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>

namespace ondel::chartui {

namespace {

using charting::ChartLineInteraction;
using charting::DragHandle;
using Line = charting::ChartLineInteraction::Line;
using LineKind = charting::ChartLineInteraction::Kind;

// Formats in the C locale whatever the system's settings: 0.1 becomes 0.10, with a point and no
// group separators.
QString Lots2(double v) { return QLocale::c().toString(v, 'f', 2); }

// The countdown plate is 14 px tall and keeps 2 px clear of its neighbours.
constexpr float CountdownRoom = 18;

// The order axis plates of a frame as the pass makes them: the rows they want, their texts, colours and sprite keys.
DynamicTradingCache::AxisPlates MakeAxisPlates(const ChartFrame& f) {
    DynamicTradingCache::AxisPlates made;
    QList<charting::PositionOverlay> all;
    if (f.In.Position)
        all.append(*f.In.Position);
    // The frame's own position goes in before the others; plates are built from both and from the
    // pending orders.
    all.append(f.In.OtherPositions);
    const auto plates = charting::OrderAxisPlates::Build(all, f.In.PendingOrders, f.M.Visual().PositionLines,
                                                         f.In.Dragging, f.In.DraggingPositionId, f.In.DragPreviewPrice);
    // One digit count serves all the plates: the position's own, else the first pending order's,
    // else the chart's.
    const int digits = f.In.Position ? f.In.Position->Digits
                       : !f.In.PendingOrders.isEmpty() ? f.In.PendingOrders.first().Digits
                                                        : f.M.Digits;
    const auto& pal = f.Paints.P();
    const ChartPaint& ink = f.Paints.PlateText;
    // These four lists run in parallel: index k means the same plate in each, and Order holds such
    // indexes, so an entry must be added to all of them together.
    made.Wanted.reserve(plates.size());
    made.Texts.reserve(plates.size());
    made.Colors.reserve(plates.size());
    made.Sprites.reserve(plates.size());
    for (const auto& pl : plates) {
        using K = charting::OrderAxisPlates::Kind;
        const quint32 color = pl.Kind == K::BuyEntry ? pal.Blue : pl.Kind == K::Tp ? pal.Up : pal.Down;
        const QString text = ChartPaints::Fmt(pl.Price, digits);
        // The row is kept unclamped, even off the plot: LayAxisColumn needs it to tell that an
        // edge marker's row must stay clear.
        made.Wanted.append(float(f.Y(pl.Price)));
        // The key has to cover whatever changes the sprite's look: text, fill and ink. The row is
        // left out, so a plate that only moves keeps its key. The text size enters in hundredths,
        // 9.5 as 950.
        made.Sprites.append(qHashMulti(0x504Cu, text, color, ink.Color, ink.Family, qRound(ink.TextSize * 100), ink.Bold));
        made.Texts.append(text);
        made.Colors.append(color);
    }
    made.Order = charting::AxisPlateLayout::Order(made.Wanted);
    return made;
}

// A plate is 16 px tall and centred on its row, so 8 px are needed on both sides: with the plot's
// bottom at 400, rows 8 to 392 pass. A NaN row fails both comparisons and is not shown.
bool OrderPlateShown(const ChartFrame& f, float wanted) { return wanted >= 8 && wanted <= f.PlotBottom() - 8; }

}  // namespace

// Returns one of the three references it was given, so the paints must outlive the result; a
// temporary passed here would dangle.
const ChartPaint& DynamicPainter::LinePaint(const ChartFrame& f, const Line& line, const ChartPaint& normal,
                                            const ChartPaint& hi, const ChartPaint& sel) {
    if (f.In.Lines.IsSelected(line))
        return sel;
    if (f.In.Lines.IsHighlighted(line))
        return hi;
    return normal;
}

QString DynamicPainter::CountdownText(const ChartFrame& f) {
    return CountdownText(f.In.MarketClosed, f.In.NowMs, f.M.Tf, f.In.GridOffsetMs);
}

QString DynamicPainter::CountdownText(bool marketClosed, qint64 nowMs, const QString& tf, qint64 gridOffsetMs) {
    // Tested first: while the market is closed, the time, timeframe and grid offset are not looked
    // at.
    if (marketClosed)
        return charting::Timeframe::MarketClosedLabel;
    return charting::Timeframe::Countdown(charting::Timeframe::MsToClose(nowMs, tf, gridOffsetMs));
}

// Merges the orders' plates with those of the ask, the last price and the countdown into one list
// running down the axis, lets AxisPlateLayout::Column place them, then hands each row back by the
// role noted beside its plate.
AxisColumn DynamicPainter::LayAxisColumn(const ChartFrame& f, const QList<float>& wanted, const QList<int>& order) {
    using Plate = charting::AxisPlateLayout::Plate;
    // A level off the plot is told by an edge marker on the axis, at the plot's top or bottom: the column keeps
    // clear of that row.
    float top = 0, pb = f.PlotBottom();
    // The test uses the full plot bottom, not the reduced pb, so several levels below the plot
    // still take away one row, not one each.
    for (const float w : wanted) {
        if (w < 0)
            top = charting::EdgeMarkers::Row;
        else if (w > f.PlotBottom())
            pb = f.PlotBottom() - charting::EdgeMarkers::Row;
    }
    // The max keeps the range valid in a very low plot, as std::clamp is undefined when its upper
    // bound is under the lower. With top 0 and pb 12, lo is 8 and pb - 8 is 4, so hi becomes 8.
    const float lo = top + 8, hi = std::max(lo, pb - 8);
    // The price plates stay inside the plot even when their price is not: the trader always reads them.
    const float last = std::clamp(float(f.Y(f.M.LastPrice())), lo, hi);
    // An ask price of zero or less counts as no ask: it gets no plate, and column.Ask stays empty.
    const double a = f.M.AskLinePrice();
    const bool ask = f.M.Visual().ShowAskLine && a > 0;
    const float askRow = ask ? std::clamp(float(f.Y(a)), lo, hi) : last;
    // Just under the last price's plate; where the plot's bottom leaves it no room there, over the price plates.
    const bool countdown = f.In.ShowCountdown;
    // The last price's half plate and the countdown's room need 26 px under the row: with pb at
    // 400 a last row of 374 still fits, 375 does not.
    const bool countdownBelow = last + 8 + CountdownRoom <= pb;
    // These roles are negative because a role of zero or more is an order's index into wanted.
    constexpr int LastRole = -1, AskRole = -2, CountdownRole = -3;
    QList<Plate> plates;
    QList<int> roles;
    plates.reserve(order.size() + 3);
    roles.reserve(order.size() + 3);
    // Plates and roles grow together, so that rows[k] can be matched with roles[k] after the
    // layout. Rows are plate centres.
    const auto add = [&](float row, float height, int rank, int role) {
        plates.append({row, height, rank});
        roles.append(role);
    };
    // Shared by all the ordersWhile calls: each goes on where the one before stopped, so no order
    // is added twice. This relies on order running down the axis.
    qsizetype next = 0;
    // The orders' plates over a row: at the ask's own price above its plate, at the last price's below it.
    const auto ordersWhile = [&](auto above) {
        for (; next < order.size(); ++next) {
            const int i = order[next];
            // A hidden order is passed over for good, while the break below leaves next on the
            // refused order for the following call.
            if (!OrderPlateShown(f, wanted[i]))
                continue;
            if (!above(wanted[i]))
                break;
            add(wanted[i], 16, 0, i);
        }
    };
    // Example with the ask at 190, the last price at 200 and orders at 150, 195 and 210 in a tall
    // plot: the list becomes 150, ask, 195, last, countdown at 217, 210. The countdown goes in
    // ahead of the 210 order, so it stays directly under the last price's plate in the list.
    if (ask) {
        ordersWhile([&](float w) { return w <= askRow; });
        if (countdown && !countdownBelow)
            add(askRow - 8 - CountdownRoom / 2, CountdownRoom, 1, CountdownRole);
        add(askRow, 16, 1, AskRole);
    }
    ordersWhile([&](float w) { return w < last; });
    // Without an ask the countdown sits over the last price's own plate: its centre is 8 px for
    // the half plate plus 9 px for half its room above that row, so a last row of 390 gives 373.
    if (countdown && !countdownBelow && !ask)
        add(last - 8 - CountdownRoom / 2, CountdownRoom, 1, CountdownRole);
    add(last, 16, 2, LastRole);
    if (countdown && countdownBelow)
        add(last + 8 + CountdownRoom / 2, CountdownRoom, 1, CountdownRole);
    // Takes whatever orders are left, those at or below the last price's row.
    ordersWhile([](float) { return true; });

    const QList<float> rows = charting::AxisPlateLayout::Column(plates, top, pb);
    AxisColumn column;
    column.Last = last;
    // Sized and indexed like wanted, not like the layout's list. Orders that were not added keep
    // infinity, which callers test with isfinite.
    column.Orders = QList<float>(wanted.size(), std::numeric_limits<float>::infinity());
    for (qsizetype k = 0; k < roles.size(); ++k) {
        const float y = rows[k];
        switch (roles[k]) {
        case LastRole:
            // The last price falls back to its clamped row if the layout finds no room, so this
            // plate has a row either way. The ask and the countdown stay empty instead and are
            // then not painted.
            column.Last = std::isfinite(y) ? y : last;
            break;
        case AskRole:
            if (std::isfinite(y))
                column.Ask = y;
            break;
        case CountdownRole:
            if (std::isfinite(y))
                column.Countdown = y;
            break;
        default:
            // An infinite row is stored as it is; OrderAxisPlates skips such a plate.
            column.Orders[roles[k]] = y;
        }
    }
    return column;
}

void DynamicPainter::LiveBar(const ChartFrame& f, ChartCanvas& c, QList<QRectF>* under) {
    // Needs at least one bar, since d indexes the candles below; Paint returns early on an empty
    // series.
    const int d = f.Bars() - 1;
    const double x = f.X(d);
    // Written as a negated range so that a NaN position returns as well.
    if (!(x >= -4.4 && x <= f.PlotRight() + 4.4))
        return;
    if (under) {
        // The bar's column, from the previous bar's centre (the line's and the EMA tails' last segment).
        const double half = std::max<double>(f.Out.CachedPitch, 1) / 2 + 2;
        // With a pitch of 8, half is 6: a bar at 300 whose neighbour is at 292 reports 290 to 306.
        // The very first bar has no neighbour and reports its own column alone.
        const double left = d >= 1 ? std::min(f.X(d - 1), x - half) - 2 : x - half;
        under->append(QRectF(QPointF(left, 0), QPointF(x + half, f.PlotBottom()))
                          .intersected(QRectF(0, 0, f.PlotRight(), f.PlotBottom())));
    }
    c.Save();
    c.ClipRect(QRectF(0, 0, f.PlotRight(), f.PlotBottom()));
    for (const auto& [study, result] : f.M.Overlays())
        if (study->Kind == charting::IndicatorKind::VOL)
            StudyPainter::VolumeOverlay(f, c, *result, d, d + 1, f.Out.CachedVolHi);
    const auto& candles = *f.M.Candles;
    // In line style the segment needs a previous bar; a series of one bar shows just the dot.
    if (StaticLayerPainter::Style(f.M) == u"line") {
        const ChartPaint paint = f.Paints.LineStylePaint();
        if (d >= 1)
            c.Line(f.X(d - 1), f.Y(candles[d - 1].C), x, f.Y(candles[d].C), paint);
        c.FillCircle(QPointF(x, f.Y(candles[d].C)), 2.5, ChartPaint::Fill(paint.Color, true));
    } else {
        StaticLayerPainter::Candle(f, c, candles[d], x);
    }
    if (d >= 1 && f.In.ShowEma) {
        CrosshairPainter::EmaTail(f, c, f.M.Ema20Array, d, f.Paints.Ema20TailPaint);
        CrosshairPainter::EmaTail(f, c, f.M.Ema50Array, d, f.Paints.Ema50TailPaint);
    }
    c.Restore();
}

void DynamicPainter::PricePlates(ChartFrame& f, ChartCanvas& c, QList<QRectF>* under, const AxisColumn* column) {
    const auto& p = f.Paints;
    const auto& v = f.M.Visual();
    const float pr = f.PlotRight(), pb = f.PlotBottom();
    const double yl = f.Y(f.M.LastPrice());
    f.Out.LastBidAskLinesDrawn = 0;
    // Reports a band of 1 px on either side of a line, cut to the plot, for DrawingsOver.
    const auto row = [&](double y) {
        if (under)
            under->append(QRectF(QPointF(0, y - 1), QPointF(pr, y + 1)).intersected(QRectF(0, 0, pr, pb)));
    };
    // The lines only where their price is in view: never over the time axis.
    const auto inPlot = [&](double y) { return y >= 0 && y <= pb; };
    if (v.ShowLastPriceLine && inPlot(yl)) {
        c.Line(0, yl, pr, yl, p.LastLinePaint);
        ++f.Out.LastBidAskLinesDrawn;
        row(yl);
    }
    AxisColumn laid;
    // The column laid here lives in this function's own variable, which keeps the pointer valid to
    // the end. A compact chart has no order plates, hence the empty lists.
    if (!column) {
        if (f.In.Compact) {
            laid = LayAxisColumn(f, {}, {});
        } else {
            const auto made = MakeAxisPlates(f);
            laid = LayAxisColumn(f, made.Wanted, made.Order);
        }
        column = &laid;
    }
    // The plate stands at its laid row and the line at the true price, so the two part when the
    // price is off the plot or the column had to shift the plate.
    const double ylp = column->Last;
    c.FillRect(QRectF(QPointF(pr, ylp - 8), QPointF(pr + ChartFrame::AxisW, ylp + 8)), p.PlateFill);
    c.Text(ChartPaints::Fmt(f.M.LastPrice(), f.M.Digits), pr + 5, ylp + 3.5, p.PlateText);
    if (column->Ask) {
        const double a = f.M.AskLinePrice();
        const double ya = f.Y(a);
        // The line has conditions of its own on top of the plate's: ShowBidAskLines, a price in
        // range and a row inside the plot. Without a plate there is no line either.
        if (v.ShowBidAskLines && f.InRange(a) && inPlot(ya)) {
            c.Line(0, ya, pr, ya, p.AskLinePaint);
            ++f.Out.LastBidAskLinesDrawn;
            row(ya);
        }
        const double yp = *column->Ask;
        c.FillRect(QRectF(QPointF(pr, yp - 8), QPointF(pr + ChartFrame::AxisW, yp + 8)), p.AskPlateFill);
        c.Text(ChartPaints::Fmt(a, f.M.Digits), pr + 5, yp + 3.5, p.PlateText);
    }
    if (f.In.ShowCountdown && column->Countdown) {
        const QString text = CountdownText(f);
        // Right-aligned at the chart's edge and at least 62 px wide: a text of 45 px still gives
        // 62, one of 80 px gives 90.
        const double width = std::max<double>(62, c.TextWidth(text, p.CountdownText) + 10);
        const double cy = *column->Countdown;
        const QRectF r(QPointF(f.W - width, cy - 7), QPointF(f.W, cy + 7));
        // Its room, the clear rows around it included, covers the axis texts under it: no cut-off digits peep out.
        c.FillRect(QRectF(QPointF(f.W - width, cy - CountdownRoom / 2), QPointF(f.W, cy + CountdownRoom / 2)),
                   p.AxisBgFill);
        c.FillRect(r, p.CountdownFill);
        c.Text(text, f.W - width + 5, cy + 3.5, p.CountdownText);
        // A plate wider than the axis ("Market closed") reaches into the plot: the drawings lie over that part.
        if (under && r.left() < pr)
            under->append(r.intersected(QRectF(0, 0, pr, pb)));
    }
}

void DynamicPainter::OrderAxisPlates(ChartFrame& f, ChartCanvas& c, DynamicTradingCache* cache,
                                     const DynamicTradingCache::Key* key, AxisColumn* laid) {
    f.Out.LastOrderAxisPlates = 0;
    DynamicTradingCache::AxisPlates made;
    // Reuse needs both a cache and an equal key; without either one the plates are made for this
    // call alone.
    const bool kept = cache && key && cache->Plates.Valid && cache->Plates.Made == *key;
    if (!kept) {
        made = MakeAxisPlates(f);
        if (cache && key) {
            made.Valid = true;
            made.Made = *key;
            cache->Plates = std::move(made);
        }
    }
    // After the move above, made no longer holds the plates, so with a cache and a key they are
    // read from the cache whether they were kept or just stored.
    const DynamicTradingCache::AxisPlates& use = cache && key ? cache->Plates : made;
    // Laid in every pass even when the plates are kept, because the last price and the ask move
    // the column. It is handed out before the return below, since PricePlates needs it on a chart
    // without orders too.
    const AxisColumn column = LayAxisColumn(f, use.Wanted, use.Order);
    if (laid)
        *laid = column;
    if (use.Wanted.isEmpty())
        return;
    const QList<float>& wanted = use.Wanted;
    const QList<float>& placed = column.Orders;
    f.Out.LastAxisPlateYs = placed;
    const float pr = f.PlotRight();
    const ChartPaint& ink = f.Paints.PlateText;
    for (qsizetype k = 0; k < wanted.size() && k < placed.size(); ++k) {
        // A plate whose own row is off the plot is not shown, nor one the column has no room for.
        if (!OrderPlateShown(f, wanted[k]) || !std::isfinite(placed[k]))
            continue;
        const float yp = placed[k];
        const quint32 color = use.Colors[k];
        const QRectF plate(QPointF(pr, yp - 8), QPointF(pr + ChartFrame::AxisW, yp + 8));
        const QString& text = use.Texts[k];
        // Two hundred plates a frame, the same from tick to tick: each is blitted from a sprite. (What the draw
        // function needs is held in one place: a function of one reference is made without allocating.)
        const struct {
            const QRectF& Plate;
            quint32 Color;
            const QString& Text;
            qreal X, Y;
            const ChartPaint& Ink;
        } args{plate, color, text, pr + 5, yp + 3.5, ink};
        c.Sprite(use.Sprites[k], plate, [&args](ChartCanvas& s) {
            s.FillRect(args.Plate, ChartPaint::Fill(args.Color));
            s.Text(args.Text, args.X, args.Y, args.Ink);
        });
        ++f.Out.LastOrderAxisPlates;
    }
}

// Shades the space between the bar of HistoryGapFromMs and the next one, or up to the plot's edge
// when that is the last bar, and puts the text beside it.
void DynamicPainter::HistoryGap(const ChartFrame& f, ChartCanvas& c, QList<QRectF>* under) {
    const auto& starts = *f.M.BucketStarts;
    if (f.In.HistoryGapFromMs < 1 || f.In.HistoryGapText.isEmpty() || starts.isEmpty())
        return;
    const auto e = f.BarOf(f.In.HistoryGapFromMs);
    if (!e)
        return;
    const float pr = f.PlotRight(), pb = f.PlotBottom();
    // Each side keeps 3.2 px off a bar's centre: bars at 100 and 108 leave 103.2 to 104.8. Bars
    // closer than 6.4 px leave nothing, and the check below then returns.
    const double x0 = std::max(0.0, f.X(*e) + 2.2 + 1);
    double x1 = *e + 1 < starts.size() ? f.X(*e + 1) - 2.2 - 1 : pr;
    x1 = std::min<double>(x1, pr);
    if (pr <= x0 || x0 >= x1)
        return;
    const quint32 amber = f.Paints.P().AccentFillOrAmber();
    c.FillRect(QRectF(QPointF(x0, 0), QPointF(x1, pb)), ChartPaint::Fill(ChartPaints::A(amber, 22)));
    c.Line(x0, 0, x0, pb, ChartPaint::Stroke(ChartPaints::A(amber, 150), 1, false, {4, 3}));
    const auto& p = f.Paints;
    const double tw = c.TextWidth(f.In.HistoryGapText, p.CountdownText);
    double left = x0 + 6;
    // A gap starting at the right edge would push its text out of the plot, so the text is set to
    // end 6 px before the edge: with pr 700, x0 695 and a text of 80 px, left goes from 701 to
    // 614.
    if (left > pr - 4)
        left = std::max<double>(4, pr - 6 - tw);
    const double base = std::min<double>(62, pb - 8);
    const QRectF box(QPointF(left - 4, base - 11), QPointF(left + tw + 4, base + 5));
    c.FillRect(box, p.AxisBgFill);
    c.FillRect(box, p.CountdownFill);
    c.Text(f.In.HistoryGapText, left, base, p.CountdownText);
    if (under) {
        // One pixel wider on the left, to take in the dashed stroke centred on x0. HistoryGap must
        // run before DrawingsOver for these areas to count.
        under->append(QRectF(QPointF(x0 - 1, 0), QPointF(x1, pb)));
        under->append(box.adjusted(-1, -1, 1, 1).intersected(QRectF(0, 0, pr, pb)));
    }
}

void DynamicPainter::DrawingsOver(const ChartFrame& f, ChartCanvas& c, const QList<QRectF>& under) {
    const QImage* layer = f.DrawingsLayer;
    const std::vector<quint8>* tiles = f.DrawingsTiles;
    if (!layer || layer->isNull() || !tiles || f.DrawingsTileW <= 0 || f.DrawingsTileH <= 0 || under.isEmpty())
        return;
    // Disjoint device rectangles: a pixel laid over twice would double the drawings' soft edges and fills.
    QRegion region;
    // Rounds outwards to whole device pixels: at a ratio of 1.5, rows 10 to 13 become 15 to 19.5
    // and then 15 to 20. Adding to the region merges overlaps.
    for (const QRectF& r : under)
        if (!r.isEmpty())
            region += QRectF(r.x() * f.Dpr, r.y() * f.Dpr, r.width() * f.Dpr, r.height() * f.Dpr).toAlignedRect();
    // Cutting to the layer also keeps the tile numbers below from going negative.
    region &= layer->rect();
    if (region.isEmpty())
        return;
    // Only the tiles of the layer that hold pixels, one call per tile: a tick replays the tiles it changed alone.
    const int tw = f.DrawingsTileW, th = f.DrawingsTileH;
    // Rounded up so that a partly filled last column counts: 1000 px in tiles of 256 make 4.
    const int tilesX = (layer->width() + tw - 1) / tw;
    // Holds the drawings' revision, so a repainted layer gets a new hash even where its rectangles
    // are the same.
    const quint64 hash = qHashMulti(0x4452u, f.DrawingsRevision);
    for (const QRect& r : region)
        for (int ty = r.top() / th; ty <= r.bottom() / th; ++ty)
            for (int tx = r.left() / tw; tx <= r.right() / tw; ++tx) {
                // Tiles are numbered row by row: with 4 across, column 2 of row 1 is tile 6.
                // QRect's right and bottom are inclusive, which is why the loops run with <=.
                const size_t k = size_t(ty) * size_t(tilesX) + size_t(tx);
                if (k < tiles->size() && (*tiles)[k])
                    c.ImageAtop(hash, r & QRect(tx * tw, ty * th, tw, th), *layer);
            }
}

void DynamicPainter::PdhPdl(const ChartFrame& f, ChartCanvas& c) {
    // A level of zero, below zero or NaN draws nothing. dy shifts the text's baseline, so the
    // high's text stands above its line and the low's text below.
    const auto one = [&](double level, const ChartPaint& paint, const char* name, double dy) {
        if (!(level > 0) || !f.InRange(level))
            return;
        const double y = f.Y(level);
        c.Line(0, y, f.PlotRight(), y, paint);
        c.Text(QString::fromLatin1(name) + ChartPaints::Fmt(level, f.M.Digits), 6, y + dy, f.Paints.LegendMut);
    };
    one(f.In.PrevDayHigh, f.Paints.PdhPaint, "PDH ", -3);
    one(f.In.PrevDayLow, f.Paints.PdlPaint, "PDL ", 11);
}

void DynamicPainter::PendingOrders(ChartFrame& f, ChartCanvas& c, DynamicPass& pass) {
    const auto& in = f.In;
    if (in.PendingOrders.isEmpty() || in.Compact)
        return;
    // Set only past the return above; ReplayTradingLines repeats that condition when it restores
    // the flag.
    f.Out.PnlAlways = f.M.Visual().SlTpTagPnlAlways;
    // A copy, so that PnlAlways can be set for ShowPnl without touching the frame's input.
    charting::ChartLineInteraction lines = in.Lines;
    lines.PnlAlways = f.Out.PnlAlways;
    const auto& p = f.Paints;
    const float pr = f.PlotRight();
    for (const auto& o : in.PendingOrders) {
        // The dragged id is shared by all handles, so both the handle and the id must match before
        // the preview price replaces the order's own.
        const bool entryDragged = in.Dragging == DragHandle::PendingEntry && in.DraggingPositionId == o.OrderId;
        const double price = entryDragged ? in.DragPreviewPrice : o.EntryPrice;
        const double y = f.Y(price);
        const Line entry{LineKind::PendingEntry, o.OrderId};
        c.Line(0, y, pr, y,
               o.IsBuy ? LinePaint(f, entry, p.PendUp, p.PendUpHi, p.PendUpSel)
                       : LinePaint(f, entry, p.PendDown, p.PendDownHi, p.PendDownSel));
        const QString side = o.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL");
        const QString type = o.IsLimit ? QStringLiteral("LIMIT") : QStringLiteral("STOP");
        const QString base = side + u' ' + type + u' ' + Lots2(o.Volume);
        // Offered while no part of this order is being dragged, and then only for a hovered label
        // or a highlighted or selected line.
        const bool cross = in.DraggingPositionId != o.OrderId && in.PendingCancelOffered &&
                           (in.HoverPendingLabelId == o.OrderId || lines.IsHighlighted(entry) || lines.IsSelected(entry));
        FrameLabel l;
        l.Text = base;
        if (cross) {
            QList<charting::LabelRun> runs{{base, o.IsBuy ? charting::RunTone::Buy : charting::RunTone::Sell},
                                           {QStringLiteral("  ×"), charting::RunTone::Text}};
            // Buttons are added for the legs the order lacks, and not during a drag.
            if ((!o.TpPrice || !o.SlPrice) && in.Dragging == DragHandle::None)
                runs = charting::PositionGrouping::WithLegButtons(runs, !o.TpPrice, !o.SlPrice);
            // Takes the last run to be the cross: the others are joined and the cross is appended,
            // so Text must stay in step with Runs.
            l.Text = charting::LabelRuns::Join(runs.mid(0, runs.size() - 1)) + QStringLiteral("  ×");
            l.Runs = runs;
        }
        l.Y = float(y);
        l.Paint = o.IsBuy ? p.LblBuy : p.LblDown;
        l.Kind = side + u' ' + type;
        l.Price = price;
        l.Digits = o.Digits;
        l.Target = charting::ChartLabelTarget::ForLine(entry);
        if (entryDragged) {
            // Left of the line's own label, which stands right-aligned at the plot's edge on the same row.
            const QString t = QStringLiteral("release to confirm");
            // With pr 700 and a label of 150 px the label starts at 542, so the hint ends at 532.
            // TopLeftInset + 6 is the least start assumed for a wide label.
            const double labelLeft = std::max<double>(in.TopLeftInset + 6, pr - c.TextWidth(l.Text, l.Paint) - 8);
            c.Text(t, labelLeft - 10 - c.TextWidth(t, p.DragText), y - 6, p.DragText);
        }
        // The hint measures l.Text, so the label can be moved away only after it.
        pass.Add(std::move(l));
        struct LegSpec {
            std::optional<double> Level;
            LineKind Kind;
            DragHandle Handle;
            const char* Caption;
        };
        const LegSpec legs[] = {{o.SlPrice, LineKind::PendingSl, DragHandle::PendingSl, "SL"},
                                {o.TpPrice, LineKind::PendingTp, DragHandle::PendingTp, "TP"}};
        for (const auto& leg : legs) {
            const bool dragged = in.DraggingPositionId == o.OrderId && in.Dragging == leg.Handle;
            // Lets a leg without a stored level through while it is being dragged. It also guards
            // the dereference below, which is reached only when the leg is not dragged and has a
            // level.
            if (!dragged && !leg.Level)
                continue;
            const double level = dragged ? in.DragPreviewPrice : *leg.Level;
            const double ly = f.Y(level);
            const Line legLine{leg.Kind, o.OrderId};
            const bool sl = leg.Kind == LineKind::PendingSl;
            c.Line(0, ly, pr, ly, sl ? LinePaint(f, legLine, p.SlLine, p.SlLineHi, p.SlLineSel)
                                     : LinePaint(f, legLine, p.TpLine, p.TpLineHi, p.TpLineSel));
            const auto suffixFor = [&] {
                return charting::LevelPnl::Suffix(
                    charting::LevelPnl::At(o.IsBuy, o.EntryPrice, level, o.Volume, o.ContractSize, o.FxRate), o.Currency);
            };
            QString caption = QString::fromLatin1(leg.Caption);
            QString suffix = lines.ShowPnl(legLine) ? suffixFor() : QString();
            const bool legCross = !dragged && in.LegRemoveOffered &&
                                  (in.HoverLegLabel == legLine || lines.IsHighlighted(legLine) || lines.IsSelected(legLine));
            FrameLabel ll;
            // A dragged leg shows its price and P/L at the preview level, whatever ShowPnl says.
            if (dragged) {
                caption += u' ' + ChartPaints::Fmt(level, o.Digits);
                suffix = suffixFor() + QStringLiteral("  release to confirm");
            }
            ll.Text = caption + suffix;
            if (legCross) {
                ll.Runs = QList<charting::LabelRun>{{caption + suffix, charting::RunTone::Text},
                                                    {QStringLiteral("  ×"), charting::RunTone::Text}};
                ll.Text += QStringLiteral("  ×");
            }
            ll.Y = float(ly);
            ll.Paint = sl ? p.LblDown : p.LblUp;
            ll.Kind = caption;
            ll.Price = level;
            ll.Digits = o.Digits;
            ll.Target = charting::ChartLabelTarget::ForLine(legLine);
            pass.Add(std::move(ll));
        }
    }
}

// Gathers what the kept lines, labels and plates depend on. An input added to their painting must
// be added here too, or a pass would replay a picture made from its old value.
DynamicTradingCache::Key DynamicTradingCache::KeyOf(const ChartFrame& f) {
    const auto& in = f.In;
    const auto& v = f.M.Visual();
    Key k;
    k.Position = in.Position;
    k.OtherPositions = in.OtherPositions;
    // The tags, made anew by every pass, are all the live P/L reaches.
    if (k.Position)
        k.Position->LivePnl = 0;
    for (auto& p : k.OtherPositions)
        p.LivePnl = 0;
    k.PendingOrders = in.PendingOrders;
    k.Dragging = in.Dragging;
    k.DraggingPositionId = in.DraggingPositionId;
    k.DragPreviewPrice = in.DragPreviewPrice;
    k.Hovered = in.Lines.Hovered;
    k.Selected = in.Lines.Selected;
    k.LineDragging = in.Lines.Dragging;
    k.PnlAlways = in.Lines.PnlAlways;
    k.HoverPendingLabelId = in.HoverPendingLabelId;
    k.HoverLegLabel = in.HoverLegLabel;
    k.PendingCancelOffered = in.PendingCancelOffered;
    k.LegRemoveOffered = in.LegRemoveOffered;
    k.TagsOffered = in.TagsOffered;
    k.Compact = in.Compact;
    // Flattened into plain fields; without a preview they keep their defaults, which makes two
    // such keys equal.
    if (in.LegPreview) {
        k.HasLegPreview = true;
        k.LegPreviewId = in.LegPreview->PositionId;
        k.LegPreviewStop = in.LegPreview->IsStopLoss;
        k.LegPreviewPrice = in.LegPreview->Price;
    }
    k.Hover = in.Hover;
    k.TopLeftInset = in.TopLeftInset;
    k.TopRightLegend = in.TopRightLegend;
    // Compared by address, not by colours: another palette object means a new key.
    k.Palette = &f.Paints.P();
    k.Face = f.Paints.Face;
    k.TagFace = f.Paints.TagFace;
    k.Visual = {v.CandleUpColor, v.CandleDownColor, v.CandleUpBorderColor, v.CandleDownBorderColor, v.CandleUpWickColor,
                v.CandleDownWickColor, v.PositionLines, v.ChartStyle};
    k.VisualPnlAlways = v.SlTpTagPnlAlways;
    k.Canvas = v.Canvas;
    k.W = f.W;
    k.H = f.H;
    k.MainH = f.MainH;
    k.Dpr = f.Dpr;
    // The scale and scroll position belong in the key because the kept calls hold finished pixel
    // rows: a wider price range moves every line.
    k.Hi = f.Out.CachedHi;
    k.Lo = f.Out.CachedLo;
    k.LeftGlobal = f.Out.CachedLeftGlobal;
    k.Pitch = f.Out.CachedPitch;
    k.Bars = f.Bars();
    return k;
}

namespace {

void ReserveLabels(const ChartFrame& f, DynamicPass& pass) {
    // A position or pending order brings up to three labels: growing the list copies every label.
    pass.Labels.reserve(3 * (f.In.OtherPositions.size() + f.In.PendingOrders.size() + 1) + 8);
}

void TradingLines(ChartFrame& f, ChartCanvas& c, DynamicPass& pass) {
    ReserveLabels(f, pass);
    // The lines stay inside the plot; a level off it is told by its edge marker.
    c.Save();
    c.ClipRect(QRectF(0, 0, f.W, f.PlotBottom()));
    // Begin and End must enclose just the lines: what they record is the run ReplayTradingLines
    // plays as number 0.
    if (pass.Kept)
        pass.Kept->Begin(c);
    PositionLinesPainter::Paint(f, c, pass);
    DynamicPainter::PendingOrders(f, c, pass);
    if (pass.Kept)
        pass.Kept->End(c);
    // The clip ends before the labels are placed, so they are not cut at the plot's bottom as the
    // lines are.
    c.Restore();
    // The lines across the chart lie below this point: a tile that changes above it only starts from here.
    c.Checkpoint();
    LabelPlacer::Flush(f, c, pass);
    LabelPlacer::ExpandedPanel(f, c, pass);
}

// The position tags made anew, everything else played from the cache; false (nothing painted) when the tags
// no longer stand where the cache's placement put them.
bool ReplayTradingLines(ChartFrame& f, ChartCanvas& c, DynamicTradingCache& cache) {
    auto& kept = cache.Labels;
    if (!kept.Splittable)
        return false;
    DynamicPass pass;
    ReserveLabels(f, pass);
    PositionLinesPainter::Paint(f, c, pass, true);
    // The pass must yield the tags and nothing else, as many as were recorded; otherwise the kept
    // placement does not fit them.
    if (pass.TagCount != kept.TagWanted.size() || pass.Labels.size() != pass.TagCount)
        return false;
    for (qsizetype i = 0; i < pass.Labels.size(); ++i) {
        const float y = pass.Labels[i].Y;
        // The match is exact, so any shift of a tag leads to a full repaint. Infinite rows compare
        // as 1e9 or -1e9 by their sign, and NaN as -1e9, because it is not greater than zero.
        if (!((std::isfinite(y) ? y : (y > 0 ? 1e9f : -1e9f)) == kept.TagWanted[i]))
            return false;
    }
    c.Save();
    c.ClipRect(QRectF(0, 0, f.W, f.PlotBottom()));
    // Played only after the tags passed their checks, as nothing may be painted before a refusal.
    // The clip is undone before the result is tested, so a failed play leaves the canvas state
    // balanced.
    const bool played = cache.Runs.Play(c, 0);
    c.Restore();
    if (!played)
        return false;
    c.Checkpoint();
    pass.Kept = &cache.Runs;
    pass.KeptLabels = &kept;
    pass.Replaying = true;
    // Block 0, the lines, has just been played, so the labels go on from 1.
    pass.NextBlock = 1;
    // PendingOrders does not run in a replay, so the flag comes from the recorded pass, and only
    // where a full pass would have had a position or pending orders to set it for.
    if (f.In.Position || (!f.In.PendingOrders.isEmpty() && !f.In.Compact))
        f.Out.PnlAlways = cache.PnlAlways;
    LabelPlacer::Flush(f, c, pass);
    LabelPlacer::ExpandedPanel(f, c, pass);
    return true;
}

}  // namespace

void DynamicPainter::Paint(ChartFrame& f, ChartCanvas& c, DynamicTradingCache* cache) {
    if (f.M.Candles->isEmpty())
        return;
    // Filled by LiveBar, PricePlates and HistoryGap and used up by DrawingsOver. A step that
    // should lie under the drawings must come before that call and add its area here.
    QList<QRectF> belowDrawings;
    LiveBar(f, c, &belowDrawings);
    StudyPainter::Live(f, c);
    // Made once: the order axis plates and the trading lines are both kept under it.
    std::optional<DynamicTradingCache::Key> made;
    if (cache)
        made = DynamicTradingCache::KeyOf(f);
    AxisColumn column;
    // Runs before PricePlates so that both take their rows from the same column; laid apart, the
    // orders' plates could cover those of the prices.
    if (!f.In.Compact)
        OrderAxisPlates(f, c, cache, made ? &*made : nullptr, &column);
    else
        column = LayAxisColumn(f, {}, {});
    PricePlates(f, c, &belowDrawings, &column);
    c.Save();
    c.ClipRect(QRectF(0, 0, f.W, f.MainH));
    HistoryGap(f, c, &belowDrawings);
    DrawingsOver(f, c, belowDrawings);
    DrawingsPainter::PaintPreview(f, c);
    DrawingsPainter::PositionToolAxisPlates(f, c);
    if (f.M.Visual().ShowSessionHighLow)
        PdhPdl(f, c);
    TradeMarksPainter::Alerts(f, c);
    TradeMarksPainter::HistoryHover(f, c);
    TradeMarksPainter::Marker(f, c);
    if (!cache || !c.CanSegment()) {
        // Painted without hashes: what the cache holds may no longer be what is shown.
        if (cache)
            cache->Valid = false;
        DynamicPass pass;
        TradingLines(f, c, pass);
        c.Restore();
        return;
    }
    // A cache is present from here on, so made holds a key. It is moved out because the order
    // plates, its other user, are already painted.
    DynamicTradingCache::Key key = std::move(*made);
    // The replay stands last because it paints: it may run only for a recording canvas, a valid
    // cache and an equal key. When it refuses, the full pass below takes over.
    if (c.Recording() && cache->Valid && cache->Made == key && ReplayTradingLines(f, c, *cache)) {
        c.Restore();
        return;
    }
    // Stays invalid until the new recording is complete, so that a half-built one is not replayed.
    cache->Valid = false;
    cache->Runs.Reset();
    DynamicPass pass;
    pass.Kept = &cache->Runs;
    pass.KeptLabels = &cache->Labels;
    // Emptied in place: the pass already points at this object, and TradingLines fills it through
    // that pointer.
    cache->Labels = KeptTradingLabels();
    TradingLines(f, c, pass);
    cache->Made = std::move(key);
    // Read after TradingLines, which may have set it in this pass.
    cache->PnlAlways = f.Out.PnlAlways;
    cache->Valid = true;
    c.Restore();
}

}  // namespace ondel::chartui
