#include "app/services/ChartFeed.h"

#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"

namespace ondel::app {

ChartFeed::Slot ChartFeed::Active() const {
    const QString symbol = _s.Vm->ChartSymbol();
    return {symbol, _tf, _s.Vm->ChartDigits()};
}

bool ChartFeed::SelectSymbol(const QString& symbol) {
    const auto info = _s.Symbols.constFind(symbol.trimmed().toUpper());
    if (info == _s.Symbols.cend())
        return false;
    _s.Vm->SetChartSymbol(info->Name);
    _s.Vm->SetChartDigits(info->Digits);
    OnActiveChanged();
    return true;
}

void ChartFeed::OnActiveChanged() {
    const Slot active = Active();
    if (active.Symbol.isEmpty())
        return;
    MarketWatchViewModel& watch = *_s.Vm->MarketWatch();
    for (int g = 0; g < watch.Groups().Count(); ++g) {
        const auto& rows = watch.Groups().Raw(g)->Rows();
        for (int r = 0; r < rows.Count(); ++r)
            rows.Raw(r)->SetIsSelected(rows.Raw(r)->Symbol().compare(active.Symbol, Qt::CaseInsensitive) == 0);
    }
    _s.Vm->SetChartSymbolDescription(_service.Market().DescribeSymbol(active.Symbol));
    const auto info = _s.Symbols.constFind(active.Symbol.toUpper());
    if (info != _s.Symbols.cend())
        _s.Vm->SetChartDigits(info->Digits);
    _service.Ticks().RefreshTicket();
}

}  // namespace ondel::app
