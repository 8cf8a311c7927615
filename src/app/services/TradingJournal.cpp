#include "app/services/TradingJournal.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/TradingEvents.h"
#include "app/viewmodels/MainViewModel.h"

namespace ondel::app {

void TradingJournal::Add(const QString& source, const QString& message) {
    const QString time = _s.Ui->Time().UtcNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    _s.Vm->Dock()->Log().Append(LogRowViewModel(time, message, source));
}

void TradingJournal::JournalOwnClose(const QString& positionId, const QString& text) {
    Add(QStringLiteral("local"), text);
    _service.TradeEvents().NoteCloseRow(positionId, true);
}

void TradingJournal::LoadJournal(const QString& accountKey) { _s.JournalKey = accountKey; }

}  // namespace ondel::app
