#pragma once

#include "shared/charting/ChartLabelHit.h"
#include "shared/charting/EdgeMarkers.h"
#include "shared/charting/LabelRun.h"
#include "shared/charting/PositionGrouping.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"
#include "shared_ui/charting/ChartFrameOutput.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ondel::chartui {

// One trading label of a frame, handed in by the position lines and pending orders and placed together.
struct FrameLabel {
    float Y = 0;   // wanted row: the row of its price, maybe outside the plot
    QString Text;
    ChartPaint Paint;
    int Group = -1;
    QString Kind;   // "BUY"/"SELL" (position tag), "PREVIEW", "SL", "TP", "DRAG", or a pending order's side and type
    double Price = 0;
    int Digits = 0;
    int Count = 1;
    QList<std::pair<QString, bool>> Rows;   // its expanded panel's rows, shown under the pointer from two on
    std::optional<charting::ChartLabelTarget> Target;
    std::optional<QList<charting::LabelRun>> Runs;
    std::optional<QList<QList<charting::LabelRun>>> RowRuns;
};

// A text the label placement draws in its halo and colour passes.
struct LabelText {
    QString Text;
    ChartPaint Paint;
    std::optional<QList<charting::LabelRun>> Runs;
    float X = 0;
    float K = 0;   // baseline
    bool Halo = false;
};

// The runs of calls of a trading pass that do not change while only the positions' live P/L moves, kept as
// segments, so that such a pass plays them again between the calls it makes anew.
class KeptTradingRuns {
public:
    void Reset() { _used = 0; _blocks.clear(); }
    // Recording (on a canvas that can segment): opens a block, closes it.
    void Begin(ChartCanvas& c);
    void End(ChartCanvas& c);
    // Plays block `k` again on a recording canvas; false (nothing done) when it cannot be played.
    bool Play(ChartCanvas& c, int k) const;
    int Count() const { return int(_blocks.size()); }

private:
    ChartCanvas::Segment& NextPart();
    std::vector<std::unique_ptr<ChartCanvas::Segment>> _parts;
    size_t _used = 0;
    std::vector<int> _blocks;   // each block's part
};

// What the label placement found for the labels other than the position tags (whose texts carry the live P/L)
// in the last recorded pass, and where it put the tags: a pass from the same inputs but for P/L places only the
// tags again and takes the rest from here.
struct KeptTradingLabels {
    bool Splittable = false;   // the tags came first and nothing else depends on them
    bool Empty = false;        // the pass had no label
    QList<float> TagWanted;    // the tags' wanted rows
    float Top = 0, BandHi = 0, StackHi = 0;   // the stacking band, which the other labels' edge markers move
    QList<charting::EdgeMarkers::Placed> TagPlaced;
    QList<FrameLabel> Others;  // the labels after the tags
    QList<charting::ChartLabelHit> OtherHits, SummaryHits;
    QList<ChartFrameOutput::LeftLabel> OtherLeft;
    QList<ChartFrameOutput::EdgeMarkerShown> OtherEdges;
    QList<ChartFrameOutput::EdgeSummaryShown> Summaries;
    QList<charting::EdgeMarkers::Summary> SummaryLayout;
    QList<QRectF> SummaryPlates;
    QList<std::pair<int, QRectF>> OtherBoxes;   // label index, box
    std::optional<QRectF> OtherHoveredClose;
    float OtherHoveredK = 0;
};

// The per-frame state of the dynamic pass that its painters share.
struct DynamicPass {
    QList<FrameLabel> Labels;
    QList<charting::PositionGrouping::Group> Groups;
    bool HasGroups = false;
    struct Expanded {
        QRectF Box;
        QList<std::pair<QString, bool>> Rows;
        std::optional<QList<QList<charting::LabelRun>>> RowRuns;
    };
    std::optional<Expanded> Panel;
    // The position tags: the first TagCount labels.
    int TagCount = 0;
    // Where the calls that do not depend on the live P/L are kept (none: all are made live), and whether this
    // pass plays them from there, with the labels other than the tags taken from KeptLabels.
    KeptTradingRuns* Kept = nullptr;
    KeptTradingLabels* KeptLabels = nullptr;
    bool Replaying = false;
    int NextBlock = 0;

    void Add(FrameLabel l) { Labels.append(std::move(l)); }
};

// Places the frame's trading labels: off-range ones become edge markers or summaries, the rest are stacked
// without overlap against the price axis, on plates or with a halo, the selected tag last; publishes their
// hit records, and paints the expanded group panel as the frame's last step.
class LabelPlacer {
public:
    static constexpr float Gap = 12;
    static constexpr float TagGap = 19;   // a tag takes presses 19 px high
    static constexpr quint32 LegButtonTp = 0xFF2962FF;
    static constexpr quint32 LegButtonSl = 0xFFE53935;

    static void Flush(ChartFrame& f, ChartCanvas& c, DynamicPass& pass);
    static QRectF TagPlateRect(float x, float k, float l) { return QRectF(QPointF(x - 3, k - 11.5), QPointF(x + l + 3, k + 3.5)); }
    static void TagPlate(const ChartFrame& f, ChartCanvas& c, float x, float k, float l, const ChartPaint& paint);
    // Per tag text of the first `count` of `texts`, the first of its runs that shows its P/L (its runs' count when
    // none does), when the tags' values can be drawn after all their other runs and leave the pixels of drawing
    // each tag whole in turn: no value's ink comes near the other runs of a later tag. Empty when they cannot.
    static QList<qsizetype> TagValueRuns(const ChartFrame& f, ChartCanvas& c, const QList<LabelText>& texts, qsizetype count);
    // The runs [from, to) of a label's text (to < 0: to the end), each at its place in the whole text.
    static void TagText(const ChartFrame& f, ChartCanvas& c, const QString& text, float x, float k,
                        const ChartPaint& paint, const std::optional<QList<charting::LabelRun>>& runs, bool halo,
                        qsizetype from = 0, qsizetype to = -1);
    static const ChartPaint& RunPaint(const ChartFrame& f, const charting::LabelRun& run);
    static qreal RunsWidth(const ChartFrame& f, ChartCanvas& c, const QList<charting::LabelRun>& runs);
    static void ExpandedPanel(ChartFrame& f, ChartCanvas& c, DynamicPass& pass);
};

}  // namespace ondel::chartui
