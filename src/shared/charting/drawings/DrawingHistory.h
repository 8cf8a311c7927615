#pragma once

#include "shared/charting/drawings/ChartDrawing.h"

#include <QList>

#include <optional>

namespace ondel::charting {

// Undo and redo of a chart's drawing list by whole snapshots, taken just before each change. A snapshot is a
// list of shared immutable drawings, so it costs one array per change.
class DrawingHistory {
public:
    static constexpr int Limit = 100;

    bool CanUndo() const { return !_undo.isEmpty(); }
    bool CanRedo() const { return !_redo.isEmpty(); }
    // Before a change, with the list as it was; forgets the undone future and the oldest beyond the limit.
    void Record(const DrawingList& before);
    // For a recorded change that did not happen.
    void DiscardLast();
    // The list to restore, or none.
    std::optional<DrawingList> Undo(const DrawingList& current);
    std::optional<DrawingList> Redo(const DrawingList& current);
    void Clear();
    static DrawingList Copy(const DrawingList& list);

private:
    QList<DrawingList> _undo;   // oldest first
    QList<DrawingList> _redo;
};

}  // namespace ondel::charting
