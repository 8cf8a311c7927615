#pragma once

#include "app/services/ChartSlot.h"
#include "app/services/ServiceConcern.h"
#include "shared/api/records/CandleRow.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <utility>

namespace ondel::app {

class ChartFeed;

// The chart grid's four cells and the correlated chart beside the single one.
class ChartGrid : public ServiceConcern {
public:
    static constexpr int CorrCandidates = 24;

    ChartGrid(ServiceState& state, MarketDataService& service, ChartFeed& feed);

    ChartSlot* GridSlot(int index) const { return index >= 0 && index <= 3 ? _cells[size_t(index)].get() : nullptr; }
    ChartSlot* CorrSlot() const { return _corr.get(); }

    // -- grid
    void AttachGridCells(const QList<std::pair<charting::CandleChartControl*, ChartGridCellViewModel*>>& cells);
    // Every symbol the account lists, in its order, for the cells' symbol search.
    void OfferGridSymbols();
    QStringList ReconcileGridDefaults();
    QStringList ResetGridSymbols();
    // The cells' symbols and timeframes into the terminal settings.
    void SaveGridPrefs();
    bool IsGridMode() const { return _gridMode; }
    void SetGridMode(bool grid);
    int FocusedCell() const { return _focusedCell; }
    void FocusCell(int index);
    QCoro::Task<void> MaximizeCellAsync(int index);
    bool RestoreFromMaximize();

    // -- correlated chart
    ChartSlot* AttachCorrelatedChart(charting::CandleChartControl* chart);
    bool CorrOpen() const { return _corrOpen; }
    QString CorrText() const { return _corrText; }
    QString CorrSymbol() const { return _corr ? _corr->Symbol : QString(); }
    QCoro::Task<std::optional<QString>> ToggleCorrelatedAsync();
    QCoro::Task<std::optional<QString>> OpenCorrelatedAsync();
    // The single chart's symbol changed: the correlated chart picks its symbol again and stays closed until one
    // is found.
    QCoro::Task<std::optional<QString>> ReopenCorrelatedAsync();
    void CloseCorrelated();
    QCoro::Task<std::optional<QString>> SetCorrelatedSymbolAsync(QString symbol);
    QStringList CorrSymbolChoices() const;

private:
    // Each cell takes its symbol from the list; the cells shown in the grid load it.
    QStringList ApplyGridResult(const QStringList& symbols);
    QCoro::Task<std::optional<QList<api::CandleRow>>> DailyCandlesAsync(QString symbol);

    ChartFeed& _feed;
    std::array<std::unique_ptr<ChartSlot>, 4> _cells;
    std::unique_ptr<ChartSlot> _corr;
    bool _gridMode = false;
    int _focusedCell = 0;
    bool _maximizedFromGrid = false;
    bool _corrOpen = false;
    QString _corrText;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
