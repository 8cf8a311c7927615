#pragma once

#include "shared/io/SafeJsonFile.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

class QThreadPool;

namespace ondel::io {

// The queue of slow saves: writes on pool threads, keeps only the newest pending text per file,
// and is flushed for a bounded time when the process ends.
class BackgroundFileWriter {
public:
    using Done = std::function<void(const SafeJsonFile::SaveResult&)>;

    struct Pending {
        QString Content;
        bool KeepBackup = false;
        Done Callback;
    };

    static BackgroundFileWriter& Shared();

    BackgroundFileWriter();
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // Queues a save and returns at once; a newer save of the same path replaces a pending one.
    void Enqueue(const QString& path, const QString& content, bool keepBackup, Done done = {});

    // True when no save is running any more; false when the time ran out first.
    bool Flush(std::chrono::milliseconds timeout);
    // At the end of the process: Flush, then the pool's threads end and are joined, within the same time.
    bool Finish(std::chrono::milliseconds timeout);

    // For tests: how many writes have started so far.
    int WritesStarted() const;

private:
    void Drain(const QString& path);

    mutable std::mutex _lock;
    std::condition_variable _idle;
    QHash<QString, Pending> _pending;   // keyed by the exact path: the file systems here tell letter case apart
    QHash<QString, bool> _running;
    int _writesStarted = 0;
    QThreadPool* _pool;
};

}  // namespace ondel::io
