#pragma once

#include "shared/charting/Candle.h"
#include "shared/charting/ChartCanvasOptions.h"
#include "shared/charting/ChartLineInteraction.h"
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartFrame.h"
#include "shared_ui/charting/LabelPlacer.h"

#include <memory>
#include <vector>

namespace ondel::chartui {

// The position lines, pending orders and their placed labels of the last recorded pass, with everything they
// were made from but the positions' live P/L: a pass from the same inputs (a tick that moves only the live price
// and the P/L) plays their calls again, and makes anew only those of the position tags, whose texts carry the P/L.
struct DynamicTradingCache {
    struct Key {
        std::optional<charting::PositionOverlay> Position;   // live P/L left out
        QList<charting::PositionOverlay> OtherPositions;
        QList<charting::PendingOverlay> PendingOrders;
        charting::DragHandle Dragging = charting::DragHandle::None;
        QString DraggingPositionId;
        double DragPreviewPrice = 0;
        std::optional<charting::ChartLineInteraction::Line> Hovered, Selected, LineDragging;
        bool PnlAlways = false;
        QString HoverPendingLabelId;
        std::optional<charting::ChartLineInteraction::Line> HoverLegLabel;
        bool PendingCancelOffered = false, LegRemoveOffered = false, TagsOffered = false, Compact = false;
        bool HasLegPreview = false;
        QString LegPreviewId;
        bool LegPreviewStop = false;
        double LegPreviewPrice = 0;
        std::optional<QPointF> Hover;
        float TopLeftInset = 0;
        QRectF TopRightLegend;
        const void* Palette = nullptr;
        QString Face, TagFace;
        QStringList Visual;   // the settings' texts the labels and candles are painted with
        bool VisualPnlAlways = false;
        charting::ChartCanvasOptions Canvas;
        float W = 0, H = 0, MainH = 0;
        qreal Dpr = 0;
        double Hi = 0, Lo = 0, LeftGlobal = 0, Pitch = 0;
        int Bars = 0;
        bool operator==(const Key&) const = default;
    };
    bool Valid = false;
    Key Made;
    KeptTradingRuns Runs;
    KeptTradingLabels Labels;
    bool PnlAlways = false;   // the answer's, as the lines set it
    // The order axis plates of the last pass, with the key they were made under: the rows they want, their texts,
    // colours and sprite keys (only where they are placed depends on the live price).
    struct AxisPlates {
        bool Valid = false;
        Key Made;
        QList<float> Wanted;
        QList<int> Order;   // the plates in the order their layout places them
        QList<QString> Texts;
        QList<quint32> Colors;
        QList<quint64> Sprites;
    };
    AxisPlates Plates;

    static Key KeyOf(const ChartFrame& f);
};

// Where the price axis's plates stand in a frame: the last price's, the ask's, the countdown and the orders' (in the
// order their plates were made; infinity for one not shown), laid out as one column in price order.
struct AxisColumn {
    float Last = 0;
    std::optional<float> Ask;
    std::optional<float> Countdown;
    QList<float> Orders;
};

// Everything that changes from tick to tick, painted over the retained layers: the live bar, the axis
// plates of orders and positions, last-price and ask plates, the countdown, the history gap, previous-day
// lines, the live drawings, markers, position and pending-order lines, and the placed labels.
class DynamicPainter {
public:
    // `cache` (one per chart) lets a pass that only records reuse the trading lines and labels of the last one.
    static void Paint(ChartFrame& f, ChartCanvas& c, DynamicTradingCache* cache = nullptr);
    // Each of these adds to `under` the rectangles of the plot it painted (the drawings go over them again).
    static void LiveBar(const ChartFrame& f, ChartCanvas& c, QList<QRectF>* under = nullptr);
    // `column` as OrderAxisPlates laid it; laid here when none is given.
    static void PricePlates(ChartFrame& f, ChartCanvas& c, QList<QRectF>* under = nullptr,
                            const AxisColumn* column = nullptr);
    // The drawings layer's pixels laid again over what the pass painted in `under` before it: the drawings are
    // painted after the live bar, the price lines and the history gap.
    static void DrawingsOver(const ChartFrame& f, ChartCanvas& c, const QList<QRectF>& under);
    // With `cache` and the pass's `key`, the plates made under the same key are taken from the cache.
    // `laid`, when given, gets the column the plates were placed in.
    static void OrderAxisPlates(ChartFrame& f, ChartCanvas& c, DynamicTradingCache* cache = nullptr,
                                const DynamicTradingCache::Key* key = nullptr, AxisColumn* laid = nullptr);
    // The column of the frame's price plates with the orders' plates wanting the rows `wanted` (placed in
    // `order`, AxisPlateLayout::Order of them); a plate whose own row is off the plot is left out.
    static AxisColumn LayAxisColumn(const ChartFrame& f, const QList<float>& wanted, const QList<int>& order);
    static void HistoryGap(const ChartFrame& f, ChartCanvas& c, QList<QRectF>* under = nullptr);
    static void PdhPdl(const ChartFrame& f, ChartCanvas& c);
    static void PendingOrders(ChartFrame& f, ChartCanvas& c, DynamicPass& pass);
    // The paint of a line by its state: selected, else highlighted, else normal.
    static const ChartPaint& LinePaint(const ChartFrame& f, const charting::ChartLineInteraction::Line& line,
                                       const ChartPaint& normal, const ChartPaint& hi, const ChartPaint& sel);
    // The countdown's text ("Market closed" while closed).
    static QString CountdownText(const ChartFrame& f);
    static QString CountdownText(bool marketClosed, qint64 nowMs, const QString& tf, qint64 gridOffsetMs);
};

}  // namespace ondel::chartui
