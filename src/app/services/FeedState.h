#pragma once

#include "app/services/ServiceConcern.h"

#include "shared/api/StreamState.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ondel::app {

// Whether the price feed is live or stale: the connection text, the feed-stale marks on every price view and
// the one disconnect sound per outage.
class FeedState : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    static constexpr qint64 SilentAfterMs = 15000;   // a connected stream silent this long counts as reconnecting

    // UI thread: the price stream's visible state changed, or the clock's second while live.
    void ApplyStreamVisual(api::StreamState visible);
    // The same decision from given stream facts (the stream's running flag, actual state and message age).
    void ApplyStreamFacts(api::StreamState visible, bool running, api::StreamState actual, qint64 lastRxAgeMs);
    void UpdateFeedStale(bool connected, bool running);
    void ResetFeedStale();
    void ApplyFeedStale();
    // The first tick after an outage clears the stale state at once.
    void TickArrived();
    std::optional<QDateTime> NewestDataAt() const;
    QString DescribeState(api::StreamState state) const;
};

}  // namespace ondel::app
