/*
 * Runs the grid of up to four chart cells and the correlated chart, keeping their slots, the grid
 * mode, the focused cell and the state of the correlated chart. Candle loading, drawings and
 * signals go through the feed: a slot gets its symbol and timeframe here, then SelectSlotAsync
 * loads it. Cells have to be attached before symbols can be assigned to them, and grid cells load
 * only while the grid is showing. Methods that await and then use the object again first check a
 * weak pointer to _life, because the grid may be gone by the time an answer arrives.
 */
#include "app/services/ChartGrid.h"

#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/charting/CorrelationPick.h"
#include "shared/charting/Timeframe.h"

#include <QSet>

#include <functional>
#include <vector>

#include <QCoro/QCoroTask>

namespace ondel::app {

namespace {

// The market watch's symbols in their order, then the account's symbol list in its order.
void OfferWatchThenListed(const ServiceState& s, const std::function<void(const QString&)>& offer) {
    MarketWatchViewModel& watch = *s.Vm->MarketWatch();
    // A symbol in several groups, or in both the watch and the account's list, is offered more
    // than once. The callers' offer functions drop repeats, so the earliest place decides the
    // order.
    for (int g = 0; g < watch.Groups().Count(); ++g) {
        const auto& rows = watch.Groups().Raw(g)->Rows();
        for (int r = 0; r < rows.Count(); ++r)
            offer(rows.Raw(r)->Symbol());
    }
    for (const QString& symbol : s.SymbolOrder)
        offer(symbol);
}

bool GridSameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The chart panel shows the grid or the single chart as the feed does.
void ShowGridMode(const ServiceState& s, bool grid) {
    if (s.Vm && s.Vm->ChartPanel())
        s.Vm->ChartPanel()->SetIsGridMode(grid);
}

}  // namespace

ChartGrid::ChartGrid(ServiceState& state, MarketDataService& service, ChartFeed& feed)
    : ServiceConcern(state, service), _feed(feed) {}

// ---- grid

void ChartGrid::AttachGridCells(const QList<std::pair<charting::CandleChartControl*, ChartGridCellViewModel*>>& cells) {
    const auto& savedTfs = _s.Settings.GridTimeframes;
    // The cells start without a symbol; ApplyGridResult assigns one later. Only the timeframe is
    // restored here, and a missing, null or unknown saved value becomes H1.
    for (int i = 0; i < cells.size() && i <= 3; ++i) {
        auto slot = _feed.MakeSlot(i, cells[i].first, cells[i].second);
        slot->Symbol = QString();
        const std::optional<QString> saved = i < savedTfs.size() ? savedTfs[i] : std::nullopt;
        slot->Tf = saved && charting::Timeframe::All().contains(*saved) ? *saved : QStringLiteral("H1");
        if (slot->Cell) {
            slot->Cell->SetTimeframe(slot->Tf);
            slot->Cell->SetIsFocused(i == _focusedCell);
        }
        _cells[size_t(i)] = std::move(slot);
    }
    OfferGridSymbols();
}

void ChartGrid::OfferGridSymbols() {
    for (const auto& slot : _cells)
        if (slot && slot->Cell)
            slot->Cell->SetAvailableSymbols(_s.SymbolOrder);
}

QStringList ChartGrid::ReconcileGridDefaults() {
    // Both lists get four entries so that an index means the same cell in each; a cell without a
    // slot or a saved symbol contributes a null string.
    QStringList current, saved;
    for (int i = 0; i < 4; ++i) {
        current.append(_cells[size_t(i)] ? _cells[size_t(i)]->Symbol : QString());
        const auto& s = _s.Settings.GridSymbols;
        saved.append(i < s.size() && s[i] ? *s[i] : QString());
    }
    return ApplyGridResult(charting::GridDefaults::Reconcile(_service.Market().GridCandidates(), current, saved, 4));
}

QStringList ChartGrid::ResetGridSymbols() {
    // Clearing the saved symbols and passing empty lists keeps earlier choices out of the result.
    // ApplyGridResult then saves whatever the cells hold, so a cell that is given no symbol keeps
    // its present one and that is written back.
    _s.Settings.GridSymbols = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    const QStringList none{QString(), QString(), QString(), QString()};
    return ApplyGridResult(charting::GridDefaults::Reconcile(_service.Market().GridCandidates(), none, none, 4));
}

QStringList ChartGrid::ApplyGridResult(const QStringList& symbols) {
    for (int i = 0; i < 4 && i < symbols.size(); ++i) {
        ChartSlot* slot = _cells[size_t(i)].get();
        const QString& chosen = symbols[i];
        if (!slot || chosen.isNull() || chosen.isEmpty())
            continue;
        // A symbol differing only in case counts as unchanged and keeps its candles. On a real
        // change the series is dropped, which is what makes the check below load the cell; the old
        // price and range texts are blanked because they belong to the previous symbol.
        if (!GridSameText(slot->Symbol, chosen)) {
            slot->Symbol = chosen;
            slot->Series.reset();
            const auto info = _s.Symbols.constFind(chosen.toUpper());
            // Symbols are looked up by upper-case name; an unlisted one is given 5 digits.
            slot->Digits = info != _s.Symbols.cend() ? info->Digits : 5;
            if (slot->Cell) {
                slot->Cell->SetSymbol(chosen);
                slot->Cell->SetDigits(slot->Digits);
                slot->Cell->SetPriceText(QString());
                slot->Cell->SetHighLowText(QString());
            }
        }
        // Outside grid mode the load is left to SetGridMode. In grid mode this also loads a cell
        // whose symbol is unchanged but which has no candles yet.
        if (_gridMode && !slot->Series)
            QCoro::connect(_feed.SelectSlotAsync(slot, slot->Symbol, slot->Tf), &_feed, [] {});
    }
    SaveGridPrefs();
    return symbols;
}

void ChartGrid::SaveGridPrefs() {
    auto& symbols = _s.Settings.GridSymbols;
    auto& tfs = _s.Settings.GridTimeframes;
    // Padding to four makes the indexed writes below valid: saved timeframes M5, M15 become M5,
    // M15, H1, H1. A cell without a slot then keeps its saved entry.
    while (symbols.size() < 4)
        symbols.append(std::nullopt);
    while (tfs.size() < 4)
        tfs.append(QStringLiteral("H1"));
    for (int i = 0; i < 4; ++i) {
        const ChartSlot* slot = _cells[size_t(i)].get();
        if (!slot)
            continue;
        symbols[i] = slot->Symbol.isEmpty() ? std::nullopt : std::optional<QString>(slot->Symbol);
        tfs[i] = slot->Tf;
    }
    _s.Settings.Save();
}

void ChartGrid::SetGridMode(bool grid) {
    // An explicit choice of mode, even of the current one, cancels the return to the grid that
    // MaximizeCellAsync had prepared.
    _maximizedFromGrid = false;
    if (grid != _gridMode) {
        _gridMode = grid;
        ShowGridMode(_s, grid);
        emit _feed.GridModeChanged();
        if (grid)
            _feed.RefreshGridDrawings();
        if (grid && _s.IsLive.load()) {
            // Only cells with a symbol but no candles are loaded, so switching back and forth does
            // not fetch loaded cells again.
            for (const auto& slot : _cells)
                if (slot && !slot->Series && !slot->Symbol.isEmpty())
                    QCoro::connect(_feed.SelectSlotAsync(slot.get(), slot->Symbol, slot->Tf), &_feed, [] {});
        }
    }
    _feed.OnActiveChanged();
}

void ChartGrid::FocusCell(int index) {
    if (index < 0 || index > 3)
        return;
    _focusedCell = index;
    for (int i = 0; i < 4; ++i)
        if (_cells[size_t(i)] && _cells[size_t(i)]->Cell)
            _cells[size_t(i)]->Cell->SetIsFocused(i == index);
    // With the single chart showing, the focused cell is not the active chart, so only the focus
    // marks change.
    if (_gridMode)
        _feed.OnActiveChanged();
}

QCoro::Task<void> ChartGrid::MaximizeCellAsync(int index) {
    ChartSlot* cell = GridSlot(index);
    ChartSlot* single = _feed.SingleSlot();
    if (!cell || !single)
        co_return;
    const std::weak_ptr<int> life = _life;
    FocusCell(index);
    if (_gridMode) {
        _gridMode = false;
        ShowGridMode(_s, false);
        emit _feed.GridModeChanged();
    }
    // The mode is switched by hand above because SetGridMode would clear this flag, and
    // RestoreFromMaximize does nothing without it.
    _maximizedFromGrid = true;
    // The single chart is reloaded only if it shows another symbol or timeframe, or has no
    // candles.
    if (!cell->Symbol.isEmpty() &&
        (!GridSameText(single->Symbol, cell->Symbol) || single->Tf != cell->Tf || !single->Series)) {
        co_await _feed.SelectSlotAsync(single, cell->Symbol, cell->Tf);
        if (life.expired())
            co_return;
    }
    _feed.OnActiveChanged();
}

bool ChartGrid::RestoreFromMaximize() {
    if (!_maximizedFromGrid)
        return false;
    _maximizedFromGrid = false;
    _gridMode = true;
    ShowGridMode(_s, true);
    emit _feed.GridModeChanged();
    _feed.OnActiveChanged();
    return true;
}

// ---- correlated chart

ChartSlot* ChartGrid::AttachCorrelatedChart(charting::CandleChartControl* chart) {
    // The index lies outside the cells' 0 to 3, and no cell view model goes with this slot.
    _corr = _feed.MakeSlot(-2, chart, nullptr);
    return _corr.get();
}

QCoro::Task<std::optional<QList<api::CandleRow>>> ChartGrid::DailyCandlesAsync(QString symbol) {
    const auto answer = co_await _s.Api->FetchCandlesAsync(symbol, QStringLiteral("D1"), 0, std::nullopt);
    // A failed request gives no value, while a successful answer without candles gives an empty
    // list.
    if (!answer.Result.Ok())
        co_return std::nullopt;
    co_return answer.Result.Value();
}

QCoro::Task<std::optional<QString>> ChartGrid::OpenCorrelatedAsync() {
    const QString unavailable = QStringLiteral("Correlated chart not available");
    // The returned text says why no chart was opened; no value means it was.
    if (!_corr || !_feed.SingleSlot() || !_s.IsLive.load())
        co_return unavailable;
    const std::weak_ptr<int> life = _life;
    const QString base = _feed.SingleSlot()->Symbol;

    QStringList candidates;
    // Starting with the base symbol keeps it from becoming its own candidate. Since the number of
    // candidates is capped, market-watch symbols take the places first.
    QSet<QString> seen{base.toUpper()};
    auto offer = [&](const QString& symbol) {
        if (candidates.size() >= CorrCandidates || symbol.isEmpty() || seen.contains(symbol.toUpper()))
            return;
        seen.insert(symbol.toUpper());
        candidates.append(symbol);
    };
    OfferWatchThenListed(_s, offer);
    for (const api::SymbolInfo& info : _s.Symbols)
        offer(info.Name);

    charting::CorrelationPick::DailyCandles daily;
    const auto baseRows = co_await DailyCandlesAsync(base);
    if (life.expired())
        co_return unavailable;
    if (baseRows)
        daily.append({base, *baseRows});
    // Requests go out in groups of four: ten candidates load as 4, 4 and 2. A QCoro task starts
    // running when it is created, so a group's requests overlap although they are awaited one by
    // one.
    for (qsizetype at = 0; at < candidates.size(); at += 4) {
        std::vector<QCoro::Task<std::optional<QList<api::CandleRow>>>> loads;
        const QStringList chunk = candidates.mid(at, 4);
        for (const QString& symbol : chunk)
            loads.push_back(DailyCandlesAsync(symbol));
        for (size_t i = 0; i < loads.size(); ++i) {
            const auto rows = co_await std::move(loads[i]);
            if (life.expired())
                co_return unavailable;
            if (rows && !rows->isEmpty())
                daily.append({chunk[qsizetype(i)], *rows});
        }
    }
    const auto pick = charting::CorrelationPick::Best(base, daily, charting::CorrelationPick::DefaultLookback,
                                                      charting::CorrelationPick::DefaultMinOverlap);
    if (!pick) {
        _corrText = QStringLiteral("No correlated symbol for ") + base;
        emit _feed.CorrChanged();
        co_return _corrText;
    }
    // The chart is marked open before loading because the feed counts the correlated slot among
    // its charts only while it is open. The timeframe is read after the search, so a change made
    // meanwhile is respected.
    _corrOpen = true;
    _corrText = pick->Symbol;
    emit _feed.CorrChanged();
    co_await _feed.SelectSlotAsync(_corr.get(), pick->Symbol, _feed.SingleSlot()->Tf);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> ChartGrid::ReopenCorrelatedAsync() {
    // OpenCorrelatedAsync sets the flag only when it finds a symbol, so clearing it first leaves
    // the chart closed if the search finds none.
    _corrOpen = false;
    return OpenCorrelatedAsync();
}

void ChartGrid::CloseCorrelated() {
    _corrOpen = false;
    _corrText.clear();
    if (_corr) {
        // Raising the generation before clearing lets a load begun under the earlier number be
        // recognised as outdated.
        ++_corr->LoadGeneration;
        _feed.ClearChartSeries(_corr.get());
    }
    emit _feed.CorrChanged();
}

QCoro::Task<std::optional<QString>> ChartGrid::ToggleCorrelatedAsync() {
    if (_corrOpen) {
        CloseCorrelated();
        co_return std::nullopt;
    }
    co_return co_await OpenCorrelatedAsync();
}

QCoro::Task<std::optional<QString>> ChartGrid::SetCorrelatedSymbolAsync(QString symbol) {
    if (!_corr || !_feed.SingleSlot() || !_s.IsLive.load())
        co_return QStringLiteral("Correlated chart not available");
    const std::weak_ptr<int> life = _life;
    const auto baseRows = co_await DailyCandlesAsync(_feed.SingleSlot()->Symbol);
    if (life.expired())
        co_return std::nullopt;
    if (baseRows && !baseRows->isEmpty()) {
        co_await DailyCandlesAsync(symbol);
        if (life.expired())
            co_return std::nullopt;
    }
    // The given symbol is used without a correlation ranking, and a closed chart is opened by it.
    _corrOpen = true;
    _corrText = symbol;
    emit _feed.CorrChanged();
    co_await _feed.SelectSlotAsync(_corr.get(), symbol, _feed.SingleSlot()->Tf);
    co_return std::nullopt;
}

QStringList ChartGrid::CorrSymbolChoices() const {
    QStringList out;
    QSet<QString> seen;
    auto offer = [&](const QString& symbol) {
        if (symbol.isEmpty() || seen.contains(symbol.toUpper()))
            return;
        seen.insert(symbol.toUpper());
        out.append(symbol);
    };
    OfferWatchThenListed(_s, offer);
    QStringList all;
    for (const api::SymbolInfo& info : _s.Symbols)
        all.append(info.Name);
    // Sorting gives names not already offered a fixed order, upper case before lower case. With
    // XAUUSD, EURUSD in the watch and EURUSD, AUDUSD in the account's list, the choices begin
    // XAUUSD, EURUSD, AUDUSD, and the sorted remainder follows.
    all.sort();
    for (const QString& symbol : all)
        offer(symbol);
    return out;
}

}  // namespace ondel::app
