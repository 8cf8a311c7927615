/*
 * Sorts y positions into above, below and inside the plot, and places the outside ones at axisX
 * along the edge they passed. Both layouts first add one Placed per input and then overwrite the
 * off-plot entries by index, so out[i] belongs to ys[i] throughout. RevealScale stands apart from
 * them and works on prices instead of pixels.
 */
#include "shared/charting/EdgeMarkers.h"

#include <algorithm>
#include <stdexcept>
#include <tuple>

namespace ondel::charting {

// Only the text is capped: 99 members read "99" and 100 read "99+", while Members keeps them all.
QString EdgeMarkers::Summary::Text() const {
    const QString count = Members.size() > 99 ? QStringLiteral("99+") : QString::number(Members.size());
    return count + (Edge == Edge::Top ? QStringLiteral(" above") : QStringLiteral(" below"));
}

float EdgeMarkers::LabelY(float y, float height) {
    // From 14 up, the upper limit height - 2 is never below the lower limit 12. At height 100, y =
    // 5 gives 12 and y = 200 gives 98.
    if (height < 14)
        throw std::invalid_argument("height: at least 14");
    return std::min(height - 2, std::max(12.0f, y));
}

namespace {
// The items are indexes into ys. Equal positions keep their input order, so such markers do not
// trade rows.
QList<int> ByY(const QList<float>& ys, QList<int> items) {
    std::stable_sort(items.begin(), items.end(), [&](int a, int b) { return ys[a] < ys[b]; });
    return items;
}
}  // namespace

QList<EdgeMarkers::Placed> EdgeMarkers::Layout(const QList<float>& ys, float top, float bottom, float axisX) {
    QList<Placed> out;
    QList<int> above, below;
    for (int i = 0; i < ys.size(); ++i) {
        const Edge e = EdgeOf(ys[i], top, bottom);
        out.append({i, e, 0, ys[i], false});
        if (e == Edge::Top)
            above << i;
        else if (e == Edge::Bottom)
            below << i;
    }
    const QList<int> up = ByY(ys, above), down = ByY(ys, below);
    for (int k = 0; k < up.size(); ++k)
        out[up[k]] = {up[k], Edge::Top, axisX, top + float(k) * Row, false};
    // The lower stack ends one Row above the edge: two markers with bottom = 300 get 270 and 285,
    // the larger y nearest the edge.
    for (int k = 0; k < down.size(); ++k)
        out[down[k]] = {down[k], Edge::Bottom, axisX, bottom - float(down.size() - k) * Row, false};
    return out;
}

std::pair<QList<EdgeMarkers::Placed>, QList<EdgeMarkers::Summary>> EdgeMarkers::LayoutCollapsed(const QList<float>& ys,
                                                                                             float top, float bottom,
                                                                                             float axisX) {
    QList<Placed> out;
    QList<int> above, below;
    for (int i = 0; i < ys.size(); ++i) {
        const Edge e = EdgeOf(ys[i], top, bottom);
        out.append({i, e, 0, ys[i], false});
        if (e == Edge::Top)
            above << i;
        else if (e == Edge::Bottom)
            below << i;
    }
    QList<Summary> summaries;
    for (const auto& [edge, items, rowY] : {std::tuple{Edge::Top, above, top}, std::tuple{Edge::Bottom, below, bottom - Row}}) {
        // A lone marker keeps its own row and gets no summary.
        if (items.size() == 1) {
            out[items[0]] = {items[0], edge, axisX, rowY, false};
        } else if (items.size() > 1) {
            for (int i : items)
                out[i] = {i, edge, axisX, rowY, true};
            summaries.append({edge, ByY(ys, items), axisX, rowY});
        }
    }
    return {out, summaries};
}

std::pair<double, double> EdgeMarkers::RevealScale(double baseLow, double baseHigh, double visibleLow, double visibleHigh,
                                                   double revealLow, double revealHigh, double marginFraction) {
    const double span = baseHigh - baseLow;
    // An empty, inverted or NaN base range cannot be divided by, so the answer is the neutral zoom
    // and shift.
    if (!(span > 0))
        return {1, 0};
    double low = std::min(visibleLow, revealLow), high = std::max(visibleHigh, revealHigh);
    const double pad = (high - low) * marginFraction;
    low -= pad;
    high += pad;
    // Base and visible 100 to 200, reveal 250 and margin 0.1 give 85 to 265: zoom 1.8, shift 0.25.
    const double zoom = std::clamp((high - low) / span, 0.15, 12.0);
    const double shift = ((high + low) / 2 - (baseLow + baseHigh) / 2) / span;
    return {zoom, shift};
}

}  // namespace ondel::charting
