#include "shared/api/StreamLogFile.h"

#include "shared/io/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace ondel::api {

struct StreamLogFile::State {
    QString Path;
    qint64 MaxBytes = 0;
    bool Background = false;
    mutable std::mutex RecentLock;     // also serialises writes to the file
    QStringList Recent;
    std::mutex QueueLock;
    std::condition_variable Wake;
    std::deque<QString> Queue;
    bool WriterRunning = false;
    bool WriterStopped = false;        // under QueueLock: the process is ending, lines are written at once
    QThread* Writer = nullptr;
    std::atomic<qint64> Written{0};

    // Under RecentLock. File trouble loses the text for the file; it stays in Recent. A file over its cap is cut
    // back to its newest whole lines, earlier runs' included, then the text follows them: the lines a crash report
    // reads are the file's last ones, whichever run wrote them.
    void WriteLocked(const QString& text) {
        io::MakePrivateFolder(QFileInfo(Path).absolutePath());
        QFile file(Path);
        if (file.exists() && file.size() > MaxBytes) {
            CutLocked(file, text.toUtf8() + "\r\n");
            return;
        }
        if (!io::OpenPrivate(file, QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write(text.toUtf8() + "\r\n");
    }

    // Keeps half the cap, so that a cut comes once per half a cap of lines. The kept lines and the new text
    // replace the file in one rename: a crash during the cut leaves the old file whole.
    void CutLocked(QFile& file, const QByteArray& text) {
        if (!file.open(QIODevice::ReadOnly))
            return;
        const qint64 keep = std::max<qint64>(0, MaxBytes / 2 - text.size());
        const qint64 from = std::max<qint64>(0, file.size() - keep);
        QByteArray kept;
        if (file.seek(from))
            kept = file.read(file.size() - from);
        file.close();
        // The first piece is part of a line cut through, unless the kept part begins the file or a line.
        if (from > 0) {
            const qsizetype end = kept.indexOf('\n');
            kept = end < 0 ? QByteArray() : kept.mid(end + 1);
        }
        if (!kept.isEmpty() && !kept.endsWith('\n'))
            kept += "\r\n";
        io::WriteWholeFile(Path, kept + text);
    }

    bool StopRequested() {
        std::lock_guard lock(QueueLock);
        return WriterStopped;
    }

    static void WriterLoop(std::shared_ptr<State> self) {
        for (;;) {
            std::deque<QString> batch;
            {
                std::unique_lock lock(self->QueueLock);
                self->Wake.wait(lock, [&] { return !self->Queue.empty() || self->WriterStopped; });
                if (self->Queue.empty())
                    return;
            }
            // A short pause lets a burst of lines go out in one append.
            if (!self->StopRequested())
                QThread::msleep(20);
            {
                std::lock_guard lock(self->QueueLock);
                batch.swap(self->Queue);
            }
            if (batch.empty())
                continue;
            QStringList lines;
            for (QString& line : batch)
                lines.append(std::move(line));
            {
                std::lock_guard lock(self->RecentLock);
                self->WriteLocked(lines.join(QStringLiteral("\r\n")));
            }
            self->Written += lines.size();
        }
    }
};

namespace {

// The files whose writer thread runs; stopped and joined at the end of the process.
std::mutex& WritersGate() {
    static auto* gate = new std::mutex;
    return *gate;
}

std::atomic<bool>& WritersEnded() {
    static std::atomic<bool> ended{false};
    return ended;
}

std::vector<std::shared_ptr<StreamLogFile::State>>& Writers() {
    static auto* writers = new std::vector<std::shared_ptr<StreamLogFile::State>>;
    return *writers;
}

}  // namespace

StreamLogFile::StreamLogFile(QString path, qint64 maxBytes, bool background) : _state(std::make_shared<State>()) {
    _state->Path = std::move(path);
    _state->MaxBytes = maxBytes;
    _state->Background = background;
}

std::shared_ptr<StreamLogFile> StreamLogFile::Shared(const QString& path) {
    static std::mutex gate;
    static QHash<QString, std::weak_ptr<State>> writers;
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    std::lock_guard lock(gate);
    if (auto state = writers.value(key).lock())
        return std::shared_ptr<StreamLogFile>(new StreamLogFile(std::move(state)));
    auto log = std::make_shared<StreamLogFile>(key, StreamCap, true);
    writers.insert(key, log->_state);
    return log;
}

// The writer thread keeps the state alive for the rest of the process, as a background thread does.
StreamLogFile::~StreamLogFile() = default;

QString StreamLogFile::Path() const { return _state->Path; }

QStringList StreamLogFile::Recent() const {
    std::lock_guard lock(_state->RecentLock);
    return _state->Recent;
}

QStringList StreamLogFile::FileTail(int count) const {
    if (count <= 0)
        return {};
    // Under the lock of the writes: a cut is never read half-way.
    std::lock_guard lock(_state->RecentLock);
    QFile file(_state->Path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Blocks from the end until they hold the lines asked for; never more than the cap and a block.
    constexpr qint64 Block = 64 * 1024;
    const qint64 size = file.size();
    const qint64 most = std::max(_state->MaxBytes, qint64(0)) + Block;
    qint64 from = size;
    QByteArray tail;
    while (from > 0 && size - from < most && tail.count('\n') <= count) {
        const qint64 step = std::min(Block, from);
        from -= step;
        if (!file.seek(from))
            return {};
        tail.prepend(file.read(step));
    }
    QList<QByteArray> lines = tail.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // The first line of a block that did not begin at the file's start is a piece of a line.
    if (from > 0 && !lines.isEmpty())
        lines.removeFirst();
    QStringList out;
    for (qsizetype i = std::max<qsizetype>(0, lines.size() - count); i < lines.size(); ++i) {
        QByteArray& line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        out.append(QString::fromUtf8(line));
    }
    return out;
}

qint64 StreamLogFile::Written() const { return _state->Written.load(); }

void StreamLogFile::Append(const QString& text, std::optional<QDateTime> at) {
    const QDateTime when = (at ? *at : QDateTime::currentDateTimeUtc()).toUTC();
    const QString line = when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC  ") + text;
    State& s = *_state;
    {
        std::lock_guard lock(s.RecentLock);
        s.Recent.append(line);
        while (s.Recent.size() > KeepLines)
            s.Recent.removeFirst();
        if (!s.Background) {
            s.WriteLocked(line);
            return;
        }
    }
    bool startWriter = false;
    bool writeHere = false;
    {
        std::lock_guard lock(s.QueueLock);
        writeHere = s.WriterStopped || WritersEnded();
        if (!writeHere) {
            s.Queue.push_back(line);
            startWriter = !std::exchange(s.WriterRunning, true);
        }
    }
    if (writeHere) {
        // The writers have ended: the line goes out here.
        std::lock_guard lock(s.RecentLock);
        s.WriteLocked(line);
        ++s.Written;
        return;
    }
    s.Wake.notify_one();
    if (startWriter) {
        QThread* writer = QThread::create(&State::WriterLoop, _state);
        writer->setObjectName(QStringLiteral("stream-log-writer"));
        {
            std::lock_guard lock(WritersGate());
            s.Writer = writer;
            Writers().push_back(_state);
        }
        writer->start(QThread::LowPriority);
    }
}

void StreamLogFile::StopWriters() {
    std::vector<std::shared_ptr<State>> all;
    {
        std::lock_guard lock(WritersGate());
        WritersEnded() = true;
        all.swap(Writers());
    }
    for (const auto& state : all) {
        {
            std::lock_guard lock(state->QueueLock);
            state->WriterStopped = true;
        }
        state->Wake.notify_all();
        QThread* writer = nullptr;
        {
            std::lock_guard lock(WritersGate());
            writer = state->Writer;
        }
        // It writes what is queued, then ends.
        if (writer)
            writer->wait();
    }
}

bool StreamLogFile::Flush(std::chrono::milliseconds timeout) {
    if (!_state->Background)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto empty = [this] {
        std::lock_guard lock(_state->QueueLock);
        return _state->Queue.empty();
    };
    while (std::chrono::steady_clock::now() < deadline) {
        if (empty()) {
            QThread::msleep(60);
            if (empty())
                return true;
        } else {
            QThread::msleep(10);
        }
    }
    return false;
}

std::optional<QString> StreamJournalPolicy::OnVisibleState(StreamState state, const QDateTime& now) {
    if (state == StreamState::Reconnecting && !_outageShown) {
        _outageShown = true;
        return Interrupted(now);
    }
    if (state == StreamState::Connected)
        _outageShown = false;
    return std::nullopt;
}

std::optional<QString> StreamJournalPolicy::OnRestored(qint64 outageMs, bool wasVisible) {
    if (!wasVisible)
        return std::nullopt;
    return Back(outageMs);
}

QString StreamJournalPolicy::Interrupted(const QDateTime& at) const {
    const QString time = _timeText ? _timeText(at) : at.toUTC().toString(QStringLiteral("HH:mm"));
    return QStringLiteral("Live prices interrupted at ") + time;
}

QString StreamJournalPolicy::Back(qint64 outageMs) {
    const auto roundAway = [](double v) { return qint64(std::round(v)); };   // std::round: halves away from zero
    qint64 s = std::max<qint64>(1, roundAway(double(outageMs) / 1000.0));
    if (s <= 120)
        return QStringLiteral("Live prices back after %1 s").arg(s);
    const qint64 m = std::max<qint64>(1, roundAway(double(s) / 60.0));
    return QStringLiteral("Live prices back after %1 min").arg(m);
}

}  // namespace ondel::api
