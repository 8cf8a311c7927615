/*
 * Records text lines in an in-memory list and mirrors the trade lines among them into the dock's
 * log, which other code reads directly. New lines pass through Write, which updates both lists and
 * ends in a background save. Closes take one of two routes there: Journal compares texts with
 * recent log rows, while JournalOwnClose and JournalEventClose rely on the close notes kept by
 * TradingEvents. LoadJournal must have set the file path before a save does anything, and
 * ResetAccount clears that path again. A line is identified by its time and message together,
 * since ids are made afresh on load.
 */
#include "app/services/TradingJournal.h"

#include "app/services/MarketDataService.h"
#include "app/services/OrderProf.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/services/TradingEvents.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/client/CrashGuard.h"
#include "shared/core/TimeText.h"
#include "shared/diagnostics/UiOps.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"
#include "shared/trading/journal/JournalKeep.h"
#include "shared/trading/journal/LogSource.h"
#include "shared/trading/journal/TradeLog.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <limits>

namespace ondel::app {

using trading::JournalKeep;

namespace {

// A time that can't be parsed becomes a date in the far past, so such a row counts as very old
// instead of recent. A quarter of the smallest value leaves headroom when two times are
// subtracted.
QDateTime AtOf(const QString& text) {
    if (const auto at = core::TimeText::ParseUtc(text))
        return *at;
    return QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 4, Qt::UTC);
}

QString Key(const QString& time, const QString& message) { return time + QLatin1Char('|') + message; }

// Compares the time texts as plain strings. That matches time order because TimeText writes UTC at
// a fixed width, largest unit first; an empty time sorts last.
bool NewerFirst(const QString& a, const QString& b) { return a > b; }

}  // namespace

// QDateTime carries milliseconds, so the three digits of zzz get four zeros to make a seven-digit
// fraction. Sorting and matching of lines work on this exact text, so changing the format would
// break both against lines already in the files.
QString TradingJournal::TimeText(const QDateTime& utc) {
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QStringLiteral("0000+00:00");
}

bool TradingJournal::InLog(const QString& source, const QString& message) {
    return trading::LogSource::Label(source, message) == trading::LogSource::Trade;
}

// Drops every journal entry with this time and message. The dock's log is a separate list, so
// callers remove the row there themselves, and nothing is saved until the Write that follows.
void TradingJournal::RemoveLines(const QString& time, const QString& message) {
    _journal.removeIf([&](const api::AuditRow& l) { return l.Time == time && l.Message == message; });
}

void TradingJournal::Journal(const QString& message, const QString& source) {
    diagnostics::UiScope scope("Journal");
    OrderProf::Scope stage("Journal");
    DockViewModel& dock = *_s.Vm->Dock();
    ValueList<LogRowViewModel>& log = dock.Log();
    const QDateTime now = _s.Ui->Time().UtcNow();

    // A close told twice (by the own answer and by the trading event) shows once.
    if (trading::TradeLog::CloseRow(message).second != trading::TradeLog::CloseRowKind::None) {
        QList<std::pair<QString, QDateTime>> recent;
        // The newest 60 rows at most are compared. Position i in this list equals row i of the
        // log, which lets the returned indexes be used on the log directly.
        for (int i = 0; i < std::min(60, log.Count()); ++i)
            recent.append({log.At(i).Message, AtOf(log.At(i).Time)});
        auto [indexes, decision] = trading::TradeLog::DecideClose(message, recent, now);
        if (decision == trading::TradeLog::CloseDecision::Skip)
            return;
        if (decision == trading::TradeLog::CloseDecision::Replace) {
            // Removal runs from the highest index down, so that earlier removals don't shift later
            // ones: with 1 and 4, removing 1 first would move row 4 to 3.
            std::sort(indexes.begin(), indexes.end(), std::greater<>());
            for (int i : indexes) {
                if (i < 0 || i >= log.Count())
                    continue;
                // Copied before the removal, because its time and message are still needed to find
                // the same line in the journal.
                const LogRowViewModel removed = log.At(i);
                log.RemoveAt(i);
                RemoveLines(removed.Time, removed.Message);
            }
        }
    }

    Write(message, source);
}

// The common last step of every new line. The line goes to the front without a sort, since it
// carries the current time, and the oldest lines fall off the end once a limit is passed.
void TradingJournal::Write(const QString& message, const QString& source) {
    DockViewModel& dock = *_s.Vm->Dock();
    ValueList<LogRowViewModel>& log = dock.Log();
    const QDateTime now = _s.Ui->Time().UtcNow();
    client::CrashGuard::Note(message);
    api::AuditRow line;
    line.Id = QUuid::createUuid().toString(QUuid::Id128);
    line.Time = TimeText(now);
    line.Message = message;
    _journal.prepend(line);
    if (_journal.size() > Keep)
        _journal.resize(Keep);

    // Other lines stay in the journal and its file without a log row. The source is kept on the
    // row alone; the journal line doesn't store it.
    if (InLog(source, message)) {
        LogRowViewModel row(line.Time, message, source);
        row.Layout = dock.LogLayout();
        log.Insert(0, row);
    }
    while (log.Count() > LogRows)
        log.RemoveAt(log.Count() - 1);
    dock.SetCount(QStringLiteral("LOG"), log.Count());
    // Saved last, so the snapshot handed to the worker already holds the new line.
    SaveJournal();
}

void TradingJournal::JournalOwnClose(const CloseId& close, const QString& text) {
    diagnostics::UiScope scope("Journal");
    OrderProf::Scope stage("Journal");
    // Taking the note hands over the time and message of the event's line, which is enough to find
    // it in both lists. With no note there is nothing to replace and the text is simply added.
    if (const auto event = _service.TradeEvents().TakeEventCloseRow(close)) {
        ValueList<LogRowViewModel>& log = _s.Vm->Dock()->Log();
        for (int i = 0; i < log.Count(); ++i) {
            if (log.At(i).Time == event->first && log.At(i).Message == event->second) {
                log.RemoveAt(i);
                break;
            }
        }
        // Done whether or not a log row was found: the log holds 200 rows and the journal 500, so
        // the line may survive in the journal alone.
        RemoveLines(event->first, event->second);
    }
    Write(text, QStringLiteral("local"));
    // Noted as an own close, so that an event reporting the same close afterwards is stopped by
    // CloseRowSeen.
    _service.TradeEvents().NoteCloseRow(close, true);
}

void TradingJournal::JournalEventClose(const CloseId& close, const QString& text) {
    if (_service.TradeEvents().CloseRowSeen(close))
        return;
    diagnostics::UiScope scope("Journal");
    OrderProf::Scope stage("Journal");
    Write(text, QStringLiteral("event"));
    // Noted as an event's close, which is what lets a later JournalOwnClose take the note and
    // replace this line.
    _service.TradeEvents().NoteCloseRow(close, false);
}

void TradingJournal::LoadJournal(const QString& accountKey) {
    _s.JournalKey = accountKey;
    _journalFile = QDir(_service.Session().CacheFolder()).filePath(JournalKeep::FileName(accountKey));
    const QDateTime now = _s.Ui->Time().UtcNow();

    // A missing, unreadable or malformed file reads as an empty journal; the next save replaces it.
    QList<JournalKeep::Line> lines;
    QFile file(_journalFile);
    if (file.open(QIODevice::ReadOnly)) {
        const io::JsonElement array = io::ParseJson(file.readAll());
        for (int i = 0, n = array.IsArray() ? array.Size() : 0; i < n; ++i) {
            const io::JsonElement e = array.At(i);
            if (!e.IsObject())
                continue;
            const io::JsonElement time = e.Get(u"Time"), message = e.Get(u"Message");
            lines.append({time.IsString() ? time.String() : QString(), message.IsString() ? message.String() : QString()});
        }
    }

    // Lines already in memory are entered first, so a copy of one in the file is skipped, as is a
    // second copy within the file.
    QSet<QString> seen;
    for (const api::AuditRow& l : _journal)
        seen.insert(Key(l.Time, l.Message));
    for (const JournalKeep::Line& l : JournalKeep::Trim(lines, now)) {
        const QString key = Key(l.Time, l.Message);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        api::AuditRow row;
        row.Id = QUuid::createUuid().toString(QUuid::Id128);
        row.Time = l.Time;
        row.Message = l.Message;
        _journal.append(row);
    }
    // Sorting comes before the cut to 500, so the oldest lines of the merged list are the ones
    // lost. Lines with equal times keep their order, those from memory ahead of those from the
    // file.
    std::stable_sort(_journal.begin(), _journal.end(),
                     [](const api::AuditRow& a, const api::AuditRow& b) { return NewerFirst(a.Time, b.Time); });
    if (_journal.size() > Keep)
        _journal.resize(Keep);

    // The log: what it shows now that belongs there, and the journal's trade lines, as "local".
    DockViewModel& dock = *_s.Vm->Dock();
    ValueList<LogRowViewModel>& log = dock.Log();
    QSet<QString> keys;
    QList<LogRowViewModel> rows;
    for (const LogRowViewModel& r : log.Items()) {
        // The key is recorded even for a row that is then left out. Otherwise the journal's copy
        // of it, judged as "local" below, could bring the row back.
        keys.insert(Key(r.Time, r.Message));
        if (InLog(r.Source, r.Message))
            rows.append(r);
    }
    for (const api::AuditRow& l : _journal) {
        const QString key = Key(l.Time, l.Message);
        if (!InLog(QStringLiteral("local"), l.Message) || keys.contains(key))
            continue;
        keys.insert(key);
        LogRowViewModel row(l.Time, l.Message, QStringLiteral("local"));
        row.Layout = dock.LogLayout();
        rows.append(row);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LogRowViewModel& a, const LogRowViewModel& b) { return NewerFirst(a.Time, b.Time); });
    if (rows.size() > LogRows)
        rows.resize(LogRows);
    // The log is emptied only after the rows to keep were copied out of it.
    log.Clear();
    for (const LogRowViewModel& r : rows)
        log.Append(r);
    dock.SetCount(QStringLiteral("LOG"), log.Count());
}

void TradingJournal::ResetAccount() {
    _journal.clear();
    _journalFile.clear();
    _s.Vm->Dock()->Log().Clear();
}

QByteArray TradingJournal::FileText(const QList<api::AuditRow>& lines, const QDateTime& nowUtc) {
    QList<JournalKeep::Line> plain;
    plain.reserve(lines.size());
    // Ids are left out of the file; time and message are all that loading reads back.
    for (const api::AuditRow& l : lines)
        plain.append({l.Time, l.Message});
    io::JsonWriter w(io::JsonWriter::Layout::Indented);
    w.BeginArray();
    for (const JournalKeep::Line& l : JournalKeep::Trim(plain, nowUtc)) {
        w.BeginObject().Key("Time");
        l.Time.isNull() ? w.Null() : w.String(l.Time);
        w.Key("Message");
        l.Message.isNull() ? w.Null() : w.String(l.Message);
        w.EndObject();
    }
    w.EndArray();
    return w.Take();
}

void TradingJournal::SaveJournal() {
    if (_journalFile.isEmpty())
        return;
    // Trimming and writing the text happen on a worker; a save overtaken by a newer one of the same file is
    // dropped there, so an older picture never replaces a newer one.
    int seq = 0;
    {
        std::lock_guard lock(_saves->Lock);
        // Numbers run across all files, but the newest one is kept per path. A save for one
        // account therefore doesn't cancel a pending save for another.
        seq = ++_saves->Seq;
        _saves->Newest.insert(_journalFile, seq);
    }
    // The worker gets its own copies of the list, path and time plus a share of the gate, and so
    // touches no member of this object.
    QThreadPool::globalInstance()->start(
        [lines = _journal, path = _journalFile, now = _s.Ui->Time().UtcNow(), seq, gate = _saves] {
            const QString text = QString::fromUtf8(FileText(lines, now));
            // Check and queueing share one lock. If saves 7 and 8 target one file and 8 is already
            // asked for, 7 finds 8 here and drops out; without the lock, 8 could be queued between
            // 7's check and its queueing, leaving the older text last.
            std::lock_guard lock(gate->Lock);
            if (gate->Newest.value(path) == seq)
                io::BackgroundFileWriter::Shared().Enqueue(path, text, true);
        });
}

}  // namespace ondel::app
