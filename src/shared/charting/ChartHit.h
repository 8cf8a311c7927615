#pragma once

#include <QList>

#include <cmath>

namespace ondel::charting {

// Tag rectangles and point tests against labels and price lines. Every edge of a rectangle is inside it.
class ChartHit {
public:
    static constexpr double LineTolPx = 6;
    static constexpr double TagPad = 3;

    struct Rect {
        double X = 0, Y = 0, W = 0, H = 0;
        double Right() const { return X + W; }
        double Bottom() const { return Y + H; }
        bool Contains(double px, double py) const { return X <= px && px <= Right() && Y <= py && py <= Bottom(); }
        bool operator==(const Rect& o) const {
            const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
            return same(X, o.X) && same(Y, o.Y) && same(W, o.W) && same(H, o.H);
        }
    };

    // The text box runs from 10 px above the baseline to 3 below, with 2 px of air and TagPad around.
    static Rect TagRect(double textLeft, double baseline, double textWidth) {
        return {textLeft - 2 - TagPad, baseline - 10 - TagPad, textWidth + 4 + 2 * TagPad, 19};
    }
    static bool OnLine(double py, double lineY, double tol) { return std::abs(py - lineY) <= tol; }
    // The price axis right of plotRight never counts as over a line.
    static bool Over(double px, double py, double plotRight, const QList<double>& lineYs, const QList<Rect>& labels);
};

}  // namespace ondel::charting
