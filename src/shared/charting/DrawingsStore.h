#pragma once

#include "shared/charting/drawings/DrawingSet.h"
#include "shared/charting/DrawingsSync.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>

namespace ondel::charting {

class ChartAccountScope;

// Owns the current account's drawings document: its file under the chart account scope, and its server sync
// once a remote is attached. A reload (account change) reads the account's file and makes a new sync for it.
class DrawingsStore : public QObject {
    Q_OBJECT
public:
    // Loads the scope's current account's file at once: nothing is ever saved over a file that was not read.
    DrawingsStore(QString fileName, ChartAccountScope& scope, async::Dispatcher& ui, QObject* parent = nullptr);

    const std::shared_ptr<DrawingSet>& Set() const { return _set; }
    // The file of the current account; empty while no account is in use.
    QString Path() const;
    // None until a remote is attached.
    DrawingsSync* Sync() const { return _sync.get(); }

    void AttachRemote(std::shared_ptr<api::IDrawingsRemote> remote);
    // A new sync for the current document, its installs saved and forwarded.
    void Rewire();
    // Queues the document for an atomic write that keeps the previous file as ".bak"; false when nothing was
    // queued (no account, the account's file could not be read nor set aside, or the scope moved to another
    // account's file than the one the document was read from).
    bool Save();
    // Reads the current account's file (its backup when the file is damaged, the damaged file set aside; else
    // empty) and rewires the sync.
    void Reload();
    // The account's work ends before another session is installed: its sync stops and the document is saved
    // with its stamps, so that the account's next sign-in pushes what was not pushed yet.
    void StopSync();
    // Pending pushes go out before the session ends: waits, at most about 5 s, until the sync has nothing dirty
    // and nothing in flight.
    QCoro::Task<void> FlushAsync();
    bool PushesPending() const { return _sync && _sync->Pending(); }
    // The tool defaults first, then the symbol; a replacement arrives through SyncReplaced.
    QCoro::Task<void> PullAsync(QString symbol);

signals:
    void SyncReplaced(const QString& key);
    // A newer copy of another device was merged; `decided` names each drawing both devices changed and how.
    void SyncMerged(const QString& key, const charting::DrawingConflicts& decided);

private:
    QString _fileName;
    ChartAccountScope& _scope;
    async::Dispatcher& _ui;
    std::shared_ptr<DrawingSet> _set = std::make_shared<DrawingSet>();
    std::shared_ptr<api::IDrawingsRemote> _remote;
    std::unique_ptr<DrawingsSync> _sync;
    QString _unreadablePath;
    QString _loadedPath;       // the file the document was read from; empty while no account's was
    quint64 _generation = 0;   // a new sync or document: pulls of an older one stop
};

}  // namespace ondel::charting
