#pragma once

#include "shared/audio/Sound.h"

#include <QByteArray>
#include <QList>

#include <utility>

namespace ondel::audio {

// The process-wide sound player. Here: the tone sequences from which a clip is synthesized when it cannot be loaded.
class SoundService {
public:
    using Tone = std::pair<double, qint32>;   // frequency in Hz (0: silence), duration in ms

    static QList<Tone> Spec(Sound sound);
    static QByteArray BuildWav(const QList<Tone>& tones);
};

}  // namespace ondel::audio
