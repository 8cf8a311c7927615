/*
 * Holds the panel's layout and strip rules as static functions that keep no state between calls:
 * each result depends on the arguments alone. The legend tier and the bar's last place must
 * therefore be passed back in by the caller. The style bar starts from ToolbarPlacement's position
 * and is then moved off the one-click strip.
 */
#include "app/views/ChartPanelLayout.h"

#include "shared/charting/drawings/DrawingEnums.h"
#include "shared/trading/ticket/PreTradeGate.h"

#include <algorithm>

namespace ondel::app {

int ChartPanelLayout::LegendTier(double available, const std::function<double(int)>& need, int start) {
    // A start of 3 skips both steps below and comes back as 3, since this search never loosens a
    // tier.
    int tier = std::clamp(start, 0, TightestLegendTier);
    while (tier < 2 && available < need(tier))
        ++tier;
    if (tier == 2 && available < need(2))
        tier = 3;
    return tier;
}

QPointF ChartPanelLayout::PlaceStyleBar(const StyleBarRoom& room) {
    // The floor of 2 keeps the upper bound from falling below the lower one, which std::clamp
    // requires. A bar 120 wide in a plot of 100 would give -22, and gets 2.
    const double xMax = std::max(2.0, room.PlotW - room.BarW - 2);
    const double yMax = std::max(2.0, room.PlotH - room.BarH - 2);
    if (room.At && !room.Dragging)
        return {std::clamp(room.At->x(), 2.0, xMax), std::clamp(room.At->y(), 2.0, yMax)};
    // During a drag the drawing is left out of the placement, so the bar follows the user's offset
    // without dodging it.
    const auto box = room.Dragging ? std::nullopt : room.Box;
    auto [x, y] = charting::ToolbarPlacement::Place(room.PlotW, room.PlotH, room.BarW, room.BarH, room.Saved, box);
    if (room.Dragging || room.At)
        return {x, y};
    const double inset = room.Inset;
    // With an inset of 180 and x at 100, the bar first moves right to 184. If xMax is only 148 it
    // still overlaps and has to go down.
    const auto underStrip = [&] { return inset > 0 && y < 72 && inset > x; };
    if (underStrip())
        x = std::min(inset + 4, xMax);
    if (underStrip()) {
        // The bar cannot move far enough right: it goes down, below the strip, clear of the drawing.
        const auto clear = [&](double w) {
            if (!box)
                return true;
            return box->T >= w + room.BarH + 4 || w - 4 >= box->B || box->L >= x + room.BarW + 4 || x - 4 >= box->R;
        };
        std::vector<double> tops{76};
        if (box)
            tops.push_back(box->B + 8);
        tops.push_back(yMax);
        y = std::min(76.0, yMax);
        // Tops are tried in order: just below the strip, 8 under the drawing, then the lowest
        // place that fits. If none is clear, y keeps the fallback set above.
        for (double w : tops)
            if (w >= 76 && w <= yMax && clear(w)) {
                y = w;
                break;
            }
    }
    return {x, y};
}

bool ChartPanelLayout::StripSideEnabled(bool canSide, bool canOpen, bool quoteStale, const QString& notice) {
    return canSide || (canOpen && !quoteStale && trading::PreTradeGate::IsMarginRefusal(notice));
}

bool ChartPanelLayout::RefusedOnStrip(bool canSide, const QString& notice) {
    return !canSide && trading::PreTradeGate::IsMarginRefusal(notice);
}

std::optional<charting::DrawingKind> ChartPanelLayout::ToolOfTag(const QString& tag) {
    bool number = false;
    const int value = tag.toInt(&number);
    // The loop treats ArrowDown as the last kind and counts up from 0, so a number outside that
    // range gives no tool.
    const int last = int(charting::DrawingKind::ArrowDown);
    for (int k = 0; k <= last; ++k) {
        const auto kind = charting::DrawingKind(k);
        if ((number && value == k) || (!number && charting::DrawingEnums::KindName(kind) == tag))
            return kind;
    }
    return std::nullopt;
}

QString ChartPanelLayout::ChartStyleCaption(const QString& style) {
    static const std::pair<QString, QString> styles[] = {
        {QStringLiteral("candles"), QStringLiteral("Candles")},
        {QStringLiteral("bars"), QStringLiteral("Bars")},
        {QStringLiteral("line"), QStringLiteral("Line")}};
    QString label = styles[0].second;
    for (const auto& [key, name] : styles)
        if (key == style)
            label = name;
    return label.toUpper() + QStringLiteral(" \u25BE");
}

}  // namespace ondel::app
