/*
 * Keeps two stacks of list snapshots. Undo and Redo each take the newest entry from one and push
 * the caller's current list onto the other; the caller must put the returned list in place itself.
 */
#include "shared/charting/drawings/DrawingHistory.h"

namespace ondel::charting {

DrawingList DrawingHistory::Copy(const DrawingList& list) {
    // Implicit sharing makes this one reference; the live list's next edit detaches from it.
    return list;
}

void DrawingHistory::Record(const DrawingList& before) {
    _undo.append(Copy(before));
    _redo.clear();
    if (_undo.size() > Limit)
        _undo.removeFirst();
}

// The redo entries that Record cleared do not come back.
void DrawingHistory::DiscardLast() {
    if (!_undo.isEmpty())
        _undo.removeLast();
}

std::optional<DrawingList> DrawingHistory::Undo(const DrawingList& current) {
    if (_undo.isEmpty())
        return std::nullopt;
    DrawingList snapshot = _undo.takeLast();
    _redo.append(Copy(current));
    return snapshot;
}

std::optional<DrawingList> DrawingHistory::Redo(const DrawingList& current) {
    if (_redo.isEmpty())
        return std::nullopt;
    DrawingList snapshot = _redo.takeLast();
    // Not through Record, which would clear the remaining redo entries.
    _undo.append(Copy(current));
    return snapshot;
}

void DrawingHistory::Clear() {
    _undo.clear();
    _redo.clear();
}

}  // namespace ondel::charting
