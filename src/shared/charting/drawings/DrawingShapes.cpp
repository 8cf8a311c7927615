/*
 * Turns a stored drawing into pixel primitives for one chart. Build maps the drawing's two anchors
 * through the IDrawingMap, lets the case of its kind fill a DrawingShape through a Builder, and
 * then hands the same coordinates to AddGeneric for the extras that several line kinds share:
 * middle dot, price labels, statistics and text. Screen y grows downwards, so the higher price has
 * the smaller y. The remaining functions format prices, ranges and time spans, or work out the
 * profit shade of a position.
 */
#include "shared/charting/drawings/DrawingShapes.h"

#include "shared/charting/drawings/DrawingGeometry.h"
#include "shared/charting/drawings/Fibonacci.h"
#include "shared/charting/drawings/PositionMoney.h"
#include "shared/charting/drawings/PositionTag.h"
#include "shared/core/Decimal.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace ondel::charting {

namespace {

using K = DrawingKind;
using Pt = DrawingGeometry::Pt;
using core::Decimal;

QString Num(double value, QStringView pattern) { return Decimal::Format(value, pattern); }

// max(lo, min(v, hi)): bounds that can cross leave the lower one, where std::clamp is undefined.
double Bound(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

// Narrower than IsLineTool: these kinds get the middle dot and price labels in AddGeneric, and
// their text follows the slope of the line.
bool IsTwoPointLine(K k) {
    return k == K::TrendLine || k == K::Ray || k == K::HorizontalRay || k == K::ExtendedLine || k == K::TrendAngle;
}

// The shape under construction and the steps every kind shares.
struct Builder {
    // Held by reference, so the shape must outlive the builder. R and B are the right and bottom
    // plot edges that Line clips against; the other edges are 0.
    DrawingShape& S;
    float R, B;

    void Seg(float x1, float y1, float x2, float y2, bool thin) {
        (thin ? S.Thin : S.Main).push_back({x1, y1, x2, y2});
    }
    // Adds no segment when ClipLine reports nothing to draw. Seg, by contrast, stores its ends
    // unclipped.
    void Line(Pt a, Pt b, bool extendLeft, bool extendRight, bool thin) {
        Pt p, q;
        if (DrawingGeometry::ClipLine(a, b, 0, 0, R, B, extendLeft, extendRight, p, q))
            Seg(float(p.X), float(p.Y), float(q.X), float(q.Y), thin);
    }
    void Rect(float x1, float y1, float x2, float y2, int role) {
        S.Fills.push_back({QList<float>{x1, y1, x2, y1, x2, y2, x1, y2}, role});
    }
    // Without a direction there is no head, and the length test also keeps the division below from
    // dividing by 0. The two barbs end 6 pixels back and 3.2 to either side: a tip at (100, 50)
    // pointing right gets ends at (94, 53.2) and (94, 46.8).
    void Head(float x, float y, float dx, float dy) {
        const float len = std::sqrt(dx * dx + dy * dy);
        if (len < 0.001f)
            return;
        const float ux = dx / len, uy = dy / len, bx = x - 6 * ux, by = y - 6 * uy;
        Seg(x, y, bx - 3.2f * uy, by + 3.2f * ux, false);
        Seg(x, y, bx + 3.2f * uy, by - 3.2f * ux, false);
    }
    void Arrow(float x1, float y1, float x2, float y2) {
        Seg(x1, y1, x2, y2, false);
        Head(x2, y2, x2 - x1, y2 - y1);
    }
    // The returned reference points into the Labels vector, so finish with it before the next
    // Label call, which may reallocate. Text beyond MaxLabelChars is cut here.
    DrawLabel& Label(const QString& text, float x, float y, int align, bool plate = false, int role = 0) {
        DrawLabel l;
        l.Text = text.size() > DrawingShapes::MaxLabelChars ? text.left(DrawingShapes::MaxLabelChars) : text;
        l.X = x;
        l.Y = y;
        l.Align = align;
        l.Plate = plate;
        l.Role = role;
        S.Labels.push_back(std::move(l));
        return S.Labels.back();
    }
    void Marker(DrawMarkerKind kind, float x, float y, int role) { S.Markers.push_back({kind, x, y, role}); }
};

// Counts bars by pixel distance: 93 pixels at a pitch of 10 give 9.3, shown as 9. The floor of
// 0.01 keeps a pitch of 0 from dividing by zero.
QString BarsText(float x1, float x2, double pitch) {
    return Num(std::nearbyint(std::abs(double(x2) - double(x1)) / std::max(0.01, pitch)), u"0");
}

}  // namespace

// Subtracts as unsigned because the signed difference of two far-apart times can overflow. The
// result does not depend on the argument order, is never negative and stops at the largest qint64.
qint64 DrawingShapes::TimeSpan(qint64 a, qint64 b) {
    const quint64 d = a > b ? quint64(a) - quint64(b) : quint64(b) - quint64(a);
    return d > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(d);
}

QString DrawingShapes::Price(double price, int digits) { return Decimal::Format(price, std::max(digits, 0)); }

// The change from the first price to the second: 100 to 102.5 is +2.5 and +2.50%. The plus sign is
// added by hand, only above zero, and a first price of 0 reports 0 percent instead of dividing by
// it.
QString DrawingShapes::RangeText(const ChartDrawing& d, int digits) {
    const double diff = d.Y2() - d.Y1();
    const double pct = d.Y1() == 0 ? 0 : diff / d.Y1() * 100;
    const double pip = PositionMoney::PointSize(digits);
    const QString plus = diff > 0 ? QStringLiteral("+") : QString();
    return plus + Price(diff, digits) + QStringLiteral(" (") + plus + Num(pct, u"0.00") + QStringLiteral("%)  ") +
           Num(std::abs(diff) / pip, u"0") + QStringLiteral(" pts");
}

// Shows at most two units and drops the rest without rounding: 90 minutes read "1h 30m", 26 hours
// and 40 minutes read "1d 2h", and less than a minute reads "0m".
QString DrawingShapes::Span(qint64 ms) {
    const qint64 m = ms / 60000;
    if (m < 60)
        return QString::number(m) + u'm';
    const qint64 h = ms / 3600000;
    if (h < 24) {
        const qint64 rest = m - 60 * h;
        return QString::number(h) + u'h' + (rest > 0 ? u' ' + QString::number(rest) + u'm' : QString());
    }
    const qint64 days = ms / 86400000;
    const qint64 rest = h - 24 * days;
    return QString::number(days) + u'd' + (rest > 0 ? u' ' + QString::number(rest) + u'h' : QString());
}

// Decides which kinds get the statistics and text of AddGeneric. Kinds that place their own text,
// such as Text or Flag, must stay out of it or the text would appear twice.
bool DrawingShapes::IsLineTool(DrawingKind kind) {
    switch (kind) {
    case K::TrendLine: case K::Ray: case K::Rectangle: case K::Fibonacci: case K::HorizontalRay:
    case K::ExtendedLine: case K::TrendAngle: case K::ParallelChannel: case K::DateRange: case K::PriceRange:
        return true;
    default:
        return false;
    }
}

// The area between the entry and the last price, cut at the target in profit (role 3) or at the
// stop in loss (role 4). For a long from 100 with target 110 and stop 95, a last price of 120
// shades 100 to 110 and one of 97 shades 100 to 97. None without a last price or bar, or when the
// last price equals the entry.
std::optional<DrawingShapes::Shade> DrawingShapes::LivePnlShade(bool isLong, double entry, double stop, double target,
                                                                float xLeft, float xRight, const IDrawingMap& map,
                                                                qint64 since) {
    const auto last = map.LastPrice();
    const auto lastBar = map.LastBarTime();
    if (!last || !lastBar || *last == entry)
        return std::nullopt;
    // The smallest qint64 as since means no start time and skips this test. Otherwise nothing is
    // shaded until the price has reached the entry.
    if (since != std::numeric_limits<qint64>::min() && !map.PriceReachedSince(since, entry))
        return std::nullopt;
    const float xLast = float(map.X(*lastBar));
    // Written as a negated comparison so that a NaN coordinate also ends here, along with a
    // position that starts at or after the last bar.
    if (!(xLeft < xLast))
        return std::nullopt;
    const float end = std::min(xRight, xLast);
    const bool inProfit = isLong ? entry < *last : entry > *last;
    const double far = inProfit ? target : stop;
    // When the target or stop is on the wrong side of the entry, the bound falls back to the entry
    // itself: a long from 100 with target 90 and last price 105 gives 100, and the height test
    // below then returns none.
    const double c = Bound(*last, std::min(entry, far), std::max(entry, far));
    const float yE = float(map.Y(entry)), yC = float(map.Y(c));
    if (std::abs(yC - yE) < 0.5f)
        return std::nullopt;
    return Shade{{xLeft, std::min(yE, yC), end, std::max(yE, yC)}, inProfit ? 3 : 4};
}

// With detail off, rectangles and positions leave out most of their labels, and statistics set to
// "hover" are not shown. Cases end with break, not return, because AddGeneric has to run after the
// switch.
DrawingShape DrawingShapes::Build(const ChartDrawing& d, const IDrawingMap& map, bool detail) {
    DrawingShape shape;
    const float x1 = float(map.X(d.T1())), y1 = float(map.Y(d.Y1()));
    const float x2 = float(map.X(d.T2())), y2 = float(map.Y(d.Y2()));
    const float R = float(map.PlotRight()), B = float(map.PlotBottom());
    const int digits = map.Digits();
    Builder b{shape, R, B};
    const Pt p1{x1, y1}, p2{x2, y2};
    // A drawing without a third point uses its second one in its place, so the three-point kinds
    // can still be built.
    const auto third = [&] {
        const DrawingPoint t = d.Third().value_or(DrawingPoint{d.T2(), d.Y2()});
        return Pt{float(map.X(t.T)), float(map.Y(t.Y))};
    };

    switch (d.Kind()) {
    case K::TrendLine:
        b.Line(p1, p2, d.ExtendLeft(), d.ExtendRight(), false);
        break;
    case K::Ray:
        b.Line(p1, p2, d.ExtendLeft(), true, false);
        break;
    case K::ExtendedLine:
        b.Line(p1, p2, true, true, false);
        break;
    case K::TrendAngle: {
        b.Line(p1, p2, d.ExtendLeft(), d.ExtendRight(), false);
        const float s = x2 >= x1 ? 1 : -1;
        b.Seg(x1, y1, x1 + 60 * s, y1, true);
        const double a = DrawingGeometry::AngleDegrees(p1, p2);
        double r = a * std::numbers::pi / 180;
        // Folds the angle onto the side the line points to, as s already mirrors x: an angle of
        // 150 degrees becomes 30 and -150 becomes -30. The label below still shows the unfolded
        // angle.
        if (x2 < x1)
            r = r >= 0 ? std::numbers::pi - r : -std::numbers::pi - r;
        QList<float> arc;
        arc.reserve(34);
        // Sixteen steps make 17 vertices, hence the 34 floats reserved.
        for (int k = 0; k <= 16; ++k)
            arc << float(x1 + s * 28 * std::cos(k * r / 16)) << float(y1 - 28 * std::sin(k * r / 16));
        shape.Polylines.push_back(std::move(arc));
        // PolylineThin is matched to Polylines by index, so every polyline pushed needs its flag
        // pushed too.
        shape.PolylineThin.push_back(true);
        b.Label(Num(a, u"0.0") + QStringLiteral("\u00b0"), x1 + 34 * s, a >= 0 ? y1 - 6 : y1 + 12, s > 0 ? 0 : 2, true);
        break;
    }
    case K::HorizontalLine:
    case K::HorizontalRay:
        // Both kinds run to the right plot edge; only a ray without left extension starts at its
        // anchor instead of at 0.
        b.Seg(d.Kind() == K::HorizontalRay && !d.ExtendLeft() ? x1 : 0, y1, R, y1, false);
        b.Label(Price(d.Y1(), digits), R - 60, y1 - 3, 0);
        break;
    case K::VerticalLine:
        b.Seg(x1, 0, x1, B, false);
        b.Label(map.TimeText(d.T1()), x1, B - 5, 1, true);
        break;
    case K::CrossLine:
        b.Seg(0, y1, R, y1, false);
        b.Seg(x1, 0, x1, B, false);
        b.Label(Price(d.Y1(), digits), R - 60, y1 - 3, 0);
        b.Label(map.TimeText(d.T1()), x1, B - 5, 1, true);
        break;
    case K::Rectangle: {
        const float left = std::min(x1, x2), right = std::max(x1, x2);
        const float top = std::min(y1, y2), bottom = std::max(y1, y2);
        b.Rect(left, top, right, bottom, 0);
        shape.Boxes.push_back({left, top, right, bottom});
        if (!detail)
            break;
        const float mid = (top + bottom) / 2;
        // The placeholder appears only while the drawing has no text, since AddGeneric writes the
        // real text, and only in a box wider than 40 pixels.
        if (d.Text().value_or(QString()).isEmpty() && right - left > 40) {
            b.Seg(left, mid, right, mid, true);
            b.Label(AddTextLabel, (left + right) / 2, mid + 4, 1, true);
        }
        const double hi = std::max(d.Y1(), d.Y2()), lo = std::min(d.Y1(), d.Y2());
        b.Label(Price(hi, digits), right + 14, top + 4, 0, true);
        b.Label(Price(lo, digits), right + 14, bottom + 4, 0, true);
        if (bottom - top > 34) {
            // Ordering the prices first makes the range read as a rise whichever corner was drawn
            // first.
            const QString t = RangeText(d.WithY1(lo).WithY2(hi), digits);
            // Allows 7 pixels per character: with a plot edge at 1000 and 30 characters, the text
            // stays outside the box while its right side is at most 768. Past that it moves
            // inside, right-aligned and lower.
            if (float(t.size()) * 7 + right + 14 + 8 <= R)
                b.Label(t, right + 14, mid + 4, 0, true);
            else
                b.Label(t, right - 14, mid + 22, 2, true);
        }
        break;
    }
    case K::Fibonacci:
    case K::FibExtension: {
        const bool ext = d.Kind() == K::FibExtension;
        const Pt p3 = ext ? third() : Pt{};
        const double p3Price = d.Third().value_or(DrawingPoint{d.T2(), d.Y2()}).Y;
        const float x3 = float(p3.X), y3 = float(p3.Y);
        if (ext) {
            b.Seg(x1, y1, x2, y2, true);
            b.Seg(x2, y2, x3, y3, true);
        }
        const float left = d.ExtendLeft() ? 0 : ext ? x3 : std::min(x1, x2);
        // An extension starts its levels at the third point and makes them as wide as the first
        // leg, but at least 80 pixels: a leg of 50 gives 80, one of 200 gives 200.
        const float right = d.ExtendRight() ? R : ext ? x3 + std::max(80.0f, std::abs(x2 - x1)) : std::max(x1, x2);
        const QList<double>& levels = d.EffectiveLevels();
        const qsizetype count = std::min<qsizetype>(levels.size(), MaxLevels);
        float topY = std::numeric_limits<float>::max(), bottomY = -std::numeric_limits<float>::max();
        if (ext) {
            topY = bottomY = y3;
        }
        bool shown = false;
        float previous = 0;
        for (qsizetype i = 0; i < count; ++i) {
            // The list of switched-off levels may be shorter than the levels; those past its end
            // are shown. Skipping keeps i as the level's own index, so the colours below still
            // match.
            if (!ext && d.LevelsOff() && i < d.LevelsOff()->size() && d.LevelsOff()->at(i))
                continue;
            const double v = levels[i];
            double price;
            if (ext)
                price = DrawingGeometry::FibExtensionPrice(d.Y1(), d.Y2(), p3Price, v);
            else if (d.FibReverse())
                price = std::min(d.Y1(), d.Y2()) + (std::max(d.Y1(), d.Y2()) - std::min(d.Y1(), d.Y2())) * v;
            else
                price = Fibonacci::PriceAt(d.Y1(), d.Y2(), v);
            const float y = float(map.Y(price));
            // A colour of 0, or no entry for this level, means the level is stroked with the
            // drawing's own line.
            const quint32 color =
                !ext && d.LevelColors() && i < d.LevelColors()->size() ? d.LevelColors()->at(i) : 0u;
            if (color != 0)
                shape.Colored.push_back({DrawSeg{left, y, right, y}, color});
            else
                b.Seg(left, y, right, y, false);
            QString text = Num(v, u"0.000");
            if (ext || !d.FibHidePrice())
                text += QStringLiteral("  ") + Price(price, digits);
            if (d.ExtendRight())
                b.Label(text, R - 4, y - 3, 2);
            else
                b.Label(text, right + 3, y + 3, 0);
            // Fills from the previously shown level to this one, so a switched-off level in
            // between is bridged. The first shown level has no predecessor, and previous must
            // still hold the old y here, which is why it is updated only afterwards.
            if (!ext && d.FibBackground() && shown)
                b.Rect(left, std::min(previous, y), right, std::max(previous, y), 0);
            topY = std::min(topY, y);
            bottomY = std::max(bottomY, y);
            previous = y;
            shown = true;
        }
        if (!ext && d.FibTrendLine())
            b.Seg(x1, y1, x2, y2, true);
        // Makes the gaps between levels and the label area to the right count as hits. A
        // retracement with no level shown is left out because topY and bottomY still hold their
        // start values.
        if (ext || shown)
            shape.HitRects.push_back({left - 6, topY - 6, right + 116, bottomY + 6});
        break;
    }
    case K::ParallelChannel: {
        const Pt p3 = third();
        const double off = DrawingGeometry::ChannelOffsetY(p1, p2, p3);
        const auto c = DrawingGeometry::Channel(p1, p2, off, d.ExtendLeft(), d.ExtendRight(), 0, R);
        b.Seg(float(c.A1.X), float(c.A1.Y), float(c.A2.X), float(c.A2.Y), false);
        b.Seg(float(c.B1.X), float(c.B1.Y), float(c.B2.X), float(c.B2.Y), false);
        if (d.MiddlePoint())
            b.Seg(float((c.A1.X + c.B1.X) / 2), float((c.A1.Y + c.B1.Y) / 2), float((c.A2.X + c.B2.X) / 2),
                  float((c.A2.Y + c.B2.Y) / 2), true);
        // The corners go round the outline: along one line, then back along the other. Listing
        // both lines in the same direction would make the polygon cross itself, and the even-odd
        // test would miss part of the channel.
        shape.Fills.push_back({QList<float>{float(c.A1.X), float(c.A1.Y), float(c.A2.X), float(c.A2.Y), float(c.B2.X),
                                            float(c.B2.Y), float(c.B1.X), float(c.B1.Y)},
                               0});
        break;
    }
    case K::Pitchfork: {
        const Pt p3 = third();
        const auto f = DrawingGeometry::Pitchfork(p1, p2, p3);
        b.Line(f.Origin, f.Mid, false, true, false);
        Pt u1, u2, l1, l2;
        // ClipLine takes two points, so a tine is given as its start and that start moved by the
        // fork's direction.
        const bool upper = DrawingGeometry::ClipLine(f.UpperFrom, {f.UpperFrom.X + f.Dir.X, f.UpperFrom.Y + f.Dir.Y}, 0,
                                                     0, R, B, false, true, u1, u2);
        const bool lower = DrawingGeometry::ClipLine(f.LowerFrom, {f.LowerFrom.X + f.Dir.X, f.LowerFrom.Y + f.Dir.Y}, 0,
                                                     0, R, B, false, true, l1, l2);
        // The fill needs the ends of both tines, so when either has no clipped segment only the
        // middle line and the thin segment between the second and third points are added.
        if (upper && lower) {
            b.Seg(float(u1.X), float(u1.Y), float(u2.X), float(u2.Y), false);
            b.Seg(float(l1.X), float(l1.Y), float(l2.X), float(l2.Y), false);
            shape.Fills.push_back({QList<float>{float(u1.X), float(u1.Y), float(u2.X), float(u2.Y), float(l2.X),
                                                float(l2.Y), float(l1.X), float(l1.Y)},
                                   0});
        }
        b.Seg(x2, y2, float(p3.X), float(p3.Y), true);
        break;
    }
    case K::LongPosition:
    case K::ShortPosition: {
        const bool isLong = d.Kind() == K::LongPosition;
        const double target = DrawingGeometry::PositionTarget(d);
        const float yT = float(map.Y(target));
        // A second anchor less than about 4 pixels right of the entry, or left of it, gives the
        // position the default width, so the zones never collapse or turn round.
        const float right = x2 > x1 + 4 ? x2 : x1 + DefaultSpanPx;
        b.Rect(x1, std::min(y1, yT), right, std::max(y1, yT), 2);
        b.Rect(x1, std::min(y1, y2), right, std::max(y1, y2), 1);
        // Passing the entry time as since keeps the shade away until the price has reached the
        // entry from then on.
        if (const auto shade = LivePnlShade(isLong, d.Y1(), d.Y2(), target, x1, right, map, d.T1()))
            b.Rect(shade->Rect.X1, shade->Rect.Y1, shade->Rect.X2, shade->Rect.Y2, shade->Role);
        b.Seg(x1, y1, right, y1, false);
        if (!detail)
            break;
        b.Seg(x1, y2, right, y2, false);
        b.Seg(x1, yT, right, yT, false);
        const auto stats = DrawingGeometry::PositionOf(isLong, d.Y1(), d.Y2(), target, digits);
        // The drawing's own lots win when positive, then the map's default when positive. With
        // neither, lots stays empty and the quantity is left out of the tag.
        std::optional<double> lots;
        if (d.Lots() && *d.Lots() > 0)
            lots = d.Lots();
        else if (const auto fallback = map.DefaultLots(); fallback && *fallback > 0)
            lots = fallback;
        const auto pointValue = map.PointValuePerLot();
        const float cx = (x1 + right) / 2;
        const auto pct = [&](double points) { return Num(PositionMoney::Percent(points, d.Y1(), digits), u"0.00"); };
        // Size and Tag are set right after the label is made, while the reference is still valid.
        // Tag also selects the fixed-height hit area in DrawingShape::Distance.
        const auto tag = [&](const QString& text, float y, int role) {
            DrawLabel& l = b.Label(text, cx, y, 1, false, role);
            l.Size = PositionTag::TextSize;
            l.Tag = true;
        };
        tag(QStringLiteral("Target: ") + Num(stats.RewardPoints, u"0") + QStringLiteral(" (") + pct(stats.RewardPoints) +
                QStringLiteral("%) ") + Price(target, digits) +
                PositionMoney::AmountText(stats.RewardPoints, lots, pointValue),
            y1 > yT ? PositionTag::Above(yT) : PositionTag::Below(yT), 2);
        tag(QStringLiteral("Stop: ") + Num(stats.RiskPoints, u"0") + QStringLiteral(" (") + pct(stats.RiskPoints) +
                QStringLiteral("%) ") + Price(d.Y2(), digits) + PositionMoney::AmountText(stats.RiskPoints, lots, pointValue),
            y1 > y2 ? PositionTag::Above(y2) : PositionTag::Below(y2), 1);
        QStringList parts;
        // The open result uses the close at the right edge of the position, not the last price
        // that the shade uses.
        if (const auto pnl = PositionMoney::OpenPnl(isLong, d.Y1(), map.CloseAtX(right), digits, lots, pointValue))
            parts << QStringLiteral("Open PnL ") + Num(*pnl, u"0.00");
        if (lots)
            parts << QStringLiteral("Qty ") + Num(*lots, u"0.##");
        parts << QStringLiteral("R:R ") + (stats.Valid ? Num(stats.RiskReward, u"0.00") : QStringLiteral("check SL / TP"));
        // Unlike the other two, this tag lies on the stop's side of the entry line.
        tag(parts.join(QStringLiteral(" \u00b7 ")), y2 > y1 ? PositionTag::Below(y1) : PositionTag::Above(y1), 0);
        break;
    }
    case K::DateRange: {
        const float left = std::min(x1, x2), right = std::max(x1, x2);
        b.Rect(left, 0, right, B, 0);
        b.Seg(x1, 0, x1, B, false);
        b.Seg(x2, 0, x2, B, false);
        // Keeps the arrow 14 pixels from the top and bottom. In a plot lower than 28 pixels the
        // bounds cross and 14 wins, as with a height of 20, where the upper bound is 6.
        const float ym = float(Bound((y1 + y2) / 2, 14, B - 14));
        b.Arrow(x1, ym, x2, ym);
        b.Label(BarsText(x1, x2, map.Pitch()) + QStringLiteral(" bars  ") + Span(TimeSpan(d.T2(), d.T1())),
                (left + right) / 2, ym - 6, 1, true);
        break;
    }
    case K::PriceRange: {
        // At least 60 pixels wide, so two anchors at the same time still give a visible band: both
        // at 200 span 200 to 260.
        const float left = std::min(x1, x2), right = std::max(std::max(x1, x2), left + 60);
        const float top = std::min(y1, y2), bottom = std::max(y1, y2);
        b.Rect(left, top, right, bottom, 0);
        b.Seg(left, y1, right, y1, false);
        b.Seg(left, y2, right, y2, false);
        const float xm = (left + right) / 2;
        b.Arrow(xm, y1, xm, y2);
        // Placed at the arrow's starting end, clear of its head.
        b.Label(RangeText(d, digits), xm, y2 > y1 ? top - 6 : bottom + 14, 1, true);
        break;
    }
    case K::Measure: {
        const float left = std::min(x1, x2), right = std::max(x1, x2);
        const float top = std::min(y1, y2), bottom = std::max(y1, y2);
        // A smaller second y is a higher price. The direction picks the role and puts both labels
        // beyond the arrow's head, 14 pixels apart.
        const bool rose = y1 > y2;
        const int role = rose ? 2 : 1;
        b.Rect(left, top, right, bottom, role);
        const float xm = (left + right) / 2;
        b.Arrow(left, (top + bottom) / 2, right, (top + bottom) / 2);
        b.Arrow(xm, y1, xm, y2);
        b.Label(RangeText(d, digits), xm, rose ? top - 20 : bottom + 14, 1, true, role);
        b.Label(BarsText(x1, x2, map.Pitch()) + QStringLiteral(" bars  ") + Span(TimeSpan(d.T2(), d.T1())), xm,
                rose ? top - 6 : bottom + 28, 1, true, role);
        break;
    }
    case K::Brush:
    case K::Path: {
        // One vertex per pixel step: a stroke of any length stays as cheap as the pixels it covers.
        QList<float> line;
        // Drops a point less than 1 pixel from the last kept vertex in both x and y. The final
        // point replaces that vertex instead, so the stroke ends where it was drawn, unless the
        // vertex is the only one, which stays as the start. Comparing with the kept vertex lets
        // slow movement add up: after (10, 10), x 10.4 is dropped but 11.2 is kept.
        const auto add = [&](const DrawingPoint& p, bool last) {
            const float x = float(map.X(p.T)), y = float(map.Y(p.Y));
            const qsizetype n = line.size();
            if (n >= 2 && std::abs(x - line[n - 2]) < 1 && std::abs(y - line[n - 1]) < 1) {
                if (!last || n == 2)
                    return;
                line[n - 2] = x;
                line[n - 1] = y;
                return;
            }
            line << x << y;
        };
        const qsizetype extra = d.Points() ? d.Points()->size() : 0;
        add({d.T1(), d.Y1()}, false);
        // The second anchor is the final point only when no further points follow.
        add({d.T2(), d.Y2()}, extra == 0);
        for (qsizetype i = 0; i < extra; ++i)
            add(d.Points()->at(i), i == extra - 1);
        shape.Polylines.push_back(std::move(line));
        shape.PolylineThin.push_back(false);
        break;
    }
    case K::Text: {
        const QString text = d.Text().value_or(QString());
        DrawLabel& l = b.Label(text.isEmpty() ? QStringLiteral("Text") : text, x1, y1, 0);
        l.Size = d.FontSize() > 0 ? float(d.FontSize()) : 12;
        l.Bold = d.Bold();
        l.Italic = d.Italic();
        break;
    }
    case K::Note: {
        b.Marker(DrawMarkerKind::Pin, x1, y1, 0);
        const QString text = d.Text().value_or(QString());
        // The bubble text does not pass through Label, so the length limit is applied here.
        shape.BubbleText = text.isEmpty() ? QStringLiteral("Note") : text.left(MaxLabelChars);
        shape.BubbleX = x1;
        shape.BubbleY = y1;
        break;
    }
    case K::PriceLabel: {
        b.Marker(DrawMarkerKind::Dot, x1, y1, 0);
        b.Seg(x1, y1, x1 + 10, y1 - 12, true);
        const QString text = d.Text().value_or(QString());
        b.Label(Price(d.Y1(), digits) + (text.isEmpty() ? QString() : QStringLiteral("  ") + text), x1 + 12, y1 - 12, 0,
                true);
        break;
    }
    case K::Flag:
        b.Marker(DrawMarkerKind::Flag, x1, y1, 0);
        if (!d.Text().value_or(QString()).isEmpty())
            b.Label(*d.Text(), x1 + 16, y1 - 20, 0);
        break;
    case K::ArrowUp:
        b.Marker(DrawMarkerKind::ArrowUp, x1, y1, 2);
        if (!d.Text().value_or(QString()).isEmpty())
            b.Label(*d.Text(), x1, y1 + 32, 1);
        break;
    case K::ArrowDown:
        b.Marker(DrawMarkerKind::ArrowDown, x1, y1, 1);
        if (!d.Text().value_or(QString()).isEmpty())
            b.Label(*d.Text(), x1, y1 - 24, 1);
        break;
    // Adds nothing, and AddGeneric adds nothing for an unknown kind either, so the shape stays
    // empty and its Distance is the largest double.
    case K::Unknown:
    default:
        break;
    }
    AddGeneric(shape, d, map, x1, y1, x2, y2, detail);
    return shape;
}

// Expects the pixel coordinates that Build computed from the same drawing and map. Middle dot and
// price labels are for two-point lines only; statistics and text are for all line tools.
void DrawingShapes::AddGeneric(DrawingShape& shape, const ChartDrawing& d, const IDrawingMap& map, float x1, float y1,
                               float x2, float y2, bool detail) {
    Builder b{shape, float(map.PlotRight()), float(map.PlotBottom())};
    const int digits = map.Digits();
    const bool twoPoint = IsTwoPointLine(d.Kind());
    if (twoPoint) {
        if (d.MiddlePoint())
            b.Marker(DrawMarkerKind::Dot, (x1 + x2) / 2, (y1 + y2) / 2, 0);
        if (d.PriceLabels()) {
            // Puts the labels outside the line whichever end was drawn first: with ends at 100 and
            // 300, one label ends at 96 and the other starts at 304.
            const bool first = x1 <= x2;
            b.Label(Price(d.Y1(), digits), first ? x1 - 4 : x1 + 4, y1 - 5, first ? 2 : 0, true);
            b.Label(Price(d.Y2(), digits), first ? x2 + 4 : x2 - 4, y2 - 5, first ? 0 : 2, true);
        }
    }
    if (!IsLineTool(d.Kind()))
        return;
    const QString stats = d.Stats().value_or(QString());
    if (stats == QLatin1String("always") || (stats == QLatin1String("hover") && detail)) {
        const double diff = d.Y2() - d.Y1();
        const double pct = d.Y1() == 0 ? 0 : diff / d.Y1() * 100;
        const double pip = PositionMoney::PointSize(digits);
        const QString text = (diff < 0 ? QStringLiteral("-") : QString()) + Num(std::abs(diff), u"0.00") +
                             QStringLiteral(" (") + Num(pct, u"0.00") + QStringLiteral("%) \u00b7 ") +
                             Num(std::abs(diff) / pip, u"0") + QStringLiteral(" pts \u00b7 ") +
                             BarsText(x1, x2, map.Pitch()) + QStringLiteral(" bars");
        const bool leftSide = d.StatsPos().value_or(QString()) == QLatin1String("left");
        const bool firstIsRight = x1 >= x2;
        // Takes the height of the end on the chosen side, so the statistics sit beside that end:
        // on the left this is y1 when the first anchor is the left one, otherwise y2.
        const float y = (leftSide ? !firstIsRight : firstIsRight) ? y1 : y2;
        if (leftSide)
            b.Label(text, std::min(x1, x2) - 8, y - 14, 2, true);
        else
            b.Label(text, std::max(x1, x2) + 8, y - 14, 0, true);
    }
    const QString text = d.Text().value_or(QString());
    if (text.isEmpty())
        return;
    // The first letter is the vertical place, the second the horizontal one. A missing value or
    // one of another length reads as "MC", and letters not tested below act as middle and centre.
    const QString align = d.TextAlign() && d.TextAlign()->size() == 2 ? *d.TextAlign() : QStringLiteral("MC");
    const float left = std::min(x1, x2), right = std::max(x1, x2);
    const float top = std::min(y1, y2), bottom = std::max(y1, y2);
    const QChar v = align[0], h = align[1];
    float x = (left + right) / 2;
    int labelAlign = 1;
    if (h == u'L') {
        x = left + 4;
        labelAlign = 0;
    } else if (h == u'R') {
        x = right - 4;
        labelAlign = 2;
    }
    float y = v == u'T' ? top + 14 : v == u'B' ? bottom - 5 : (top + bottom) / 2 + 4;
    // Moves the text from the bounding box onto the line: from (100, 50) to (200, 90), centred
    // text has x 150, f 0.5 and y 70 plus the offset. Nearly vertical lines keep the box position,
    // because the division by x2 - x1 would be by 0 or close to it.
    if (twoPoint && std::abs(x2 - x1) > 1) {
        // The limits matter on short lines, where the 4-pixel inset can push x past the far end.
        const float f = std::max(0.0f, std::min((x - x1) / (x2 - x1), 1.0f));
        y = y1 + f * (y2 - y1) + (v == u'T' ? -6.0f : v == u'B' ? 14.0f : 4.0f);
    }
    DrawLabel& l = b.Label(text, x, y, labelAlign);
    l.Size = d.FontSize() > 0 ? float(d.FontSize()) : 12;
    l.Bold = d.Bold();
    l.Italic = d.Italic();
}

}  // namespace ondel::charting
