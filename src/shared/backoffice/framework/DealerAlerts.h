#pragma once

#include "shared/audio/Sound.h"
#include "shared/io/Json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace ondel::audio {
class SoundService;
}

namespace ondel::backoffice {

// Milliseconds of a monotonic clock; by default the system's.
using MonoClock = std::function<qint64()>;
MonoClock SystemMonoClock();

// Margin-call and stop-out flags per account with hysteresis: a flag set at or below its level clears only once
// the level is 10 points above it and the flag has held for 60 s, so accounts do not flicker in and out.
class MarginFlagTracker {
public:
    enum Flag { None = 0, MarginCall = 1, StopOut = 2 };
    static constexpr double ClearBand = 10;
    static constexpr qint64 MinOnMs = 60'000;

    int Evaluate(const QString& accountId, std::optional<double> marginLevel, double marginCallLevel, double stopOutLevel,
                 const QDateTime& now);
    static bool Step(QHash<QString, QDateTime>& map, const QString& accountId, double level, double threshold, const QDateTime& now);
    void Forget(const QString& accountId);

private:
    QHash<QString, QDateTime> _call;
    QHash<QString, QDateTime> _stop;
};

// The dealer's sounds.
enum class BoSound { DealerQueue = 0, QueueReminder = 1, ApprovalWaiting = 2, Disconnect = 3, Reconnect = 4, HedgeEscalation = 5, FeedStale = 6 };

class BoSoundInfo {
public:
    static QString File(BoSound sound);
    static bool IsQueueClass(BoSound sound);
    static int Priority(BoSound sound);
    // The candidate only when it outranks the current one.
    static BoSound Stronger(BoSound current, BoSound candidate) { return Priority(candidate) > Priority(current) ? candidate : current; }
};

class BoSoundRouter {
public:
    static bool IsQueuedOrder(const QString& type);
    static bool IsApprovalFiled(const QString& type);
    static std::optional<BoSound> ForEvent(const QString& type);
};

// The dealer's sound switches and volumes (percent).
struct DealerSoundSettings {
    bool Enabled = true;
    bool Queue = true;
    bool QueueReminder = true;
    bool ApprovalWaiting = false;
    bool HedgeEscalation = true;
    bool FeedStale = true;
    int MasterVolume = 100;
    bool Disconnect = true;
    bool Reconnect = true;
    int QueueVolume = 100;
    int ReminderVolume = 100;
    int ApprovalVolume = 100;
    int DisconnectVolume = 100;
    int ReconnectVolume = 100;
    int HedgeEscalationVolume = 100;
    int FeedStaleVolume = 100;
};

// Plays dealer sounds through a sink: queue-class sounds at most once per 10 s (a burst folds into one pending
// sound, the strongest, played by Poll), the connection-lost sound once per outage and the connection-back
// sound only after it.
class BoSoundPlayer {
public:
    using Sink = std::function<void(BoSound, const QString& file, double volume)>;
    using Settings = std::function<DealerSoundSettings()>;
    static constexpr qint64 WindowMs = 10'000;

    BoSoundPlayer(MonoClock now, Settings settings, Sink sink);

    static bool Allowed(BoSound sound, const DealerSoundSettings& s);
    static double Volume(BoSound sound, const DealerSoundSettings& s);
    bool Request(BoSound sound);
    bool Poll();
    bool RequestDirect(BoSound sound);
    // The settings screen's test button: plays the file at its volume whatever the switches say.
    static bool PlayTest(BoSound sound, const DealerSoundSettings& s, audio::SoundService& service);
    void CancelPending() { _pending.reset(); }
    bool HasPending() const { return _pending.has_value(); }
    bool OutageAnnounced() const { return _down; }
    void Reset();

    int Played = 0;
    int Collapsed = 0;

private:
    void Emit(BoSound sound, const DealerSoundSettings& s);

    MonoClock _now;
    Settings _settings;
    Sink _sink;
    qint64 _lastQueuePlay;
    std::optional<BoSound> _pending;
    bool _down = false;
};

// The dealing queue's chime when orders arrive, a reminder every 30 s while they wait, and the stop.
class DealerQueueAlert {
public:
    enum class Action { None = 0, Chime = 1, Reminder = 2, Stop = 3 };
    static constexpr qint64 ReminderMs = 30'000;
    static constexpr qint64 ChimeCoalesceMs = 2'000;

    explicit DealerQueueAlert(MonoClock now = {}, std::function<void(const QString&)> log = {});

    bool Active() const { return _active; }
    int Count() const { return _count < 0 ? 0 : _count; }
    static bool Allowed(const DealerSoundSettings& s) { return s.Enabled && s.Queue; }
    Action Observe(int length, const std::optional<QStringList>& ids, const DealerSoundSettings& s);
    Action OrderQueued(const QString& id, const DealerSoundSettings& s);
    Action Tick(const DealerSoundSettings& s);
    static std::optional<audio::Sound> SoundFor(Action action);
    void Deactivate();

private:
    Action Stop(const QString& why);
    void Log(const QString& line) const;

    MonoClock _now;
    std::function<void(const QString&)> _log;
    QSet<QString> _ids;
    int _count = -1;
    qint64 _nextReminder = std::numeric_limits<qint64>::max();
    qint64 _lastChime;
    bool _active = false;
};

// An escalated hedge heard once, whether it comes as a stream frame or as a notification.
class HedgeEscalationWatch {
public:
    static constexpr qint64 DedupeMs = 15'000;
    static inline const QString NotificationType = QStringLiteral("HEDGE_ESCALATED");
    static inline const QString FrameType = QStringLiteral("HedgeResult");

    explicit HedgeEscalationWatch(MonoClock now = {});

    static bool IsEscalatedFrame(const io::JsonElement& frame);
    bool OnFrame(const io::JsonElement& frame);
    // The notifications as (id, type).
    bool Observe(const QList<std::pair<QString, QString>>& notifications);
    void Seed(const QList<std::pair<QString, QString>>& notifications);
    void Reset();

private:
    MonoClock _now;
    std::optional<QSet<QString>> _seen;
    qint64 _frameAt;
    qint64 _noteAt;
};

// A price feed that stopped for 10 s after it had flowed, and its return; once per outage.
class FeedStaleWatch {
public:
    enum class Action { None = 0, Stale = 1, Recovered = 2 };
    static constexpr qint64 StaleAfterMs = 10'000;

    explicit FeedStaleWatch(MonoClock now = {});
    Action Observe(bool flowing);
    bool Stale() const { return _played; }
    void Reset();

private:
    MonoClock _now;
    std::optional<qint64> _since;
    bool _played = false;
    bool _everFlowing = false;
};

}  // namespace ondel::backoffice
