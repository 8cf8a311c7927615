#pragma once

#include "shared/audio/Sound.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <thread>
#include <utility>

namespace ondel::audio {

// Where prepared clips are played. The player thread calls it; it must not block for the clip's length.
class SoundDevice {
public:
    virtual ~SoundDevice() = default;
    virtual int OutputCount() = 0;
    virtual void Play(const QByteArray& wav) = 0;
    virtual void Stop() = 0;
};

// The process-wide sound player: event sounds go to one background thread ("sound-player"), which plays only
// the newest of a run of queued sounds; each clip is prepared once per volume and kept in memory.
class SoundService {
public:
    using Tone = std::pair<double, qint32>;   // frequency in Hz (0: silence), duration in ms
    using Gate = std::function<bool(Sound)>;
    using LogSink = std::function<void(const QString&)>;

    static constexpr int Rate = 44100;
    static constexpr int AssetRequestsCap = 500;

    static QList<Tone> Spec(Sound sound);
    static QByteArray BuildWav(const QList<Tone>& tones);
    // The event's name as the log lines write it ("MarginCall").
    static QString Name(Sound sound);

    static SoundService& Instance();
    SoundService();
    ~SoundService();

    void Play(Sound sound, std::source_location from = std::source_location::current());
    void Preview(Sound sound);
    void StartRepeat(Sound sound, int intervalMs);
    void StopRepeat();
    void PlayAsset(const QString& name, double gain, std::source_location from = std::source_location::current());
    int OutputDeviceCount();
    void Dispose();

    // Switches and state; plain values a reader may see slightly late.
    std::atomic<bool> Enabled{true};
    std::atomic<bool> RequireSession{false};
    std::atomic<bool> SessionActive{false};
    std::atomic<bool> Silent{false};
    std::atomic<int> Played{0};
    std::atomic<int> Gated{0};
    std::atomic<int> NativeCalls{0};
    std::atomic<double> NativeMaxMs{0};
    std::atomic<qint64> LastNativeThreadId{0};

    void SetRequireSession(bool on) { RequireSession = on; }
    void SetGate(Gate gate);
    void SetLog(LogSink log);
    int VolumePercent() const;
    void SetVolumePercent(int percent);
    std::optional<Sound> LastPlayed() const;
    QStringList AssetRequests() const;
    // The device every clip goes to (the default plays through Qt Multimedia, in a module loaded on first use).
    void SetDevice(std::shared_ptr<SoundDevice> device);
    // How many prepared clips the cache holds (tests).
    int PreparedCount() const;
    QByteArray PreparedClip(Sound sound);

private:
    struct Request {
        bool Stop = false;
        Sound Event = Sound::Notification;
    };
    bool GateAllows(Sound sound);
    void Log(const QString& line);
    void Post(Request request);
    void PlayerLoop();
    std::shared_ptr<SoundDevice> Device();
    std::shared_ptr<SoundDevice> OpenDevice();
    QByteArray Clip(Sound sound);
    QByteArray AssetClip(const QString& name, double gain);
    static QString Source(const std::source_location& from);

    mutable std::mutex _lock;
    QHash<int, QByteArray> _prepared;
    QList<QByteArray> _retired;      // clips replaced after a volume change; a device may still read them
    QHash<QString, QByteArray> _assets;
    QStringList _assetRequests;
    int _volume = 100;
    std::optional<Sound> _lastPlayed;
    Gate _gate;
    LogSink _log;
    std::shared_ptr<SoundDevice> _device;
    std::mutex _openLock;

    std::mutex _queueLock;
    std::condition_variable _wake;
    std::deque<Request> _queue;
    std::atomic<int> _started{0};
    std::thread _player;
    bool _quit = false;

    std::optional<Sound> _repeating;
    std::shared_ptr<std::atomic<bool>> _repeatAlive;
};

}  // namespace ondel::audio
