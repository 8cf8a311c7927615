/*
 * Lowers the loudness of a WAV by multiplying its samples. Gain turns a volume percentage into a
 * factor, and Scale applies it through ScaleSamples, which walks the chunks to find the format and
 * the samples. Input that can't be scaled comes back unchanged instead of raising an error.
 */
#include "shared/audio/WavVolume.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace ondel::audio {

namespace {

quint32 U32(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 U16(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint16>(b.constData() + at); }

}  // namespace

double WavVolume::Gain(double percent) {
    // Squaring makes the lower half of the range quieter than a straight line would: 50 percent
    // gives 0.25, 10 percent gives 0.01.
    const double p = std::clamp(percent, 0.0, 100.0) / 100.0;
    return p * p;
}

QByteArray WavVolume::Scale(const QByteArray& wav, double gain) {
    const double g = std::clamp(gain, 0.0, 1.0);
    if (g >= 0.999)
        return wav;
    return ScaleSamples(wav, g, true, true);
}

QByteArray WavVolume::ScaleSamples(const QByteArray& wav, double gain, bool checkFormat, bool clampSamples) {
    const qint64 size = wav.size();
    if (size < 44)
        return wav;
    bool pcm = false;
    int bits = 0;
    qint64 dataStart = -1, dataEnd = -1;
    for (qint64 pos = 12; size - pos >= 8;) {
        const QByteArray id = wav.mid(pos, 4);
        // A size of 2^31 or more turns negative as qint32 and counts as 0; pos still moves on by
        // 8, so the loop ends.
        const qint64 chunk = std::max<qint64>(0, qint32(U32(wav, pos + 4)));
        if (id == "fmt " && size - pos >= 24) {
            pcm = U16(wav, pos + 8) == 1;
            bits = U16(wav, pos + 22);
        }
        if (id == "data") {
            dataStart = pos + 8;
            // A data chunk that claims more bytes than the file has is cut at the file's end.
            dataEnd = std::min(dataStart + chunk, size);
            break;
        }
        pos += 8 + chunk + (chunk % 2);   // chunks of odd size carry a pad byte
    }
    if (dataStart < 0)
        return wav;
    if (checkFormat && (!pcm || bits != 16))
        return wav;
    QByteArray out = wav;
    char* data = out.data();
    // A single byte left over at the end is copied unscaled. With gain 0.5, a sample of 5 gives
    // 2.5 and is stored as 2.
    for (qint64 at = dataStart; at + 2 <= dataEnd; at += 2) {
        const qint16 sample = qFromLittleEndian<qint16>(data + at);
        double value = std::nearbyint(double(sample) * gain);   // the default rounding mode: halves to even
        if (clampSamples)
            value = std::clamp(value, -32768.0, 32767.0);
        qToLittleEndian<qint16>(qint16(value), data + at);
    }
    return out;
}

}  // namespace ondel::audio
