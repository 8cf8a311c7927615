/*
 * Filters repeated reports of a close by two records: _keys holds position-and-reason pairs with
 * their times, _last the report that last played for each position.
 */
#include "shared/audio/CloseSounds.h"

namespace ondel::audio {

bool CloseSounds::Play(Sound sound, const QString& positionId, const QString& reason) {
    const qint64 now = _now();
    if (_keys.size() > KeyPruneThreshold)
        _keys.removeIf([now](const auto& it) { return now - it.value() > KeyTtlMs; });
    // Without a position there is nothing to match, so the sound plays unrecorded.
    if (positionId.isEmpty()) {
        _play(sound);
        return true;
    }
    const QString key = positionId + u'|' + reason;
    if (!reason.isEmpty()) {
        const auto seen = _keys.constFind(key);
        if (seen != _keys.constEnd() && now - seen.value() < KeyTtlMs)
            return Suppress();
    }
    const auto last = _last.find(positionId);
    if (last != _last.end()) {
        const qint64 age = now - last->AtMs;
        if (reason.isEmpty() && age < KeylessMs)
            return Suppress();
        // Played at 0 without a reason, then "sl" at 3000: silent, and AtMs stays 0, so the window
        // is not prolonged.
        if (last->Reason.isEmpty() && age < KeylessMs) {
            // The reason of a close just heard without one.
            last->Reason = reason;
            _keys.insert(key, now);
            return Suppress();
        }
        if (!last->Reason.isEmpty() && !reason.isEmpty() && last->Reason != reason && age < SameCloseMs) {
            _keys.insert(key, now);
            return Suppress();
        }
    }
    _last.insert(positionId, {reason, now});
    if (!reason.isEmpty())
        _keys.insert(key, now);
    _play(sound);
    return true;
}

}  // namespace ondel::audio
