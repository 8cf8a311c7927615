/*
 * Turns a set of position ids into a box that can be painted and pressed. Open stores the target,
 * Prune drops ids that are no longer open, and Resolve joins the rest with the current overlays
 * into a view. Layout computes rectangles from that view, PartAt finds the button under a point,
 * and RequestFor turns that button into a close request. Layout, PartAt and RequestFor hold no
 * state, so the same view must be passed through all three.
 */
#include "shared/charting/ChartActionBox.h"

#include "shared/core/PriceRounding.h"
#include "shared/trading/numbers/MoneyText.h"

#include <QLocale>

#include <algorithm>

namespace ondel::charting {

namespace {
QString MoneyOf(std::optional<double> pnl, const QString& currency) {
    return pnl ? trading::MoneyText::SignedWithCurrency(*pnl, currency, QStringLiteral("#,##0.00")) : QString();
}
}  // namespace

QString ChartBoxRow::PnlText() const { return MoneyOf(Pnl, Currency); }
QString ChartBoxView::PnlText() const { return MoneyOf(Pnl, Currency); }

QString ChartBoxView::Title() const {
    if (IsGroup)
        return Side() + u' ' + QString::number(Ids.size()) + QStringLiteral(" positions ") + Symbol;
    // Needs at least one row, which Resolve guarantees by returning nothing when no id matches.
    return Side() + u' ' + Rows.first().Lots + u' ' + Symbol;
}

QString ChartBoxView::BadgeText() const {
    return Side() + u' ' + (IsGroup ? QString::number(Ids.size()) : Rows.first().Lots);
}

void ChartActionBox::Open(const ChartBoxTarget& target) {
    // A target without ids closes the box, so a stored target always starts with at least one.
    if (target.Ids.isEmpty())
        Target.reset();
    else
        Target = target;
}

bool ChartActionBox::Escape() {
    const bool was = IsOpen();
    Target.reset();
    // Tells the caller whether there was a box to close.
    return was;
}

bool ChartActionBox::Prune(const QStringList& openIds) {
    if (!Target)
        return false;
    QStringList kept;
    for (const QString& id : std::as_const(Target->Ids))
        if (openIds.contains(id, Qt::CaseSensitive))
            kept << id;
    // Kept is a filtered copy, so equal size means nothing was dropped and the box is unchanged.
    if (kept.size() == Target->Ids.size())
        return false;
    if (kept.isEmpty())
        Target.reset();
    else
        Target->Ids = kept;
    return true;
}

std::optional<ChartBoxView> ChartActionBox::Resolve(const QList<PositionOverlay>& open, const QString& symbol) const {
    if (!Target)
        return std::nullopt;
    ChartBoxView v;
    for (const QString& id : std::as_const(Target->Ids)) {
        const auto it = std::find_if(open.cbegin(), open.cend(), [&](const PositionOverlay& o) { return o.PositionId == id; });
        // A position missing from the overlays is skipped without changing the target; removing it
        // for good is left to Prune.
        if (it == open.cend())
            continue;
        v.Rows.append({it->PositionId, it->Ticket, QLocale::c().toString(it->Volume, 'f', 2),
                       core::PriceRounding::Format(it->OpenPrice, it->Digits),
                       it->FxRate ? std::optional<double>(it->LivePnl) : std::nullopt, it->Currency});
    }
    if (v.Rows.isEmpty())
        return std::nullopt;
    double sum = 0;
    bool all = true;
    for (const ChartBoxRow& r : std::as_const(v.Rows)) {
        v.Ids << r.Id;
        if (r.Pnl)
            sum += *r.Pnl;
        else
            all = false;
    }
    v.IsBuy = Target->IsBuy;
    v.Symbol = symbol;
    v.Currency = v.Rows.first().Currency;
    // One row without a result withholds the total: 10.00 and an unknown amount show no sum
    // instead of a misleading 10.00.
    if (all)
        v.Pnl = sum;
    // Counts the rows found, not the target's ids, so a group of two with one match is shown as a
    // single position.
    v.IsGroup = v.Rows.size() > 1;
    return v;
}

ChartActionBox::Geometry ChartActionBox::Layout(const ChartBoxView& v, GroupVariant variant, double anchorY,
                                                double plotRight, double plotBottom) {
    Geometry g;
    const bool list = v.IsGroup && variant == GroupVariant::List;
    if (list) {
        g.RowsShown = std::min(int(v.Rows.size()), MaxRows);
        g.RowsHidden = int(v.Rows.size()) - g.RowsShown;
    }
    // A single box is 48 high and an aggregate 74. A list of ten rows shows eight and adds 16 for
    // the line about the hidden two, giving 236.
    double h;
    if (!v.IsGroup)
        h = Pad + HeaderH + PnlH + Pad;
    else if (!list)
        h = Pad + HeaderH + PnlH + 4 + ButtonH + Pad;
    else
        h = Pad + HeaderH + PnlH + 2 + RowH * g.RowsShown + (g.RowsHidden > 0 ? 16 : 0) + 4 + ButtonH + Pad;
    const double w = list ? ListWidth : Width;
    // Prefers the space above the anchor and flips below when the top would pass 4. With height 48
    // and anchor 40 the top would be -16, so it becomes 48.
    double t = anchorY - h - 8;
    if (t < 4)
        t = anchorY + 8;
    t = std::clamp(t, 4.0, std::max(4.0, plotBottom - h - 4));
    const double l = std::max(4.0, plotRight - w - 14);
    g.TitleY = t + Pad;
    g.PnlY = g.TitleY + HeaderH;
    g.RowsTop = g.PnlY + PnlH + 2;
    if (!v.IsGroup) {
        g.Parts.append({PartKind::CloseOne, 0, {l + w - Pad - CloseSize, g.TitleY + 2, CloseSize, CloseSize}});
    } else if (!list) {
        g.Parts.append({PartKind::CloseAll, 0, {l + Pad, g.PnlY + PnlH + 4, w - 2 * Pad, ButtonH}});
    } else {
        for (int i = 0; i < g.RowsShown; ++i)
            g.Parts.append({PartKind::CloseRow, i, {l + w - Pad - CloseSize, g.RowsTop + i * RowH + 1, CloseSize, CloseSize}});
        // Measured from the bottom edge, which leaves the hidden-rows line its space above the
        // button.
        g.Parts.append({PartKind::CloseAll, 0, {l + Pad, t + h - Pad - ButtonH, w - 2 * Pad, ButtonH}});
    }
    g.Box = {l, t, w, h};
    return g;
}

std::optional<ChartActionBox::Part> ChartActionBox::PartAt(const Geometry& g, double px, double py) {
    for (const Part& p : g.Parts)
        if (p.Rect.Contains(px, py))
            return p;
    return std::nullopt;
}

ChartCloseRequest ChartActionBox::RequestFor(const ChartBoxView& v, const Part& part) {
    switch (part.Kind) {
    case PartKind::CloseRow: {
        // The index refers to the view's rows, so a view resolved anew after Layout could name
        // another position.
        const ChartBoxRow& row = v.Rows.at(part.Index);
        return {{row.Id}, v.IsBuy, v.Symbol, v.Currency, row.Pnl, false};
    }
    case PartKind::CloseAll:
        return {QStringList(v.Ids), v.IsBuy, v.Symbol, v.Currency, v.Pnl, v.IsGroup};
    default:
        return {{v.Rows.first().Id}, v.IsBuy, v.Symbol, v.Currency, v.Pnl, false};
    }
}

}  // namespace ondel::charting
