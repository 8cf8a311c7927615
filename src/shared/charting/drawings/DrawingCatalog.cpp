/*
 * Holds the table of drawing tools and answers questions about a kind from it. The table is built
 * once, on the first call of Groups, and Find and GroupOf search it in order. NameOf builds on
 * Find, and Hint on NameOf and the number of anchors DrawingGeometry reports. HasText and
 * CanExtend do not use the table, so a new kind has to be considered there separately.
 */
#include "shared/charting/drawings/DrawingCatalog.h"

#include "shared/charting/drawings/DrawingEnums.h"
#include "shared/charting/drawings/DrawingGeometry.h"

namespace ondel::charting {

namespace {

using K = DrawingKind;

DrawingCatalog::Group CatalogGroup(const char* key, const char* title, QList<DrawingCatalog::Tool> tools) {
    // Group equality compares the Tools pointer, so a group built a second time from the same
    // tools would be unequal to the first.
    return {QString::fromUtf8(key), QString::fromUtf8(title), std::make_shared<const QList<DrawingCatalog::Tool>>(std::move(tools))};
}

QList<DrawingCatalog::Group> BuildCatalog() {
    // This order is the order Groups returns. Each kind stands here once except Unknown, for which
    // Find and GroupOf therefore return nothing. The shortcut is text only; nothing in this table
    // binds a key.
    return {
        CatalogGroup("lines", "Lines",
                     {{K::TrendLine, "Trend line", "Alt+T"}, {K::HorizontalLine, "Horizontal line", "Alt+H"},
                      {K::HorizontalRay, "Horizontal ray", ""}, {K::VerticalLine, "Vertical line", "Alt+V"},
                      {K::Ray, "Ray", ""}, {K::ExtendedLine, "Extended line", ""}, {K::CrossLine, "Cross line", "Alt+C"},
                      {K::TrendAngle, "Trend angle", ""}}),
        CatalogGroup("channels", "Channels and pitchfork",
                     {{K::ParallelChannel, "Parallel channel", ""}, {K::Pitchfork, "Pitchfork", ""}}),
        CatalogGroup("fib", "Fibonacci",
                     {{K::Fibonacci, "Fib retracement", "Alt+F"}, {K::FibExtension, "Trend-based fib extension", ""}}),
        CatalogGroup("shapes", "Shapes", {{K::Rectangle, "Rectangle", ""}, {K::Brush, "Brush", ""}, {K::Path, "Path", ""}}),
        CatalogGroup("positions", "Position tools",
                     {{K::LongPosition, "Long position", ""}, {K::ShortPosition, "Short position", ""}}),
        CatalogGroup("measure", "Measure",
                     {{K::Measure, "Measure", ""}, {K::DateRange, "Date range", ""}, {K::PriceRange, "Price range", ""}}),
        CatalogGroup("text", "Text and annotations",
                     {{K::Text, "Text", ""}, {K::Note, "Note", ""}, {K::PriceLabel, "Price label", ""}, {K::Flag, "Flag", ""},
                      {K::ArrowUp, "Arrow up", ""}, {K::ArrowDown, "Arrow down", ""}}),
    };
}

}  // namespace

const QList<DrawingCatalog::Group>& DrawingCatalog::Groups() {
    // Initialised once even when threads race for the first call. A copy from GroupOf shares its
    // Tools pointer and so equals the entry here.
    static const QList<Group> groups = BuildCatalog();
    return groups;
}

std::optional<DrawingCatalog::Tool> DrawingCatalog::Find(DrawingKind k) {
    for (const Group& g : Groups())
        for (const Tool& t : *g.Tools)
            if (t.Kind == k)
                return t;
    return std::nullopt;
}

std::optional<DrawingCatalog::Group> DrawingCatalog::GroupOf(DrawingKind k) {
    for (const Group& g : Groups())
        for (const Tool& t : *g.Tools)
            if (t.Kind == k)
                return g;
    return std::nullopt;
}

QString DrawingCatalog::NameOf(DrawingKind k) {
    const auto t = Find(k);
    // Fibonacci gives "Fib retracement" from the table; Unknown is not in it and gives its
    // enumeration name.
    return t ? t->Name : DrawingEnums::KindName(k);
}

QString DrawingCatalog::Hint(DrawingKind k) {
    // Three kinds are handled before the anchor count because their gesture or the order of their
    // points needs its own wording.
    if (k == K::Fibonacci)
        return QStringLiteral("FIB · click the swing high, then the swing low · Esc cancels");
    if (k == K::Brush)
        return NameOf(k) + QStringLiteral(" · press and drag · Esc cancels");
    if (k == K::Path)
        return NameOf(k) + QStringLiteral(" · click the points · double-click or Esc ends it");
    switch (DrawingGeometry::PlacementAnchors(k)) {
    case 1: return NameOf(k) + QStringLiteral(" · click the point · Esc cancels");
    case 3: return NameOf(k) + QStringLiteral(" · click three points · Esc cancels");
    // Takes 2 and also any count other than 1 and 3.
    default: return NameOf(k) + QStringLiteral(" · click two points · Esc cancels");
    }
}

// A range test on the enumeration's numbers: a kind numbered between Text and ArrowDown counts as
// having text, so renumbering kinds changes the answer.
bool DrawingCatalog::HasText(DrawingKind k) { return int(k) >= int(K::Text) && int(k) <= int(K::ArrowDown); }

bool DrawingCatalog::CanExtend(DrawingKind k) {
    return k == K::TrendLine || k == K::Ray || k == K::Fibonacci || k == K::HorizontalRay || k == K::TrendAngle ||
           k == K::ParallelChannel || k == K::FibExtension;
}

}  // namespace ondel::charting
