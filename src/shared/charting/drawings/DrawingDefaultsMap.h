#pragma once

#include "shared/charting/drawings/DrawingDefaults.h"

#include <QList>

#include <memory>
#include <optional>
#include <utility>

namespace ondel::charting {

// The tool defaults by kind, in the order the kinds were first stored.
class DrawingDefaultsMap {
public:
    void Set(int kind, const DrawingDefaults& d);
    std::optional<DrawingDefaults> Find(int kind) const;
    void Clear() { _entries.clear(); }
    bool IsEmpty() const { return _entries.isEmpty(); }
    qsizetype Size() const { return _entries.size(); }
    const QList<std::pair<int, DrawingDefaults>>& Entries() const { return _entries; }

private:
    QList<std::pair<int, DrawingDefaults>> _entries;
};

using DrawingDefaultsPtr = std::shared_ptr<DrawingDefaultsMap>;

}  // namespace ondel::charting
