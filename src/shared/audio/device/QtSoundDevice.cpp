// The sound module: Qt Multimedia behind the SoundDevice interface, built as a library of its own that the
// sound service loads from beside the program when the first sound plays.
#include "shared/audio/SoundService.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <memory>

namespace ondel::audio {

namespace {

// Plays WAV bytes through Qt Multimedia on the player thread. A QAudioSink needs an event loop, so the sink
// lives on a thread of its own with one; the player thread only hands clips over.
class QtSoundDevice : public SoundDevice {
public:
    QtSoundDevice() {
        _thread.setObjectName(QStringLiteral("sound-device"));
        _context.moveToThread(&_thread);
        _thread.start();
    }
    ~QtSoundDevice() override {
        QMetaObject::invokeMethod(&_context, [this] { _sink.reset(); _buffer.reset(); }, Qt::BlockingQueuedConnection);
        _thread.quit();
        _thread.wait();
    }
    int OutputCount() override { return int(QMediaDevices::audioOutputs().size()); }
    void Play(const QByteArray& wav) override {
        QMetaObject::invokeMethod(&_context, [this, wav] { Start(wav); }, Qt::QueuedConnection);
    }
    void Stop() override {
        QMetaObject::invokeMethod(&_context, [this] {
            if (_sink)
                _sink->stop();
        }, Qt::QueuedConnection);
    }

private:
    void Start(const QByteArray& wav) {
        QAudioFormat format;
        qsizetype data = 0, size = 0;
        if (!ReadHeader(wav, format, data, size))
            return;
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return;
        if (_sink)
            _sink->stop();
        _sink = std::make_unique<QAudioSink>(device, format);
        _buffer = std::make_unique<QBuffer>();
        _buffer->setData(wav.mid(data, size));
        _buffer->open(QIODevice::ReadOnly);
        _sink->start(_buffer.get());
    }
    static bool ReadHeader(const QByteArray& wav, QAudioFormat& format, qsizetype& data, qsizetype& size) {
        if (wav.size() < 44 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
            return false;
        qsizetype at = 12;
        int channels = 0, rate = 0, bits = 0;
        while (at + 8 <= wav.size()) {
            const QByteArray id = wav.mid(at, 4);
            const auto len = qsizetype(qFromLittleEndian<quint32>(wav.constData() + at + 4));
            if (id == "fmt " && at + 8 + 16 <= wav.size()) {
                channels = qFromLittleEndian<quint16>(wav.constData() + at + 10);
                rate = int(qFromLittleEndian<quint32>(wav.constData() + at + 12));
                bits = qFromLittleEndian<quint16>(wav.constData() + at + 22);
            } else if (id == "data") {
                data = at + 8;
                size = std::min(len, wav.size() - data);
                break;
            }
            at += 8 + len + (len & 1);
        }
        if (data == 0 || channels <= 0 || rate <= 0 || (bits != 8 && bits != 16))
            return false;
        format.setSampleRate(rate);
        format.setChannelCount(channels);
        format.setSampleFormat(bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
        return true;
    }

    QThread _thread;
    QObject _context;
    std::unique_ptr<QAudioSink> _sink;
    std::unique_ptr<QBuffer> _buffer;
};

}  // namespace

}  // namespace ondel::audio

extern "C" __attribute__((visibility("default"))) ondel::audio::SoundDevice* ondel_make_sound_device() {
    return new ondel::audio::QtSoundDevice;
}
