/*
 * Holds the hover, selection and drag state of a chart's price lines and the stroke table for
 * drawing them. The three states are separate optionals, so one line can be in all of them at
 * once. Press sets Dragging, and the caller ends it with Release after a drop; the highlight and
 * profit queries read the same state.
 */
#pragma once

#include <QString>

#include <optional>

namespace ondel::charting {

// Hover, selection and drag of the price lines of positions and pending orders. One per chart.
class ChartLineInteraction {
public:
    enum class Kind { PositionSl = 0, PositionTp = 1, PositionEntry = 2, PendingEntry = 3, PendingSl = 4, PendingTp = 5 };
    enum class Cursor { Plot = 0, Resize = 1 };
    enum class PressResult { None = 0, Selected = 1, Deselected = 2, StartDrag = 3 };

    // Identified by kind and id together, so the stop-loss and take-profit of one position are
    // different lines.
    struct Line {
        ChartLineInteraction::Kind Kind = ChartLineInteraction::Kind::PositionEntry;
        QString Id;
        // The range covers each named kind, so this is false only for a value cast from outside
        // the enum.
        bool Draggable() const { return int(Kind) >= 0 && int(Kind) <= 5; }
        bool operator==(const Line&) const = default;
    };

    std::optional<Line> Hovered;
    std::optional<Line> Selected;
    std::optional<Line> Dragging;
    bool PnlAlways = false;

    Cursor Move(const std::optional<Line>& hit, bool& changed);
    PressResult Press(const std::optional<Line>& hit);
    // Selecting from code also ends a drag, unlike a press, which can start one.
    void Select(const Line& l) {
        Selected = l;
        Dragging.reset();
    }
    void Release() { Dragging.reset(); }
    bool Escape();
    bool Forget(const QString& id);
    // An empty optional never equals a line, so no check for a value is needed.
    bool IsHighlighted(const Line& l) const { return Hovered == l || Selected == l || Dragging == l; }
    bool IsSelected(const Line& l) const { return Selected == l || Dragging == l; }
    bool ShowPnl(const Line& l) const { return PnlAlways || IsHighlighted(l); }
};

// The stroke of each kind of price line.
class ChartLineStyle {
public:
    enum class Role { Up = 0, Down = 1 };
    enum class Dash { Solid = 0, Dashed = 1, Dotted = 2 };
    struct Style {
        ChartLineStyle::Role Color = Role::Up;
        ChartLineStyle::Dash Dash = Dash::Solid;
        float Width = 1;
        bool operator==(const Style&) const = default;
    };

    static Style Sl() { return {Role::Down, Dash::Dashed, 1}; }
    static Style Tp() { return {Role::Up, Dash::Dashed, 1}; }
    static Style Entry(bool isBuy) { return {isBuy ? Role::Up : Role::Down, Dash::Dotted, 1}; }
    // Drawn like a position's entry: dotted, coloured by side.
    static Style PendingEntry(bool isBuy) { return Entry(isBuy); }
    static Style Of(ChartLineInteraction::Kind kind, bool isBuy);
    // On and off lengths; none for a continuous line.
    static std::optional<std::pair<float, float>> Pattern(Dash d);
};

}  // namespace ondel::charting
