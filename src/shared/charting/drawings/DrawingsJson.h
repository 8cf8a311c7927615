#pragma once

#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/DrawingDefaults.h"
#include "shared/io/Json.h"

#include <QByteArray>

#include <optional>

namespace ondel::charting {

// The one JSON form of drawings and tool defaults, in the file and on the wire: members named as the record's,
// read in any letter case, enumerations as names read tolerantly, written compact in declaration order.
class DrawingsJson {
public:
    static QByteArray Write(const ChartDrawing& d);
    // None when a known member has the wrong JSON type (the whole drawing is unreadable). The kind may be
    // Unknown; missing members keep a new record's values.
    static std::optional<ChartDrawing> Read(const io::JsonElement& e);
    // The drawings as one JSON array, leaving out the kinds never stored.
    static QByteArray WriteList(const DrawingList& list);
    static bool IsStored(DrawingKind kind) { return kind != DrawingKind::Unknown && kind != DrawingKind::Measure; }

    static QByteArray WriteDefaults(const DrawingDefaults& d);
    static std::optional<DrawingDefaults> ReadDefaults(const io::JsonElement& e);
};

}  // namespace ondel::charting
