/*
 * Stands in for a chart by recording what is pushed to it, so a test can read the public fields
 * afterwards. A pushed value overwrites the one before it, while the counters and the reconcile
 * list keep growing until the test resets them. SetSeries and ApplyTick run real charting code, on
 * the model and on the held series, so their results are computed, not canned.
 */
#pragma once

#include "shared/charting/CandleChartControl.h"

#include <QStringList>

namespace ondel::test {

// A chart that paints nothing: it keeps what the service hands it and counts the repaints asked for.
class RecordingChartControl : public charting::CandleChartControl {
public:
    charting::ChartModel& Model() override { return model; }
    // The series is dereferenced for the load, so s must not be null; a series is dropped through
    // ClearSeries instead. The load reads the field because s has been moved from.
    void SetSeries(SeriesPtr s, int digits) override {
        series = std::move(s);
        model.LoadSeries(*series, digits);
        ++setSeries;
    }
    // The model and the setSeries count stay as they were, so neither tells whether a series is
    // still held.
    void ClearSeries() override {
        series.reset();
        gapMs = 0;
        gapText.clear();
    }
    SeriesPtr Series() const override { return series; }
    // Returns the series' own verdict on the tick; with no series there is nothing to update and
    // the tick counts as ignored.
    charting::CandleSeries::TickEffect ApplyTick(double price, qint64 candleMs, const api::PriceTickEvent* tick) override {
        return series ? series->ApplyTick(price, candleMs, tick) : charting::CandleSeries::TickEffect::Ignored;
    }
    void ApplyReconcile(charting::CandleSeries::ReconcileEffect effect) override { reconciles.append(effect); }
    void SetHistoryGap(qint64 ms, const QString& text) override {
        gapMs = ms;
        gapText = text;
    }
    void SetPosition(PositionPtr p) override { position = std::move(p); }
    PositionPtr Position() const override { return position; }
    void SetOtherPositions(PositionListPtr list) override { others = std::move(list); }
    PositionListPtr OtherPositions() const override { return others; }
    void SetPendingOrders(QList<charting::PendingOverlay> orders) override { pending = std::move(orders); }
    void SetAlertMarkers(AlertListPtr markers) override { alerts = std::move(markers); }
    AlertListPtr AlertMarkers() const override { return alerts; }
    void SetTradeMarker(TradeMarkerPtr marker) override { trade = std::move(marker); }
    TradeMarkerPtr TradeMarker() const override { return trade; }
    // The count shows a repeated push of an equal list, which the stored value alone would hide.
    void SetTradeHistory(QList<charting::TradeHistoryMark> marks) override {
        history = std::move(marks);
        ++historyPushes;
    }
    void SetTradeHistoryCurrency(const QString& currency) override { historyCurrency = currency; }
    bool IsDraggingLine() const override { return dragging; }
    void MarkDirty() override { ++dirty; }
    void MarkTickOnly() override { ++tickOnly; }
    void ApplyRightMargin() override { ++rightMargins; }
    // Nothing is merged into the series. An absent page (nullopt) stays distinct from an empty
    // one.
    void AddOlderBars(SeriesPtr s, std::optional<QList<api::CandleRow>> rows) override {
        olderFor = std::move(s);
        older = std::move(rows);
        ++olderPages;
    }
    void RevealTradeMarker() override { ++reveals; }
    // Stored in the model, so code reading Model() sees the same list.
    void SetDrawings(charting::DrawingListPtr d) override {
        model.Drawings = std::move(d);
        ++drawingBinds;
    }
    void DrawingsReplaced() override { ++drawingReplacements; }
    void SetDefaults(charting::DrawingDefaultsPtr d) override { defaults = std::move(d); }

    charting::ChartModel model;
    SeriesPtr series;
    qint64 gapMs = 0;
    QString gapText;
    int setSeries = 0;
    QList<charting::CandleSeries::ReconcileEffect> reconciles;
    PositionPtr position;
    PositionListPtr others;
    QList<charting::PendingOverlay> pending;
    AlertListPtr alerts;
    TradeMarkerPtr trade;
    QList<charting::TradeHistoryMark> history;
    int historyPushes = 0;
    QString historyCurrency;
    // No method here changes it; a test sets it to act out a drag.
    bool dragging = false;
    charting::DrawingDefaultsPtr defaults;
    int drawingBinds = 0, drawingReplacements = 0;
    int dirty = 0, tickOnly = 0, rightMargins = 0, reveals = 0, olderPages = 0;
    SeriesPtr olderFor;
    std::optional<QList<api::CandleRow>> older;
};

}  // namespace ondel::test
