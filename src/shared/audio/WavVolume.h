#pragma once

#include <QByteArray>

namespace ondel::audio {

// Makes a WAV quieter for the volume setting.
class WavVolume {
public:
    static double Gain(double percent);
    // A scaled copy of a 16-bit PCM WAV, or the same bytes for any other file or a gain of about 1.
    static QByteArray Scale(const QByteArray& wav, double gain);

    // Shared by both scalers: the 16-bit samples of the "data" chunk multiplied by the gain.
    static QByteArray ScaleSamples(const QByteArray& wav, double gain, bool checkFormat, bool clampSamples);
};

}  // namespace ondel::audio
