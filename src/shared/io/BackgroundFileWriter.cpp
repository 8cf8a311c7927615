/*
 * Saves files on pool threads with at most one Drain per path at a time, so writes of one file
 * keep their order while up to four files are saved at once. Enqueue stores the text and starts a
 * Drain only if the path has none; Drain loops until nothing is pending for its path, and the last
 * one to end wakes Flush.
 */
#include "shared/io/BackgroundFileWriter.h"

#include <QThreadPool>

#include <algorithm>

#include <exception>

namespace ondel::io {

BackgroundFileWriter& BackgroundFileWriter::Shared() {
    // Never destroyed: saves may still be queued from other threads while the process ends.
    static auto* writer = new BackgroundFileWriter();
    return *writer;
}

BackgroundFileWriter::BackgroundFileWriter() : _pool(new QThreadPool()) {
    _pool->setMaxThreadCount(4);
    _pool->setObjectName(QStringLiteral("file-writer"));
}

BackgroundFileWriter::~BackgroundFileWriter() {
    _pool->waitForDone();
    delete _pool;
}

bool BackgroundFileWriter::Finish(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    const bool flushed = Flush(timeout);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    // Waits for what is left of the time: 500 ms of 2000 after a Flush that took 1500. The minimum
    // is 1 because waitForDone takes a negative number as no limit.
    return _pool->waitForDone(int(std::max<qint64>(left.count(), 1))) && flushed;
}

void BackgroundFileWriter::Enqueue(const QString& path, const QString& content, bool keepBackup, Done done) {
    std::lock_guard guard(_lock);
    // When this replaces a pending save, that save's callback goes with it and is not called.
    _pending.insert(path, Pending{content, keepBackup, std::move(done)});
    if (_running.contains(path))
        return;
    _running.insert(path, true);
    _pool->start([this, path] { Drain(path); });
}

void BackgroundFileWriter::Drain(const QString& path) {
    while (true) {
        Pending next;
        {
            std::lock_guard guard(_lock);
            auto it = _pending.find(path);
            if (it == _pending.end()) {
                // Checked and removed under one lock: a later save either was taken here or starts a new drain.
                _running.remove(path);
                if (_running.isEmpty())
                    _idle.notify_all();
                return;
            }
            // Taken out under the lock but written without it, so Enqueue does not wait for the
            // disk.
            next = std::move(it.value());
            _pending.erase(it);
            ++_writesStarted;
        }
        SafeJsonFile::SaveResult result;
        try {
            result = SafeJsonFile::Save(path, next.Content, next.KeepBackup);
        } catch (const std::exception& e) {
            result = {false, QString::fromLocal8Bit(e.what())};
        } catch (...) {
            result = {false, QStringLiteral("unexpected failure")};
        }
        if (next.Callback) {
            // Runs on the pool thread without the lock, so it may call Enqueue. A throw is
            // swallowed, or the path would stay in _running and Flush would time out.
            try {
                next.Callback(result);
            } catch (...) {
            }
        }
    }
}

bool BackgroundFileWriter::Flush(std::chrono::milliseconds timeout) {
    std::unique_lock guard(_lock);
    return _idle.wait_for(guard, timeout, [this] { return _running.isEmpty(); });
}

int BackgroundFileWriter::WritesStarted() const {
    std::lock_guard guard(_lock);
    return _writesStarted;
}

}  // namespace ondel::io
