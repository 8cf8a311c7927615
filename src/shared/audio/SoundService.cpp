/*
 * Plays event sounds and named clips, and keeps the log lines and counters about them. An event
 * sound passes the mute switch, the session check and the gate in Play, then goes through Post to
 * a single player thread, which opens the device, fetches the clip and plays it. Named clips skip
 * that queue and play on the caller's thread. _lock guards the settings, caches and device
 * pointer, _queueLock the request queue, and _openLock the opening of the device; the gate and the
 * log sink are called with none of _lock or _queueLock held.
 */
#include "shared/audio/SoundService.h"

#include "shared/audio/SoundAssets.h"
#include "shared/audio/SoundSet.h"
#include "shared/audio/WavVolume.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLibrary>
#include <QMetaObject>
#include <QTimer>
#include <QtEndian>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ondel::audio {

// Each pair is a frequency in hertz and a length in milliseconds, and frequency 0 is a pause:
// PendingAlert is 90 ms at 784 Hz, 70 ms of silence, then the first tone again. Sounds without a
// case of their own, such as PartialFill, get the default beep.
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

// Renders the tones one after another as 16-bit mono samples, then writes them behind a 44-byte
// WAV header.
QByteArray SoundService::BuildWav(const QList<Tone>& tones) {
    constexpr int Rate = 44100;
    QList<qint16> samples;
    for (const auto& [frequency, durationMs] : tones) {
        const qint64 n = std::max<qint64>(0, qint64(durationMs) * Rate / 1000);
        // The ramps at both ends keep a tone from starting or stopping with a click. A 120 ms tone
        // has 5292 samples, of which 220 fade in and 1764 fade out; for very short tones the ramps
        // shrink with the length but stay at least 1, since they are divisors.
        const qint64 attack = std::clamp<qint64>(n / 4, 1, 220);
        const qint64 release = std::clamp<qint64>(n / 2, 1, 1764);
        for (qint64 j = 0; j < n; ++j) {
            double envelope = 1;
            if (j < attack)
                envelope = double(j) / double(attack);
            else if (j > n - release)
                envelope = double(n - j) / double(release);
            // The factor 0.22 keeps the peak near 7208 of 32767, so the conversion to 16 bits
            // cannot overflow.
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
    // The RIFF size leaves out its own first 8 bytes: 5292 samples make 10584 data bytes and a
    // size of 10620.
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


namespace {

// Where clips go when the sound module cannot be loaded: no output device, so nothing is played.
class SoundModuleMissing : public SoundDevice {
public:
    int OutputCount() override { return 0; }
    void Play(const QByteArray&) override {}
    void Stop() override {}
};

}  // namespace

// Tries the program's own directory, then the configured one, and collects the errors for a single
// log line. The result is never null, so callers need no check.
std::shared_ptr<SoundDevice> SoundService::OpenDevice() {
    // Qt Multimedia (and PulseAudio under it) lives in a module of its own beside the program, loaded when the
    // first sound plays rather than at start.
    const QString name = QStringLiteral("libondel_sound_qt.so");
    QStringList tried;
    for (const QString& dir : {QCoreApplication::applicationDirPath(), QStringLiteral(ONDEL_SOUND_MODULE_DIR)}) {
        // Destroying a QLibrary does not unload it, so the device's code stays mapped after this
        // object is gone.
        QLibrary module(dir + QLatin1Char('/') + name);
        if (!module.load()) {
            tried.append(module.errorString());
            continue;
        }
        using Make = SoundDevice* (*)();
        if (const auto make = reinterpret_cast<Make>(module.resolve("ondel_make_sound_device"))) {
            if (SoundDevice* device = make())
                return std::shared_ptr<SoundDevice>(device);
        }
        tried.append(module.fileName() + QStringLiteral(": no sound device in the module"));
    }
    Log(QStringLiteral("sound: the sound module could not be loaded (%1)").arg(tried.join(QStringLiteral("; "))));
    return std::make_shared<SoundModuleMissing>();
}

QString SoundService::Name(Sound sound) {
    // The order must follow the numbers of Sound, because the value is the index; a value outside
    // the table is shown as its number.
    static const char* const names[] = {"Notification", "RequoteSent", "OrderAccepted", "OrderRejected", "PendingAlert", "TradeOpened", "TradeClosed", "MarginReject", "InvalidVolume", "Connected", "SlHit", "TpHit", "StopOut", "MarginCall", "AlertTriggered", "OrderCancelled", "RequoteReceived", "PendingTriggered", "DealerQueue", "QueueReminder", "RequoteAccepted", "RequoteRejected", "CoverageStopOut", "Disconnected", "PartialFill", "PendingPlaced", "Modified", "Error", "Reminder", "HedgeEscalation", "FeedStale"};
    const int i = int(sound);
    return i >= 0 && i < int(std::size(names)) ? QString::fromLatin1(names[i]) : QString::number(i);
}

SoundService& SoundService::Instance() {
    static SoundService* service = new SoundService;  // lives until the process ends
    return *service;
}

SoundService::SoundService() = default;

SoundService::~SoundService() {
    {
        // _quit changes under the queue lock, so the player cannot miss it between testing its
        // condition and going to sleep. Requests still queued are dropped.
        std::lock_guard lock(_queueLock);
        _quit = true;
    }
    _wake.notify_all();
    if (_player.joinable())
        _player.join();
}

QString SoundService::Source(const std::source_location& from) {
    return QFileInfo(QString::fromUtf8(from.file_name())).completeBaseName() + QLatin1Char('.') +
           QString::fromUtf8(from.function_name()).section(QLatin1Char('('), 0, 0).section(QLatin1String("::"), -1) +
           QLatin1Char(':') + QString::number(from.line());
}

void SoundService::SetGate(Gate gate) {
    std::lock_guard lock(_lock);
    _gate = std::move(gate);
}

void SoundService::SetLog(LogSink log) {
    std::lock_guard lock(_lock);
    _log = std::move(log);
}

void SoundService::Log(const QString& line) {
    LogSink sink;
    {
        // The sink is copied under the lock and called without it, so it may call back into the
        // service; what it throws is swallowed, so logging cannot stop a sound.
        std::lock_guard lock(_lock);
        sink = _log;
    }
    if (!sink)
        return;
    try {
        sink(line);
    } catch (...) {
    }
}

bool SoundService::GateAllows(Sound sound) {
    Gate gate;
    {
        std::lock_guard lock(_lock);
        gate = _gate;
    }
    try {
        return !gate || gate(sound);
    } catch (...) {
        // A gate that throws counts as allowing the sound, as does having no gate.
        return true;
    }
}

void SoundService::Play(Sound sound, std::source_location from) {
    const bool allowed = GateAllows(sound);
    Log(QStringLiteral("sound %1 from %2%3")
            .arg(Name(sound))
            .arg(Source(from), !Enabled ? QStringLiteral(" (muted)") : !allowed ? QStringLiteral(" (switched off)")
                                                                                : QString()));
    // A muted sound has been logged but changes neither Played nor Gated.
    if (!Enabled)
        return;
    // The gate is asked once per sound: a gate may count what it is asked.
    if ((RequireSession && !SessionActive) || !allowed) {
        ++Gated;
        return;
    }
    ++Played;
    {
        std::lock_guard lock(_lock);
        _lastPlayed = sound;
    }
    // In silent mode the sound is still counted and remembered, but no request is queued and no
    // device is touched.
    if (!Silent)
        Post({false, sound});
}

// Goes past the mute switch, the session check and the gate, and leaves the counters alone.
void SoundService::Preview(Sound sound) {
    if (Silent) {
        std::lock_guard lock(_lock);
        _lastPlayed = sound;
        return;
    }
    Post({false, sound});
}

void SoundService::StartRepeat(Sound sound, int intervalMs) {
    if (!Enabled || (RequireSession && !SessionActive))
        return;
    if (!GateAllows(sound)) {
        ++Gated;
        return;
    }
    {
        std::lock_guard lock(_lock);
        // Asking again for the sound that is already repeating changes nothing, not even its
        // interval.
        if (_repeating == sound && _repeatAlive && *_repeatAlive)
            return;
        // Each repeat has a flag of its own, so clearing the old one ends the former timer without
        // affecting the new one.
        if (_repeatAlive)
            *_repeatAlive = false;
        _repeating = sound;
        _repeatAlive = std::make_shared<std::atomic<bool>>(true);
        // The timer shares ownership of the flag, which therefore outlives the reset in
        // StopRepeat.
        auto alive = _repeatAlive;
        // An interval of 100 ms is raised to 500.
        const int period = std::max(500, intervalMs);
        // The repeat ticks on the application's thread; it ends when its flag is cleared.
        if (auto* app = QCoreApplication::instance()) {
            // A QTimer needs the thread whose event loop drives it, so it is created there,
            // whatever thread called StartRepeat.
            QMetaObject::invokeMethod(app, [this, alive, sound, period] {
                auto* timer = new QTimer(QCoreApplication::instance());
                timer->setInterval(period);
                QObject::connect(timer, &QTimer::timeout, timer, [this, alive, sound, timer] {
                    // A stopped timer removes itself at its next tick, up to one period after the
                    // stop, without playing.
                    if (!*alive) {
                        timer->deleteLater();
                        return;
                    }
                    Play(sound);
                });
                timer->start();
            }, Qt::QueuedConnection);
        }
    }
    // The first sound comes at once, the timer's first one a period later. Play takes _lock
    // itself, so this stands outside the block above.
    Play(sound);
}

void SoundService::StopRepeat() {
    {
        std::lock_guard lock(_lock);
        if (_repeatAlive)
            *_repeatAlive = false;
        _repeatAlive.reset();
        _repeating.reset();
    }
    // Before the player thread has started, no queued sound can be playing, and posting a stop
    // would only start it. The event in a stop request is ignored.
    if (!Silent && _started.load())
        Post({true, Sound::Notification});
}

void SoundService::PlayAsset(const QString& name, double gain, std::source_location from) {
    Log(QStringLiteral("sound %1 vol %2 from %3%4")
            .arg(name)
            .arg(qRound(gain * 100))
            .arg(Source(from), Enabled ? QString() : QStringLiteral(" (muted)")));
    if (!Enabled)
        return;
    ++Played;
    {
        std::lock_guard lock(_lock);
        _assetRequests.append(name);
        // The oldest names go first, so the list holds the latest requests up to the cap.
        while (_assetRequests.size() > AssetRequestsCap)
            _assetRequests.removeFirst();
    }
    if (Silent)
        return;
    const QByteArray clip = AssetClip(name, gain);
    std::shared_ptr<SoundDevice> device;
    {
        // The copied pointer keeps the device alive through the call, even if SetDevice replaces
        // it meanwhile.
        std::lock_guard lock(_lock);
        device = _device;
    }
    if (!clip.isEmpty() && device && device->OutputCount() > 0)
        device->Play(clip);
}

// May open the device, and so load the sound module, on the calling thread; a device that throws
// counts as having no outputs.
int SoundService::OutputDeviceCount() {
    const std::shared_ptr<SoundDevice> device = Device();
    try {
        return device->OutputCount();
    } catch (...) {
        return 0;
    }
}

std::shared_ptr<SoundDevice> SoundService::Device() {
    {
        std::lock_guard lock(_lock);
        if (_device)
            return _device;
    }
    // Opened outside _lock: loading the module takes a while, and its log line takes the lock.
    std::lock_guard opening(_openLock);
    {
        // Another thread may have opened the device while this one waited for _openLock, so look
        // again before loading.
        std::lock_guard lock(_lock);
        if (_device)
            return _device;
    }
    std::shared_ptr<SoundDevice> opened = OpenDevice();
    std::lock_guard lock(_lock);
    // A device given through SetDevice during the opening is kept, and the one just opened is
    // dropped.
    if (!_device)
        _device = std::move(opened);
    return _device;
}

// Ends the repeat and empties the clip caches. The player thread and the device stay, so later
// sounds still play and rebuild their clips.
void SoundService::Dispose() {
    StopRepeat();
    std::lock_guard lock(_lock);
    _prepared.clear();
    _retired.clear();
    _assets.clear();
}

int SoundService::VolumePercent() const {
    std::lock_guard lock(_lock);
    return _volume;
}

void SoundService::SetVolumePercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    std::lock_guard lock(_lock);
    if (percent == _volume)
        return;
    _volume = percent;
    // Prepared clips have the old volume worked into their samples, so they are built anew on next
    // use; the old bytes are held until Dispose. The clips in _assets stay, as their gain comes
    // from the caller.
    for (const QByteArray& clip : std::as_const(_prepared))
        _retired.append(clip);
    _prepared.clear();
}

std::optional<Sound> SoundService::LastPlayed() const {
    std::lock_guard lock(_lock);
    return _lastPlayed;
}

QStringList SoundService::AssetRequests() const {
    std::lock_guard lock(_lock);
    return _assetRequests;
}

void SoundService::SetDevice(std::shared_ptr<SoundDevice> device) {
    std::lock_guard lock(_lock);
    _device = std::move(device);
}

int SoundService::PreparedCount() const {
    std::lock_guard lock(_lock);
    return int(_prepared.size());
}

QByteArray SoundService::PreparedClip(Sound sound) { return Clip(sound); }

// Builds a clip on first use and keeps it. The lock is held throughout, so two threads cannot
// build the same clip twice. When the sound set has no file for the event, the tones of Spec stand
// in.
QByteArray SoundService::Clip(Sound sound) {
    std::lock_guard lock(_lock);
    if (const auto it = _prepared.constFind(int(sound)); it != _prepared.constEnd())
        return *it;
    QByteArray clip;
    if (const auto loaded = SoundSet::Load(SoundSet::File(sound)))
        clip = WavVolume::Scale(*loaded, WavVolume::Gain(_volume));
    else
        clip = BuildWav(Spec(sound));
    _prepared.insert(int(sound), clip);
    return clip;
}

QByteArray SoundService::AssetClip(const QString& name, double gain) {
    const double g = std::clamp(gain, 0.0, 1.0);
    // Gains are cached in whole percents: 0.501 and 0.504 share the key ending in "@50", and
    // whichever comes first sets the samples for both.
    const QString key = name + QLatin1Char('@') + QString::number(qRound(g * 100));
    std::lock_guard lock(_lock);
    if (const auto it = _assets.constFind(key); it != _assets.constEnd())
        return *it;
    QByteArray clip;
    if (const auto loaded = SoundAssets::Load(name))
        clip = SoundAssets::Scale(*loaded, g);
    // A missing clip is stored as empty, so it is looked up once and PlayAsset skips it from then
    // on.
    _assets.insert(key, clip);
    return clip;
}

void SoundService::Post(Request request) {
    {
        std::lock_guard lock(_queueLock);
        _queue.push_back(request);
    }
    _wake.notify_one();
    int expected = 0;
    // The exchange lets exactly one caller start the thread. The request is already queued by
    // then, so the new thread finds it even though the notification came earlier.
    if (_started.compare_exchange_strong(expected, 1))
        _player = std::thread([this] { PlayerLoop(); });
}

void SoundService::PlayerLoop() {
    // Linux allows thread names of at most 15 characters; a longer one would not be set.
    pthread_setname_np(pthread_self(), "sound-player");
    bool toldNoDevice = false;
    for (;;) {
        Request request;
        {
            std::unique_lock lock(_queueLock);
            _wake.wait(lock, [this] { return _quit || !_queue.empty(); });
            if (_quit)
                return;
            // With A, B, stop, C queued, A is skipped, B plays, the stop follows, and C plays
            // after it.
            request = _queue.front();
            _queue.pop_front();
            // Of a run of queued sounds only the newest plays; a stop is never skipped and ends the run.
            while (!request.Stop && !_queue.empty() && !_queue.front().Stop) {
                request = _queue.front();
                _queue.pop_front();
            }
        }
        // Opening and playing happen without the queue lock, so Post does not wait for a slow
        // device.
        const std::shared_ptr<SoundDevice> device = Device();
        QElapsedTimer timer;
        timer.start();
        try {
            if (device->OutputCount() <= 0) {
                // The flag makes this one log line per thread, not one per sound.
                if (!std::exchange(toldNoDevice, true))
                    Log(QStringLiteral("sound: no audio output device; sounds are not played"));
            } else if (request.Stop) {
                device->Stop();
            } else {
                device->Play(Clip(request.Event));
            }
        } catch (...) {
        }
        // Counts handled requests, including those that threw or found no output.
        ++NativeCalls;
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        double seen = NativeMaxMs.load();
        // Raises the maximum without a lock: a failed exchange reloads seen, and the loop ends
        // once the stored value is at least ms.
        while (ms > seen && !NativeMaxMs.compare_exchange_weak(seen, ms)) {
        }
        LastNativeThreadId = qint64(syscall(SYS_gettid));
    }
}

}  // namespace ondel::audio
