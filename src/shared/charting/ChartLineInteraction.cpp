/*
 * Keeps track of which price line is hovered, selected and dragged, and maps line kinds to
 * strokes. Pointer moves go through Move and presses through Press, where the first press on a
 * line selects it and a further press on the selected line starts the drag.
 */
#include "shared/charting/ChartLineInteraction.h"

namespace ondel::charting {

ChartLineInteraction::Cursor ChartLineInteraction::Move(const std::optional<Line>& hit, bool& changed) {
    // Compared before Hovered is overwritten, or a change would never show.
    changed = hit != Hovered;
    Hovered = hit;
    // A running drag keeps the resize cursor even when the pointer is off the line.
    if (Dragging)
        return Cursor::Resize;
    if (hit && hit->Draggable() && hit == Selected)
        return Cursor::Resize;
    return Cursor::Plot;
}

ChartLineInteraction::PressResult ChartLineInteraction::Press(const std::optional<Line>& hit) {
    if (hit && hit == Selected && hit->Draggable()) {
        Dragging = hit;
        return PressResult::StartDrag;
    }
    if (hit) {
        Selected = hit;
        return PressResult::Selected;
    }
    // A press on empty space clears the selection; without one it reports None.
    if (Selected) {
        Selected.reset();
        return PressResult::Deselected;
    }
    return PressResult::None;
}

bool ChartLineInteraction::Escape() {
    const bool any = Selected || Dragging;
    Selected.reset();
    Dragging.reset();
    return any;
}

bool ChartLineInteraction::Forget(const QString& id) {
    if (Selected && Selected->Id == id)
        Selected.reset();
    if (Hovered && Hovered->Id == id)
        Hovered.reset();
    // The result tells only whether a drag was cut off, not whether a selection or hover was
    // cleared.
    if (Dragging && Dragging->Id == id) {
        Dragging.reset();
        return true;
    }
    return false;
}

ChartLineStyle::Style ChartLineStyle::Of(ChartLineInteraction::Kind kind, bool isBuy) {
    using K = ChartLineInteraction::Kind;
    switch (kind) {
    case K::PositionSl: case K::PendingSl: return Sl();
    case K::PositionTp: case K::PendingTp: return Tp();
    case K::PositionEntry: return Entry(isBuy);
    default: return PendingEntry(isBuy);
    }
}

std::optional<std::pair<float, float>> ChartLineStyle::Pattern(Dash d) {
    switch (d) {
    case Dash::Dashed: return std::make_pair(5.0f, 3.0f);
    case Dash::Dotted: return std::make_pair(1.0f, 2.0f);
    default: return std::nullopt;
    }
}

}  // namespace ondel::charting
