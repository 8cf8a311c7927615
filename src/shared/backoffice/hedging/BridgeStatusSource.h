#pragma once

#include "shared/api/TradingEvent.h"
#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/framework/ReferenceData.h"
#include "shared/backoffice/hedging/BridgeStatus.h"

#include <optional>

namespace ondel::backoffice {

// The bridge badge's status: read once, and read again whenever the staff stream says the bridge changed.
// One read in flight at a time; a change announced during a read is followed by one more.
class BridgeStatusSource : public ReferenceSource<BridgeStatus> {
public:
    explicit BridgeStatusSource(BackOfficeClient& client)
        : ReferenceSource<BridgeStatus>([&client](std::stop_token cancel) { return ReadAsync(&client, cancel); }) {}

    std::optional<BridgeStatus> Status() const {
        const QList<BridgeStatus> current = Current();
        return current.isEmpty() ? std::nullopt : std::optional<BridgeStatus>(current.front());
    }

    // True when the event made it read the status again.
    bool OnStaffEvent(const api::AdminEvent& event) {
        if (!BridgeBadgeText::IsBridgeEvent(event.Type))
            return false;
        Invalidate();
        return true;
    }

private:
    // A plain function, not a capturing lambda: the read's frame holds its own copy of what it uses.
    static QCoro::Task<api::ApiResult<QList<BridgeStatus>>> ReadAsync(BackOfficeClient* client, std::stop_token cancel) {
        const auto r = co_await client->FetchLiquidityStatusAsync(cancel);
        if (!r.Ok())
            co_return api::ApiResult<QList<BridgeStatus>>::Fail(r.Error(), r.Status(), r.ErrorBody());
        co_return api::ApiResult<QList<BridgeStatus>>::Success({r.Value()}, r.Status());
    }
};

}  // namespace ondel::backoffice
