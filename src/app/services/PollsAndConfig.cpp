#include "app/services/PollsAndConfig.h"

#include "app/services/FeedState.h"
#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/MainViewModel.h"

namespace ondel::app {

void PollsAndConfig::TickClock() {
    const QDateTime now = _s.Ui->Time().UtcNow();
    _s.Vm->SetUtcClock(now.toString(QStringLiteral("HH:mm:ss")));
    // The feed's age is judged once a second too: a silent stream raises no state change of its own.
    if (_s.IsLive.load())
        _service.Feed().ApplyStreamVisual(_s.Stream->VisibleState());
}

void PollsAndConfig::StartPolls() {}

}  // namespace ondel::app
