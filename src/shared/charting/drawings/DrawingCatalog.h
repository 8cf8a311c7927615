#pragma once

#include "shared/charting/drawings/DrawingKind.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ondel::charting {

// The drawing tools a trader can pick, in seven groups, with their names and shortcut texts; the names every
// place that shows a drawing to the user asks for, and the hints shown while a tool is armed.
class DrawingCatalog {
public:
    struct Tool {
        DrawingKind Kind = DrawingKind::Unknown;
        QString Name;
        QString Shortcut;   // empty without one
        bool operator==(const Tool&) const = default;
    };
    struct Group {
        QString Key;
        QString Title;
        std::shared_ptr<const QList<Tool>> Tools;   // compared by identity
        bool operator==(const Group&) const = default;
    };

    static const QList<Group>& Groups();
    static std::optional<Tool> Find(DrawingKind k);
    static std::optional<Group> GroupOf(DrawingKind k);
    static QString NameOf(DrawingKind k);
    static QString Hint(DrawingKind k);
    static bool HasText(DrawingKind k);
    static bool IsPosition(DrawingKind k) { return k == DrawingKind::LongPosition || k == DrawingKind::ShortPosition; }
    static bool CanExtend(DrawingKind k);
};

}  // namespace ondel::charting
