/*
 * Decides when a dealer is to be alerted: margin flags, queue chimes and reminders, hedge
 * escalations, a stale feed, and which sounds may play. Each tracker is a small state machine that
 * is fed observations and returns what to do now; BoSoundPlayer passes its sounds to a sink. No
 * timer runs here, so Poll, Tick and the Observe methods have to be called repeatedly for delayed
 * results to appear. The state belongs to each object and is not locked, so calls on one object
 * must not overlap.
 */
#include "shared/backoffice/framework/DealerAlerts.h"

#include "shared/audio/SoundService.h"

#include <algorithm>
#include <chrono>

namespace ondel::backoffice {

namespace {

// A time long before any clock reading, safe to subtract from.
constexpr qint64 AlertsLongPast = -(qint64(1) << 60);

// Lets the watchers below be built without a clock. BoSoundPlayer stores its clock as given, so
// that one must be callable.
MonoClock OrSystem(MonoClock clock) { return clock ? std::move(clock) : SystemMonoClock(); }

}  // namespace

MonoClock SystemMonoClock() {
    // The steady clock does not jump when the wall clock is set. Its start point is arbitrary, so
    // only differences between two readings mean anything.
    return [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
    };
}

// ---- margin flags ----

int MarginFlagTracker::Evaluate(const QString& accountId, std::optional<double> marginLevel, double marginCallLevel,
                                double stopOutLevel, const QDateTime& now) {
    // Without a level both flags go at once, skipping the minimum time; the next reading starts
    // afresh.
    if (!marginLevel) {
        Forget(accountId);
        return None;
    }
    // Both steps run before the result is chosen, so the margin call flag stays current while a
    // stop-out is reported. When the stop-out clears, a margin call still in force is returned
    // next.
    const bool stop = Step(_stop, accountId, *marginLevel, stopOutLevel, now);
    const bool call = Step(_call, accountId, *marginLevel, marginCallLevel, now);
    return stop ? StopOut : call ? MarginCall : None;
}

// An entry in the map means the flag is on, and its time is when it was raised. With a threshold
// of 100, a level of 100 raises it, and it clears only from 100 + ClearBand upwards, so a level
// hovering at the threshold does not flicker.
bool MarginFlagTracker::Step(QHash<QString, QDateTime>& map, const QString& accountId, double level, double threshold,
                             const QDateTime& now) {
    const auto it = map.constFind(accountId);
    if (it == map.cend()) {
        if (level <= threshold) {
            map.insert(accountId, now);
            return true;
        }
        return false;
    }
    // Both conditions must hold. The time is not renewed by later dips, so MinOnMs counts from the
    // first raise; if the passed time moves backwards, the flag stays on longer.
    if (level >= threshold + ClearBand && it->msecsTo(now) >= MinOnMs) {
        map.remove(accountId);
        return false;
    }
    return true;
}

void MarginFlagTracker::Forget(const QString& accountId) {
    _call.remove(accountId);
    _stop.remove(accountId);
}

// ---- sounds ----

QString BoSoundInfo::File(BoSound sound) {
    switch (sound) {
    case BoSound::DealerQueue: return QStringLiteral("18-dealer-queue.wav");
    case BoSound::QueueReminder: return QStringLiteral("19-reminder.wav");
    case BoSound::ApprovalWaiting: return QStringLiteral("17-notification.wav");
    case BoSound::Disconnect: return QStringLiteral("02-disconnect.wav");
    case BoSound::Reconnect: return QStringLiteral("01-connect.wav");
    case BoSound::HedgeEscalation: return QStringLiteral("20-hedge-escalation.wav");
    case BoSound::FeedStale: return QStringLiteral("21-feed-stale.wav");
    }
    // Reached only by a value outside the listed sounds. With no default case above, a compiler
    // can warn when a new sound lacks a file.
    return QStringLiteral("01-connect.wav");
}

bool BoSoundInfo::IsQueueClass(BoSound sound) {
    return sound == BoSound::DealerQueue || sound == BoSound::QueueReminder || sound == BoSound::ApprovalWaiting ||
           sound == BoSound::HedgeEscalation;
}

int BoSoundInfo::Priority(BoSound sound) {
    switch (sound) {
    case BoSound::DealerQueue: return 3;
    case BoSound::ApprovalWaiting: return 2;
    case BoSound::HedgeEscalation: return 4;
    // Disconnect, Reconnect, FeedStale and QueueReminder share 1 through this default, and a new
    // sound joins them unless given its own case.
    default: return 1;
    }
}

bool BoSoundRouter::IsQueuedOrder(const QString& type) {
    return type.compare(QLatin1String("dealingqueued"), Qt::CaseInsensitive) == 0 ||
           type.compare(QLatin1String("dealing.queued"), Qt::CaseInsensitive) == 0;
}

bool BoSoundRouter::IsApprovalFiled(const QString& type) { return type.startsWith(QLatin1String("approval"), Qt::CaseInsensitive); }

std::optional<BoSound> BoSoundRouter::ForEvent(const QString& type) {
    if (IsQueuedOrder(type))
        return BoSound::DealerQueue;
    if (IsApprovalFiled(type))
        return BoSound::ApprovalWaiting;
    return std::nullopt;
}

// The last play starts long past, so the first queue sound falls outside the window and plays at
// once.
BoSoundPlayer::BoSoundPlayer(MonoClock now, Settings settings, Sink sink)
    : _now(std::move(now)), _settings(std::move(settings)), _sink(std::move(sink)), _lastQueuePlay(AlertsLongPast) {}

bool BoSoundPlayer::Allowed(BoSound sound, const DealerSoundSettings& s) {
    // A volume of 0 counts as switched off, so a silent sound neither plays nor opens a window
    // that would hold back others.
    if (!s.Enabled || Volume(sound, s) <= 0)
        return false;
    switch (sound) {
    case BoSound::DealerQueue: return s.Queue;
    case BoSound::QueueReminder: return s.QueueReminder;
    case BoSound::ApprovalWaiting: return s.ApprovalWaiting;
    case BoSound::Disconnect: return s.Disconnect;
    case BoSound::Reconnect: return s.Reconnect;
    case BoSound::HedgeEscalation: return s.HedgeEscalation;
    case BoSound::FeedStale: return s.FeedStale;
    }
    return true;
}

double BoSoundPlayer::Volume(BoSound sound, const DealerSoundSettings& s) {
    int percent = s.ReconnectVolume;
    switch (sound) {
    case BoSound::DealerQueue: percent = s.QueueVolume; break;
    case BoSound::QueueReminder: percent = s.ReminderVolume; break;
    case BoSound::ApprovalWaiting: percent = s.ApprovalVolume; break;
    case BoSound::Disconnect: percent = s.DisconnectVolume; break;
    case BoSound::Reconnect: percent = s.ReconnectVolume; break;
    case BoSound::HedgeEscalation: percent = s.HedgeEscalationVolume; break;
    case BoSound::FeedStale: percent = s.FeedStaleVolume; break;
    }
    // Each percentage is limited to 0 to 100 before the two are multiplied: 50 with a master of 80
    // gives 0.4, and 150 counts as 100.
    return std::clamp(percent, 0, 100) / 100.0 * (std::clamp(s.MasterVolume, 0, 100) / 100.0);
}

void BoSoundPlayer::Emit(BoSound sound, const DealerSoundSettings& s) {
    ++Played;
    if (_sink)
        _sink(sound, BoSoundInfo::File(sound), Volume(sound, s));
}

bool BoSoundPlayer::Request(BoSound sound) {
    const DealerSoundSettings s = _settings();
    if (!Allowed(sound, s))
        return false;
    if (sound == BoSound::Disconnect) {
        // Disconnect and Reconnect play in turn and skip the window below. A disconnect that was
        // switched off leaves _down unset, so the reconnect after it stays silent too.
        if (_down)
            return false;
        _down = true;
        Emit(sound, s);
        return true;
    }
    if (sound == BoSound::Reconnect) {
        if (!_down)
            return false;
        _down = false;
        Emit(sound, s);
        return true;
    }
    const qint64 now = _now();
    // Inside the window a sound is not lost at once: one waits, picked by Stronger when there are
    // two, and Poll plays it later. False therefore means not played now.
    if (now - _lastQueuePlay < WindowMs) {
        _pending = _pending ? BoSoundInfo::Stronger(*_pending, sound) : sound;
        ++Collapsed;
        return false;
    }
    _lastQueuePlay = now;
    // A sound that plays now replaces the waiting one, so Poll does not add a second right behind
    // it.
    _pending.reset();
    Emit(sound, s);
    return true;
}

bool BoSoundPlayer::Poll() {
    if (!_pending)
        return false;
    const qint64 now = _now();
    if (now - _lastQueuePlay < WindowMs)
        return false;
    const BoSound sound = *_pending;
    // Cleared before the settings are read again, so a sound switched off while it waited is
    // dropped and does not return when switched on.
    _pending.reset();
    const DealerSoundSettings s = _settings();
    if (!Allowed(sound, s))
        return false;
    _lastQueuePlay = now;
    Emit(sound, s);
    return true;
}

// Still obeys the settings but ignores the window and the connection state, and changes neither,
// so it does not hold back a later Request.
bool BoSoundPlayer::RequestDirect(BoSound sound) {
    const DealerSoundSettings s = _settings();
    if (!Allowed(sound, s))
        return false;
    Emit(sound, s);
    return true;
}

// Uses the settings handed in and checks the volume only, so a sound whose switch is off can still
// be tried. It bypasses the sink and the Played count.
bool BoSoundPlayer::PlayTest(BoSound sound, const DealerSoundSettings& s, audio::SoundService& service) {
    const double volume = Volume(sound, s);
    if (volume <= 0)
        return false;
    service.PlayAsset(BoSoundInfo::File(sound), volume);
    return true;
}

// Forgets the connection state, the waiting sound and the window; the Played and Collapsed counts
// carry on.
void BoSoundPlayer::Reset() {
    _down = false;
    _pending.reset();
    _lastQueuePlay = AlertsLongPast;
}

// ---- dealing queue ----

DealerQueueAlert::DealerQueueAlert(MonoClock now, std::function<void(const QString&)> log)
    : _now(OrSystem(std::move(now))), _log(std::move(log)), _lastChime(AlertsLongPast) {}

void DealerQueueAlert::Log(const QString& line) const {
    if (_log)
        _log(line);
}

// Reports Stop only on the change from active to inactive, so repeated looks at an empty queue
// give it once.
DealerQueueAlert::Action DealerQueueAlert::Stop(const QString& why) {
    const bool was = _active;
    _active = false;
    _nextReminder = std::numeric_limits<qint64>::max();
    if (!was)
        return Action::None;
    Log(QStringLiteral("queue alert: stop (") + why + u')');
    return Action::Stop;
}

DealerQueueAlert::Action DealerQueueAlert::Observe(int length, const std::optional<QStringList>& ids, const DealerSoundSettings& s) {
    // Negative lengths become 0, which keeps -1 in _count free to mean that no length has been
    // seen.
    length = std::max(0, length);
    const bool firstLook = _count == -1;
    bool fresh = false;
    if (ids) {
        for (const QString& id : *ids) {
            if (!_ids.contains(id)) {
                _ids.insert(id);
                fresh = fresh || !firstLook;
            }
        }
        // The set becomes exactly the current list, so an order that left and comes back counts as
        // fresh. Comparing ids also notices a swap: A, B followed by B, C chimes although the
        // length stays 2.
        _ids = QSet<QString>(ids->cbegin(), ids->cend());
    } else {
        // Without ids only growth shows a new order: 3 to 4 is fresh, 3 to 3 is not.
        fresh = !firstLook && length > _count;
        if (length == 0)
            _ids.clear();
    }
    const int previous = _count;
    _count = length;
    if (length == 0)
        return Stop(QStringLiteral("queue empty"));
    // Count and ids are already updated here, so switching the alert back on does not chime for
    // orders that arrived meanwhile.
    if (!Allowed(s))
        return Stop(QStringLiteral("switched off"));
    const qint64 now = _now();
    if (!_active) {
        _active = true;
        _nextReminder = now + ReminderMs;
        Log(QStringLiteral("queue alert: start (%1 waiting, first look %2)").arg(length).arg(firstLook ? "True" : "False"));
    }
    if (!firstLook && !fresh)
        return Action::None;
    // A fresh order puts the reminder off even if its chime is withheld just below. _lastChime
    // moves only with a returned chime, so withheld ones don't stretch the quiet time.
    _nextReminder = now + ReminderMs;
    if (now - _lastChime < ChimeCoalesceMs)
        return Action::None;
    _lastChime = now;
    Log(QStringLiteral("queue alert: chime (%1 -> %2)").arg(previous).arg(length));
    return Action::Chime;
}

DealerQueueAlert::Action DealerQueueAlert::OrderQueued(const QString& id, const DealerSoundSettings& s) {
    if (!id.isEmpty()) {
        // An order already known from a list or an earlier event is not counted twice.
        if (_ids.contains(id))
            return Action::None;
        _ids.insert(id);
    }
    return Observe(_count <= 0 ? 1 : _count + 1, std::nullopt, s);
}

DealerQueueAlert::Action DealerQueueAlert::Tick(const DealerSoundSettings& s) {
    if (!_active || _count <= 0)
        return Action::None;
    if (!Allowed(s))
        return Stop(QStringLiteral("switched off"));
    const qint64 now = _now();
    if (now < _nextReminder)
        return Action::None;
    // Set from now, so a late tick gives one reminder and not a burst. It moves on even with
    // reminders switched off, so switching them on waits for the next due time.
    _nextReminder = now + ReminderMs;
    if (!s.QueueReminder)
        return Action::None;
    Log(QStringLiteral("queue alert: reminder (%1 waiting)").arg(_count));
    return Action::Reminder;
}

std::optional<audio::Sound> DealerQueueAlert::SoundFor(Action action) {
    if (action == Action::Chime)
        return audio::Sound::DealerQueue;
    if (action == Action::Reminder)
        return audio::Sound::QueueReminder;
    return std::nullopt;
}

// Unlike Stop it returns no action and logs nothing. Count and ids stay, so the next Observe is
// not taken for a first look.
void DealerQueueAlert::Deactivate() {
    _active = false;
    _nextReminder = std::numeric_limits<qint64>::max();
}

// ---- hedge escalations ----

HedgeEscalationWatch::HedgeEscalationWatch(MonoClock now) : _now(OrSystem(std::move(now))), _frameAt(AlertsLongPast), _noteAt(AlertsLongPast) {}

bool HedgeEscalationWatch::IsEscalatedFrame(const io::JsonElement& frame) {
    if (!frame.IsObject())
        return false;
    const io::JsonElement legs = frame.Get(u"legs");
    if (!legs.IsArray())
        return false;
    for (const io::JsonElement& leg : legs.Items()) {
        if (!leg.IsObject())
            continue;
        const io::JsonElement outcome = leg.Get(u"outcome");
        if (outcome.IsString() && outcome.String() == u"Escalated")
            return true;
    }
    return false;
}

bool HedgeEscalationWatch::OnFrame(const io::JsonElement& frame) {
    if (!IsEscalatedFrame(frame))
        return false;
    const qint64 now = _now();
    // Frames and notifications can announce the same escalation, so the first to arrive alerts and
    // the other is swallowed within DedupeMs. Swallowing clears the mark, so one alert absorbs
    // only one echo; two frames in a row are not deduplicated here.
    if (now - _noteAt >= DedupeMs) {
        _frameAt = now;
        return true;
    }
    _noteAt = AlertsLongPast;
    return false;
}

bool HedgeEscalationWatch::Observe(const QList<std::pair<QString, QString>>& notifications) {
    // The first list is only remembered, so old notifications raise no alert. An empty first list
    // counts as well: what comes next is new.
    if (!_seen) {
        Seed(notifications);
        return false;
    }
    bool escalated = false;
    for (const auto& [id, type] : notifications) {
        if (id.isEmpty() || _seen->contains(id))
            continue;
        // Remembered whatever its type, so it is judged once. Several escalations in one list give
        // a single alert.
        _seen->insert(id);
        escalated = escalated || type.compare(NotificationType, Qt::CaseInsensitive) == 0;
    }
    if (!escalated)
        return false;
    const qint64 now = _now();
    if (now - _frameAt >= DedupeMs) {
        _noteAt = now;
        return true;
    }
    _frameAt = AlertsLongPast;
    return false;
}

void HedgeEscalationWatch::Seed(const QList<std::pair<QString, QString>>& notifications) {
    if (!_seen)
        _seen.emplace();
    for (const auto& [id, type] : notifications)
        if (!id.isEmpty())
            _seen->insert(id);
}

// Dropping the set, not just emptying it, makes the next Observe a silent first look again.
void HedgeEscalationWatch::Reset() {
    _seen.reset();
    _frameAt = AlertsLongPast;
    _noteAt = AlertsLongPast;
}

// ---- stale feed ----

FeedStaleWatch::FeedStaleWatch(MonoClock now) : _now(OrSystem(std::move(now))) {}

FeedStaleWatch::Action FeedStaleWatch::Observe(bool flowing) {
    if (flowing) {
        _everFlowing = true;
        _since.reset();
        if (_played) {
            _played = false;
            return Action::Recovered;
        }
        return Action::None;
    }
    // A feed that has not flowed since the start or a Reset is not stale, so startup raises no
    // alarm.
    if (!_everFlowing)
        return Action::None;
    const qint64 now = _now();
    // Time counts from the first look that finds the feed stopped. A look that finds it flowing
    // clears this, so short gaps do not add up.
    if (!_since)
        _since = now;
    if (_played)
        return Action::None;
    if (now - *_since >= StaleAfterMs) {
        // Makes Stale a single report per outage, and lets Recovered follow only an outage that
        // was reported.
        _played = true;
        return Action::Stale;
    }
    return Action::None;
}

void FeedStaleWatch::Reset() {
    _since.reset();
    _played = false;
    _everFlowing = false;
}

}  // namespace ondel::backoffice
