#pragma once

#include "shared/api/RemoteDrawings.h"
#include "shared/async/Clock.h"
#include "shared/charting/DrawingSet.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>

namespace ondel::charting {

// Keeps one drawings document in step with the server's copy, key by key (a symbol's drawings, or "$defaults"
// for the tool defaults). Local changes are stamped, coalesced by a debounce and pushed; a pull installs the
// server's copy when it is newer and pushes the local one when that is. The newer time wins; there is no merge.
// Everything runs on the UI thread (the dispatcher's), where the charts edit the lists too, so the snapshots
// taken for a push and the installs need no lock.
class DrawingsSync : public QObject {
    Q_OBJECT
public:
    enum class Plan { None = 0, Push = 1, Pull = 2 };
    using Now = std::function<qint64()>;

    // `now` is the dispatcher's UTC clock when none is given.
    DrawingsSync(std::shared_ptr<DrawingSet> set, std::shared_ptr<api::IDrawingsRemote> remote,
                 async::Dispatcher& ui, Now now = {});
    ~DrawingsSync() override;

    static Plan Resolve(qint64 local, qint64 server);
    static QString Norm(const QString& symbol);

    // Stamps the key and schedules its push one debounce after the last change. The caller saves the file.
    void NoteChanged(const QString& symbol);
    QCoro::Task<void> PushAsync(QString symbol, std::stop_token ct = {});
    QCoro::Task<void> PullAsync(QString symbol, std::stop_token ct = {});
    bool IsDirty(const QString& symbol) const { return _dirty.contains(Norm(symbol).toUpper()); }
    // After a 404 the sync stays off until this.
    void Reset() { Available = true; }

    qint64 DebounceMs = 1500;
    bool Available = true;
    int Pushes = 0, Pulls = 0, Conflicts = 0, NotFounds = 0;

signals:
    // A server copy was installed under the key.
    void Replaced(const QString& key);
    // The document changed because of the sync and should be saved.
    void FileChanged();

private:
    QCoro::Task<void> DebouncedPushAsync(QString key, std::stop_token token);
    void Install(const QString& key, qint64 updatedAt, const DrawingList& list);
    DrawingList Snapshot(const QString& key);
    // A server list read the way the document reads drawings.
    static DrawingList Readable(const QList<io::JsonElement>& drawings);

    std::shared_ptr<DrawingSet> _set;
    std::shared_ptr<api::IDrawingsRemote> _remote;
    async::Dispatcher& _ui;
    Now _now;
    QHash<QString, std::shared_ptr<std::stop_source>> _timers;   // by upper-case key
    QSet<QString> _dirty;                                        // upper-case keys
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::charting
