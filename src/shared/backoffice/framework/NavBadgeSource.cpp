/*
 * Awaits the server's badge call and, on a 404, answers the same fetch from the caller's
 * computation.
 */
#include "shared/backoffice/framework/NavBadgeSource.h"

namespace ondel::backoffice {

QCoro::Task<std::optional<NavBadgeCounts>> NavBadgeSource::FetchAsync() {
    if (_fanOutMode)
        co_return co_await _fanOut();
    const api::ApiResult<NavBadgeCounts> r = co_await _badges();
    // Stored for failures too; in fan-out mode it stays 404.
    _lastStatus = r.Status();
    if (r.Ok())
        co_return r.Value();
    if (r.Status() == 404) {
        _fanOutMode = true;
        co_return co_await _fanOut();
    }
    co_return std::nullopt;
}

}  // namespace ondel::backoffice
