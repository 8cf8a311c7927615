#include "shared/charting/DrawingsStore.h"

#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/ChartStoreFile.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace ondel::charting {

DrawingsStore::DrawingsStore(QString fileName, ChartAccountScope& scope, async::Dispatcher& ui, QObject* parent)
    : QObject(parent), _fileName(std::move(fileName)), _scope(scope), _ui(ui) {
    Reload();
}

// No file without a data folder: the files never land in the working directory.
QString DrawingsStore::Path() const { return _scope.Directory().isEmpty() ? QString() : _scope.PathFor(_fileName); }

void DrawingsStore::AttachRemote(std::shared_ptr<api::IDrawingsRemote> remote) {
    _remote = std::move(remote);
    Rewire();
}

void DrawingsStore::Rewire() {
    ++_generation;
    if (!_remote) {
        _sync.reset();
        return;
    }
    _sync = std::make_unique<DrawingsSync>(_set, _remote, _ui);
    connect(_sync.get(), &DrawingsSync::FileChanged, this, [this] { Save(); });
    connect(_sync.get(), &DrawingsSync::Replaced, this, &DrawingsStore::SyncReplaced);
    connect(_sync.get(), &DrawingsSync::Merged, this, &DrawingsStore::SyncMerged);
}

bool DrawingsStore::Save() {
    const QString path = Path();
    // A file that could not be read nor set aside is never replaced by what this session holds.
    if (path.isEmpty() || path == _unreadablePath)
        return false;
    // The document belongs to the file it was read from: another account's (or one not read yet) is never
    // written over by it.
    if (path != _loadedPath)
        return false;
    ChartStoreFile::Save(path, _set->ToJson());
    return true;
}

void DrawingsStore::Reload() {
    // A file from before the files were kept per account goes to the first account that loads.
    const QString path = Path().isEmpty() ? QString() : _scope.ResolveAdopting(_fileName);
    std::shared_ptr<DrawingSet> set;
    _unreadablePath.clear();
    if (!path.isEmpty()) {
        const auto outcome = ChartStoreFile::Load(path, [&set](const QByteArray& text) {
            auto parsed = DrawingSet::FromJson(text);
            if (parsed)
                set = std::make_shared<DrawingSet>(std::move(*parsed));
            return parsed.has_value();
        });
        if (outcome == ChartStoreFile::Outcome::Failed)
            _unreadablePath = path;
    }
    _set = set ? set : std::make_shared<DrawingSet>();
    _loadedPath = Path();
    Rewire();
}

void DrawingsStore::StopSync() {
    if (_sync)
        _sync->Stop();
    Save();
}

QCoro::Task<void> DrawingsStore::FlushAsync() {
    // The sync of this session; one made by a reload meanwhile has work of its own, and this one's wait ends
    // when it goes.
    if (_sync)
        co_await _sync->FlushAsync();
}

QCoro::Task<void> DrawingsStore::PullAsync(QString symbol) {
    if (!_sync)
        co_return;
    // A reload while the first pull runs replaces the sync: the second pull then belongs to the old account.
    // The generation, not the sync's address: a new sync may be made at the old one's address.
    QPointer<DrawingsStore> self(this);
    DrawingsSync* sync = _sync.get();
    const quint64 generation = _generation;
    try {
        co_await sync->PullAsync(DrawingSet::DefaultsKey);
        if (!self || self->_generation != generation)
            co_return;
        co_await sync->PullAsync(symbol);
    } catch (...) {
        // A failed pull ends quietly (after the defaults' failure the symbol is not asked for); the next account
        // change pulls again.
    }
}

}  // namespace ondel::charting
