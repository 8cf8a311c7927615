#pragma once

#include "shared/api/RemoteDrawings.h"
#include "shared/async/Clock.h"
#include "shared/charting/drawings/DrawingSet.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <stop_token>

namespace ondel::charting {

// A drawing both devices changed since the server last held the key, and how the merge settled it: this device's
// edit kept over the other's edit or over its delete, or this device's delete kept over the other's edit.
struct DrawingConflict {
    enum class Kept { YourEdit, YourEditOverDelete, YourDelete };
    ChartDrawing Drawing;
    Kept How;
};
using DrawingConflicts = QList<DrawingConflict>;

// Keeps one drawings document in step with the server's copy, key by key (a symbol's drawings, or "$defaults"
// for the tool defaults). Local changes are stamped, coalesced by a debounce and pushed; a pull installs the
// server's copy when it is newer and pushes the local one when that is. The newer time wins, except over local
// edits the server never got: the copies are then merged drawing by drawing, and what was drawn, edited or
// deleted here since the server last held the key is kept. A push is made against the server's copy this device
// last held, so that one over a newer copy is refused and merged, also when the other device saved first.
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
    // a + 1 without overflow: stamps may come from the server or a file and be any 64-bit value.
    static qint64 After(qint64 stamp);

    // Stamps the key and schedules its push one debounce after the last change. The caller saves the file
    // after this, so that the file holds the stamp.
    void NoteChanged(const QString& symbol);
    QCoro::Task<void> PushAsync(QString symbol, std::stop_token ct = {});
    QCoro::Task<void> PullAsync(QString symbol, std::stop_token ct = {});
    bool IsDirty(const QString& symbol) const { return _dirty.contains(Norm(symbol).toUpper()); }
    // Starts every scheduled push at once and waits until they are answered, polling every 10 ms at most 500
    // times (about 5 s); at once when the sync is off. A key whose push fails is not tried again here.
    QCoro::Task<void> FlushAsync();
    bool Pending() const { return Working() && (!_dirty.isEmpty() || _inFlight > 0); }
    // Every key stamped later than the server last confirmed goes up at once, whatever the charts show: edits
    // of an earlier session that never reached the server. Called when the account's session is in place.
    void PushUnconfirmed();
    // After a 404 the sync stays off until this.
    void Reset() { Available = true; }
    // The account's work ends: pending pushes and retries are cancelled and answers still on their way are
    // ignored, so nothing of this document reaches a session installed later. Changes stay stamped (and
    // dirty), and the account's next sync pushes them.
    void Stop();
    bool Stopped() const { return _stopped; }

    qint64 DebounceMs = 1500;
    bool Available = true;
    int Pushes = 0, Pulls = 0, Conflicts = 0, NotFounds = 0;
    // Waits before a failed push (no answer or a server error) is tried again, while the key stays dirty.
    static constexpr std::array<qint64, 3> RetryMs = {5'000, 30'000, 120'000};

signals:
    // A server copy was installed under the key.
    void Replaced(const QString& key);
    // The document changed because of the sync and should be saved.
    void FileChanged();
    // A newer copy was merged under the key; `decided` names each drawing both devices changed, and how the
    // merge settled it.
    void Merged(const QString& key, const charting::DrawingConflicts& decided);

private:
    bool Working() const { return Available && !_stopped; }
    QCoro::Task<void> PushOnceAsync(QString key, std::stop_token ct, bool mayRepeat);
    // Runs a push of the key after `delayMs`, unless a later change or a stop cancels it.
    void Schedule(const QString& key, qint64 delayMs);
    QCoro::Task<void> DelayedPushAsync(QString key, qint64 delayMs, std::stop_token token);
    // One push of a flush; a key it leaves dirty with nothing new to send is marked spent.
    QCoro::Task<void> FlushPushAsync(QString key, std::shared_ptr<QSet<QString>> spent);
    void Install(const QString& key, qint64 updatedAt, const DrawingList& list);
    // Edits noted since the server last confirmed the key, in this session or an earlier one.
    bool Unpushed(const QString& key) const;
    // A newer server copy meets local edits it never got: merged, the local copy made the newer one.
    void KeepBoth(const QString& key, qint64 updatedAt, const DrawingList& list);
    // Merges a chart key's newer server copy into its list; answers the drawings changed on both sides and how
    // each was settled.
    DrawingConflicts Merge(const QString& key, const DrawingList& list, bool& changed);
    DrawingList Snapshot(const QString& key);

    std::shared_ptr<DrawingSet> _set;
    std::shared_ptr<api::IDrawingsRemote> _remote;
    async::Dispatcher& _ui;
    Now _now;
    QHash<QString, std::shared_ptr<std::stop_source>> _timers;   // by upper-case key
    QHash<QString, int> _retries;                                // failed pushes since the key's last change
    QSet<QString> _dirty;                                        // upper-case keys
    bool _stopped = false;
    int _inFlight = 0;                                           // pushes under way
    QHash<QString, int> _pushing;                                // pushes under way by upper-case key
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::charting
