/*
 * Places one frame's price labels, paints them in layers and records where they can be pressed or
 * hovered. Flush gives the position tags their rows first, stacks the other labels around them,
 * and then paints plates, halos and texts, with a selected label and a hovered close cross on top.
 * Everything that does not depend on the tags is drawn in blocks that KeptTradingRuns can record
 * once and play back while only the tags change. Flush also picks the panel to open under the
 * pointer, which ExpandedPanel paints, so ExpandedPanel has to run after it.
 */
#include "shared_ui/charting/LabelPlacer.h"

#include "shared/charting/EdgeMarkers.h"
#include "shared/charting/LabelHalo.h"
#include "shared/charting/LabelStack.h"
#include "shared/charting/CrispStroke.h"
#include "shared_ui/charting/EdgeMarkerPainter.h"
#include "shared_ui/charting/StaticLayerPainter.h"

#include <algorithm>
#include <cmath>

namespace ondel::chartui {

namespace {

using charting::LabelRun;
using LineKind = charting::ChartLineInteraction::Kind;

bool IsPositionTagLabel(const FrameLabel& l) { return l.Kind == u"BUY" || l.Kind == u"SELL"; }

bool LegLine(const std::optional<charting::ChartLabelTarget>& t) {
    if (!t || !t->Line)
        return false;
    const auto k = t->Line->Kind;
    return k == LineKind::PositionSl || k == LineKind::PositionTp || k == LineKind::PendingSl || k == LineKind::PendingTp;
}

bool HasRuns(const FrameLabel& l) { return l.Runs && !l.Runs->isEmpty(); }

// A plate waiting to be painted: the text's left edge, its baseline and its width. Plates are
// collected first so that they all lie below the texts.
struct PlacedPlate {
    ChartPaint Paint;
    float X, K, L;
};

// The hover area of a placed label. Index counts in the full label list, tags included, also when
// the box comes from a record.
struct PlacedBox {
    int Index;
    QRectF Box;
};

}  // namespace

// Measuring and drawing both take a run's paint from here. If they differed, buttons, close
// crosses and their press areas would drift away from the painted text.
const ChartPaint& LabelPlacer::RunPaint(const ChartFrame& f, const LabelRun& run) {
    const auto& p = f.Paints;
    switch (run.Tone) {
    case charting::RunTone::Buy:
        return p.LblBuy;
    case charting::RunTone::Profit:
        return p.LblUp;
    case charting::RunTone::Sell:
    case charting::RunTone::Loss:
        return p.LblDown;
    default:
        return p.LblTxt;
    }
}

// Adds up the runs one by one, just as TagText advances, rather than measuring the joined text, so
// the sum is the x where the drawn text ends.
qreal LabelPlacer::RunsWidth(const ChartFrame& f, ChartCanvas& c, const QList<LabelRun>& runs) {
    qreal w = 0;
    for (const auto& r : runs)
        w += c.TextWidth(r.Text, RunPaint(f, r));
    return w;
}

void LabelPlacer::TagPlate(const ChartFrame& f, ChartCanvas& c, float x, float k, float l, const ChartPaint& paint) {
    const QRectF r = TagPlateRect(x, k, l);
    const quint32 bg = f.Paints.BgPaint.Color;
    // Held in one place: a draw function of one reference is made without allocating.
    const struct {
        const QRectF& R;
        quint32 Bg, Color;
    } args{r, bg, paint.Color};
    // The key holds the plate's size and colours but not its position, so equal plates at
    // different places share one key. The bounds are a pixel larger on each side because the
    // outline is centred on the plate's edge and reaches outside it.
    c.Sprite(qHashMulti(0x5450u, r.width(), r.height(), bg, paint.Color), r.adjusted(-1, -1, 1, 1), [&args](ChartCanvas& s) {
        s.FillRoundRect(args.R, 2, ChartPaint::Fill(args.Bg, true));
        s.FillRoundRect(args.R, 2, ChartPaint::Fill(ChartPaints::A(args.Color, 46), true));
        s.StrokeRoundRect(args.R, 2, ChartPaint::Stroke(ChartPaints::A(args.Color, 210),
                                                        charting::CrispStroke::Width(1, float(s.ScaleX())), true));
    });
}

// Draws the runs from index from up to, but not including, to; a negative to means up to the last.
// A text without runs counts as a single run 0, so a call with from = 1 draws nothing for it. This
// lets Flush draw a tag in two steps without painting any run twice.
void LabelPlacer::TagText(const ChartFrame& f, ChartCanvas& c, const QString& text, float x, float k,
                          const ChartPaint& paint, const std::optional<QList<LabelRun>>& runs, bool halo, qsizetype from,
                          qsizetype to) {
    const auto& p = f.Paints;
    if (!runs || runs->isEmpty()) {
        if (from > 0)
            return;
        if (halo)
            c.TextHalo(text, x, k, p.LblHalo, ChartPaints::LabelHaloWidth);
        else
            c.Text(text, x, k, paint);
        return;
    }
    qreal at = x;
    const qsizetype end = to < 0 ? runs->size() : std::min(to, runs->size());
    for (qsizetype i = 0; i < end; ++i) {
        const LabelRun& run = (*runs)[i];
        const ChartPaint& rp = RunPaint(f, run);
        // Skipped runs are still measured, so that the later ones land where a full drawing would
        // put them.
        if (i < from) {
            at += c.TextWidth(run.Text, rp);
            continue;
        }
        // A button run's text includes a leading space, which stays outside the coloured box. The
        // halo pass paints nothing for a button but still moves on by its full width.
        if (run.Text == charting::PositionGrouping::TpButton || run.Text == charting::PositionGrouping::SlButton) {
            const qreal fw = c.TextWidth(run.Text, rp);
            const qreal s = c.TextWidth(QStringLiteral(" "), rp);
            if (!halo) {
                const bool tp = run.Text == charting::PositionGrouping::TpButton;
                c.FillRoundRect(QRectF(QPointF(at + s, k - 10), QPointF(at + fw, k + 3)), 2.5,
                                ChartPaint::Fill(tp ? LegButtonTp : LegButtonSl, true));
                ChartPaint white = rp.WithColor(0xFFFFFFFF);
                white.Bold = true;
                const QString t = run.Text.trimmed();
                const qreal tw = c.TextWidth(t, white);
                // Centred in the box right of the space: with a run 20 wide, a space of 4 and a
                // text of 10, the box covers 4 to 20 and the text starts at 4 + 3 = 7.
                c.Text(t, at + s + (fw - s - tw) / 2, k, white);
            }
            at += fw;
            continue;
        }
        if (halo)
            c.TextHalo(run.Text, at, k, p.LblHalo.WithColor(p.LblHalo.Color), ChartPaints::LabelHaloWidth);
        else
            c.Text(run.Text, at, k, rp);
        at += c.TextWidth(run.Text, rp);
    }
}

// Hands out segments in order and makes a new one only when the existing ones are used up. Each
// segment is held by pointer, so a reference given out stays valid when the list grows.
ChartCanvas::Segment& KeptTradingRuns::NextPart() {
    if (_used >= _parts.size())
        _parts.push_back(std::make_unique<ChartCanvas::Segment>());
    return *_parts[_used++];
}

// Notes which segment the block starts in, so that Play can find it by the block's number. Each
// Begin needs its End before the next block starts.
void KeptTradingRuns::Begin(ChartCanvas& c) {
    _blocks.push_back(int(_used));
    c.BeginSegment(NextPart());
}

void KeptTradingRuns::End(ChartCanvas& c) { c.EndSegment(); }

// Blocks are numbered from 0 in the order of their Begin calls. An unknown number draws nothing
// and returns false.
bool KeptTradingRuns::Play(ChartCanvas& c, int k) const {
    if (k < 0 || k >= int(_blocks.size()))
        return false;
    return c.PlaySegment(*_parts[size_t(_blocks[size_t(k)])]);
}

namespace {

// One pass of the label placement: every label's place, plate, text and hit record, in the labels' order.
struct LabelFlush {
    // The references point to lists owned by Flush, so this object must not outlive that call.
    ChartFrame& F;
    ChartCanvas& C;
    const QList<FrameLabel>& Labels;
    const QList<charting::EdgeMarkers::Placed>& Placed;
    // The row of each label's own price, before stacking; One draws a leader where the stacked row
    // differs from it.
    const QList<float>& Wanted;
    const QList<float>& Rows;   // stacked rows: the tags among themselves, the other labels among themselves
    float Top, BandLo, BandHi, Inset, Pr;
    const QPointF* Hover;
    QList<LabelText> Texts;
    QList<PlacedPlate> Plates;
    QList<PlacedBox> Boxes;
    struct Selected {
        FrameLabel L;
        float X, K, W;
    };
    // The selected label is held back from Texts and Plates, and Flush paints it after all the
    // others so that no neighbour covers it.
    std::optional<Selected> Sel;
    std::optional<QRectF> HoveredClose;
    float HoveredK = 0;
    // Such a label is painted outside the recorded blocks, so a record made with one cannot be
    // replayed.
    bool OtherSelected = false;   // a label after the tags was selected


    // Handles label i: draws its leader or edge marker at once, but only collects its plate and
    // text for the later layers. While replaying, Placed, Wanted and Rows hold the tags alone, so
    // i must stay below the tag count.
    void One(int i, bool tag) {
        auto& out = F.Out;
        const auto& in = F.In;
        const FrameLabel& l = Labels[i];
        const auto& at = Placed[i];
        // A collapsed label is shown by its summary, which adds its own hit, so nothing is
        // recorded here.
        if (at.Collapsed)
            return;
        if (at.Edge != charting::EdgeMarkers::Edge::None) {
            // Marker draws the plate and records the hit itself; only the text joins the list.
            // Position tags go without a halo.
            EdgeMarkerPainter::Marker(F, C, at, l, Texts, !IsPositionTagLabel(l));
            return;
        }
        const float H = Wanted[i];
        const float h = Rows[i];
        const float K = h - 2.5f;
        const float L = float(C.TextWidth(l.Text, l.Paint));
        // The text ends 8 left of the plot's right edge, but never starts left of the inset: with
        // the edge at 800 and a width of 60 it starts at 732, and a text too wide for the plot
        // starts at Inset and runs over on the right.
        const float x = std::max(Inset, Pr - L - 8);
        if (std::abs(h - H) > 1) {
            // The leader joins the label's drawn left edge to its price row.
            const ChartPaint leader = ChartPaint::Stroke(ChartPaints::A(l.Paint.Color, 150), 1);
            // y grows downwards, so a label pushed below its price is left from its top and one
            // pushed above from its bottom. With H = 100 and h = 116, K is 113.5 and the leader
            // runs from 104.5 up to 100.
            const float from = h > H ? K - 9 : K + 1;
            C.Line(x - 3, from, x - 3, H, leader);
            C.Line(x - 3, H, x + 3, H, leader);
        }
        bool isSelected = false;
        // A label that stands for several positions counts as selected as soon as one of them is.
        if (l.Target && !l.Target->PositionIds.isEmpty())
            for (const auto& id : l.Target->PositionIds)
                isSelected |= in.Lines.IsSelected({LineKind::PositionEntry, id});
        if (isSelected) {
            Sel = Selected{l, x, K, L};
            OtherSelected |= !tag;
        } else {
            // A plated label is readable on its own background, so it gets no halo.
            const bool plated = (IsPositionTagLabel(l) && l.Target) || l.Kind == u"PREVIEW" || (LegLine(l.Target) && HasRuns(l));
            if (plated)
                Plates.append({l.Paint, x, K, L});
            Texts.append({l.Text, l.Paint, l.Runs, x, K, !IsPositionTagLabel(l) && !plated});
        }
        out.LastLeftLabels.append({H, h, l.Text});
        // Recorded for selected labels and for those without a target too, since a label can open
        // its rows on hover without being pressable.
        Boxes.append({i, QRectF(QPointF(x - 2, K - 10), QPointF(x + L + 2, K + 3))});
        if (!l.Target)
            return;
        charting::ChartLabelHit hit;
        hit.Rect = charting::ChartHit::TagRect(x, K, L);
        hit.Target = *l.Target;
        const auto lineKind = l.Target->Line ? std::optional(l.Target->Line->Kind) : std::nullopt;
        const bool closable = !l.Target->PositionIds.isEmpty() ||
                              (lineKind && (*lineKind == LineKind::PendingEntry || LegLine(l.Target)));
        // The close area exists only where the label really ends in a cross. Its place follows
        // from the width of all runs and the width of the last run's cross.
        if (closable && HasRuns(l) && l.Runs->last().Text.endsWith(u'×')) {
            const qreal S = LabelPlacer::RunsWidth(F, C, *l.Runs);
            const qreal Cw = C.TextWidth(QStringLiteral("×"), LabelPlacer::RunPaint(F, l.Runs->last()));
            hit.CloseRect = charting::ChartTagPress::CrossRect(x, S, Cw, K);
            if (Hover && hit.CloseRect->Contains(Hover->x(), Hover->y())) {
                HoveredClose = QRectF(hit.CloseRect->X, hit.CloseRect->Y, hit.CloseRect->W, hit.CloseRect->H);
                HoveredK = K;
            }
        }
        // Buttons act on one position or one pending entry, so a tag that groups several positions
        // gets no button areas.
        if ((l.Target->PositionIds.size() == 1 || lineKind == LineKind::PendingEntry) && HasRuns(l)) {
            QList<std::pair<bool, charting::ChartHit::Rect>> buttons;
            qreal off = 0;
            for (const auto& run : *l.Runs) {
                const ChartPaint& rp = LabelPlacer::RunPaint(F, run);
                const qreal rw = C.TextWidth(run.Text, rp);
                if (run.Text == charting::PositionGrouping::TpButton || run.Text == charting::PositionGrouping::SlButton) {
                    const qreal sp = C.TextWidth(QStringLiteral(" "), rp);
                    // The flag is true for the SlButton run. The area is 3 larger on each side
                    // than the box TagText paints: a run 20 wide with a space of 4 is painted from
                    // 4 to 20 and can be pressed from 1 to 23.
                    buttons.append({run.Text == charting::PositionGrouping::SlButton,
                                    {x + off + sp - 3, K - 13.0, rw - sp + 6, 19}});
                }
                off += rw;
            }
            hit.LegButtons = buttons;
        }
        out.LabelHits.append(hit);
    }

    void PlateAt(qsizetype k) const { LabelPlacer::TagPlate(F, C, Plates[k].X, Plates[k].K, Plates[k].L, Plates[k].Paint); }
    void TextAt(qsizetype k, bool halo) const {
        const LabelText& t = Texts[k];
        LabelPlacer::TagText(F, C, t.Text, t.X, t.K, t.Paint, t.Runs, halo);
    }
};

}  // namespace

// Finds, for each tag, the index of its first profit or loss run, so that Flush can draw all runs
// before it first and the rest afterwards. An empty result means the tags must be drawn whole, one
// after another. With fewer than two tags there is no order to change, so that result is given at
// once.
QList<qsizetype> LabelPlacer::TagValueRuns(const ChartFrame& f, ChartCanvas& c, const QList<LabelText>& texts, qsizetype count) {
    QList<qsizetype> late;
    if (count < 2)
        return {};
    late.reserve(count);
    // The ink of each tag's value runs and of its other runs, in the canvas's units, with a margin for the partial
    // pixels around the outlines (a pixel each way) and for where the engine places a glyph (a quarter of a pixel
    // across, half a pixel up or down).
    struct Ink {
        QRectF Value, Other;
    };
    QList<Ink> inks;
    inks.reserve(count);
    const qreal margin = 1.5;
    for (qsizetype k = 0; k < count; ++k) {
        const LabelText& t = texts[k];
        Ink ink;
        if (!t.Runs || t.Runs->isEmpty()) {
            if (t.Paint.Skew != 0)
                return {};
            // The whole text belongs to the first step: TagText draws it for the range 0 to 1 and
            // nothing from 1 on.
            late.append(1);
            ink.Other = c.TextInk(t.Text, t.Paint).translated(t.X, t.K);
            inks.append(ink);
            continue;
        }
        // The split is a single cut: whatever follows the first value run is drawn late as well,
        // whatever its tone. Without a value run the index stays at the run count, and the whole
        // tag is drawn early.
        const auto& runs = *t.Runs;
        // A tag with buttons or slanted runs keeps the labels' order.
        qsizetype first = runs.size();
        for (qsizetype i = 0; i < runs.size(); ++i) {
            if (runs[i].Text == charting::PositionGrouping::TpButton || runs[i].Text == charting::PositionGrouping::SlButton)
                return {};
            const auto tone = runs[i].Tone;
            if (first == runs.size() && (tone == charting::RunTone::Profit || tone == charting::RunTone::Loss))
                first = i;
        }
        qreal at = t.X;
        for (qsizetype i = 0; i < runs.size(); ++i) {
            const ChartPaint& rp = RunPaint(f, runs[i]);
            if (rp.Skew != 0)
                return {};
            const QRectF r = c.TextInk(runs[i].Text, rp).translated(at, t.K);
            QRectF& into = i < first ? ink.Other : ink.Value;
            if (!r.isEmpty())
                into = into.isEmpty() ? r : into.united(r);
            at += c.TextWidth(runs[i].Text, rp);
        }
        late.append(first);
        inks.append(ink);
    }
    // Empty rectangles are left alone: grown by the margin, one would become a 3 by 3 box at the
    // origin and could seem to meet real ink.
    for (Ink& ink : inks) {
        if (!ink.Value.isEmpty())
            ink.Value.adjust(-margin, -margin, margin, margin);
        if (!ink.Other.isEmpty())
            ink.Other.adjust(-margin, -margin, margin, margin);
    }
    for (qsizetype i = 0; i < count; ++i) {
        if (inks[i].Value.isEmpty())
            continue;
        const QRectF& v = inks[i].Value;
        // Only later tags matter. Two tags drawn whole give other 0, value 0, other 1, value 1;
        // the split gives other 0, other 1, value 0, value 1. The one pair that changes places is
        // value 0 and other 1.
        for (qsizetype j = i + 1; j < count; ++j) {
            const QRectF& o = inks[j].Other;
            // Rows apart (most pairs: the tags stand one above another) cannot meet.
            if (o.isEmpty() || o.top() >= v.bottom() || v.top() >= o.bottom() || o.left() >= v.right() || v.left() >= o.right())
                continue;
            if (v.intersects(o))
                return {};
        }
    }
    return late;
}

// Runs in one of three ways: plain, recording into pass.Kept and pass.KeptLabels, or replaying
// from them. A replay places and paints only the tags afresh and takes the other labels' drawing,
// hits, boxes and summaries from the record. Whatever a recorded block changes besides the canvas
// must therefore be stored and restored as well. The results of the previous frame are cleared
// first, and the label list is emptied at the end, so the labels have to be collected anew for
// each pass.
void LabelPlacer::Flush(ChartFrame& f, ChartCanvas& c, DynamicPass& pass) {
    auto& out = f.Out;
    pass.Panel.reset();
    out.LastEdgeMarkers.clear();
    out.LastEdgeSummaries.clear();
    out.LabelHits.clear();
    out.LastLeftLabels.clear();
    auto& labels = pass.Labels;
    KeptTradingLabels* kept = pass.Kept ? pass.KeptLabels : nullptr;
    const bool replay = kept && pass.Replaying;
    // A replay does not need the other labels in the list, so an empty list says nothing then and
    // the recorded flag decides.
    if (replay ? kept->Empty : labels.isEmpty()) {
        if (kept && !replay)
            *kept = KeptTradingLabels{true, true};
        return;
    }
    out.LastSelectedTagRect.reset();
    out.LastCrossHover = false;
    const auto& in = f.In;
    const float pr = f.PlotRight(), pb = f.PlotBottom();
    // The tags come first; every label after them is placed and painted as the last recorded pass did when replaying.
    const qsizetype tags = std::clamp<qsizetype>(pass.TagCount, 0, labels.size());
    const qsizetype placedCount = replay ? tags : labels.size();
    // Hundreds of labels a frame: every list is made at its size once.
    QList<float> wanted;
    wanted.reserve(placedCount);
    for (qsizetype i = 0; i < placedCount; ++i) {
        const float y = labels[i].Y;
        // Keeps the later arithmetic finite: plus infinity becomes a row far below the plot, while
        // minus infinity and NaN, which fails the comparison, become one far above it.
        wanted.append(std::isfinite(y) ? y : (y > 0 ? 1e9f : -1e9f));
    }
    QList<charting::EdgeMarkers::Placed> placed;
    QList<charting::EdgeMarkers::Summary> summaries;
    if (replay) {
        // The edge layout depends on all labels together and cannot be worked out from the tags
        // alone. The recorded entries are read by index, so the tags must come in the same number
        // and order as when they were recorded.
        placed = kept->TagPlaced;
        summaries = kept->SummaryLayout;
    } else {
        std::tie(placed, summaries) = charting::EdgeMarkers::LayoutCollapsed(wanted, 0, pb, pr);
    }

    // Stacking band: [top, pb − 2]; a pane too short for it puts every label on the band's lower bound.
    float top = 12;
    // With a legend ending at 40 the top row is 54.5, which puts the upper edge of a label's box
    // at 42, clear of the legend.
    if (in.TopRightLegend.height() > 0)
        top = std::max(12.0f, float(in.TopRightLegend.bottom() + 14.5));
    float bandLo = 12, bandHi = std::max(bandLo, pb - 2), stackHi = std::max(top, pb);
    if (replay) {
        // The other labels' edge markers are not at hand in a replay, so the limits they set come
        // from the record.
        top = kept->Top;
        bandHi = kept->BandHi;
        stackHi = kept->StackHi;
    } else {
        // A lone edge marker writes its text in the labels' column: the labels keep a tag's height clear of it.
        for (const auto& at : placed) {
            if (at.Collapsed || at.Edge == charting::EdgeMarkers::Edge::None)
                continue;
            if (at.Edge == charting::EdgeMarkers::Edge::Top) {
                // Its text goes below the top-right legend when it would meet it.
                const float textBottom = in.TopRightLegend.height() > 0 ? float(in.TopRightLegend.bottom()) + 15 : 0;
                top = std::max(top, std::max(at.Y + 14, textBottom) + TagGap - 3.5f);
            } else {
                // A marker plate at 586 limits the rows to 582.5. A label's box ends 0.5 below its
                // row, at 583, which leaves 3 free above the plate.
                bandHi = std::min(bandHi, at.Y - 3.5f);
                stackHi = std::min(stackHi, at.Y - 3.5f);
            }
        }
        // std::clamp needs a lower bound that is not above the upper one; in a very low pane the
        // markers could otherwise turn the band upside down.
        bandHi = std::max(bandHi, bandLo);
        stackHi = std::max(stackHi, top);
    }
    // The top limit is applied last, because a tall legend can push it below bandHi, and then it
    // has to win.
    const auto clampRow = [&](float y) { return std::max(std::clamp(y, bandLo, bandHi), top); };
    QList<float> rows(placedCount, 0);
    QList<float> tagRows;
    {
        // Tags of positions at one price (or a few pixels apart) are stacked a plate apart, each on a leader to its
        // row, so that every one stays readable.
        QList<int> tagIdx;
        QList<float> tagWanted;
        for (int i = 0; i < tags; ++i)
            if (placed[i].Edge == charting::EdgeMarkers::Edge::None && IsPositionTagLabel(labels[i])) {
                tagIdx.append(i);
                tagWanted.append(clampRow(wanted[i]));
            }
        // The tags are laid out before the other labels and without regard to them, so their rows
        // come out the same in a replay as in a full pass.
        tagRows = charting::LabelStack::Layout(tagWanted, top, std::max(top, bandHi), TagGap);
        for (int k = 0; k < tagIdx.size() && k < tagRows.size(); ++k)
            rows[tagIdx[k]] = tagRows[k];
    }
    // In a replay the other labels are already painted at their recorded rows, so no rows are
    // needed for them.
    if (!replay) {
        // The other labels are stacked in the room the tags leave, a tag's height from each: none is painted over
        // a tag, nor takes its presses.
        QList<int> stackIdx;
        QList<float> stackWanted;
        stackIdx.reserve(labels.size());
        stackWanted.reserve(labels.size());
        for (int i = 0; i < labels.size(); ++i)
            if (placed[i].Edge == charting::EdgeMarkers::Edge::None && !IsPositionTagLabel(labels[i])) {
                stackIdx.append(i);
                stackWanted.append(clampRow(wanted[i]));
            }
        const QList<float> stacked = charting::LabelStack::LayoutAround(stackWanted, top, stackHi, Gap, tagRows, TagGap);
        for (int k = 0; k < stackIdx.size() && k < stacked.size(); ++k)
            rows[stackIdx[k]] = stacked[k];
    }

    LabelFlush run{f, c, labels, placed, wanted, rows, top, bandLo, bandHi, in.TopLeftInset + 6, pr,
                   in.Hover ? &*in.Hover : nullptr, {}, {}, {}, std::nullopt, std::nullopt, 0, false};
    run.Texts.reserve(labels.size());
    run.Plates.reserve(labels.size());
    run.Boxes.reserve(labels.size());
    out.LabelHits.reserve(replay ? tags + kept->OtherHits.size() + kept->SummaryHits.size() : labels.size());
    out.LastLeftLabels.reserve(replay ? tags + kept->OtherLeft.size() : labels.size());
    // A run of calls that does not depend on the tags: kept on the way, or played from where it was kept.
    const auto keptRun = [&](auto&& draw) {
        if (!pass.Kept) {
            draw();
        } else if (pass.Replaying) {
            pass.Kept->Play(c, pass.NextBlock++);
        } else {
            pass.Kept->Begin(c);
            draw();
            pass.Kept->End(c);
        }
    };

    for (qsizetype i = 0; i < tags; ++i)
        run.One(int(i), true);
    // These sizes mark where the tags' entries end. Everything below splits the shared lists at
    // them, so no tag may be added after this point.
    const qsizetype tagTexts = run.Texts.size(), tagPlates = run.Plates.size(), tagBoxes = run.Boxes.size();
    const qsizetype tagHits = out.LabelHits.size(), tagLeft = out.LastLeftLabels.size(), tagEdges = out.LastEdgeMarkers.size();
    const std::optional<QRectF> tagHoveredClose = run.HoveredClose;
    const float tagHoveredK = run.HoveredK;
    // Cleared so that a cross hovered among the other labels can be told from one among the tags
    // and recorded apart.
    run.HoveredClose.reset();
    QList<QRectF> summaryPlates;
    keptRun([&] {
        for (qsizetype i = tags; i < labels.size(); ++i)
            run.One(int(i), false);
        // Summaries at the top edge come before those at the bottom. The hover search below walks
        // them in the same order to match each one with its plate.
        for (const bool topEdge : {true, false})
            for (const auto& s : summaries)
                if ((s.Edge == charting::EdgeMarkers::Edge::Top) == topEdge)
                    summaryPlates.append(EdgeMarkerPainter::Summary(f, c, s, labels).Plate);
    });
    if (replay) {
        // Appended in the order a full pass produces: the tags' hits are already there, then the
        // labels', then the summaries'.
        out.LabelHits.append(kept->OtherHits);
        out.LabelHits.append(kept->SummaryHits);
        out.LastLeftLabels.append(kept->OtherLeft);
        out.LastEdgeMarkers.append(kept->OtherEdges);
        out.LastEdgeSummaries = kept->Summaries;
        summaryPlates = kept->SummaryPlates;
        run.HoveredClose = kept->OtherHoveredClose;
        run.HoveredK = kept->OtherHoveredK;
    } else if (kept) {
        // The record can stand in for the other labels only if none of them is selected, since
        // that one is painted outside the blocks, and if all position tags are among the first
        // ones.
        kept->Splittable = !run.OtherSelected;
        for (qsizetype i = tags; i < labels.size() && kept->Splittable; ++i)
            kept->Splittable = !IsPositionTagLabel(labels[i]);
        kept->Empty = false;
        kept->Top = top;
        kept->BandHi = bandHi;
        kept->StackHi = stackHi;
        // The other labels were stacked around these tags, so the record fits only while the tags
        // ask for the same rows.
        kept->TagWanted = wanted.mid(0, tags);
        kept->TagPlaced = placed.mid(0, tags);
        kept->Others = labels.mid(tags);
        qsizetype otherHits = out.LabelHits.size() - tagHits;
        // The summaries' hits follow those of the labels.
        otherHits -= out.LastEdgeSummaries.size();
        // Each summary adds exactly one hit. With 10 hits, 3 of them from tags and 2 summaries,
        // the labels' hits are the 5 from index 3 and the summaries' the 2 from index 8.
        kept->OtherHits = out.LabelHits.mid(tagHits, otherHits);
        kept->SummaryHits = out.LabelHits.mid(tagHits + otherHits);
        kept->OtherLeft = out.LastLeftLabels.mid(tagLeft);
        kept->OtherEdges = out.LastEdgeMarkers.mid(tagEdges);
        kept->Summaries = out.LastEdgeSummaries;
        kept->SummaryLayout = summaries;
        kept->SummaryPlates = summaryPlates;
        kept->OtherBoxes.clear();
        for (qsizetype k = tagBoxes; k < run.Boxes.size(); ++k)
            kept->OtherBoxes.append({run.Boxes[k].Index, run.Boxes[k].Box});
        kept->OtherHoveredClose = run.HoveredClose;
        kept->OtherHoveredK = run.HoveredK;
    }
    // A cross among the other labels wins over one among the tags, as it would if the labels were
    // walked in one go.
    if (!run.HoveredClose) {
        run.HoveredClose = tagHoveredClose;
        run.HoveredK = tagHoveredK;
    }

    // The tags' plates are painted afresh in every pass and lie below the other labels' plates.
    for (qsizetype k = 0; k < tagPlates; ++k)
        run.PlateAt(k);
    keptRun([&] {
        for (qsizetype k = tagPlates; k < run.Plates.size(); ++k)
            run.PlateAt(k);
    });
    // A plate is read, not seen through: nothing of the chart below it is painted again over it.
    keptRun([&] {
        // The tags' texts have no halo.
        for (qsizetype k = tagTexts; k < run.Texts.size(); ++k)
            if (run.Texts[k].Halo)
                run.TextAt(k, true);
    });
    // Everything below the tags' texts stays from tick to tick where their P/L only changes: a tile that changes
    // from here on starts here.
    c.Checkpoint();
    // Their P/L values, which change with every tick, are drawn after every tag's other runs where no value's ink
    // meets a later tag's other runs (each pixel then takes the same texts in the same order): a tile whose values
    // only changed starts from the second checkpoint. Else in the labels' order.
    const QList<qsizetype> late = TagValueRuns(f, c, run.Texts, tagTexts);
    // The two loops draw the runs before and from late[k], so together they cover each run once.
    if (!late.isEmpty()) {
        for (qsizetype k = 0; k < tagTexts; ++k) {
            const LabelText& t = run.Texts[k];
            TagText(f, c, t.Text, t.X, t.K, t.Paint, t.Runs, false, 0, late[k]);
        }
        c.Checkpoint();
        for (qsizetype k = 0; k < tagTexts; ++k) {
            const LabelText& t = run.Texts[k];
            TagText(f, c, t.Text, t.X, t.K, t.Paint, t.Runs, false, late[k]);
        }
    } else {
        // The second checkpoint is set here as well, with nothing drawn since the first, so both
        // branches set the same number.
        c.Checkpoint();
        for (qsizetype k = 0; k < tagTexts; ++k)
            run.TextAt(k, false);
    }
    keptRun([&] {
        for (qsizetype k = tagTexts; k < run.Texts.size(); ++k)
            run.TextAt(k, false);
    });
    // Painted again as plate and text on top of everything so far, since One left this label out
    // of both lists.
    if (run.Sel) {
        const auto& sel = *run.Sel;
        TagPlate(f, c, sel.X, sel.K, sel.W, sel.L.Paint);
        const QRectF r = TagPlateRect(sel.X, sel.K, sel.W);
        TagText(f, c, sel.L.Text, sel.X, sel.K, sel.L.Paint, sel.L.Runs, false);
        out.LastSelectedTagRect = r;
    }
    if (run.HoveredClose) {
        const QRectF& hc = *run.HoveredClose;
        // Centred across the press area but placed by the text's baseline, so that the painted
        // cross covers the one in the text.
        const QPointF m(hc.left() + hc.width() / 2, run.HoveredK - 3.5);
        c.FillRoundRect(QRectF(m.x() - 6.5, m.y() - 6.5, 13, 13), 2, ChartPaint::Fill(f.Paints.P().Down, true));
        ChartPaint white = ChartPaint::Stroke(0xFFFFFFFF, 1.5f, true);
        white.Cap = Qt::RoundCap;
        c.Line(m.x() - 3, m.y() - 3, m.x() + 3, m.y() + 3, white);
        c.Line(m.x() + 3, m.y() - 3, m.x() - 3, m.y() + 3, white);
        out.LastCrossHover = true;
    }
    // The expanded panel: a hovered summary, else a hovered label of two rows or more.
    if (const QPointF* hover = run.Hover) {
        // The left and top edges belong to the rectangle and the right and bottom edges do not, so
        // a point on the border of two touching boxes is in one of them only.
        const auto inside = [&](const QRectF& r) {
            return hover->x() >= r.left() && hover->x() < r.right() && hover->y() >= r.top() && hover->y() < r.bottom();
        };
        QList<FrameLabel> joined;
        if (replay) {
            // Recorded boxes and summary members hold indexes into the full list, so it is rebuilt
            // here with the tags in front and the recorded labels after them.
            joined = labels.mid(0, tags);
            joined.append(kept->Others);
        }
        const QList<FrameLabel>& all = replay ? joined : labels;
        QList<std::pair<int, QRectF>> boxes;
        for (qsizetype k = 0; k < (replay ? tagBoxes : run.Boxes.size()); ++k)
            boxes.append({run.Boxes[k].Index, run.Boxes[k].Box});
        if (replay)
            boxes.append(kept->OtherBoxes);
        qsizetype at = 0;
        for (const bool topEdge : {true, false})
            for (const auto& s : summaries)
                if ((s.Edge == charting::EdgeMarkers::Edge::Top) == topEdge) {
                    const QRectF rect = at < summaryPlates.size() ? summaryPlates[at] : QRectF();
                    // Counted for each summary, hovered or not, to stay in step with the plates.
                    ++at;
                    if (!pass.Panel && inside(rect))
                        pass.Panel = DynamicPass::Expanded{rect, EdgeMarkerPainter::Rows(s, all, f.Paints.LblUp.Color), std::nullopt};
                }
        if (!pass.Panel)
            for (const auto& [index, box] : boxes) {
                const FrameLabel& l = all[index];
                // A label with a single row has nothing to unfold. Where boxes overlap, the first
                // one in label order opens.
                if (l.Rows.size() >= 2 && inside(box)) {
                    // The group index is checked before use; a label without a valid group leaves
                    // an empty key.
                    out.ExpandedPositionGroup = l.Group >= 0 && pass.HasGroups && l.Group < pass.Groups.size()
                                                    ? pass.Groups[l.Group].Key()
                                                    : QString();
                    pass.Panel = DynamicPass::Expanded{box, l.Rows, l.RowRuns};
                    break;
                }
            }
    }
    labels.clear();
}

// Paints the panel Flush chose, directly under its box, or above it when there is no room below.
// The last panel's rectangle is cleared first, so it stays empty when nothing is open.
void LabelPlacer::ExpandedPanel(ChartFrame& f, ChartCanvas& c, DynamicPass& pass) {
    f.Out.LastExpandedPanel.reset();
    if (!pass.Panel || pass.Panel->Rows.isEmpty())
        return;
    const auto& p = f.Paints;
    const auto& e = *pass.Panel;
    qreal widest = 0;
    for (const auto& r : e.Rows)
        widest = std::max(widest, c.TextWidth(r.first, p.LblTxt));
    // The 22 is the 14 in front of the text, where the colour mark stands, plus 8 behind it. The
    // panel is never narrower than the box it opens from.
    const qreal width = std::max(e.Box.width(), widest + 22);
    // Each row takes 16, with 3 above the first and 3 below the last: 5 rows give 86.
    const qreal height = e.Rows.size() * 16.0 + 6;
    const QRectF clip = c.ClipBounds();
    // Moved left when it would pass the right edge: with a clip from 0 to 600, a width of 120 and
    // a box at 520, it starts at 479. The left limit is applied last, so a panel wider than the
    // clip keeps its start visible.
    const qreal left = std::max(std::min(e.Box.left(), clip.right() - width - 1), clip.left());
    qreal top = e.Box.bottom() + 1;
    if (top + height > clip.bottom())
        top = std::max(e.Box.top() - 1 - height, clip.top());
    const QRectF panel(left, top, width, height);
    f.Out.LastExpandedPanel = panel;
    c.FillRect(panel, ChartPaint::Fill(p.P().P1));
    c.StrokeRect(panel, ChartPaint::Stroke(p.P().Line, 1));
    ChartPaint text = p.TagText.WithColor(p.Ink().Txt);
    text.Bold = false;
    for (int i = 0; i < e.Rows.size(); ++i) {
        const qreal rowTop = top + 3 + 16.0 * i;
        const auto& row = e.Rows[i];
        // The closing "… more" row stands for labels of mixed kinds. Its flag is just false, and a
        // mark would wrongly give it the down colour.
        if (!row.first.startsWith(u'…'))
            c.FillRect(QRectF(left + 4, rowTop + 4, 4, 8), row.second ? p.TagFillUp : p.TagFillDown);
        std::optional<QList<LabelRun>> runs;
        // Runs are used only when there is one list for each row; otherwise the row falls back to
        // its plain text.
        if (e.RowRuns && e.RowRuns->size() == e.Rows.size())
            runs = e.RowRuns->at(i);
        TagText(f, c, row.first, float(left + 14), float(rowTop + 11.5), text, runs, false);
    }
}

}  // namespace ondel::chartui
