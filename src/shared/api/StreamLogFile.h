#pragma once

#include "shared/api/StreamState.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ondel::api {

// A size-capped, append-only log with time stamps that keeps its latest lines in memory; written at
// once, or by the background thread "stream-log-writer" so callers never wait for the disk.
class StreamLogFile {
public:
    static constexpr int KeepLines = 200;
    static constexpr qint64 StreamCap = 512 * 1024;

    StreamLogFile(QString path, qint64 maxBytes, bool background);
    // The process's one background writer of the stream log at path, capped at StreamCap: the application and
    // every window's service append through the same one, so the file is trimmed by one set of lines.
    static std::shared_ptr<StreamLogFile> Shared(const QString& path);
    ~StreamLogFile();

    QString Path() const;
    QStringList Recent() const;
    // The file's last lines (at most count), read from its end; whichever process wrote them.
    QStringList FileTail(int count) const;
    void Append(const QString& text, std::optional<QDateTime> at = std::nullopt);
    // True once nothing waits for the writer; false when the timeout passes first.
    bool Flush(std::chrono::milliseconds timeout);
    qint64 Written() const;
    // At the end of the process: every writer thread writes what is queued and is joined; later lines are
    // written by their caller.
    static void StopWriters();

    struct State;

private:
    explicit StreamLogFile(std::shared_ptr<State> state) : _state(std::move(state)) {}
    std::shared_ptr<State> _state;
};

// Which price-stream happenings reach the trader's journal, and their words.
class StreamJournalPolicy {
public:
    // Writes a time as the display zone shows it; the terminal passes its display-time formatter.
    using TimeText = std::function<QString(const QDateTime& at)>;

    explicit StreamJournalPolicy(TimeText timeText = {}) : _timeText(std::move(timeText)) {}

    std::optional<QString> OnVisibleState(StreamState state, const QDateTime& now);
    static std::optional<QString> OnRestored(qint64 outageMs, bool wasVisible);
    QString Interrupted(const QDateTime& at) const;
    static QString Back(qint64 outageMs);

private:
    TimeText _timeText;
    bool _outageShown = false;
};

}  // namespace ondel::api
