#pragma once

#include "app/services/ChartDrawings.h"
#include "app/services/ChartGrid.h"
#include "app/services/ChartOverlays.h"
#include "app/services/ChartSlot.h"
#include "app/services/ChartVisuals.h"
#include "app/services/ServiceConcern.h"

#include "shared/api/records/CandleRow.h"
#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/charting/CandleAnswerRule.h"
#include "shared/charting/CandleChartControl.h"
#include "shared/client/ShellCache.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace ondel::app {

using charting::CandleChartControl;
class ChartPanelViewModel;

// Chart slots and symbol selection, candle history, reconcile and live ticks; the grid and correlated charts,
// overlays, visual settings and drawings are its parts, which it owns and speaks for.
// Every chart the window shows is one slot; every feed that must reach all charts walks AllSlots().
class ChartFeed : public QObject, public ServiceConcern {
    Q_OBJECT
public:
    using SeriesPtr = CandleChartControl::SeriesPtr;
    using Verdict = charting::CandleAnswerRule::Verdict;

    static constexpr int HistoryRetryMs = 15000;
    static inline const QString HistoryUnavailableRetrying = QStringLiteral("History unavailable, retrying");
    static constexpr int CacheRows = 500;

    using ChartSlot = app::ChartSlot;

    ChartFeed(ServiceState& state, MarketDataService& service);
    ~ChartFeed() override;

    // -- slots and selection
    ChartSlot* AttachChart(CandleChartControl* chart);
    ChartSlot* SingleSlot() const { return _single.get(); }
    ChartSlot* GridSlot(int index) const { return _grid->GridSlot(index); }
    ChartSlot* CorrSlot() const { return _grid->CorrSlot(); }
    // A new slot of a chart, hooked to its older-candle requests and, when single or correlated, to its drawing edits.
    std::unique_ptr<ChartSlot> MakeSlot(int index, CandleChartControl* chart, ChartGridCellViewModel* cell);
    // The slot drops its candles and its chart shows none.
    void ClearChartSeries(ChartSlot* slot);
    // Single, correlated (only while open), then the attached grid cells.
    QList<ChartSlot*> AllSlots() const;
    struct ChartTarget {
        CandleChartControl* Chart = nullptr;
        QString Symbol;
        QString SlotKey;
    };
    QList<ChartTarget> ChartTargets() const;
    // In grid mode the focused cell's slot, else the single chart's; none before a chart is attached.
    ChartSlot* ActiveSlot() const;
    QString ChartSymbol() const;
    QString ChartTf() const;
    int ChartDigits() const;
    // The first selected market-watch row's symbol, else ChartSymbol.
    QString FocusSymbol() const;
    QCoro::Task<void> SelectChartAsync(QString symbol, QString tf, std::stop_token ct = {});
    QCoro::Task<void> SelectCellAsync(int index, std::optional<QString> symbol, std::optional<QString> tf,
                                      std::stop_token ct = {});
    QCoro::Task<void> SelectSlotAsync(ChartSlot* slot, QString symbol, QString tf, std::stop_token ct = {});
    QCoro::Task<void> SelectSlotCoreAsync(ChartSlot* slot, QString symbol, QString tf, std::stop_token ct = {});
    // The trader picked a symbol (market watch, ticket, command bar). False when the account does not list it.
    bool SelectSymbol(const QString& symbol);
    // The active chart changed: the selected market-watch row, the chart texts and the ticket follow it.
    void OnActiveChanged();

    static QString ChartKey(const QString& symbol, const QString& tf) { return symbol + QLatin1Char('|') + tf; }
    void RememberChart(const QString& symbol, const QString& tf, int digits, const QList<api::CandleRow>& rows);
    void RememberChart(const SeriesPtr& series, int digits);
    // The newest candles of a loaded series as the shell cache keeps them; none without candles.
    static std::optional<client::CachedChart> CachedChartOf(const SeriesPtr& series, int digits);
    // A cached chart shown in a chart control, with this window's visual settings (the last-known shell).
    void ShowCachedCandles(CandleChartControl& chart, const client::CachedChart& cached);

    // -- candle history judging and retry
    qint64 CandleReferenceMs(const QString& symbol, const QString& tf, const SeriesPtr& series) const;
    Verdict JudgeCandles(const QString& symbol, const QString& tf, const api::ApiResult<QList<api::CandleRow>>& answer,
                         const SeriesPtr& series);
    QString HistoryGapText(qint64 ms) const;
    void ScheduleHistoryRetry(ChartSlot* slot, const QString& symbol, const QString& tf, int delayMs);
    void HookOlderBars(CandleChartControl* chart);
    // Where refusals of candle answers are written; the raw error log when unset.
    void SetStreamLog(std::function<void(const QString&)> sink) { _streamLog = std::move(sink); }

    // -- candle reconcile
    void ScheduleReconcile(ChartSlot* slot, int delayMs, int candles);
    void ReconcileAfterReconnect();
    // Bid and ask lines of the slot's chart from the symbol's latest quote.
    void SeedChartQuote(ChartSlot* slot);
    // A grid cell's price and day range texts from the latest quote and the slot's day levels; the panel's header
    // too when the slot is the active one.
    void RefreshSlotHeader(ChartSlot* slot);
    // The chart panel's header from the active chart's newest candles and its day open.
    void RefreshChartHeader();
    // The header's day change: "−0.00050 −0.05%" (true minus signs); empty without a day open.
    static std::pair<QString, bool> DayChangeText(double close, double dayOpen, int digits);
    void CancelPending();
    // One live tick into every chart of its symbol; a new bar schedules a reconcile.
    void OnTick(const api::PriceTickEvent& tick);

    // -- grid
    void AttachGridCells(const QList<std::pair<CandleChartControl*, ChartGridCellViewModel*>>& cells) {
        _grid->AttachGridCells(cells);
    }
    // Every symbol the account lists, in its order, for the cells' symbol search.
    void OfferGridSymbols() { _grid->OfferGridSymbols(); }
    QStringList ReconcileGridDefaults() { return _grid->ReconcileGridDefaults(); }
    QStringList ResetGridSymbols() { return _grid->ResetGridSymbols(); }
    bool IsGridMode() const { return _grid->IsGridMode(); }
    void SetGridMode(bool grid) { _grid->SetGridMode(grid); }
    int FocusedCell() const { return _grid->FocusedCell(); }
    void FocusCell(int index) { _grid->FocusCell(index); }
    QCoro::Task<void> MaximizeCellAsync(int index) { return _grid->MaximizeCellAsync(index); }
    bool RestoreFromMaximize() { return _grid->RestoreFromMaximize(); }

    // -- correlated chart
    ChartSlot* AttachCorrelatedChart(CandleChartControl* chart) { return _grid->AttachCorrelatedChart(chart); }
    bool CorrOpen() const { return _grid->CorrOpen(); }
    QString CorrText() const { return _grid->CorrText(); }
    QString CorrSymbol() const { return _grid->CorrSymbol(); }
    QCoro::Task<std::optional<QString>> ToggleCorrelatedAsync() { return _grid->ToggleCorrelatedAsync(); }
    QCoro::Task<std::optional<QString>> OpenCorrelatedAsync() { return _grid->OpenCorrelatedAsync(); }
    void CloseCorrelated() { _grid->CloseCorrelated(); }
    QCoro::Task<std::optional<QString>> SetCorrelatedSymbolAsync(QString symbol) {
        return _grid->SetCorrelatedSymbolAsync(std::move(symbol));
    }
    QStringList CorrSymbolChoices() const { return _grid->CorrSymbolChoices(); }

    // -- trading overlays
    void BindPositions() { _overlays->BindPositions(); }
    void PushPendingOverlay(ChartSlot* slot) { _overlays->PushPendingOverlay(slot); }
    void PushTradeHistoryAll() { _overlays->PushTradeHistoryAll(); }
    // The position and pending-order overlays of every slot again, after repricing.
    void PushAllOverlays() { _overlays->PushAllOverlays(); }
    // The symbol's stop level in points; 0 when the symbol is not listed.
    int StopLevelFor(const QString& symbol) const { return _overlays->StopLevelFor(symbol); }
    QCoro::Task<void> ShowTradeOnChartAsync(api::HistoryRow row, std::optional<api::HistoryClose> close) {
        return _overlays->ShowTradeOnChartAsync(std::move(row), std::move(close));
    }
    void ClearTradeOnChart() { _overlays->ClearTradeOnChart(); }
    std::optional<charting::TradeMarker> ShownTrade() const { return _overlays->ShownTrade(); }
    // The triggered-alert markers every chart shows; the alerts feed replaces the list.
    void SetAlertMarkers(QList<charting::AlertMarker> markers) { _overlays->SetAlertMarkers(std::move(markers)); }

    // Each loaded chart slot and the digits its series was built with.
    struct SlotDigits {
        int Slot = 0;
        int Digits = 0;
    };
    QList<SlotDigits> LoadedSlotDigits() const;
    // After the symbol terms were read again: slots whose symbol's digits changed reload, the rest get their
    // overlays pushed again, and the chart header is redrawn.
    void AfterTermsChange(const QList<SlotDigits>& before);

    // -- visual settings
    const charting::ChartVisualSettings& Visual() const { return _visuals->Visual(); }
    charting::ChartSettingsSync& ChartSync() { return _visuals->ChartSync(); }
    void ApplyVisual(const charting::ChartVisualSettings& settings) { _visuals->ApplyVisual(settings); }
    void PreviewVisual(const charting::ChartVisualSettings& settings) { _visuals->PreviewVisual(settings); }
    void EndVisualPreview() { _visuals->EndVisualPreview(); }
    QCoro::Task<std::optional<QString>> SaveVisualAsync(charting::ChartVisualSettings edited) {
        return _visuals->SaveVisualAsync(std::move(edited));
    }
    void AdoptSavedVisual(const charting::ChartVisualSettings& edited) { _visuals->AdoptSavedVisual(edited); }
    // Writes the canvas into the terminal settings, where the charts take it from.
    void KeepCanvas(const charting::ChartCanvasOptions& canvas) { _visuals->KeepCanvas(canvas); }
    QCoro::Task<std::pair<QString, bool>> SaveAccountPrefsAsync(charting::ChartVisualSettings edited,
                                                                std::stop_token ct = {}) {
        return _visuals->SaveAccountPrefsAsync(std::move(edited), std::move(ct));
    }
    QCoro::Task<std::pair<QString, bool>> SetOneClickAsync(bool on, std::stop_token ct = {}) {
        return _visuals->SetOneClickAsync(on, std::move(ct));
    }
    QCoro::Task<void> SetSessionsAsync(bool show, std::stop_token ct = {}) {
        return _visuals->SetSessionsAsync(show, std::move(ct));
    }
    QCoro::Task<void> SetGridAsync(bool on, std::stop_token ct = {}) { return _visuals->SetGridAsync(on, std::move(ct)); }
    bool OneClick() const { return _visuals->OneClick(); }
    bool ShowSessions() const { return _visuals->ShowSessions(); }
    // The sessions chip: a change by the trader saves the session map, one made by the service does not.
    void SetShowSessions(bool show) { _visuals->SetShowSessions(show); }

    // -- drawings
    charting::DrawingsStore& Drawings() { return _drawings->Store(); }
    // The grid cells show the drawings of their symbols again.
    void RefreshGridDrawings() { _drawings->RefreshGridDrawings(); }
    // A tool's default style changed on a chart: the drawings file is saved and the defaults are pushed.
    void NoteDefaultsChanged() { _drawings->NoteDefaultsChanged(); }
    // The account's drawings document replaces the previous one; every symbol is pulled again once.
    void UseChartAccount(const QString& host, const QString& account) { _drawings->UseChartAccount(host, account); }
    bool DrawingsPulled(const QString& symbol) const { return _drawings->DrawingsPulled(symbol); }

signals:
    void ChartSlotBound(ondel::charting::CandleChartControl* chart, const QString& symbol, const QString& slotKey);
    void CorrChanged();
    void TradeShownChanged();
    void VisualApplied(const ondel::charting::ChartVisualSettings& visual);
    void VisualPreviewed(const ondel::charting::ChartVisualSettings& visual);
    void GridModeChanged();
    void ActiveChartChanged();
    void OneClickChanged();
    void ShowSessionsChanged();

private:
    ChartPanelViewModel* Panel() const;
    void SetChartStatus(ChartSlot* slot, bool isActive, const QString& text);
    void StreamLog(const QString& line) const;
    QCoro::Task<void> RunReconcileAsync(ChartSlot* slot, std::shared_ptr<std::stop_source> source, int delayMs,
                                        int candles, int gen, SeriesPtr series);
    QCoro::Task<void> RunHistoryRetryAsync(ChartSlot* slot, std::shared_ptr<std::stop_source> source, QString symbol,
                                           QString tf, int delayMs, int gen);
    QCoro::Task<void> FetchOlderAsync(QPointer<CandleChartControl> chart, SeriesPtr series, qint64 beforeMs);

    std::unique_ptr<ChartSlot> _single;
    std::function<void(const QString&)> _streamLog;

    std::unique_ptr<ChartGrid> _grid;
    std::unique_ptr<ChartOverlays> _overlays;
    std::unique_ptr<ChartVisuals> _visuals;
    std::unique_ptr<ChartDrawings> _drawings;

    // Last ticks replaced since they were last handed to the buffer, which frees them on the stream thread.
    static constexpr size_t SpentTicksBatch = 64;
    std::vector<api::PriceTickEvent> _spentTicks;

    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
