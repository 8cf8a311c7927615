/*
 * Tells at start whether the last run ended as it should, and writes a report when it did not.
 * Start reads what that run left (breadcrumbs, signal report, marker) before this run's own files
 * replace it, then judges and formats it with RunMarker's helpers. During the run, each step goes
 * through Crumb into a short queue that is mirrored to disk. End removes the marker just for a
 * close by the user, so MarkUserClose must come before it; otherwise the next Start finds the
 * marker and decides by the last breadcrumb.
 */
#include "shared/client/RunMarker.h"

#include "shared/client/CrashFrames.h"
#include "shared/client/CrashReport.h"
#include "shared/io/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace ondel::client {

namespace {

// The last line gets a line break too; Breadcrumbs::Read counts on that.
QString Crlf(const QStringList& lines) {
    QString out;
    for (const QString& line : lines)
        out += line + QStringLiteral("\r\n");
    return out;
}

// Cuts the tail alone, so the indentation of a backtrace line stays while a carriage return goes.
QString TrimEnd(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].isSpace())
        --n;
    return text.left(n);
}

// With 60 lines and a count of 50, this skips the first 10 and keeps the newest 50.
QStringList LastOf(const QStringList& lines, int count) {
    return lines.size() <= count ? lines : lines.mid(lines.size() - count);
}

bool WriteWhole(const QString& path, const QByteArray& bytes) { return io::WriteWholeFile(path, bytes); }

}  // namespace

QString RunMarker::MarkerPath(const QString& folder, const QString& app) {
    return io::JoinPath(folder, app + QStringLiteral("-running.marker"));
}

QString RunMarker::CrumbsPath(const QString& folder, const QString& app) {
    return io::JoinPath(folder, app + QStringLiteral("-breadcrumbs.log"));
}

QString RunMarker::SignalPath(const QString& folder, const QString& app) {
    return io::JoinPath(folder, app + QStringLiteral("-signal.log"));
}

// The old marker is read before the new one is written to the same path, or the trace of the last
// run would be lost. A marker that exists but cannot be opened counts as none. An empty one still
// gives a value, so callers must test the optional and not the text.
std::optional<QString> RunMarker::Begin(const QString& folder, const QString& app, const QString& version,
                                        const QString& buildId, const QDateTime& startUtc, qint64 pid) {
    io::MakePrivateFolder(folder);
    const QString path = MarkerPath(folder, app);
    std::optional<QString> previous;
    QFile old(path);
    if (old.exists() && old.open(QIODevice::ReadOnly))
        previous = QString::fromUtf8(old.readAll());
    old.close();
    const QString text = Crlf({
        QStringLiteral("started (UTC): ") + startUtc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        QStringLiteral("version: ") + version,
        QStringLiteral("buildId: ") + buildId,
        QStringLiteral("pid: ") + QString::number(pid),
    });
    WriteWhole(path, text.toUtf8());
    return previous;
}

void RunMarker::End(const QString& folder, const QString& app) { QFile::remove(MarkerPath(folder, app)); }

bool RunMarker::Exists(const QString& folder, const QString& app) {
    return QFileInfo::exists(MarkerPath(folder, app));
}

// Builds the whole report as text and touches no file, so NameFrames can build it again from the
// same data with another signal report. A signal report that is not blank decides the kind and the
// diagnosis; without one, the breadcrumbs do.
QString RunMarker::FormatUnexpected(const QString& app, const QString& version, const QString& buildId,
                                    const QDateTime& nowUtc, const QString& previousMarker,
                                    std::optional<int> exitCode, const QString& lastScreen,
                                    const QStringList& logLines, const QStringList& crumbs,
                                    const QString& signalReport) {
    const QString marker = TrimEnd(previousMarker);
    // Splitting an empty text still gives one empty line, so first() below has something to read.
    QStringList signalLines = TrimEnd(signalReport).split(QLatin1Char('\n'));
    for (QString& line : signalLines)
        line = TrimEnd(line);
    const bool bySignal = !TrimEnd(signalReport).isEmpty();
    // Takes what follows the first "signal: " on the first line: "signal: SIGSEGV" gives
    // "SIGSEGV". A first line without that tag gives an empty name.
    const QString signal = bySignal ? signalLines.first().section(QStringLiteral("signal: "), 1) : QString();
    QStringList lines{
        QStringLiteral("app: ") + app,
        QStringLiteral("version: ") + version,
        QStringLiteral("buildId: ") + buildId,
        QStringLiteral("time (UTC): ") + nowUtc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
        bySignal ? QStringLiteral("kind: the last run crashed (") + signal + QLatin1Char(')')
                 : QStringLiteral("kind: the last run ended unexpectedly (its run marker was still there)"),
        QStringLiteral("exit code: ") + (exitCode ? QString::number(*exitCode) : QStringLiteral("unknown")),
        QStringLiteral("last screen: ") + (lastScreen.isEmpty() ? QStringLiteral("unknown") : lastScreen),
        QStringLiteral("diagnosis: ") +
            (bySignal ? QStringLiteral("a fatal signal inside the app (") + signal + QLatin1Char(')') : Diagnose(crumbs)),
        QString(),
    };
    if (bySignal) {
        lines.append(QStringLiteral("the crash as it happened:"));
        for (const QString& line : signalLines)
            lines.append(QStringLiteral("  ") + line);
        lines.append(QString());
    }
    lines << QStringList{
        QStringLiteral("the last run's marker:"),
        marker.trimmed().isEmpty() ? QStringLiteral("(empty)") : marker,
        QString(),
        QStringLiteral("last %1 breadcrumbs (newest last):").arg(ReportCrumbs),
    };
    const QStringList lastCrumbs = LastOf(crumbs, ReportCrumbs);
    if (lastCrumbs.isEmpty())
        lines.append(QStringLiteral("(none)"));
    for (const QString& c : lastCrumbs)
        lines.append(QStringLiteral("  ") + c);
    lines.append(QString());
    lines.append(QStringLiteral("last %1 log lines:").arg(ReportLogLines));
    const QStringList lastLog = LastOf(logLines, ReportLogLines);
    if (lastLog.isEmpty())
        lines.append(QStringLiteral("(none)"));
    for (const QString& l : lastLog)
        lines.append(QStringLiteral("  ") + l);
    return Crlf(lines);
}

// Looks for a window close through all the crumbs before it looks for an exit. A normal close logs
// "window closing:" first and an exit after it, so one pass from the end would stop at the exit
// and miss the cause.
QString RunMarker::Diagnose(const QStringList& crumbs) {
    for (qsizetype i = crumbs.size() - 1; i >= 0; --i)
        if (crumbs[i].contains(QLatin1String("window closing:")))
            return QStringLiteral("a window was closed by the app or the person (") + crumbs[i].trimmed() +
                   QLatin1Char(')');
    for (qsizetype i = crumbs.size() - 1; i >= 0; --i)
        if (crumbs[i].contains(QLatin1String("process exit")) || crumbs[i].contains(QLatin1String("app exit")))
            return QStringLiteral("the app exited without a window close (") + crumbs[i].trimmed() +
                   QLatin1Char(')');
    return QStringLiteral("no window close and no exit was logged: the process was ended from outside the app "
                          "(a task kill, an installer or updater, out of memory, power)");
}

QString RunMarker::LastScreen(const QStringList& crumbs) {
    static const QString tag = QStringLiteral("screen: ");
    for (qsizetype i = crumbs.size() - 1; i >= 0; --i) {
        const qsizetype at = crumbs[i].indexOf(tag);
        if (at >= 0)
            return crumbs[i].mid(at + tag.size()).trimmed();
    }
    return QString();
}

// Both prefixes are matched with case.
bool RunMarker::IsUserClose(const QString& requester) {
    return requester.startsWith(QLatin1String("caption")) || requester.startsWith(QLatin1String("OS"));
}

// Judges by the last line that is not blank, so a later crumb undoes an earlier clean exit. The
// space in "exit code 0)" matters: a line that ends in "exit code 10)" does not pass. The "app
// exit" crumb of RunTracker::End does not pass either.
bool RunMarker::EndedCleanly(const QStringList& lines) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString line = TrimEnd(lines[i]);
        if (line.isEmpty())
            continue;
        return line.contains(QLatin1String("process exit (")) && line.endsWith(QLatin1String("exit code 0)"));
    }
    return false;
}

// Blank text is dropped. The time is put in front in UTC, and the file is written under the same
// lock as the queue, so its lines keep the queue's order when several threads add.
void RunMarker::Breadcrumbs::Add(const QString& text, const QDateTime& utc) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    std::lock_guard guard(_lock);
    _q.push_back(utc.toUTC().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') + trimmed);
    // The 51st line pushes out the first, which also bounds the size of each file write.
    while (_q.size() > size_t(Max))
        _q.pop_front();
    if (_held) {
        _pending = true;
        return;
    }
    WriteLocked();
}

// Holds do not nest: one Release ends them, however many calls came before.
void RunMarker::Breadcrumbs::Hold() {
    std::lock_guard guard(_lock);
    _held = true;
}

void RunMarker::Breadcrumbs::Release() {
    std::lock_guard guard(_lock);
    _held = false;
    // The flag is cleared as it is read, so a Release with nothing added since the last write
    // leaves the file alone.
    if (std::exchange(_pending, false))
        WriteLocked();
}

// The caller must hold _lock, which cannot be locked twice by one thread; taking it here would
// hang Add and Release. With an empty path the crumbs stay in memory.
void RunMarker::Breadcrumbs::WriteLocked() {
    if (_path.isEmpty())
        return;
    WriteWhole(_path, Crlf(QStringList(_q.begin(), _q.end())).toUtf8());
}

QStringList RunMarker::Breadcrumbs::Snapshot() const {
    std::lock_guard guard(_lock);
    return QStringList(_q.begin(), _q.end());
}

QStringList RunMarker::Breadcrumbs::Read(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // "a\r\nb\r\n" splits into "a\r", "b\r" and an empty piece. The loop removes the carriage
    // returns and the check after it drops the empty piece, which leaves "a" and "b".
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        QString l = line;
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        lines.append(l);
    }
    // The file ends with a line break: no line follows it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The crumbs path is built from the members, since the parameters have been moved from by then.
// This needs _dir and _app declared before _crumbs.
RunTracker::RunTracker(QString folder, QString app, QString version, QString buildId, LogTail logTail,
                       LineWriter log)
    : _dir(std::move(folder)),
      _app(std::move(app)),
      _version(std::move(version)),
      _buildId(std::move(buildId)),
      _logTail(std::move(logTail)),
      _log(std::move(log)),
      _crumbs(RunMarker::CrumbsPath(_dir, _app)) {}

// A log writer that throws must not stop the start or the report.
void RunTracker::WriteLog(const QString& line) {
    try {
        if (_log)
            _log(line);
    } catch (...) {
    }
}

// Call this before the first Crumb: adding one replaces the breadcrumbs file that the last run
// left. Failures while the report is built or written are swallowed, so the app still starts,
// without a notice.
void RunTracker::Start() {
    const QStringList lastCrumbs = RunMarker::Breadcrumbs::Read(RunMarker::CrumbsPath(_dir, _app));
    _userClosed = false;
    _notice.clear();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A fatal signal's report is read once: a later unexpected end never carries it again.
    QString signalReport;
    QDateTime crashedAt;
    {
        const QString signalPath = RunMarker::SignalPath(_dir, _app);
        QFile f(signalPath);
        if (f.open(QIODevice::ReadOnly)) {
            // Reads at most 256 KiB, so a huge file cannot hold up the start.
            signalReport = QString::fromUtf8(f.read(256 * 1024));
            // The handler wrote it as the run crashed.
            crashedAt = QFileInfo(f).lastModified();
        }
        // Removed even when it could not be opened. The file time has to be taken before this.
        QFile::remove(signalPath);
    }
    const bool bySignal = !signalReport.trimmed().isEmpty();
    auto previous = RunMarker::Begin(_dir, _app, _version, _buildId, now, QCoreApplication::applicationPid());
    if (bySignal && !previous)
        previous = QString();   // crashed after its marker was removed: still reported
    if (previous) {
        // A signal report outweighs a clean last crumb, since a crash can still come after the
        // exit was logged.
        if (!bySignal && RunMarker::EndedCleanly(lastCrumbs)) {
            WriteLog(QStringLiteral("the last run closed normally (exit code 0); no report"));
        } else {
            try {
                Unexpected report{now, *previous, RunMarker::LastScreen(lastCrumbs), {}, lastCrumbs, signalReport,
                                  crashedAt};
                if (_logTail)
                    report.LogLines = _logTail();
                const bool nameLater = bySignal && _nameLater;
                // The text goes in as it is when there was no signal or when NameFrames will do
                // the naming; otherwise the frames are named here, before the file is written.
                const QString text =
                    Format(report, nameLater || !bySignal ? signalReport : CrashFrames::Name(signalReport, crashedAt));
                const QString path = CrashReport::CreateFree(_dir, _app, now, text.toUtf8());
                // An empty path means no report was written, so the notice must not claim one was
                // saved.
                if (!path.isEmpty()) {
                    _reportPath = path;
                    // Moved after the text was made from it. HasUnnamedFrames is true from here
                    // until NameFrames runs.
                    if (nameLater)
                        _unnamed = std::move(report);
                    _notice = RunMarker::UnexpectedText;
                    WriteLog(QStringLiteral("the last run ended unexpectedly (report ") + QFileInfo(path).fileName() +
                             QLatin1Char(')'));
                }
            } catch (...) {
            }
        }
    }
    // Comes last because it overwrites the last run's breadcrumbs on disk, unless crumbs are held.
    Crumb(QStringLiteral("run started"));
}

// Version and build at the top of the report are those of the run that writes it; those of the
// ended run stand in its marker text. The exit code is passed as absent and shows as "unknown".
QString RunTracker::Format(const Unexpected& report, const QString& signalReport) const {
    return RunMarker::FormatUnexpected(_app, _version, _buildId, report.Now, report.PreviousMarker, std::nullopt,
                                       report.LastScreen, report.LogLines, report.Crumbs, signalReport);
}

void RunTracker::NameFrames() {
    // Taking the data out makes a second call do nothing, even if naming fails in the first.
    const std::optional<Unexpected> report = std::exchange(_unnamed, std::nullopt);
    if (!report || !_reportPath)
        return;
    try {
        const QString named = CrashFrames::Name(report->SignalReport, report->CrashedAt);
        // The file is rewritten just when naming changed something. The stored time is used again,
        // so the report keeps the time of its first writing.
        if (named != report->SignalReport)
            WriteWhole(*_reportPath, Format(*report, named).toUtf8());
    } catch (...) {
    }
}

void RunTracker::Crumb(const QString& text) { _crumbs.Add(text, QDateTime::currentDateTimeUtc()); }

void RunTracker::Crumb(const QString& text, const QDateTime& utc) { _crumbs.Add(text, utc); }

QStringList RunTracker::Crumbs() const { return _crumbs.Snapshot(); }

// Hands the notice over once; later calls give an empty text until another Start sets it.
QString RunTracker::TakeNotice() {
    QString notice;
    notice.swap(_notice);
    return notice;
}

// Logs the exit before it removes the marker, so a run that dies in between still leaves both
// traces. Without a user close the marker stays, and the next Start writes a report unless a later
// "process exit (... exit code 0)" crumb clears it.
void RunTracker::End() {
    Crumb(QStringLiteral("app exit (user close: ") +
          (_userClosed ? QStringLiteral("True") : QStringLiteral("False")) + QLatin1Char(')'));
    if (_userClosed)
        RunMarker::End(_dir, _app);
}

}  // namespace ondel::client
