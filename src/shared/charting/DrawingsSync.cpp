#include "shared/charting/DrawingsSync.h"

#include "shared/async/Await.h"
#include "shared/io/JsonWriter.h"

#include <QCoroCore>

#include <algorithm>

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

void DrawingsSync::NoteChanged(const QString& symbol) {
    const QString key = Norm(symbol);
    // Stamps strictly increase, even when the clock steps back.
    _set->SetSyncTime(key, std::max(_now(), _set->SyncTime(key) + 1));
    _dirty.insert(key.toUpper());
    if (!Available)
        return;
    auto& timer = _timers[key.toUpper()];
    if (timer)
        timer->request_stop();
    timer = std::make_shared<std::stop_source>();
    QCoro::connect(DebouncedPushAsync(key, timer->get_token()), this, [] {});
}

QCoro::Task<void> DrawingsSync::DebouncedPushAsync(QString key, std::stop_token token) {
    std::weak_ptr<int> life = _life;
    const auto ending = co_await async::DelayAsync(_ui, std::max<qint64>(DebounceMs, 0), token);
    if (life.expired() || ending == async::Ending::Cancelled || token.stop_requested())
        co_return;
    try {
        co_await PushAsync(key);
    } catch (...) {
        // The key stays dirty until its next change.
    }
}

DrawingList DrawingsSync::Readable(const QList<io::JsonElement>& drawings) {
    DrawingList out;
    for (const io::JsonElement& d : drawings)
        if (const auto drawing = DrawingSet::ParseDrawing(d))
            out.append(*drawing);
    return out;
}

DrawingList DrawingsSync::Snapshot(const QString& key) {
    if (key != DrawingSet::DefaultsKey)
        return *_set->For(key);
    // The defaults travel as one drawing per kind, anchored at 0, named by the kind.
    DrawingList out;
    for (const auto& [kind, d] : _set->Defaults()->Entries()) {
        const QString name = DrawingEnums::KindName(DrawingKind(kind));
        io::JsonWriter w;
        w.BeginObject().Key("Id").String(DrawingSet::DefaultsKey + u':' + name).Key("Kind").String(name);
        w.Key("T1").Int(0).Key("Y1").Int(0).Key("T2").Int(0).Key("Y2").Int(0);
        w.Key("Color").Int(d.Color).Key("Width").Double(d.Width).Key("Style").String(DrawingEnums::StyleName(d.Style));
        w.Key("Opacity").Double(d.Opacity).Key("Fill").Int(d.Fill).Key("ExtendLeft").Bool(d.ExtendLeft);
        w.Key("ExtendRight").Bool(d.ExtendRight).Key("FontSize").Double(d.FontSize);
        w.EndObject();
        out.append(io::ParseJson(w.Take()));
    }
    return out;
}

QCoro::Task<void> DrawingsSync::PushAsync(QString symbol, std::stop_token ct) {
    const QString key = Norm(symbol);
    if (!Available)
        co_return;
    std::weak_ptr<int> life = _life;
    auto remote = _remote;
    qint64 sent = _set->SyncTime(key);
    if (sent == 0) {
        sent = _now();
        _set->SetSyncTime(key, sent);
    }
    const DrawingList snapshot = Snapshot(key);
    ++Pushes;
    const api::RemoteDrawings answer = co_await remote->PutAsync(key, sent, snapshot, ct);
    if (life.expired())
        co_return;
    switch (answer.Status) {
    case 200:
        // A change noted meanwhile keeps its own stamp and stays dirty for its own push.
        if (_set->SyncTime(key) == sent) {
            _set->SetSyncTime(key, answer.UpdatedAt > 0 ? answer.UpdatedAt : sent);
            _dirty.remove(key.toUpper());
        }
        emit FileChanged();
        break;
    case 404:
        ++NotFounds;
        Available = false;
        break;
    case 409:
        ++Conflicts;
        if (answer.Drawings) {
            if (answer.UpdatedAt > sent)
                Install(key, answer.UpdatedAt, Readable(*answer.Drawings));
            else if (answer.UpdatedAt == sent)
                _set->SetSyncTime(key, answer.UpdatedAt + 1);
        } else {
            co_await PullAsync(key, ct);
        }
        break;
    default:
        break;
    }
}

QCoro::Task<void> DrawingsSync::PullAsync(QString symbol, std::stop_token ct) {
    const QString key = Norm(symbol);
    if (!Available)
        co_return;
    std::weak_ptr<int> life = _life;
    auto remote = _remote;
    ++Pulls;
    const api::RemoteDrawings answer = co_await remote->GetAsync(key, ct);
    if (life.expired())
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
    const DrawingList server = answer.Drawings ? Readable(*answer.Drawings) : DrawingList();
    // Drawings that were never synced are uploaded rather than lost to an empty server copy.
    if (hasLocal && local == 0 && server.isEmpty()) {
        _set->SetSyncTime(key, _now());
        co_await PushAsync(key, ct);
        co_return;
    }
    switch (Resolve(local, answer.UpdatedAt)) {
    case Plan::Pull:
        Install(key, answer.UpdatedAt, server);
        break;
    case Plan::Push:
        co_await PushAsync(key, ct);
        break;
    case Plan::None:
        break;
    }
}

void DrawingsSync::Install(const QString& key, qint64 updatedAt, const DrawingList& list) {
    if (key == DrawingSet::DefaultsKey) {
        DrawingDefaultsMap& defaults = *_set->Defaults();
        defaults.Clear();
        for (const io::JsonElement& d : list)
            if (const auto style = DrawingDefaults::From(d))
                defaults.Set(int(DrawingSet::KindOf(d)), *style);
    } else {
        // The same list object the charts hold, so every chart of the symbol sees the server's copy.
        DrawingList& target = *_set->For(key);
        target.clear();
        for (const io::JsonElement& d : list) {
            const DrawingKind kind = DrawingSet::KindOf(d);
            if (kind != DrawingKind::Unknown && kind != DrawingKind::Measure)
                target.append(d);
        }
    }
    _set->SetSyncTime(key, updatedAt);
    _dirty.remove(key.toUpper());
    emit FileChanged();
    emit Replaced(key);
}

}  // namespace ondel::charting
