/*
 * Builds small WAV files in memory and checks how their samples are scaled. Chunk, Fmt, Samples
 * and Wav assemble the bytes, WavVolume::Scale walks the chunks and changes the data, and Read
 * takes samples back out for comparison. Input that Scale does not handle must come back byte for
 * byte.
 */
#include "shared/audio/SoundAssets.h"
#include "shared/audio/WavVolume.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace ondel::audio;

namespace {

// A claimed size of 0 or more is written in place of the real one and also leaves out the pad
// byte, which is how a damaged or cut-off chunk is made.
QByteArray Chunk(const char* id, const QByteArray& body, qint32 claimed = -1) {
    QByteArray out(id, 4);
    char size[4];
    qToLittleEndian<qint32>(claimed < 0 ? qint32(body.size()) : claimed, size);
    out.append(size, 4);
    out.append(body);
    // RIFF chunks start on even offsets, so an odd body gets a pad byte that its size does not
    // count.
    if (claimed < 0 && body.size() % 2)
        out.append('\0');
    return out;
}

QByteArray Fmt(quint16 tag, quint16 bits, int extra = 0) {
    // Only tag, channel count, sample rate and bits are filled in. Byte rate and block size stay
    // zero, so the scaling cannot depend on them.
    QByteArray body(16 + extra, '\0');
    qToLittleEndian<quint16>(tag, body.data());
    qToLittleEndian<quint16>(1, body.data() + 2);
    qToLittleEndian<quint32>(44100, body.data() + 4);
    qToLittleEndian<quint16>(bits, body.data() + 14);
    return Chunk("fmt ", body);
}

QByteArray Samples(std::initializer_list<qint16> values) {
    QByteArray out;
    for (qint16 v : values) {
        char b[2];
        qToLittleEndian<qint16>(v, b);
        out.append(b, 2);
    }
    return out;
}

// Cutting to 12 bytes plus the chunks removes the pad byte Chunk adds when the total is odd.
QByteArray Wav(const QByteArray& chunks) { return Chunk("RIFF", "WAVE" + chunks).left(8 + 4 + chunks.size()); }

QList<qint16> Read(const QByteArray& bytes, qsizetype from, int count) {
    QList<qint16> out;
    for (int i = 0; i < count; ++i)
        out.append(qFromLittleEndian<qint16>(bytes.constData() + from + 2 * i));
    return out;
}

}  // namespace

TEST(WavVolume, GainIsTheSquareOfTheClampedPercentage) {
    const std::pair<double, double> cases[] = {{100, 1}, {50, 0.25}, {-5, 0}, {130, 1}, {10, 0.01}};
    for (const auto& [percent, gain] : cases) {
        SCOPED_TRACE(percent);
        EXPECT_DOUBLE_EQ(WavVolume::Gain(percent), gain);
    }
}

TEST(WavVolume, ScalesTheDataChunkAfterOddSizedChunksWithHalvesToEven) {
    // An 18-byte "fmt ", a "LIST" chunk of odd size with its pad byte, then the data.
    const QByteArray list = Chunk("LIST", "abc");
    const QByteArray head = Fmt(1, 16, 2) + list;
    const QByteArray wav = Wav(head + Chunk("data", Samples({3, -3, 5, 32767, -32768, 1000})));
    const QByteArray scaled = WavVolume::Scale(wav, 0.5);
    ASSERT_EQ(scaled.size(), wav.size());
    // 12 bytes of RIFF header, 26 of "fmt ", 12 of "LIST" with its pad, then 8 of chunk header put
    // the first sample at 58.
    const qsizetype data = 12 + head.size() + 8;
    // Halves go to the even neighbour: 1.5 becomes 2, 2.5 also becomes 2, and 16383.5 becomes
    // 16384.
    EXPECT_EQ(Read(scaled, data, 6), (QList<qint16>{2, -2, 2, 16384, -16384, 500}));
    EXPECT_EQ(scaled.left(data), wav.left(data));   // headers and the odd chunk untouched
    EXPECT_EQ(SoundAssets::Scale(wav, 0.5), scaled);
}

TEST(WavVolume, LeavesOtherFormatsAndShortFilesAlone) {
    // Twelve data bytes make the full file 56 bytes long, so apart from the 43-byte case no file
    // here is left alone for being short.
    const QByteArray data = Chunk("data", Samples({1000, 2000, 3000, 4000, 5000, 6000}));
    struct Case {
        const char* name;
        QByteArray wav;
        double gain;
    };
    const Case cases[] = {
        {"8-bit", Wav(Fmt(1, 8) + data), 0.5},
        {"not PCM", Wav(Fmt(3, 16) + data), 0.5},
        {"no data chunk", Wav(Fmt(1, 16) + Chunk("LIST", QByteArray(30, 'x'))), 0.5},
        {"43 bytes", Wav(Fmt(1, 16) + data).left(43), 0.5},
        {"gain of 1", Wav(Fmt(1, 16) + data), 1.0},
        {"gain above 1", Wav(Fmt(1, 16) + data), 1.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WavVolume::Scale(c.wav, c.gain), c.wav);
    }
    // The named clips skip the format check.
    const QByteArray eightBit = Wav(Fmt(1, 8) + data);
    EXPECT_NE(SoundAssets::Scale(eightBit, 0.5), eightBit);
}

TEST(WavVolume, ADataChunkThatClaimsMoreThanTheFileIsScaledToTheEnd) {
    const QByteArray head = Fmt(1, 16);
    const QByteArray wav = Wav(head + Chunk("data", Samples({100, 200, 300}) + "\x07", 1000));
    const QByteArray scaled = WavVolume::Scale(wav, 0.25);
    // The claimed 1000 bytes are cut to the 7 present, which hold three whole samples and one odd
    // byte.
    EXPECT_EQ(Read(scaled, 12 + head.size() + 8, 3), (QList<qint16>{25, 50, 75}));
    EXPECT_EQ(scaled.back(), '\x07');   // half a sample at the end stays
    // Even at a gain of 0 the false size in the header is kept and only whole samples are cleared.
    EXPECT_EQ(WavVolume::Scale(wav, 0), Wav(head + Chunk("data", Samples({0, 0, 0}) + "\x07", 1000)));
}
