#pragma once

#include "shared/charting/ChartLabelHit.h"
#include "shared/charting/LabelRun.h"
#include "shared/charting/PositionGrouping.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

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
    QList<std::pair<QString, bool>> Rows;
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
    // The candles other than the last painted again under label plates: first and last index (none while
    // From > To). The last candle, which moves with every tick, goes to LastCandleHole when one is set.
    int CandlesFrom = 1 << 30, CandlesTo = -1;
    std::function<void(const QRectF&)> LastCandleHole;

    void Add(FrameLabel l) {
        if (l.Rows.isEmpty())
            l.Rows = {{l.Text, false}};
        Labels.append(std::move(l));
    }
};

// Places the frame's trading labels: off-range ones become edge markers or summaries, the rest are stacked
// without overlap against the price axis, on plates or with a halo, the selected tag last; publishes their
// hit records, and paints the expanded group panel as the frame's last step.
class LabelPlacer {
public:
    static constexpr float Gap = 12;
    static constexpr quint32 LegButtonTp = 0xFF2962FF;
    static constexpr quint32 LegButtonSl = 0xFFE53935;

    static void Flush(ChartFrame& f, ChartCanvas& c, DynamicPass& pass);
    static QRectF TagPlateRect(float x, float k, float l) { return QRectF(QPointF(x - 3, k - 11.5), QPointF(x + l + 3, k + 3.5)); }
    static void TagPlate(const ChartFrame& f, ChartCanvas& c, float x, float k, float l, const ChartPaint& paint);
    // The last candle painted again inside `plate`.
    static void LastCandleUnder(const ChartFrame& f, ChartCanvas& c, const QRectF& plate);
    static void RedrawCandlesOver(const ChartFrame& f, ChartCanvas& c, const QList<QRectF>& rects, DynamicPass* pass = nullptr);
    static void TagText(const ChartFrame& f, ChartCanvas& c, const QString& text, float x, float k,
                        const ChartPaint& paint, const std::optional<QList<charting::LabelRun>>& runs, bool halo);
    static const ChartPaint& RunPaint(const ChartFrame& f, const charting::LabelRun& run);
    static qreal RunsWidth(const ChartFrame& f, ChartCanvas& c, const QList<charting::LabelRun>& runs);
    static void ExpandedPanel(ChartFrame& f, ChartCanvas& c, DynamicPass& pass);
};

}  // namespace ondel::chartui
