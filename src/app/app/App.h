#pragma once

#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>

#include <exception>
#include <memory>
#include <vector>

class QQmlComponent;
class QWindow;

namespace ondel::app {

class SessionController;

// The terminal's application object and the one composition root: it makes the process-wide services,
// fills every process-wide hook (ProcessSlots lists them), opens the first window and runs the exit work.
class App : public QGuiApplication {
    Q_OBJECT
public:
    App(int& argc, char** argv);
    ~App() override;

    // Begins loading the markup (the first window's views) and installs the hooks; then opens the first window.
    void Initialize();
    void OnFrameworkInitializationCompleted();

    bool notify(QObject* receiver, QEvent* event) override;

    // One line appended to "terminal-errors.log" (512 KiB cap); from any thread.
    static void ErrorLog(const QString& line);
    static QStringList ErrorLogTail();
    // The latest lines of "terminal-stream.log" written by the process-wide hooks.
    static QStringList StreamLogTail();
    // Where the raw lines of refusals and failures go: errors to "terminal-errors.log", the execution route taken
    // for each order ("exec …", a diagnostic) to "terminal-stream.log". Initialize installs them.
    static void InstallRawLogs();
    // Where a posted action or a tick consumer that throws goes: the crash guard's non-fatal path.
    static void ReportNonFatal(std::exception_ptr error);

    QWindow* MainWindow() const;

    // After the application object has gone, before main returns: every thread the program started is stopped
    // and joined, those that make work first (activation, watchdog, transports), then those that write it out
    // (file saves, the logs), so that no thread is left inside a library the exit clean-up tears down.
    static void EndThreads();

private:
    void ActivateMainWindow();
    void OnExit();

    std::unique_ptr<QQmlApplicationEngine> _engine;
    std::vector<std::unique_ptr<QQmlComponent>> _launchViews;
    std::unique_ptr<SessionController> _session;
    QPointer<QWindow> _main;
    bool _exitDone = false;
};

}  // namespace ondel::app
