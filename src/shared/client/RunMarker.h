#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace ondel::client {

// The run marker and breadcrumbs files that tell at the next start how the last run ended.
class RunMarker {
public:
    static inline const QString UnexpectedText = QStringLiteral("The app closed unexpectedly. Report saved.");
    static constexpr int ReportLogLines = 200;
    static constexpr int ReportCrumbs = 50;

    static QString MarkerPath(const QString& folder, const QString& app);
    static QString CrumbsPath(const QString& folder, const QString& app);
    // The short report a fatal signal leaves (written by the crash guard's signal handler); empty while the run lives.
    static QString SignalPath(const QString& folder, const QString& app);

    // Writes this run's marker; gives the last run's marker text when one was left behind.
    static std::optional<QString> Begin(const QString& folder, const QString& app, const QString& version,
                                        const QString& buildId, const QDateTime& startUtc, qint64 pid);
    static void End(const QString& folder, const QString& app);
    static bool Exists(const QString& folder, const QString& app);

    static QString FormatUnexpected(const QString& app, const QString& version, const QString& buildId,
                                    const QDateTime& nowUtc, const QString& previousMarker,
                                    std::optional<int> exitCode, const QString& lastScreen,
                                    const QStringList& logLines, const QStringList& crumbs,
                                    const QString& signalReport = QString());
    static QString Diagnose(const QStringList& crumbs);
    static QString LastScreen(const QStringList& crumbs);
    static bool IsUserClose(const QString& requester);
    static bool EndedCleanly(const QStringList& lines);

    // The run's last steps, mirrored to a file after every step so that they survive a sudden end.
    class Breadcrumbs {
    public:
        static constexpr int Max = 50;

        explicit Breadcrumbs(QString path = QString()) : _path(std::move(path)) {}

        void Add(const QString& text, const QDateTime& utc);
        // Lines added while held reach the file in one write at Release (the start's few lines: each write is
        // a whole-file replace that waits for the disk).
        void Hold();
        void Release();
        QStringList Snapshot() const;
        static QStringList Read(const QString& path);

    private:
        void WriteLocked();
        mutable std::mutex _lock;
        std::deque<QString> _q;
        QString _path;
        bool _held = false;
        bool _pending = false;
    };
};

// One per process: judges the last run at start, keeps this run's breadcrumbs and ends the run.
class RunTracker {
public:
    using LogTail = std::function<QStringList()>;
    using LineWriter = std::function<void(const QString&)>;

    RunTracker(QString folder, QString app, QString version, QString buildId, LogTail logTail, LineWriter log);

    // A report about a crash by signal is written at Start with its backtrace as the handler wrote it, and its
    // frames are named by NameFrames (a run that shows a window names them after its first frame); otherwise
    // Start names them before it writes.
    void NameFramesLater() { _nameLater = true; }
    void Start();
    bool HasUnnamedFrames() const { return _unnamed.has_value(); }
    // Rewrites the report written at Start with the frames named; once, and only after NameFramesLater.
    void NameFrames();
    void Crumb(const QString& text);
    void Crumb(const QString& text, const QDateTime& utc);
    void HoldCrumbs() { _crumbs.Hold(); }
    void ReleaseCrumbs() { _crumbs.Release(); }
    QStringList Crumbs() const;
    void MarkUserClose() { _userClosed = true; }
    QString TakeNotice();
    void End();

    bool UserClosed() const { return _userClosed; }
    const std::optional<QString>& ReportPath() const { return _reportPath; }

private:
    // What the report written at Start says, kept until its frames are named.
    struct Unexpected {
        QDateTime Now;
        QString PreviousMarker;
        QString LastScreen;
        QStringList LogLines;
        QStringList Crumbs;
        QString SignalReport;
        QDateTime CrashedAt;
    };

    void WriteLog(const QString& line);
    QString Format(const Unexpected& report, const QString& signalReport) const;

    QString _dir;
    QString _app;
    QString _version;
    QString _buildId;
    LogTail _logTail;
    LineWriter _log;
    RunMarker::Breadcrumbs _crumbs;
    QString _notice;
    std::atomic<bool> _userClosed = false;
    std::optional<QString> _reportPath;
    bool _nameLater = false;
    std::optional<Unexpected> _unnamed;
};

}  // namespace ondel::client
