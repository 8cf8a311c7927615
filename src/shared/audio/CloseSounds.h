#pragma once

#include "shared/audio/Sound.h"

#include <QHash>
#include <QString>

#include <functional>

namespace ondel::audio {

// Plays the close sound of a position once per close, although one close may be reported several times
// (first without its reason, then with it). Not thread-safe: one owner thread.
class CloseSounds {
public:
    static constexpr qint64 SameCloseMs = 1500;
    static constexpr qint64 KeylessMs = 5000;
    static constexpr qint64 KeyTtlMs = 600000;
    static constexpr int KeyPruneThreshold = 512;

    CloseSounds(std::function<void(Sound)> play, std::function<qint64()> now) : _play(std::move(play)), _now(std::move(now)) {}

    // True when the sound was played.
    bool Play(Sound sound, const QString& positionId, const QString& reason);
    int Suppressed() const { return _suppressed; }
    qsizetype KeyCount() const { return _keys.size(); }

private:
    struct Last {
        QString Reason;
        qint64 AtMs = 0;
    };
    bool Suppress() {
        ++_suppressed;
        return false;
    }

    std::function<void(Sound)> _play;
    std::function<qint64()> _now;
    QHash<QString, Last> _last;
    QHash<QString, qint64> _keys;
    int _suppressed = 0;
};

}  // namespace ondel::audio
