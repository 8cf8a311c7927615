#pragma once

#include "shared/api/PriceTickEvent.h"
#include "shared/api/records/CandleRow.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/ChartModel.h"
#include "shared/charting/PositionOverlay.h"
#include "shared/charting/TradeMarker.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace ondel::charting {

// What the terminal service drives of one candle chart: the series it shows, the live ticks, the overlays of
// the account's trading state and the repaint requests. The chart view implements it; the service never
// paints. Overlay inputs are handed over as shared objects, so that the service can tell whether the chart
// still holds what it gave it and patch live values in place.
class CandleChartControl : public QObject {
    Q_OBJECT
public:
    using SeriesPtr = std::shared_ptr<CandleSeries>;
    using PositionPtr = std::shared_ptr<PositionOverlay>;
    using PositionListPtr = std::shared_ptr<QList<PositionOverlay>>;
    using AlertListPtr = std::shared_ptr<const QList<AlertMarker>>;
    using TradeMarkerPtr = std::shared_ptr<const charting::TradeMarker>;

    explicit CandleChartControl(QObject* parent = nullptr) : QObject(parent) {}

    virtual ChartModel& Model() = 0;

    // Shows a new series, follows the latest bar and repaints fully.
    virtual void SetSeries(SeriesPtr series, int digits) = 0;
    // Shows an empty series and clears the history gap.
    virtual void ClearSeries() = 0;
    virtual SeriesPtr Series() const = 0;
    virtual CandleSeries::TickEffect ApplyTick(double price, qint64 candleMs, const api::PriceTickEvent* tick) = 0;
    virtual void ApplyReconcile(CandleSeries::ReconcileEffect effect) = 0;
    // Shows (ms > 0) or clears the note of missing history.
    virtual void SetHistoryGap(qint64 ms, const QString& text) = 0;

    virtual void SetPosition(PositionPtr position) = 0;
    virtual PositionPtr Position() const = 0;
    virtual void SetOtherPositions(PositionListPtr others) = 0;
    virtual PositionListPtr OtherPositions() const = 0;
    // The others first: setting the primary repaints, with both in place.
    void SetPositions(PositionPtr primary, PositionListPtr others) {
        SetOtherPositions(std::move(others));
        SetPosition(std::move(primary));
    }
    virtual void SetPendingOrders(QList<PendingOverlay> orders) = 0;
    virtual void SetAlertMarkers(AlertListPtr markers) = 0;
    virtual AlertListPtr AlertMarkers() const = 0;
    virtual void SetTradeMarker(TradeMarkerPtr marker) = 0;
    virtual TradeMarkerPtr TradeMarker() const = 0;
    virtual void SetTradeHistory(QList<TradeHistoryMark> marks) = 0;
    virtual void SetTradeHistoryCurrency(const QString& currency) = 0;
    // A stop-loss or take-profit line is being dragged: overlays are rebuilt rather than patched.
    virtual bool IsDraggingLine() const = 0;

    // Full repaint; light repaint of the live parts and overlays only.
    virtual void MarkDirty() = 0;
    virtual void MarkTickOnly() = 0;
    virtual void ApplyRightMargin() = 0;
    // An older page for the series; ignored when the chart shows another one. None leaves it free to ask again.
    virtual void AddOlderBars(SeriesPtr series, std::optional<QList<api::CandleRow>> rows) = 0;
    virtual void RevealTradeMarker() = 0;

    // The drawings the chart shows and edits: the document's list of its symbol, shared and edited in place,
    // and the document's tool defaults.
    virtual void SetDrawings(DrawingListPtr drawings) = 0;
    // The list's content was replaced from outside the chart (server copy, another chart's edit).
    virtual void DrawingsReplaced() = 0;
    virtual void SetDefaults(DrawingDefaultsPtr defaults) = 0;

    // Day levels (0 hides a line) and the closed-market flag.
    double PrevDayHigh = 0;
    double PrevDayLow = 0;
    bool MarketClosed = false;

signals:
    // The user scrolled to the left edge: candles before beforeMs are wanted.
    void OlderBarsNeeded(std::shared_ptr<ondel::charting::CandleSeries> series, qint64 beforeMs);
    // The user added, moved, restyled or removed a drawing.
    void DrawingsChanged();
};

}  // namespace ondel::charting
