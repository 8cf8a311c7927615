#pragma once

#include "shared/client/CrashReport.h"
#include "shared/client/RunMarker.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

class QWindow;

namespace ondel::client {

// Catches what would end the process, writes crash reports into the data folder, keeps the user's last
// actions and the run's breadcrumbs, and restarts the program after a fatal failure.
class CrashGuard {
public:
    using LineWriter = std::function<void(const QString&)>;
    using LogTail = std::function<QStringList()>;

    static inline const QString OutsideClose = QStringLiteral(
        "OS (a close message from outside the app: Alt+F4, the taskbar, an installer or updater, sign-out)");

    // Where the run's file work goes (the last run's judgement, this run's marker, first breadcrumbs and signal
    // report file): a disk's flushes on the UI thread before the first window wait for nothing else.
    enum class StartWork { Here, OnItsOwnThread };
    // The handlers are in force when it returns; with OnItsOwnThread the file work ends on its thread, and
    // whatever reads its outcome (the startup notice, the last report, the end of the run) waits for it.
    static void Install(const QString& app, LineWriter log = {}, LogTail logTail = {}, StartWork work = StartWork::Here);
    // Waits for the run's file work begun by Install (at once when there is none).
    static void SettleStart();
    // With OnItsOwnThread, a report about a crash by signal is written at start with the frames as the handler
    // wrote them; once the first window has drawn, this names them on a thread of its own. SettleFrameNames
    // waits for that thread at the end of the process, and names them itself when the first frame never came.
    static void AfterFirstFrame();
    static void SettleFrameNames();

    // The application object calls HookUiThread once, then routes every event delivery through
    // GuardedNotify (from its QGuiApplication::notify override): an exception that leaves an event
    // handler is judged there as the UI dispatcher's unhandled exception.
    static void HookUiThread();
    static bool GuardedNotify(const std::function<bool()>& deliver);
    // The UI dispatcher's unhandled exception; true when it is survived. A fatal one never returns.
    static bool OnUiThreadException(const std::exception_ptr& error);
    // A background task's failure that nobody observed.
    static void OnUnobservedTask(const std::exception_ptr& error);

    static void Note(const QString& text);
    static void Crumb(const QString& text) { Note(text); }
    static QStringList Crumbs();
    static QString TakeStartupNotice();

    static void WatchWindow(QWindow* window, const QString& name);
    static void RequestClose(QWindow* window, const QString& requester);
    static QString CallerOfClose();

    static void EndRun();
    static void MarkUserClose();
    // The entry point calls this as the process ends normally, with the exit code it returns.
    static void NoteProcessExit(int exitCode);

    static QString ReportFolder();
    static void SetDirectory(const QString& folder);
    static QString LastReportPath();
    static QWindow* PrimaryWindow();
    static void SetPrimaryWindow(QWindow* window);
    static void SetNotice(std::function<void(const QString&)> notice);
    static void SetLog(LineWriter log);
    // Shows the restart message and waits until it is dismissed; runs on the failing thread.
    static void SetFatalPrompt(std::function<void(const QString& caption, const QString& text)> prompt);
    // The program started again after a fatal failure: the running executable unless a test names another.
    static void SetRestartCommand(const QString& program, const QStringList& arguments);

    static QString WriteReport(const QString& kind, const std::exception_ptr& error);
    // Reports, asks, restarts and ends the process with exit code 1; returns only to a caller that
    // came second, while the first fatal failure is being handled.
    static void HandleFatal(const std::exception_ptr& error, const QString& kind);

    static QString Version();
    // Set in the environment of a restarted copy: the id of the process that failed.
    static inline const char* RestartedFromVariable = "ONDEL_RESTARTED_FROM_PID";
};

}  // namespace ondel::client
