/*
 * Two small state machines fed with the link state and the current time: one decides when prices
 * count as stale, the other when the disconnected sound is due. Neither has a timer, so a
 * threshold is noticed only at the next Update call.
 */
#include "shared/client/FeedStaleness.h"

#include "shared/core/DisplayTime.h"

namespace ondel::client {

bool FeedStaleness::Update(bool live, const QDateTime& now, const std::optional<QDateTime>& newestData) {
    const bool wasStale = Stale;
    if (live) {
        _lastUp = now;
        _offlineSince.reset();
        Stale = false;
        Since.reset();
        return wasStale;
    }
    // The outage starts at the first offline update, and later ones keep that start. With a start
    // at 0 ms, an update at 4999 ms changes nothing and one at 5000 ms turns stale.
    if (!_offlineSince)
        _offlineSince = now;
    if (!Stale && _offlineSince->msecsTo(now) >= GraceMs)
        Stale = true;
    // Prefers the time of the newest data, then the last live update, then the start of the
    // outage. It is chosen again on each stale update.
    if (Stale)
        Since = newestData ? newestData : _lastUp ? _lastUp : _offlineSince;
    return Stale != wasStale;
}

void FeedStaleness::Reset() {
    Stale = false;
    Since.reset();
    _offlineSince.reset();
    _lastUp.reset();
}

QString FeedStaleness::SinceText() const { return Stale && Since ? Format(*Since) : QString(); }

QString FeedStaleness::Format(const QDateTime& time) {
    return QStringLiteral("stale since ") + core::DisplayTime::Format(time, QStringLiteral("HH:mm"));
}

QString FeedStaleness::TradingPausedText(const QDateTime& time) {
    return QStringLiteral("Prices stale since ") + core::DisplayTime::Format(time, QStringLiteral("HH:mm")) +
           QStringLiteral(". Trading resumes when the feed is back.");
}

bool ConnectionSoundPolicy::Update(bool live, const QDateTime& now) {
    if (live) {
        _everLive = true;
        _offlineSince.reset();
        _played = false;
        return false;
    }
    if (!_everLive)
        return false;
    if (!_offlineSince)
        _offlineSince = now;
    // Stays set until the link is live again, which keeps a long outage to one sound.
    if (_played)
        return false;
    if (_offlineSince->msecsTo(now) >= AfterMs) {
        _played = true;
        return true;
    }
    return false;
}

void ConnectionSoundPolicy::Reset() {
    _offlineSince.reset();
    _played = false;
    _everLive = false;
}

}  // namespace ondel::client
