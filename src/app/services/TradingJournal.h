#pragma once

#include "app/services/CloseId.h"
#include "app/services/ServiceConcern.h"

#include "shared/api/records/AuditRow.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>

namespace ondel::app {

// The trading journal: every line the terminal writes, newest first, kept per account in a file of the
// data folder; the trade lines among them are shown in the dock's log.
class TradingJournal : public ServiceConcern {
public:
    static constexpr int Keep = 500;        // lines in memory and in the file
    static constexpr int LogRows = 200;     // rows of the dock's log

    using ServiceConcern::ServiceConcern;

    // Records one line; source is "local", "order", "event", "rule" or "rule!".
    void Journal(const QString& message, const QString& source);
    void Add(const QString& source, const QString& message) { Journal(message, source); }
    // The journal line of an own close: it replaces the line a trading event wrote for the same close in the
    // last 10 minutes. Every own close is written: each is another close of the position.
    void JournalOwnClose(const CloseId& close, const QString& text);
    // The journal line of a close a trading event reports: written unless that close was journaled in the last
    // 10 minutes (by the own answer or by an earlier report of it).
    void JournalEventClose(const CloseId& close, const QString& text);
    // Whether a line belongs in the dock's log (trade lines only).
    static bool InLog(const QString& source, const QString& message);
    // Switches to the journal file of an account key and merges it into the journal and the log.
    void LoadJournal(const QString& accountKey);
    // Writes the journal to its file in the background; nothing before an account went live.
    void SaveJournal();
    // Before another account goes live here: no lines, and no file until that account's journal is loaded,
    // so that the lines of the switch never overwrite the previous account's file.
    void ResetAccount();

    // The lines, newest first.
    const QList<api::AuditRow>& Lines() const { return _journal; }
    QString JournalFile() const { return _journalFile; }
    // A UTC time as journal lines carry it: "2024-05-01T12:34:56.1230000+00:00".
    static QString TimeText(const QDateTime& utc);
    // The file's text for these lines as of `nowUtc`: recent, distinct, newest first, at most 500.
    static QByteArray FileText(const QList<api::AuditRow>& lines, const QDateTime& nowUtc);

private:
    void RemoveLines(const QString& time, const QString& message);
    // Adds the line, without the text rules for close lines (a close line that knows its close is decided by it).
    void Write(const QString& message, const QString& source);

    QList<api::AuditRow> _journal;
    QString _journalFile;
    // Shared with the background saves, which may finish after the window is gone.
    struct SaveGate {
        std::mutex Lock;
        int Seq = 0;
        QHash<QString, int> Newest;  // path -> the newest save asked for it
    };
    std::shared_ptr<SaveGate> _saves = std::make_shared<SaveGate>();
};

}  // namespace ondel::app
