#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace ondel::charting {

// Levels off the top or bottom of the plot: stacked along that edge or summed up in one summary per edge,
// and the zoom and shift that bring a set of off-screen prices into view.
class EdgeMarkers {
public:
    enum class Edge { None = 0, Top = 1, Bottom = 2 };
    static constexpr float Row = 15.0f;

    struct Placed {
        int Index = 0;
        EdgeMarkers::Edge Edge = Edge::None;
        float X = 0;
        float Y = 0;
        bool Collapsed = false;
        bool operator==(const Placed&) const = default;
    };
    struct Summary {
        EdgeMarkers::Edge Edge = Edge::None;
        QList<int> Members;
        float X = 0;
        float Y = 0;
        QString Text() const;
        bool operator==(const Summary&) const = default;
    };

    static Edge EdgeOf(float y, float top, float bottom) { return y < top ? Edge::Top : y > bottom ? Edge::Bottom : Edge::None; }
    // Throws std::invalid_argument for a plot below 14 px.
    static float LabelY(float y, float height);
    static QList<Placed> Layout(const QList<float>& ys, float top, float bottom, float axisX);
    static std::pair<QList<Placed>, QList<Summary>> LayoutCollapsed(const QList<float>& ys, float top, float bottom,
                                                                    float axisX);
    // (zoom, shift) relative to the base range.
    static std::pair<double, double> RevealScale(double baseLow, double baseHigh, double visibleLow, double visibleHigh,
                                                 double revealLow, double revealHigh, double marginFraction);
};

}  // namespace ondel::charting
