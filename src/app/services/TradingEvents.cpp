#include "app/services/TradingEvents.h"

#include "app/services/Books.h"
#include "app/services/MarketDataService.h"
#include "app/services/OrderSend.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/ServiceState.h"
#include "shared/audio/SoundService.h"

namespace ondel::app {

namespace {
constexpr int RefetchPositions = 1;
}

trading::PatchResult TradingEvents::ApplyArrival(const io::JsonElement& position, std::optional<double> balance, int tabs) {
    (void)balance;
    const trading::PatchResult result = trading::PositionPatch::Apply(_service.Book().Positions(), position);
    if (result == trading::PatchResult::Added || result == trading::PatchResult::Updated
        || result == trading::PatchResult::Removed)
        _service.Book().PositionsApplied();
    if (result == trading::PatchResult::Unusable)
        _service.Config().MarkStale(RefetchPositions);
    if (tabs != 0)
        _service.Config().MarkStale(tabs);
    return result;
}

void TradingEvents::PlayCloseSound(audio::Sound sound, const QString& positionId, const QString& key) {
    (void)positionId;
    if (!key.isEmpty() && !_s.Ledger.MarkFirst(_service.Send().NowMs(), {QStringLiteral("sound:") + key}))
        return;
    PlayTradeSound(sound);
}

void TradingEvents::PlayTradeSound(audio::Sound sound) { audio::SoundService::Instance().Play(sound); }

}  // namespace ondel::app
