#pragma once

#include "app/services/ServiceConcern.h"
#include "shared/api/TradingEvent.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/audio/Sound.h"
#include "shared/io/Json.h"
#include "shared/trading/positions/PositionPatch.h"

#include <QString>

#include <optional>

namespace ondel::app {

// Events of the trading stream: handling, patching positions, labels and sounds, margin call and trading state.
class TradingEvents : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    // The event's "origin_client_id" is this process's client id (mine), or another non-empty id (other).
    static bool EventIsMine(const api::TradingEvent& e);
    static bool EventIsOther(const api::TradingEvent& e);
    // One event from the trading stream, on the UI thread in arrival order.
    void HandleTradingEvent(const api::TradingEvent& e);
    // Applies a fill, close or change that carries a usable position; false leaves the event to the caller.
    bool TryApplyEventPosition(const api::TradingEvent& e);
    // Applies a position JSON from an answer or an event to the positions book.
    trading::PatchResult ApplyArrival(const io::JsonElement& position, std::optional<double> balance, int tabs);
    void PlayTradeSound(audio::Sound sound);
    // A close sound plays once per close key (answer and event of one close share it); an empty key always plays.
    void PlayCloseSound(audio::Sound sound, const QString& positionId, const QString& key);
};

}  // namespace ondel::app
