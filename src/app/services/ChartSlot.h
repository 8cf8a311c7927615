#pragma once

#include "shared/api/records/PositionInfo.h"
#include "shared/charting/CandleChartControl.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <stop_token>

namespace ondel::app {

class ChartGridCellViewModel;
struct OverlayCache;

// One chart the window shows: its control, its candles and what the feed keeps about it between loads and ticks.
struct ChartSlot {
    int Index = -1;                               // -1 single, -2 correlated, 0..3 grid cells
    QPointer<charting::CandleChartControl> Chart;
    QPointer<ChartGridCellViewModel> Cell;
    charting::CandleChartControl::SeriesPtr Series;
    QString Symbol = QStringLiteral("XAUUSD");
    QString Tf = QStringLiteral("H1");
    int Digits = 2;
    double DayOpen = 0, DayHigh = 0, DayLow = 0;
    std::optional<api::PositionInfo> Position;
    std::shared_ptr<OverlayCache> Ov;
    int LoadGeneration = 0;                       // UI thread only; an answer of an older load is dropped
    std::shared_ptr<std::stop_source> Reconcile;
    int ReconcileLimit = 0;
    std::shared_ptr<std::stop_source> HistoryRetry;

    bool IsGrid() const { return Index >= 0; }
    // The symbol in capitals, made again only when the symbol changed: every tick compares against it.
    const QString& UpperSymbol() const {
        if (_upperOf.constData() != Symbol.constData() || _upperOf.size() != Symbol.size()) {
            _upperOf = Symbol;
            _upper = Symbol.toUpper();
        }
        return _upper;
    }
    bool Loaded() const { return Series != nullptr; }
    // The key of per-chart stores: the single and the correlated chart share "single".
    QString Key() const { return Index < 0 ? QStringLiteral("single") : QStringLiteral("g%1").arg(Index); }

private:
    mutable QString _upperOf;  // holds the symbol's text, so that it cannot change unseen
    mutable QString _upper;
};

}  // namespace ondel::app
