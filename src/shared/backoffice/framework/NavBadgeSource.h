#pragma once

#include "shared/api/ApiResult.h"
#include "shared/backoffice/framework/NavBadgeCounts.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ondel::backoffice {

// The navigation's counts: the server's badge call, or, once the server has answered that it has no badge
// route (404), the caller's own computation from other calls, for good. Any other failure gives no counts
// (the caller keeps showing what it had) and the next fetch asks the server again. One fetch at a time; the
// owner outlives its fetches.
class NavBadgeSource {
public:
    using Badges = std::function<QCoro::Task<api::ApiResult<NavBadgeCounts>>()>;
    using FanOutCounts = std::function<QCoro::Task<NavBadgeCounts>()>;

    NavBadgeSource(Badges badges, FanOutCounts fanOut) : _badges(std::move(badges)), _fanOut(std::move(fanOut)) {}

    bool FanOut() const { return _fanOutMode; }
    int LastStatus() const { return _lastStatus; }
    QCoro::Task<std::optional<NavBadgeCounts>> FetchAsync();

private:
    Badges _badges;
    FanOutCounts _fanOut;
    bool _fanOutMode = false;
    int _lastStatus = 0;
};

}  // namespace ondel::backoffice
