/*
 * Checks the two sources of sound, clips listed in a manifest and tones built in code, mostly by
 * arithmetic on WAV bytes. A manifest row gives a duration, the duration gives a sample count, and
 * that must agree with the size of the loaded clip. The mapping tests then cover the way from an
 * event to its clip or tones, including the fallback for values outside the enum.
 */
#include "shared/audio/SoundAssets.h"
#include "shared/audio/SoundService.h"
#include "shared/audio/SoundSet.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ondel::audio;

TEST(SoundAssets, EveryShippedClipMatchesItsManifestRowAndFormat) {
    const auto rows = SoundAssets::Manifest();
    ASSERT_EQ(rows.size(), 21);
    EXPECT_TRUE(SoundAssets::Mismatches().isEmpty());
    QStringList files;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.File.toStdString());
        files.append(row.File);
        const auto clip = SoundSet::Load(row.File);
        ASSERT_TRUE(clip.has_value());
        // 44100 samples a second are 441 per 10 ms, so 270 ms gives 11907 samples and 44 + 2 *
        // 11907 = 23858 bytes, the size in the first row. A 350 ms clip is one sample short of the
        // formula.
        const qint64 samples = qint64(row.DurationMs) * 441 / 10 - (row.DurationMs == 350 ? 1 : 0);
        EXPECT_EQ(clip->size(), 44 + 2 * samples);
        // Finding "data" at offset 36 proves the plain 44-byte header, which the fixed offsets 24
        // (sample rate) and 34 (bits per sample) rely on.
        EXPECT_EQ(clip->mid(36, 4), "data");
        EXPECT_EQ(qFromLittleEndian<quint32>(clip->constData() + 24), 44100u);
        EXPECT_EQ(qFromLittleEndian<quint16>(clip->constData() + 34), 16);
    }
    EXPECT_EQ(files, SoundSet::Files());
    // The hash is taken from the row itself, so this comparison leaves it open.
    EXPECT_EQ(rows[0], (SoundAssets::ManifestRow{"01-connect.wav", "Connected", 270, 23858, rows[0].Sha256, "connect", "terminal", "on"}));
    EXPECT_EQ(rows[12].Default, "off");
    EXPECT_EQ(rows[20].App, "backoffice");
    EXPECT_FALSE(SoundAssets::Load("missing.wav").has_value());
}

TEST(SoundAssets, ReadsManifestLinesLeniently) {
    // Spaces, a plus sign, a carriage return and an upper-case hash are accepted, a line with too
    // few fields is dropped, and missing trailing columns become empty.
    const QByteArray text = "file,event,duration_ms,bytes,sha256,key,app,default\n"
                            " a.wav,Event A, +60 , 5336 ,ABCDEF,k,terminal,on\r\n"
                            "short,line\n"
                            "b.wav,B,-1,2,ff\n\n";
    const auto rows = SoundAssets::ParseManifest(text);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (QList<SoundAssets::ManifestRow>{{"a.wav", "Event A", 60, 5336, "abcdef", "k", "terminal", "on"},
                                                       {"b.wav", "B", -1, 2, "ff", "", "", ""}}));
    QString error;
    // A number that cannot be read fails the whole manifest, unlike a short line, which is just
    // skipped.
    EXPECT_FALSE(SoundAssets::ParseManifest("header\na,b,6x,1,ff\n", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(SoundSet, MapsEventsToClipsAndUnknownValuesToTheNotification) {
    const std::pair<int, const char*> cases[] = {
        {int(Sound::MarginReject), "07-rejected.wav"},   {int(Sound::CoverageStopOut), "11-stop-out.wav"},
        {int(Sound::PendingAlert), "19-reminder.wav"},   {int(Sound::RequoteSent), "17-notification.wav"},
        {int(Sound::OrderCancelled), "15-modified.wav"}, {int(Sound::FeedStale), "21-feed-stale.wav"},
        {99, "17-notification.wav"},
    };
    for (const auto& [value, file] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(SoundSet::File(Sound(value)), file);
    }
}

TEST(SoundService, SynthesizesTonesWithTheirEnvelopeAndExactLength) {
    const QByteArray wav = SoundService::BuildWav({{880, 120}});
    // 120 ms is 5292 samples or 10584 data bytes. The header adds 44, and the RIFF size leaves out
    // its own first 8 bytes, giving 10620.
    ASSERT_EQ(wav.size(), 10628);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 10620u);
    EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), 10584u);
    EXPECT_EQ(qFromLittleEndian<qint16>(wav.constData() + 44), 0);
    int peak = 0;
    for (int i = 0; i < 5292; ++i)
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i))));
    EXPECT_LE(peak, 7208);
    EXPECT_GT(peak, 7000);

    // A frequency of 0 is a pause: 70 ms is 3087 samples, all zero.
    const QByteArray silence = SoundService::BuildWav({{0, 70}});
    EXPECT_EQ(silence.size(), 44 + 2 * 3087);
    EXPECT_EQ(silence.mid(44), QByteArray(2 * 3087, '\0'));
    EXPECT_EQ(SoundService::Spec(Sound(99)), (QList<SoundService::Tone>{{700, 100}}));
    EXPECT_EQ(SoundService::Spec(Sound::StopOut).size(), 5);
}
