#include "shared/charting/DrawingsSync.h"

#include "shared/async/Await.h"
#include "shared/charting/drawings/DrawingDefaults.h"
#include "shared/charting/drawings/DrawingsJson.h"

#include <QCoroCore>

#include <algorithm>
#include <limits>

namespace ondel::charting {

DrawingsSync::DrawingsSync(std::shared_ptr<DrawingSet> set, std::shared_ptr<api::IDrawingsRemote> remote,
                           async::Dispatcher& ui, Now now)
    : _set(std::move(set)), _remote(std::move(remote)), _ui(ui), _now(std::move(now)) {
    if (!_now)
        _now = [&ui] { return ui.Time().UtcNow().toMSecsSinceEpoch(); };
}

DrawingsSync::~DrawingsSync() {
    for (const auto& source : std::as_const(_timers))
        source->request_stop();
}

DrawingsSync::Plan DrawingsSync::Resolve(qint64 local, qint64 server) {
    if (local < server)
        return Plan::Pull;
    if (server < local)
        return Plan::Push;
    return Plan::None;
}

QString DrawingsSync::Norm(const QString& symbol) {
    return symbol.compare(DrawingSet::DefaultsKey, Qt::CaseInsensitive) == 0 ? DrawingSet::DefaultsKey
                                                                              : symbol.toUpper();
}

qint64 DrawingsSync::After(qint64 stamp) {
    return stamp == std::numeric_limits<qint64>::max() ? stamp : stamp + 1;
}

void DrawingsSync::NoteChanged(const QString& symbol) {
    const QString key = Norm(symbol);
    // Stamps strictly increase, even when the clock steps back.
    _set->SetSyncTime(key, std::max(_now(), After(_set->SyncTime(key))));
    _dirty.insert(key.toUpper());
    _retries.remove(key.toUpper());
    if (!Working())
        return;
    Schedule(key, DebounceMs);
}

void DrawingsSync::Stop() {
    _stopped = true;
    for (const auto& source : std::as_const(_timers))
        source->request_stop();
    _timers.clear();
}

void DrawingsSync::Schedule(const QString& key, qint64 delayMs) {
    auto& timer = _timers[key.toUpper()];
    if (timer)
        timer->request_stop();
    timer = std::make_shared<std::stop_source>();
    QCoro::connect(DelayedPushAsync(key, delayMs, timer->get_token()), this, [] {});
}

QCoro::Task<void> DrawingsSync::DelayedPushAsync(QString key, qint64 delayMs, std::stop_token token) {
    std::weak_ptr<int> life = _life;
    const auto ending = co_await async::DelayAsync(_ui, std::max<qint64>(delayMs, 0), token);
    if (life.expired() || ending == async::Ending::Cancelled || token.stop_requested())
        co_return;
    try {
        co_await PushAsync(key);
    } catch (...) {
        // The key stays dirty for its next change or retry.
    }
}

DrawingList DrawingsSync::Snapshot(const QString& key) {
    if (key != DrawingSet::DefaultsKey)
        return *_set->For(key);
    // The defaults travel as one drawing per kind, anchored at 0, named by the kind.
    DrawingList out;
    for (const auto& [kind, d] : _set->Defaults()->Entries()) {
        const ChartDrawing named(DrawingSet::DefaultsKey + u':' + DrawingEnums::KindName(DrawingKind(kind)),
                                 DrawingKind(kind), 0, 0, 0, 0);
        out.append(d.Apply(named));
    }
    return out;
}

QCoro::Task<void> DrawingsSync::PushAsync(QString symbol, std::stop_token ct) {
    co_await PushOnceAsync(Norm(symbol), ct, true);
}

QCoro::Task<void> DrawingsSync::PushOnceAsync(QString key, std::stop_token ct, bool mayRepeat) {
    if (!Working())
        co_return;
    std::weak_ptr<int> life = _life;
    auto remote = _remote;
    qint64 stamp = _set->SyncTime(key);
    if (stamp == 0) {
        stamp = _now();
        _set->SetSyncTime(key, stamp);
    }
    // The push names the server's copy it was made against, not the time of the edit: a copy another device
    // saved since is newer than that, so the server answers 409 with it and it is merged, whichever device's
    // edit came first. A server that refuses an equal time is asked once more, one millisecond later.
    const qint64 base = _set->ConfirmedTime(key);
    const qint64 sent = mayRepeat ? base : After(base);
    const DrawingList snapshot = Snapshot(key);
    const QString pushing = key.toUpper();
    ++Pushes;
    ++_inFlight;
    ++_pushing[pushing];
    api::RemoteDrawings answer;
    try {
        answer = co_await remote->PutAsync(key, sent, snapshot, ct);
    } catch (...) {
        if (!life.expired()) {
            --_inFlight;
            if (--_pushing[pushing] <= 0)
                _pushing.remove(pushing);
        }
        throw;
    }
    if (life.expired())
        co_return;
    --_inFlight;
    if (--_pushing[pushing] <= 0)
        _pushing.remove(pushing);
    // A stopped sync's session may be gone: what came back no longer concerns it.
    if (_stopped)
        co_return;
    const QString upper = key.toUpper();
    switch (answer.Status) {
    case 200: {
        _retries.remove(upper);
        // What the server holds now, and at which time, whatever was noted meanwhile.
        const qint64 held = answer.UpdatedAt > 0 ? answer.UpdatedAt : sent;
        if (key != DrawingSet::DefaultsKey)
            _set->SetHeld(key, snapshot);
        if (_set->SyncTime(key) == stamp) {
            _set->Confirm(key, held);
            _dirty.remove(upper);
        } else {
            // A change noted meanwhile stays dirty for its own push, made against this copy.
            _set->SetConfirmedTime(key, held);
            _set->SetSyncTime(key, std::max(_set->SyncTime(key), After(held)));
        }
        emit FileChanged();
        break;
    }
    case 404:
        ++NotFounds;
        Available = false;
        break;
    case 409:
        ++Conflicts;
        if (answer.Drawings) {
            if (answer.UpdatedAt > sent && Unpushed(key)) {
                KeepBoth(key, answer.UpdatedAt, *answer.Drawings);
            } else if (answer.UpdatedAt > sent) {
                Install(key, answer.UpdatedAt, *answer.Drawings);
            } else if (answer.UpdatedAt == sent) {
                // Our copy becomes the newer one and goes again at once; once, as a server that keeps
                // answering so would otherwise be asked forever.
                _set->SetSyncTime(key, std::max(_set->SyncTime(key), After(answer.UpdatedAt)));
                emit FileChanged();
                if (mayRepeat)
                    co_await PushOnceAsync(key, ct, false);
            }
        } else {
            co_await PullAsync(key, ct);
        }
        break;
    default:
        if ((answer.Status == 0 || answer.Status >= 500) && _dirty.contains(upper)) {
            const int tried = _retries.value(upper);
            if (tried < int(RetryMs.size())) {
                _retries.insert(upper, tried + 1);
                Schedule(key, RetryMs[size_t(tried)]);
            }
        }
        break;
    }
}

QCoro::Task<void> DrawingsSync::FlushAsync() {
    std::weak_ptr<int> life = _life;
    // Keys whose push in this flush left them dirty with nothing new to send: their retry waits for the next
    // session, not for this one's end.
    auto spent = std::make_shared<QSet<QString>>();
    for (int i = 0; i < 500; ++i) {
        if (life.expired() || !Working())
            co_return;
        // A scheduled push goes now, not when its debounce or retry is due.
        for (const QString& upper : QStringList(_dirty.cbegin(), _dirty.cend())) {
            if (spent->contains(upper) || _pushing.value(upper) > 0)
                continue;
            if (const auto timer = _timers.take(upper))
                timer->request_stop();
            QCoro::connect(FlushPushAsync(Norm(upper), spent), this, [] {});
        }
        if (_inFlight == 0 && std::all_of(_dirty.cbegin(), _dirty.cend(), [&](const QString& k) { return spent->contains(k); }))
            co_return;
        co_await async::DelayAsync(_ui, 10, {});
    }
}

QCoro::Task<void> DrawingsSync::FlushPushAsync(QString key, std::shared_ptr<QSet<QString>> spent) {
    std::weak_ptr<int> life = _life;
    const QString upper = key.toUpper();
    const qint64 sent = _set->SyncTime(key);
    try {
        co_await PushAsync(key);
    } catch (...) {
    }
    if (!life.expired() && _dirty.contains(upper) && _set->SyncTime(key) == sent)
        spent->insert(upper);
}

QCoro::Task<void> DrawingsSync::PullAsync(QString symbol, std::stop_token ct) {
    const QString key = Norm(symbol);
    if (!Working())
        co_return;
    std::weak_ptr<int> life = _life;
    auto remote = _remote;
    ++Pulls;
    const api::RemoteDrawings answer = co_await remote->GetAsync(key, ct);
    if (life.expired() || _stopped)
        co_return;
    if (answer.Status == 404) {
        ++NotFounds;
        Available = false;
        co_return;
    }
    if (answer.Status != 200)
        co_return;
    const qint64 local = _set->SyncTime(key);
    const bool hasLocal = key == DrawingSet::DefaultsKey ? !_set->Defaults()->IsEmpty() : !_set->For(key)->isEmpty();
    const DrawingList server = answer.Drawings.value_or(DrawingList());
    // Drawings that were never synced are uploaded rather than lost to an empty server copy.
    if (hasLocal && local == 0 && server.isEmpty()) {
        _set->SetSyncTime(key, _now());
        co_await PushAsync(key, ct);
        co_return;
    }
    switch (Resolve(local, answer.UpdatedAt)) {
    case Plan::Pull:
        if (Unpushed(key))
            KeepBoth(key, answer.UpdatedAt, server);
        else
            Install(key, answer.UpdatedAt, server);
        break;
    case Plan::Push:
        co_await PushAsync(key, ct);
        break;
    case Plan::None:
        if (!_dirty.contains(key.toUpper()) && _set->ConfirmedTime(key) != local) {
            _set->SetConfirmedTime(key, local);
            if (key != DrawingSet::DefaultsKey)
                _set->SetHeld(key, server);
            emit FileChanged();
        }
        break;
    }
}

bool DrawingsSync::Unpushed(const QString& key) const {
    return _dirty.contains(key.toUpper()) || _set->Unconfirmed(key);
}

void DrawingsSync::KeepBoth(const QString& key, qint64 updatedAt, const DrawingList& list) {
    bool changed = false;
    DrawingConflicts decided;
    if (key == DrawingSet::DefaultsKey) {
        // Local defaults the server never got stay as they are; the other copy's tools join them.
        DrawingDefaultsMap& defaults = *_set->Defaults();
        for (const ChartDrawing& d : list)
            if (!defaults.Find(int(d.Kind()))) {
                defaults.Set(int(d.Kind()), DrawingDefaults::From(d));
                changed = true;
            }
    } else {
        decided = Merge(key, list, changed);
        // The server holds its copy: what differs from it now is what this device still has to send.
        _set->SetHeld(key, list);
    }
    // The next push is made against the copy just merged.
    _set->SetConfirmedTime(key, updatedAt);
    // Newer than the server's copy, and pushed after the debounce, as any change is.
    _set->SetSyncTime(key, After(std::max(_set->SyncTime(key), updatedAt)));
    _dirty.insert(key.toUpper());
    emit FileChanged();
    if (changed)
        emit Replaced(key);
    if (!decided.isEmpty())
        emit Merged(key, decided);
    if (Working())
        Schedule(key, DebounceMs);
}

DrawingConflicts DrawingsSync::Merge(const QString& key, const DrawingList& list, bool& changed) {
    // Drawing by drawing: one drawn or edited here since the server last held the key keeps this device's copy,
    // one deleted here stays deleted; any other takes the newer copy's version, or goes when that copy has none.
    const DrawingSet::Fingerprints& held = _set->Held(key);
    QHash<QString, const ChartDrawing*> theirs;
    for (const ChartDrawing& d : list)
        if (DrawingsJson::IsStored(d.Kind()) && !theirs.contains(d.Id()))
            theirs.insert(d.Id(), &d);
    DrawingList& target = *_set->For(key);
    DrawingList merged;
    QSet<QString> here;
    DrawingConflicts decided;
    using Kept = DrawingConflict::Kept;
    for (const ChartDrawing& d : std::as_const(target)) {
        here.insert(d.Id());
        if (!DrawingsJson::IsStored(d.Kind())) {
            merged.append(d);
            continue;
        }
        const auto was = held.constFind(d.Id());
        const QByteArray print = DrawingSet::Fingerprint(d);
        const bool mine = was == held.cend() || *was != print;
        const ChartDrawing* other = theirs.value(d.Id());
        if (mine) {
            merged.append(d);
            // Changed on both devices: this device's version is kept, and the trader is told; so is an edit here
            // of a drawing the other device deleted.
            if (other && was != held.cend() && DrawingSet::Fingerprint(*other) != *was && DrawingSet::Fingerprint(*other) != print)
                decided.append({d, Kept::YourEdit});
            else if (!other && was != held.cend())
                decided.append({d, Kept::YourEditOverDelete});
        } else if (other) {
            merged.append(*other);
        }
    }
    for (const ChartDrawing& d : list) {
        if (!DrawingsJson::IsStored(d.Kind()) || here.contains(d.Id()))
            continue;
        if (const auto was = held.constFind(d.Id()); was != held.cend()) {
            // Deleted here: it stays deleted, and the trader is told when the other device had changed it.
            if (DrawingSet::Fingerprint(d) != *was)
                decided.append({d, Kept::YourDelete});
            continue;
        }
        here.insert(d.Id());
        merged.append(d);
    }
    changed = merged != target;
    // The same list object the charts hold.
    if (changed)
        target = merged;
    return decided;
}

void DrawingsSync::PushUnconfirmed() {
    if (!Working())
        return;
    for (const QString& key : _set->SyncKeys()) {
        if (!_set->Unconfirmed(key))
            continue;
        const QString norm = Norm(key);
        _dirty.insert(norm.toUpper());
        Schedule(norm, 0);
    }
}

void DrawingsSync::Install(const QString& key, qint64 updatedAt, const DrawingList& list) {
    if (key == DrawingSet::DefaultsKey) {
        DrawingDefaultsMap& defaults = *_set->Defaults();
        defaults.Clear();
        for (const ChartDrawing& d : list)
            defaults.Set(int(d.Kind()), DrawingDefaults::From(d));
    } else {
        // The same list object the charts hold, so every chart of the symbol sees the server's copy. The first
        // drawing of an id wins, as in the file, so that an edit addresses one drawing.
        DrawingList& target = *_set->For(key);
        target.clear();
        QSet<QString> ids;
        for (const ChartDrawing& d : list) {
            if (!DrawingsJson::IsStored(d.Kind()) || ids.contains(d.Id()))
                continue;
            ids.insert(d.Id());
            target.append(d);
        }
    }
    if (key != DrawingSet::DefaultsKey)
        _set->SetHeld(key, *_set->For(key));
    _set->Confirm(key, updatedAt);
    _dirty.remove(key.toUpper());
    _retries.remove(key.toUpper());
    emit FileChanged();
    emit Replaced(key);
}

}  // namespace ondel::charting
