/*
 * Paints what stands at the top or bottom edge of the plot for labels outside the visible prices.
 * Marker draws a lone label's plate and leaves its text to the caller's list, while Summary draws
 * one plate for several labels and returns the rows to open on hover. Both take positions that are
 * already laid out, and both add to the frame's hit list and last-drawn records, so the order of
 * calls is the order of the hits.
 */
#include "shared_ui/charting/EdgeMarkerPainter.h"

#include "shared/charting/LabelCollapse.h"

#include <QSet>

#include <algorithm>

namespace ondel::chartui {

namespace {

using Edge = charting::EdgeMarkers::Edge;

void EdgeArrow(const ChartFrame& f, ChartCanvas& c, Edge edge, float x, float y) {
    const QList<QPointF> up{{x + 7, y + 3.5}, {x + 11, y + 9.5}, {x + 3, y + 9.5}};
    const QList<QPointF> down{{x + 7, y + 10.5}, {x + 11, y + 4.5}, {x + 3, y + 4.5}};
    c.FillPolygon(edge == Edge::Top ? up : down, ChartPaint::Fill(f.Paints.P().Bg, true));
}

}  // namespace

QString EdgeMarkerPainter::Cut(const QString& text) {
    qsizetype at = text.lastIndexOf(QStringLiteral(" at "));
    if (at < 0)
        at = text.lastIndexOf(QStringLiteral(" @ "));
    // A separator at the very start leaves the text whole, since a cut there would leave nothing:
    // "SL at 1.25" gives "SL", but " at 1.25" stays.
    return at > 0 ? text.left(at) : text;
}

void EdgeMarkerPainter::Marker(ChartFrame& f, ChartCanvas& c, const charting::EdgeMarkers::Placed& at,
                               const FrameLabel& label, QList<LabelText>& texts, bool halo) {
    const float X = at.X, Y = at.Y;
    c.FillRect(QRectF(QPointF(X, Y), QPointF(X + ChartFrame::AxisW, Y + 14)), ChartPaint::Fill(label.Paint.Color));
    EdgeArrow(f, c, at.Edge, X, Y);
    const QString price = charting::LabelCollapse::Format(label.Price, label.Digits);
    c.Text(price, X + 14, Y + 10.5, f.Paints.TagText);
    const QString text = Cut(label.Text);
    // The runs belong to the full text, so a shortened text goes out without them and in the
    // label's single paint.
    const bool cut = text.size() != label.Text.size();
    const float tw = float(c.TextWidth(text, label.Paint));
    const float tx = X - 5 - tw;
    float ty = Y + 10.5f;
    const QRectF& legend = f.In.TopRightLegend;
    // The text reaches from 10 above its baseline to 3 below. With a legend ending at 40 the
    // baseline moves to 52, so the text starts at 42, just under it.
    if (legend.height() > 0 && QRectF(tx - 2, ty - 10, X - tx + 2, 13).intersects(legend))
        ty = float(legend.top() + legend.height() + 12);
    texts.append({text, label.Paint, cut ? std::nullopt : label.Runs, tx, ty, halo});
    f.Out.LastEdgeMarkers.append({at.Edge, X, Y, price, text});
    if (label.Target) {
        // One rectangle takes in both the plate and the text, also when the text was moved below
        // the legend.
        const double l = std::min(tx - 2, X), t = std::min(Y, ty - 10);
        const double r = X + ChartFrame::AxisW, b = std::max(Y + 14, ty + 3);
        f.Out.LabelHits.append({{l, t, r - l, b - t}, *label.Target, std::nullopt, std::nullopt});
    }
}

QList<std::pair<QString, bool>> EdgeMarkerPainter::Rows(const charting::EdgeMarkers::Summary& s,
                                                        const QList<FrameLabel>& labels, quint32 upColor) {
    QList<int> members = s.Members;
    const bool top = s.Edge == Edge::Top;
    std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
        return top ? labels[a].Price < labels[b].Price : labels[a].Price > labels[b].Price;
    });
    QList<std::pair<QString, bool>> rows;
    for (const int m : members)
        rows.append({labels[m].Text, labels[m].Paint.Color == upColor});
    if (rows.size() > MaxRows) {
        // The last row is given up for the count: 20 members leave 13 rows and "… 7 more", while
        // 14 members are all shown.
        const int others = int(rows.size()) - (MaxRows - 1);
        rows.resize(MaxRows - 1);
        rows.append({QStringLiteral("… ") + QString::number(others) + QStringLiteral(" more"), false});
    }
    return rows;
}

EdgeMarkerPainter::Shown EdgeMarkerPainter::Summary(ChartFrame& f, ChartCanvas& c,
                                                    const charting::EdgeMarkers::Summary& s,
                                                    const QList<FrameLabel>& labels) {
    QSet<quint32> colors;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const int m : s.Members) {
        colors.insert(labels[m].Paint.Color);
        lo = std::min(lo, labels[m].Price);
        hi = std::max(hi, labels[m].Price);
    }
    const quint32 color = colors.size() == 1 ? *colors.cbegin() : f.Paints.P().Mut;
    const QRectF plate(QPointF(s.X, s.Y), QPointF(s.X + ChartFrame::AxisW, s.Y + 14));
    c.FillRect(plate, ChartPaint::Fill(color));
    EdgeArrow(f, c, s.Edge, s.X, s.Y);
    const QString text = s.Text();
    c.Text(text, s.X + 14, s.Y + 10.5, f.Paints.TagText);
    // The target carries the lowest and highest member price, so a press can reveal the whole
    // band.
    f.Out.LabelHits.append({{s.X, s.Y, ChartFrame::AxisW, 14}, charting::ChartLabelTarget::ForReveal(lo, hi),
                            std::nullopt, std::nullopt});
    f.Out.LastEdgeSummaries.append({s.Edge, int(s.Members.size()), text, s.X, s.Y});
    return {Rows(s, labels, f.Paints.LblUp.Color), plate};
}

}  // namespace ondel::chartui
