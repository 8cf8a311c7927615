/*
 * Merges locally edited chart settings with the server's copy and sends the result, one save at a
 * time. SaveAsync takes a ticket, waits for its turn, reads and merges through MergeChanges while
 * Loaded is false, then writes; the outcome is kept in _last for overtaken saves to return. The
 * read and write steps come in as functions, which ReadFrom and WriteTo build over the server
 * client. SaveFinished wakes the waiting saves, so _done and _busy must be up to date before it is
 * emitted.
 */
#include "shared/charting/ChartSettingsSync.h"

#include "shared/api/ApiClient.h"
#include "shared/charting/ChartVisJson.h"
#include "shared/io/JsonWriter.h"

#include <QCoroSignal>

#include <QSet>

namespace ondel::charting {

io::JsonElement ChartSettingsSync::ToJson(const ChartVisualSettings& settings) {
    return io::ParseJson(ChartVisJson::Write(settings));
}

// Three-way merge on the JSON form, key by key: a value changed locally against the baseline wins,
// otherwise the remote one stays. With showGrid true in the baseline, false locally and true
// remotely, the result is false; with true, true and false it is also false, this time taken from
// the remote side. A key absent from the local document takes the remote value.
ChartVisualSettings ChartSettingsSync::MergeChanges(const ChartVisualSettings& baseline, const ChartVisualSettings& local,
                                                    const ChartVisualSettings& remote) {
    const io::JsonElement b = ToJson(baseline), l = ToJson(local), r = ToJson(remote);
    const auto text = [](const io::JsonElement& doc, const QString& key) -> std::optional<QByteArray> {
        const io::JsonElement v = doc.Get(key);
        if (v.IsUndefined())
            return std::nullopt;
        return v.ToJson();
    };
    io::JsonWriter w;
    w.BeginObject();
    QSet<QString> written;
    for (const auto& [key, remoteValue] : r.Members()) {
        if (written.contains(key))
            continue;
        const auto lv = text(l, key);
        const auto bv = text(b, key);
        w.Key(key).Element(lv && (!bv || *bv != *lv) ? l.Get(key) : remoteValue);
        written.insert(key);
    }
    for (const auto& [key, localValue] : l.Members()) {
        if (written.contains(key))
            continue;
        written.insert(key);
        const auto bv = text(b, key);
        // A key missing remotely but unchanged since the baseline was removed elsewhere, so it is
        // dropped; a new or locally changed one is kept.
        if (bv && *bv == localValue.ToJson())
            continue;
        w.Key(key).Element(localValue);
    }
    w.EndObject();
    return ChartVisualSettings::FromJson(io::ParseJson(w.Take()));
}

namespace {

QString UnfinishedText() { return QStringLiteral("chart settings save did not finish"); }

}  // namespace

QCoro::Task<ChartSettingsSync::Outcome> ChartSettingsSync::SaveAsync(ChartVisualSettings baseline,
                                                                    ChartVisualSettings current, Read read,
                                                                    Write write, std::stop_token cancel) {
    const quint64 ticket = ++_requested;
    // A loop, because several waiters wake on one signal and the first to resume may set _busy
    // again.
    while (_busy)
        co_await qCoro(this, &ChartSettingsSync::SaveFinished);
    if (ticket != _requested) {
        // A newer save carries the newest settings; sending this one as well could land it last.
        while (_done < ticket)
            co_await qCoro(this, &ChartSettingsSync::SaveFinished);
        co_return Outcome(_last);   // a copy: QCoro moves from an lvalue handed to co_return
    }

    _busy = true;
    // Held in the coroutine frame, so it can still be asked after this object is destroyed during
    // an await.
    const std::weak_ptr<int> life = _life;
    struct Finish {
        ChartSettingsSync* self;
        const std::weak_ptr<int>& life;
        quint64 ticket;
        bool ended = false;
        // Runs on every way out, exceptions included, so a failed save cannot leave _busy set and
        // block the later ones. The max keeps _done from going backwards.
        ~Finish() {
            if (life.expired())
                return;
            if (!ended)
                self->_last = {false, UnfinishedText(), nullptr};
            self->_done = std::max(self->_done, ticket);
            self->_busy = false;
            emit self->SaveFinished();
        }
    } finish{this, life, ticket};
    const Outcome gone{false, UnfinishedText(), nullptr};

    // Shared, so the settings outlive the await on write and can be handed out as Saved without
    // another copy.
    auto send = std::make_shared<ChartVisualSettings>(std::move(current));
    if (!Loaded) {
        const auto answer = co_await read(cancel);
        // Checked after each await before any member is touched.
        if (life.expired())
            co_return gone;
        if (!answer.Ok() || !answer.Value()) {
            QString error = ReadFailedText;
            if (!answer.Error().isEmpty())
                error += QStringLiteral(" (") + answer.Error() + u')';
            _last = {false, error, nullptr};
            finish.ended = true;
            co_return Outcome(_last);
        }
        *send = MergeChanges(baseline, *send, *answer.Value());
        Loaded = true;
    }
    const auto written = co_await write(*send, cancel);
    if (life.expired())
        co_return gone;
    _last = written.Ok() ? Outcome{true, QString(), send} : Outcome{false, written.Error(), nullptr};
    finish.ended = true;
    co_return Outcome(_last);
}

ChartSettingsSync::Read ChartSettingsSync::ReadFrom(api::ApiClient* api) {
    // The client is captured as a plain pointer and must still exist when the returned function is
    // called.
    return [api](std::stop_token cancel) -> QCoro::Task<api::ApiResult<std::shared_ptr<ChartVisualSettings>>> {
        const auto r = co_await api->FetchChartSettingsAsync(cancel);
        using Result = api::ApiResult<std::shared_ptr<ChartVisualSettings>>;
        if (!r.Ok())
            co_return Result::Fail(r.Error(), r.Status(), r.ErrorBody());
        co_return Result::Success(std::make_shared<ChartVisualSettings>(ChartVisualSettings::FromJson(r.Value())),
                                  r.Status());
    };
}

ChartSettingsSync::Write ChartSettingsSync::WriteTo(api::ApiClient* api) {
    return [api](const ChartVisualSettings& settings, std::stop_token cancel) {
        return api->PutChartSettingsAsync(ToJson(settings), cancel);
    };
}

}  // namespace ondel::charting
