/*
 * Turns the frame's open positions into horizontal lines on the canvas and text labels queued in
 * the shared pass. Paint gathers the positions, groups them, strokes the entry lines and queues
 * one tag per group, then adds stop-loss and take-profit legs, the preview of a leg and the line
 * of an entry drag. Tags must be queued before the other labels, because TagCount marks them as
 * the leading part of the list. A tags-only pass runs the same grouping but stops before the legs
 * and makes no call that draws. The groups are published both to the frame's output and to the
 * pass, where a label's Group indexes them.
 */
#include "shared_ui/charting/PositionLinesPainter.h"

#include "shared/charting/CrispStroke.h"
#include "shared/charting/LevelPnl.h"
#include "shared_ui/charting/DynamicPainter.h"

#include <QHash>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ondel::chartui {

namespace {

using charting::DragHandle;
using charting::PositionGrouping;
using Line = charting::ChartLineInteraction::Line;
using LineKind = charting::ChartLineInteraction::Kind;

QString SideOf(bool buy) { return buy ? QStringLiteral("BUY") : QStringLiteral("SELL"); }

// Stop-loss when the price lies on the losing side of the entry, take-profit otherwise.
bool EntryDragIsStop(const charting::PositionOverlay& p, double price) {
    // Both comparisons are strict, so a price equal to the entry counts as take-profit on either
    // side. A buy opened at 1.1000 and dragged to 1.0950 gives a stop; a sell dragged there gives
    // a take-profit.
    return p.IsBuy ? price < p.OpenPrice : price > p.OpenPrice;
}

}  // namespace

// Texts and Runs stay parallel, one element per row in each, including the closing summary row.
// With 43 members the result is 40 member rows and "+3 more", 41 in all.
PositionLinesPainter::Rows PositionLinesPainter::MemberRows(const QList<PositionGrouping::Entry>& members, int digits,
                                                            const QString& currency) {
    Rows rows;
    for (int i = 0; i < members.size() && i < MaxMemberRows; ++i) {
        const auto runs = PositionGrouping::MemberLabelRuns(members[i], digits, currency);
        // The flag is true for a P/L of zero or above, and a member without a P/L is treated as
        // zero.
        rows.Texts.append({charting::LabelRuns::Join(runs), members[i].Pnl.value_or(0) >= 0});
        rows.Runs.append(runs);
    }
    if (members.size() > MaxMemberRows) {
        const QString text = u'+' + QString::number(members.size() - MaxMemberRows) + QStringLiteral(" more");
        rows.Texts.append({text, true});
        rows.Runs.append({charting::LabelRun::Plain(text)});
    }
    return rows;
}

// Labels are appended to the pass, so it should hold none before this call: whatever was there
// would be counted among the tags.
void PositionLinesPainter::Paint(ChartFrame& f, ChartCanvas& c, DynamicPass& pass, bool tagsOnly) {
    const auto& in = f.In;
    // Cleared before the early return, so a frame without a position does not keep the groups of
    // the previous one.
    f.Out.PositionLabelGroups.clear();
    if (!in.Position)
        return;
    f.Paints.EnsureDotScale(float(c.ScaleX()));
    const auto& p = f.Paints;
    f.Out.PnlAlways = f.M.Visual().SlTpTagPnlAlways;
    // A copy, so that PnlAlways can follow the visual settings without touching the frame's input.
    charting::ChartLineInteraction lines = in.Lines;
    lines.PnlAlways = f.Out.PnlAlways;
    // The main position comes first. Its digits and currency serve all the tags and member rows,
    // while the legs below use those of their own position.
    QList<charting::PositionOverlay> all{*in.Position};
    all.append(in.OtherPositions);
    const int digits = in.Position->Digits;
    const QString currency = in.Position->Currency;
    const QString mode = PositionGrouping::Normalize(f.M.Visual().PositionLines);
    const float s = float(c.ScaleX());
    const float pr = f.PlotRight();
    const float h = f.MainH;
    QList<PositionGrouping::Group> groups;
    // With grouping off there are no entry lines and no tags, and TagCount becomes 0; the legs and
    // drag lines further down are still made.
    if (mode != PositionGrouping::Off) {
        QList<PositionGrouping::Entry> entries;
        // Without an FxRate the P/L is left empty instead of being passed on as a number.
        for (const auto& pos : all)
            entries.append({pos.PositionId, pos.IsBuy, pos.Volume, pos.OpenPrice,
                            pos.FxRate ? std::optional(pos.LivePnl) : std::nullopt, f.Y(pos.OpenPrice), pos.Ticket});
        groups = PositionGrouping::Build(entries, mode);
        QList<bool> shown(groups.size(), true);
        // Each side is capped on its own. Of 25 buy groups, the 20 nearest the middle of the main
        // pane keep their tags and the other 5 are folded into one "more" label; the stable sort
        // keeps group order on equal distance. Entry lines are not affected by the cap.
        for (const bool buy : {true, false}) {
            QList<int> side;
            for (int g = 0; g < groups.size(); ++g)
                if (groups[g].IsBuy == buy)
                    side.append(g);
            if (side.size() <= MaxTagsPerSide)
                continue;
            std::stable_sort(side.begin(), side.end(), [&](int a, int b) {
                return std::abs(groups[a].Y() - h / 2) < std::abs(groups[b].Y() - h / 2);
            });
            for (int k = MaxTagsPerSide; k < side.size(); ++k)
                shown[side[k]] = false;
        }
        QPainterPath paths[4];   // buy, buy selected, sell, sell selected
        QSet<qint64> keys;
        const bool dragging = in.Dragging != DragHandle::None;
        QStringList hidden[2];
        double hiddenSum[2] = {0, 0};
        for (int g = 0; g < groups.size(); ++g) {
            const auto& grp = groups[g];
            bool selected = false;
            for (const auto& m : grp.Members)
                selected |= lines.IsSelected({LineKind::PositionEntry, m.Id});
            const auto dots = p.Dots();
            const double gy = grp.Y();
            // The bound keeps the snapped row and the integer key below in range, and drops rows
            // that are not finite.
            if (!tagsOnly && std::isfinite(gy) && std::abs(gy) < 1e7) {
                const float y = charting::CrispStroke::Snap(float(gy), selected ? dots.SelectedWidth : dots.Width, s);
                // Identifies a line by its row in half units, its side and its selection, so that
                // groups on the same row are stroked once and their dashes do not pile up. A
                // selected buy at y = 100.5 gives 201 * 8 + 1 + 2 = 1611.
                const qint64 key = (qint64(std::llround(2.0 * y)) << 3) + (grp.IsBuy ? 1 : 0) + (selected ? 2 : 0);
                if (!keys.contains(key)) {
                    keys.insert(key);
                    QPainterPath& path = paths[(grp.IsBuy ? 0 : 2) + (selected ? 1 : 0)];
                    path.moveTo(0, y);
                    path.lineTo(pr, y);
                }
            }
            if (!shown[g]) {
                const int side = grp.IsBuy ? 0 : 1;
                for (const auto& m : grp.Members)
                    hidden[side].append(m.Id);
                // Weighted by member count, because the sum is later divided by the number of
                // hidden positions. Groups of 3 at row 100 and 1 at row 200 put the label at 500 /
                // 4 = 125.
                hiddenSum[side] += grp.Members.size() * gy;
                continue;
            }
            QList<charting::LabelRun> runs = PositionGrouping::TagRuns(grp);
            // The member rows show only in the panel of a label under the pointer.
            const Rows rows = in.Hover ? MemberRows(grp.Members, digits, currency) : Rows();
            // Buttons for adding a leg appear only on the selected tag of a single position that
            // lacks at least one leg, and not during a drag.
            if (grp.Members.size() == 1 && !in.Compact && in.TagsOffered && !dragging && selected) {
                const auto it = std::find_if(all.cbegin(), all.cend(),
                                             [&](const auto& x) { return x.PositionId == grp.Members[0].Id; });
                if (it != all.cend() && (!it->TpPrice || !it->SlPrice))
                    runs = PositionGrouping::WithLegButtons(runs, !it->TpPrice, !it->SlPrice);
            }
            // Only a selected tag keeps its closing "×". The run has to go before the runs are
            // joined below, so that Text and Runs describe the same string.
            if (!selected && !runs.isEmpty() && runs.last().Text.endsWith(u'×'))
                runs.removeLast();
            FrameLabel l;
            l.Y = float(gy);
            l.Text = charting::LabelRuns::Join(runs);
            l.Paint = grp.IsBuy ? p.LblBuy : p.LblDown;
            l.Group = g;
            l.Kind = SideOf(grp.IsBuy);
            l.Price = grp.AvgPrice();
            l.Digits = digits;
            l.Count = grp.Count();
            l.Rows = rows.Texts;
            QStringList ids;
            for (const auto& m : grp.Members)
                ids.append(m.Id);
            l.Target = charting::ChartLabelTarget::ForPositions(ids, grp.IsBuy);
            l.Runs = runs;
            l.RowRuns = rows.Runs;
            pass.Add(std::move(l));
        }
        // The order must match the path index: buy before sell, plain before selected. Within a
        // side the selected lines are therefore drawn over the plain ones.
        const ChartPaint* strokes[4] = {&p.EntryBuy, &p.EntryBuySel, &p.EntryDown, &p.EntryDownSel};
        for (int k = 0; k < 4; ++k)
            if (!paths[k].isEmpty()) {
                // Every segment is horizontal: each is a filled run (with its dash pattern).
                for (int e = 0; e + 1 < paths[k].elementCount(); e += 2) {
                    const auto a = paths[k].elementAt(e), b = paths[k].elementAt(e + 1);
                    c.Line(a.x, a.y, b.x, b.y, *strokes[k]);
                }
            }
        // One label per side stands for the groups over the cap. It has no runs, no rows and no
        // group index, but its target carries the ids of all the positions it hides.
        for (const int side : {0, 1}) {
            if (hidden[side].isEmpty())
                continue;
            const int n = int(hidden[side].size());
            FrameLabel l;
            l.Y = float(hiddenSum[side] / n);
            l.Text = u'+' + QString::number(n) + QStringLiteral(" more ") + SideOf(side == 0);
            l.Paint = side == 0 ? p.LblBuy : p.LblDown;
            l.Kind = SideOf(side == 0);
            l.Digits = digits;
            l.Count = n;
            l.Target = charting::ChartLabelTarget::ForPositions(hidden[side], side == 0);
            pass.Add(std::move(l));
        }
    }
    // Taken after the "more" labels, which count as tags, and before the first leg label.
    pass.TagCount = int(pass.Labels.size());
    f.Out.PositionLabelGroups = groups;
    f.Out.ExpandedPositionGroupCleared = true;
    pass.Groups = groups;
    pass.HasGroups = true;
    // The canvas has not been drawn on in a tags-only pass, since its paths stayed empty. Compact
    // frames also end here, without legs, preview or drag line.
    if (in.Compact || tagsOnly)
        return;
    for (const auto& pos : all) {
        struct LegSpec {
            DragHandle Handle;
            const char* Caption;
            LineKind Kind;
            std::optional<double> Stored;
        };
        const LegSpec legs[] = {{DragHandle::StopLoss, "SL", LineKind::PositionSl, pos.SlPrice},
                                {DragHandle::TakeProfit, "TP", LineKind::PositionTp, pos.TpPrice}};
        for (const auto& leg : legs) {
            const bool dragged = in.Dragging == leg.Handle && in.DraggingPositionId == pos.PositionId;
            // During a drag the preview price replaces the stored one, so a leg that has no stored
            // price yet is still drawn.
            const std::optional<double> price = dragged ? std::optional(in.DragPreviewPrice) : leg.Stored;
            if (!price)
                continue;
            const double y = f.Y(*price);
            const Line line{leg.Kind, pos.PositionId};
            const bool sl = leg.Kind == LineKind::PositionSl;
            c.Line(0, y, pr, y, sl ? DynamicPainter::LinePaint(f, line, p.SlLine, p.SlLineHi, p.SlLineSel)
                                   : DynamicPainter::LinePaint(f, line, p.TpLine, p.TpLineHi, p.TpLineSel));
            const QString suffix =
                dragged || lines.ShowPnl(line)
                    ? charting::LevelPnl::Suffix(charting::LevelPnl::At(pos.IsBuy, pos.OpenPrice, *price, pos.Volume,
                                                                        pos.ContractSize, pos.FxRate),
                                                 pos.Currency)
                    : QString();
            // The remove cross needs the pointer on the label or a highlighted line, and is held
            // back while the leg is being dragged.
            const bool cross = !dragged && in.LegRemoveOffered && (in.HoverLegLabel == line || lines.IsHighlighted(line));
            const QString caption = QString::fromLatin1(leg.Caption);
            QString text = caption;
            if (dragged || cross)
                text += u' ' + ChartPaints::Fmt(*price, pos.Digits);
            text += suffix;
            if (dragged)
                text += QStringLiteral("  release to set");
            FrameLabel l;
            if (cross) {
                // The runs are built before the cross is added to the text; the other way round it
                // would appear twice in them.
                l.Runs = QList<charting::LabelRun>{charting::LabelRun::Plain(text), charting::LabelRun::Plain(QStringLiteral("  ×"))};
                text += QStringLiteral("  ×");
            }
            l.Y = float(y);
            l.Text = text;
            l.Paint = sl ? p.LblDown : p.LblUp;
            l.Kind = dragged ? QStringLiteral("DRAG ") + caption : caption;
            l.Price = *price;
            l.Digits = pos.Digits;
            l.Target = charting::ChartLabelTarget::ForLine(line);
            pass.Add(std::move(l));
        }
    }
    if (in.LegPreview) {
        const auto& lp = *in.LegPreview;
        // A drag of the same position, whichever handle it holds, suppresses the preview; a drag
        // of another position does not.
        const bool draggingSame = in.Dragging != DragHandle::None && in.DraggingPositionId == lp.PositionId;
        const auto it = std::find_if(all.cbegin(), all.cend(), [&](const auto& x) { return x.PositionId == lp.PositionId; });
        if (!draggingSame && it != all.cend()) {
            const double y = f.Y(lp.Price);
            // Takes only the colour of the leg's line and has its own dash, which sets it apart
            // from a stored leg. The label below gets no target.
            c.Line(0, y, pr, y,
                   ChartPaint::Stroke((lp.IsStopLoss ? p.SlLine : p.TpLine).Color, 1.5f, true, {6, 4}));
            const QString caption = lp.IsStopLoss ? QStringLiteral("SL") : QStringLiteral("TP");
            FrameLabel l;
            l.Y = float(y);
            l.Text = caption + u' ' + ChartPaints::Fmt(lp.Price, it->Digits) +
                     charting::LevelPnl::Suffix(charting::LevelPnl::At(it->IsBuy, it->OpenPrice, lp.Price, it->Volume,
                                                                       it->ContractSize, it->FxRate),
                                                it->Currency) +
                     QStringLiteral("  drag to set");
            l.Paint = lp.IsStopLoss ? p.LblDown : p.LblUp;
            l.Kind = QStringLiteral("PREVIEW");
            l.Price = lp.Price;
            l.Digits = it->Digits;
            pass.Add(std::move(l));
        }
    }
    // The side is worked out again from the preview price on each pass, so line colour and caption
    // switch as the drag crosses the open price.
    if (in.Dragging == DragHandle::Entry) {
        const auto it = std::find_if(all.cbegin(), all.cend(),
                                     [&](const auto& x) { return x.PositionId == in.DraggingPositionId; });
        if (it != all.cend()) {
            const bool stop = EntryDragIsStop(*it, in.DragPreviewPrice);
            const double y = f.Y(in.DragPreviewPrice);
            c.Line(0, y, pr, y, stop ? p.SlLine : p.TpLine);
            FrameLabel l;
            l.Y = float(y);
            l.Text = (stop ? QStringLiteral("SL ") : QStringLiteral("TP ")) + ChartPaints::Fmt(in.DragPreviewPrice, it->Digits) +
                     QStringLiteral("  release to confirm");
            l.Paint = stop ? p.LblDown : p.LblUp;
            l.Kind = QStringLiteral("DRAG");
            l.Price = in.DragPreviewPrice;
            l.Digits = it->Digits;
            pass.Add(std::move(l));
        }
    }
}

}  // namespace ondel::chartui
