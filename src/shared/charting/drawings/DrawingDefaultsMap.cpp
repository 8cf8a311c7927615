/*
 * Stores defaults in a list searched from the front, with at most one entry per kind.
 */
#include "shared/charting/drawings/DrawingDefaultsMap.h"

namespace ondel::charting {

void DrawingDefaultsMap::Set(int kind, const DrawingDefaults& d) {
    for (auto& entry : _entries) {
        if (entry.first == kind) {
            // Replacing in place keeps the kind's original position.
            entry.second = d;
            return;
        }
    }
    _entries.append({kind, d});
}

std::optional<DrawingDefaults> DrawingDefaultsMap::Find(int kind) const {
    for (const auto& entry : _entries)
        if (entry.first == kind)
            return entry.second;
    return std::nullopt;
}

}  // namespace ondel::charting
