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

struct PlacedPlate {
    ChartPaint Paint;
    float X, K, L;
};

struct PlacedBox {
    int Index;
    QRectF Box;
};

}  // namespace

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

qreal LabelPlacer::RunsWidth(const ChartFrame& f, ChartCanvas& c, const QList<LabelRun>& runs) {
    qreal w = 0;
    for (const auto& r : runs)
        w += c.TextWidth(r.Text, RunPaint(f, r));
    return w;
}

void LabelPlacer::TagPlate(const ChartFrame& f, ChartCanvas& c, float x, float k, float l, const ChartPaint& paint) {
    const QRectF r = TagPlateRect(x, k, l);
    const quint32 bg = f.Paints.BgPaint.Color;
    c.Sprite(qHashMulti(0x5450u, r.width(), r.height(), bg, paint.Color), r.adjusted(-1, -1, 1, 1), [&](ChartCanvas& s) {
        s.FillRoundRect(r, 2, ChartPaint::Fill(bg, true));
        s.FillRoundRect(r, 2, ChartPaint::Fill(ChartPaints::A(paint.Color, 46), true));
        s.StrokeRoundRect(r, 2, ChartPaint::Stroke(ChartPaints::A(paint.Color, 210),
                                                   charting::CrispStroke::Width(1, float(s.ScaleX())), true));
    });
}

void LabelPlacer::RedrawCandlesOver(const ChartFrame& f, ChartCanvas& c, const QList<QRectF>& rects, DynamicPass* pass) {
    const double pitch = f.Out.CachedPitch;
    const int n = f.Bars();
    if (rects.isEmpty() || StaticLayerPainter::Style(f.M) == u"line" || n == 0 || !(pitch > 0))
        return;
    const double left = f.Out.CachedLeftGlobal;
    const auto& candles = *f.M.Candles;
    for (const QRectF& r : rects) {
        const double a = std::floor((r.left() - 4 - pitch) / pitch + left);
        const double b = std::ceil((r.right() - 4 + pitch) / pitch + left);
        if (!std::isfinite(a) || !std::isfinite(b))
            continue;
        const int from = int(std::max(0.0, a));
        const int to = int(std::min(double(n - 1), b));
        const int upto = std::min(to, n - 2);
        if (pass && from <= upto) {
            pass->CandlesFrom = std::min(pass->CandlesFrom, from);
            pass->CandlesTo = std::max(pass->CandlesTo, upto);
        }
        c.Save();
        c.ClipRect(r);
        for (int i = from; i <= upto; ++i)
            StaticLayerPainter::Candle(f, c, candles[i], (i - left) * pitch + 4);
        c.Restore();
        if (from <= to && to == n - 1) {
            if (pass && pass->LastCandleHole)
                pass->LastCandleHole(r);
            else
                LastCandleUnder(f, c, r);
        }
    }
}

void LabelPlacer::LastCandleUnder(const ChartFrame& f, ChartCanvas& c, const QRectF& plate) {
    const int n = f.Bars();
    if (n == 0)
        return;
    c.Save();
    c.ClipRect(plate);
    StaticLayerPainter::Candle(f, c, f.M.Candles->at(n - 1), (n - 1 - f.Out.CachedLeftGlobal) * f.Out.CachedPitch + 4);
    c.Restore();
}

void LabelPlacer::TagText(const ChartFrame& f, ChartCanvas& c, const QString& text, float x, float k,
                          const ChartPaint& paint, const std::optional<QList<LabelRun>>& runs, bool halo) {
    const auto& p = f.Paints;
    if (!runs || runs->isEmpty()) {
        if (halo)
            c.TextHalo(text, x, k, p.LblHalo, ChartPaints::LabelHaloWidth);
        else
            c.Text(text, x, k, paint);
        return;
    }
    qreal at = x;
    for (const auto& run : *runs) {
        const ChartPaint& rp = RunPaint(f, run);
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

void LabelPlacer::Flush(ChartFrame& f, ChartCanvas& c, DynamicPass& pass) {
    auto& out = f.Out;
    pass.Panel.reset();
    out.LastEdgeMarkers.clear();
    out.LastEdgeSummaries.clear();
    out.LabelHits.clear();
    out.LastLeftLabels.clear();
    auto& labels = pass.Labels;
    if (labels.isEmpty())
        return;
    out.LastSelectedTagRect.reset();
    out.LastCrossHover = false;
    const auto& in = f.In;
    const float pr = f.PlotRight(), pb = f.PlotBottom();
    // Hundreds of labels a frame: every list is made at its size once.
    QList<QString> groupKeys;
    groupKeys.reserve(labels.size());
    for (const auto& l : labels)
        groupKeys.append(l.Group >= 0 && pass.HasGroups && l.Group < pass.Groups.size() ? pass.Groups[l.Group].Key()
                                                                                       : QString());
    QList<float> wanted;
    wanted.reserve(labels.size());
    for (const auto& l : labels)
        wanted.append(std::isfinite(l.Y) ? l.Y : (l.Y > 0 ? 1e9f : -1e9f));
    const auto [placed, summaries] = charting::EdgeMarkers::LayoutCollapsed(wanted, 0, pb, pr);

    // Stacking band: [top, pb − 2]; a pane too short for it puts every label on the band's lower bound.
    float top = 12;
    if (in.TopRightLegend.height() > 0)
        top = std::max(12.0f, float(in.TopRightLegend.bottom() + 14.5));
    const float bandLo = 12, bandHi = std::max(bandLo, pb - 2);
    const auto clampRow = [&](float y) { return std::max(std::clamp(y, bandLo, bandHi), top); };
    QList<int> stackIdx;
    QList<float> stackWanted;
    stackIdx.reserve(labels.size());
    stackWanted.reserve(labels.size());
    for (int i = 0; i < labels.size(); ++i)
        if (placed[i].Edge == charting::EdgeMarkers::Edge::None && !IsPositionTagLabel(labels[i])) {
            stackIdx.append(i);
            stackWanted.append(clampRow(wanted[i]));
        }
    const QList<float> stacked = charting::LabelStack::Layout(stackWanted, top, std::max(top, pb), Gap);
    QList<float> rows(labels.size(), 0);
    for (int k = 0; k < stackIdx.size() && k < stacked.size(); ++k)
        rows[stackIdx[k]] = stacked[k];

    QList<LabelText> texts;
    QList<PlacedPlate> plates;
    QList<PlacedBox> boxes;
    texts.reserve(labels.size());
    plates.reserve(labels.size());
    boxes.reserve(labels.size());
    out.LabelHits.reserve(labels.size());
    out.LastLeftLabels.reserve(labels.size());
    struct Selected {
        FrameLabel L;
        float X, K, W;
    };
    std::optional<Selected> selected;
    std::optional<QRectF> hoveredClose;
    float hoveredK = 0;
    const QPointF* hover = in.Hover ? &*in.Hover : nullptr;
    const float inset = in.TopLeftInset + 6;
    for (int i = 0; i < labels.size(); ++i) {
        const FrameLabel& l = labels[i];
        const auto& at = placed[i];
        if (at.Collapsed)
            continue;
        if (at.Edge != charting::EdgeMarkers::Edge::None) {
            EdgeMarkerPainter::Marker(f, c, at, l, texts, !IsPositionTagLabel(l));
            continue;
        }
        const float H = wanted[i];
        const float h = IsPositionTagLabel(l) ? clampRow(H) : rows[i];
        const float K = h - 2.5f;
        const float L = float(c.TextWidth(l.Text, l.Paint));
        const float x = std::max(inset, pr - L - 8);
        if (std::abs(h - H) > 1) {
            // The leader joins the label's drawn left edge to its price row.
            const ChartPaint leader = ChartPaint::Stroke(ChartPaints::A(l.Paint.Color, 150), 1);
            const float from = h > H ? K - 9 : K + 1;
            c.Line(x - 3, from, x - 3, H, leader);
            c.Line(x - 3, H, x + 3, H, leader);
        }
        bool isSelected = false;
        if (l.Target && !l.Target->PositionIds.isEmpty())
            for (const auto& id : l.Target->PositionIds)
                isSelected |= in.Lines.IsSelected({LineKind::PositionEntry, id});
        if (isSelected) {
            selected = Selected{l, x, K, L};
        } else {
            const bool plated = (IsPositionTagLabel(l) && l.Target) || l.Kind == u"PREVIEW" || (LegLine(l.Target) && HasRuns(l));
            if (plated)
                plates.append({l.Paint, x, K, L});
            texts.append({l.Text, l.Paint, l.Runs, x, K, !IsPositionTagLabel(l) && !plated});
        }
        out.LastLeftLabels.append({H, h, l.Text});
        boxes.append({i, QRectF(QPointF(x - 2, K - 10), QPointF(x + L + 2, K + 3))});
        if (!l.Target)
            continue;
        charting::ChartLabelHit hit;
        hit.Rect = charting::ChartHit::TagRect(x, K, L);
        hit.Target = *l.Target;
        const auto lineKind = l.Target->Line ? std::optional(l.Target->Line->Kind) : std::nullopt;
        const bool closable = !l.Target->PositionIds.isEmpty() ||
                              (lineKind && (*lineKind == LineKind::PendingEntry || LegLine(l.Target)));
        if (closable && HasRuns(l) && l.Runs->last().Text.endsWith(u'×')) {
            const qreal S = RunsWidth(f, c, *l.Runs);
            const qreal C = c.TextWidth(QStringLiteral("×"), RunPaint(f, l.Runs->last()));
            hit.CloseRect = charting::ChartTagPress::CrossRect(x, S, C, K);
            if (hover && hit.CloseRect->Contains(hover->x(), hover->y())) {
                hoveredClose = QRectF(hit.CloseRect->X, hit.CloseRect->Y, hit.CloseRect->W, hit.CloseRect->H);
                hoveredK = K;
            }
        }
        if ((l.Target->PositionIds.size() == 1 || lineKind == LineKind::PendingEntry) && HasRuns(l)) {
            QList<std::pair<bool, charting::ChartHit::Rect>> buttons;
            qreal off = 0;
            for (const auto& run : *l.Runs) {
                const ChartPaint& rp = RunPaint(f, run);
                const qreal rw = c.TextWidth(run.Text, rp);
                if (run.Text == charting::PositionGrouping::TpButton || run.Text == charting::PositionGrouping::SlButton) {
                    const qreal s = c.TextWidth(QStringLiteral(" "), rp);
                    buttons.append({run.Text == charting::PositionGrouping::SlButton,
                                    {x + off + s - 3, K - 13.0, rw - s + 6, 19}});
                }
                off += rw;
            }
            hit.LegButtons = buttons;
        }
        out.LabelHits.append(hit);
    }

    QList<std::pair<QRectF, QList<std::pair<QString, bool>>>> summaryRows;
    for (const auto& s : summaries)
        if (s.Edge == charting::EdgeMarkers::Edge::Top) {
            const auto shown = EdgeMarkerPainter::Summary(f, c, s, labels);
            summaryRows.append({shown.Plate, shown.Rows});
        }
    for (const auto& s : summaries)
        if (s.Edge != charting::EdgeMarkers::Edge::Top) {
            const auto shown = EdgeMarkerPainter::Summary(f, c, s, labels);
            summaryRows.append({shown.Plate, shown.Rows});
        }
    QList<QRectF> plateRects;
    for (const auto& pl : plates) {
        TagPlate(f, c, pl.X, pl.K, pl.L, pl.Paint);
        plateRects.append(TagPlateRect(pl.X, pl.K, pl.L));
    }
    RedrawCandlesOver(f, c, plateRects, &pass);
    charting::LabelHalo::TwoPass(
        texts,
        [&](const LabelText& t) {
            if (t.Halo)
                TagText(f, c, t.Text, t.X, t.K, t.Paint, t.Runs, true);
        },
        [&](const LabelText& t) { TagText(f, c, t.Text, t.X, t.K, t.Paint, t.Runs, false); });
    if (selected) {
        TagPlate(f, c, selected->X, selected->K, selected->W, selected->L.Paint);
        const QRectF r = TagPlateRect(selected->X, selected->K, selected->W);
        RedrawCandlesOver(f, c, {r}, &pass);
        TagText(f, c, selected->L.Text, selected->X, selected->K, selected->L.Paint, selected->L.Runs, false);
        out.LastSelectedTagRect = r;
    }
    if (hoveredClose) {
        const QPointF m(hoveredClose->left() + hoveredClose->width() / 2, hoveredK - 3.5);
        c.FillRoundRect(QRectF(m.x() - 6.5, m.y() - 6.5, 13, 13), 2, ChartPaint::Fill(f.Paints.P().Down, true));
        ChartPaint white = ChartPaint::Stroke(0xFFFFFFFF, 1.5f, true);
        white.Cap = Qt::RoundCap;
        c.Line(m.x() - 3, m.y() - 3, m.x() + 3, m.y() + 3, white);
        c.Line(m.x() + 3, m.y() - 3, m.x() - 3, m.y() + 3, white);
        out.LastCrossHover = true;
    }
    // The expanded panel: a hovered summary, else a hovered label of two rows or more.
    if (hover) {
        const auto inside = [&](const QRectF& r) {
            return hover->x() >= r.left() && hover->x() < r.right() && hover->y() >= r.top() && hover->y() < r.bottom();
        };
        for (const auto& [rect, rowsOf] : summaryRows)
            if (inside(rect)) {
                pass.Panel = DynamicPass::Expanded{rect, rowsOf, std::nullopt};
                break;
            }
        if (!pass.Panel)
            for (const auto& b : boxes) {
                const FrameLabel& l = labels[b.Index];
                if (l.Rows.size() >= 2 && inside(b.Box)) {
                    out.ExpandedPositionGroup = groupKeys[b.Index];
                    pass.Panel = DynamicPass::Expanded{b.Box, l.Rows, l.RowRuns};
                    break;
                }
            }
    }
    labels.clear();
}

void LabelPlacer::ExpandedPanel(ChartFrame& f, ChartCanvas& c, DynamicPass& pass) {
    f.Out.LastExpandedPanel.reset();
    if (!pass.Panel || pass.Panel->Rows.isEmpty())
        return;
    const auto& p = f.Paints;
    const auto& e = *pass.Panel;
    qreal widest = 0;
    for (const auto& r : e.Rows)
        widest = std::max(widest, c.TextWidth(r.first, p.LblTxt));
    const qreal width = std::max(e.Box.width(), widest + 22);
    const qreal height = e.Rows.size() * 16.0 + 6;
    const QRectF clip = c.ClipBounds();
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
        if (!row.first.startsWith(u'…'))
            c.FillRect(QRectF(left + 4, rowTop + 4, 4, 8), row.second ? p.TagFillUp : p.TagFillDown);
        std::optional<QList<LabelRun>> runs;
        if (e.RowRuns && e.RowRuns->size() == e.Rows.size())
            runs = e.RowRuns->at(i);
        TagText(f, c, row.first, float(left + 14), float(rowTop + 11.5), text, runs, false);
    }
}

}  // namespace ondel::chartui
