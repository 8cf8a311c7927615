#include "shared/audio/SoundService.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ondel::audio {

QList<SoundService::Tone> SoundService::Spec(Sound sound) {
    switch (sound) {
    case Sound::Notification: return {{880, 120}};
    case Sound::RequoteSent: return {{659, 90}, {988, 120}};
    case Sound::OrderAccepted: return {{659, 90}, {988, 140}};
    case Sound::OrderRejected: return {{494, 110}, {370, 160}};
    case Sound::PendingAlert: return {{784, 90}, {0, 70}, {784, 90}};
    case Sound::TradeOpened: return {{587, 80}, {880, 120}};
    case Sound::TradeClosed: return {{880, 80}, {587, 130}};
    case Sound::MarginReject: return {{330, 140}, {247, 200}};
    case Sound::InvalidVolume: return {{262, 110}, {0, 60}, {262, 110}};
    case Sound::Connected: return {{523, 70}, {659, 70}, {784, 130}};
    case Sound::SlHit: return {{587, 110}, {392, 160}};
    case Sound::TpHit: return {{880, 90}, {1175, 90}, {1568, 140}};
    case Sound::StopOut: return {{392, 120}, {0, 50}, {294, 120}, {0, 50}, {220, 220}};
    case Sound::MarginCall: return {{440, 110}, {0, 80}, {440, 110}, {0, 80}, {440, 110}};
    case Sound::AlertTriggered: return {{880, 180}, {1175, 180}};
    case Sound::OrderCancelled: return {{740, 80}, {554, 110}};
    case Sound::RequoteReceived: return {{988, 70}, {659, 70}, {988, 100}};
    case Sound::PendingTriggered: return {{988, 100}};
    case Sound::DealerQueue: return {{784, 90}, {0, 60}, {988, 120}};
    case Sound::QueueReminder: return {{659, 110}};
    case Sound::RequoteAccepted: return {{659, 80}, {880, 120}};
    case Sound::RequoteRejected: return {{659, 80}, {494, 120}};
    case Sound::CoverageStopOut: return {{330, 150}, {0, 40}, {330, 150}, {0, 40}, {220, 300}};
    case Sound::Disconnected: return {{587, 100}, {440, 100}, {330, 180}};
    default: return {{700, 100}};
    }
}

QByteArray SoundService::BuildWav(const QList<Tone>& tones) {
    constexpr int Rate = 44100;
    QList<qint16> samples;
    for (const auto& [frequency, durationMs] : tones) {
        const qint64 n = std::max<qint64>(0, qint64(durationMs) * Rate / 1000);
        const qint64 attack = std::clamp<qint64>(n / 4, 1, 220);
        const qint64 release = std::clamp<qint64>(n / 2, 1, 1764);
        for (qint64 j = 0; j < n; ++j) {
            double envelope = 1;
            if (j < attack)
                envelope = double(j) / double(attack);
            else if (j > n - release)
                envelope = double(n - j) / double(release);
            const double value =
                frequency > 0 ? std::sin(2 * std::numbers::pi * frequency * double(j) / Rate) * 0.22 * envelope : 0.0;
            samples.append(qint16(value * 32767));   // truncated toward zero
        }
    }
    const quint32 dataBytes = quint32(samples.size()) * 2;
    QByteArray wav(44 + qsizetype(dataBytes), '\0');
    char* p = wav.data();
    auto put4 = [&](int at, const char* text) { std::copy(text, text + 4, p + at); };
    put4(0, "RIFF");
    qToLittleEndian<quint32>(36 + dataBytes, p + 4);
    put4(8, "WAVE");
    put4(12, "fmt ");
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);
    qToLittleEndian<quint16>(1, p + 22);
    qToLittleEndian<quint32>(Rate, p + 24);
    qToLittleEndian<quint32>(Rate * 2, p + 28);
    qToLittleEndian<quint16>(2, p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    put4(36, "data");
    qToLittleEndian<quint32>(dataBytes, p + 40);
    for (qsizetype i = 0; i < samples.size(); ++i)
        qToLittleEndian<qint16>(samples[i], p + 44 + 2 * i);
    return wav;
}

}  // namespace ondel::audio
