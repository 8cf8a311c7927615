/*
 * Records how a run ends and restarts the program after a fatal failure. Install sets the signal
 * and terminate handlers at once and then builds the run's tracker, on the caller's thread or on
 * one of its own; functions such as EndRun and LastReportPath first wait for that through
 * SettleStart. Exceptions end in WriteReport, which lets the program go on, or in HandleFatal,
 * which reports, prompts, restarts and exits. Fatal signals take a separate path that uses only
 * prepared globals and a file already open.
 */
#include "shared/client/CrashGuard.h"

#include "shared/client/BrandStore.h"
#include "shared/client/ClientIdentity.h"
#include "shared/client/CrashFrames.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace ondel::client {

namespace {

// The mutex named lock guards the fields from app to restartArguments. It is not recursive, so
// copy what is needed, release it, then call out: the log writer, notice and prompt may call back
// into CrashGuard, which takes it again.
struct State {
    std::mutex lock;
    QString app = QStringLiteral("app");
    QString version;
    QString buildId;
    CrashGuard::LineWriter log;
    CrashGuard::LogTail logTail;
    QString directory;
    QString lastReport;
    QPointer<QWindow> primary;
    std::function<void(const QString&)> notice;
    std::function<void(const QString&, const QString&)> prompt;
    bool restartSet = false;
    QString restartProgram;
    QStringList restartArguments;

    CrashReport::ActionRing ring;
    CrashReport::Policy rate;
    // Published under runLock once the start has judged the last run, and never deleted here, so a
    // loaded pointer stays usable without a lock.
    std::atomic<RunTracker*> run = nullptr;

    std::mutex closeLock;
    // Set by RequestClose just before it closes the window and taken by the CloseWatcher, so that
    // the close event can say who asked.
    QString closeRequester;

    std::atomic<bool> fatal = false;
    std::atomic<bool> installed = false;
    std::atomic<bool> uiHooked = false;
    std::atomic<bool> exitNoted = false;

    // The run's file work when it runs on a thread of its own (Install with StartWork::OnItsOwnThread), and the
    // lines noted before that thread has the run's tracker: they join its breadcrumbs after the start's own.
    std::mutex startLock;
    std::thread starting;
    std::mutex runLock;
    bool awaitingRun = false;
    std::vector<std::pair<QString, QDateTime>> beforeRun;

    // Names the last crash's frames after the first frame (AfterFirstFrame), or at the end of a run that never drew.
    std::mutex namingLock;
    bool namingBegun = false;
    std::thread naming;
};

// Never destroyed: handlers may run while static objects are being torn down.
State& S() {
    static State* state = new State;
    return *state;
}

void Log(const QString& line) {
    CrashGuard::LineWriter log;
    {
        std::lock_guard guard(S().lock);
        log = S().log;
    }
    try {
        if (log)
            log(line);
    } catch (...) {
    }
}

// Fatal signals. Everything the handler touches is set up in advance: the report file is open, the
// text around it is ready, and it calls only functions that are safe inside a signal handler.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The handler reads these globals instead of State: it could interrupt a thread that holds State's
// mutex and would then wait on it for ever. A descriptor of -1 means no report file is open yet.
std::atomic<int> signalFd{-1};
std::atomic<bool> signalTaken{false};
char signalAbout[256];
std::atomic<size_t> signalAboutSize{0};
// An alternate stack belongs to the thread that registers it, so only the thread that runs
// InstallSignalHandler has this one; on others the handler uses the thread's own stack.
alignas(16) char signalStack[64 * 1024];

// A write may take only part of the text or be interrupted by a signal, so the loop goes on from
// where it stopped. Any other failure drops the rest, as the handler has nowhere else to put it.
void Put(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        text += n;
        size -= size_t(n);
    }
}

void Put(int fd, const char* text) { Put(fd, text, std::strlen(text)); }

// Fills the digits from the end of the buffer, as printf is not safe in a signal handler. 255 in
// base 16 gives "0xff"; the loop runs once before its test, so 0 in base 10 gives "0"; 32 places
// hold any 64-bit value in either base used here.
void PutNumber(int fd, unsigned long long value, unsigned base) {
    char digits[32];
    int at = int(sizeof digits);
    do {
        digits[--at] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value > 0 && at > 0);
    if (base == 16)
        Put(fd, "0x");
    Put(fd, digits + at, sizeof digits - size_t(at));
}

const char* SignalName(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    case SIGABRT: return "SIGABRT (aborted, as by a failed assert)";
    default: return "unknown signal";
    }
}

// The signal stays blocked while its handler runs, so the raise at the end takes effect only when
// the function returns, by then with the default action in place. With no report file open, that
// is all that happens.
void OnFatalSignal(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    if (signalTaken.exchange(true)) {
        // Another thread is writing its report and ends the process when done.
        for (;;)
            pause();
    }
    const int fd = signalFd.load();
    if (fd >= 0) {
        Put(fd, "signal: ");
        Put(fd, SignalName(sig));
        Put(fd, "\n");
        // An abort comes from a call, not from a memory access, so si_addr holds no address worth
        // writing.
        if (info && sig != SIGABRT) {
            Put(fd, "address: ");
            PutNumber(fd, reinterpret_cast<uintptr_t>(info->si_addr), 16);
            Put(fd, "\n");
        }
        Put(fd, "thread: ");
        PutNumber(fd, static_cast<unsigned long long>(gettid()), 10);
        const int comm = ::open("/proc/thread-self/comm", O_RDONLY | O_CLOEXEC);
        if (comm >= 0) {
            char name[64];
            const ssize_t n = ::read(comm, name, sizeof name);
            ::close(comm);
            if (n > 0) {
                Put(fd, " ");
                // The kernel ends the name with a newline: for "app" and its newline n is 4 and
                // three bytes are written.
                Put(fd, name, size_t(name[n - 1] == '\n' ? n - 1 : n));
            }
        }
        Put(fd, "\n");
        Put(fd, signalAbout, signalAboutSize.load());
        // CrashFrames::Name looks for a line of exactly this text and parses the lines after it,
        // so the two must change together.
        Put(fd, "backtrace:\n");
        void* frames[64];
        const int count = backtrace(frames, 64);
        // Writes straight to the descriptor, whereas backtrace_symbols would allocate, which can
        // deadlock when the crash came from inside malloc.
        backtrace_symbols_fd(frames, count, fd);
        ::fsync(fd);
    }
    errno = savedErrno;
    // The default action ends the process as the signal would have without us.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Opens this run's signal report (empty until a crash): the handler writes there from then on.
void OpenSignalReport(const QString& folder, const QString& app) {
    const QByteArray path = QFile::encodeName(RunMarker::SignalPath(folder, app));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (const int old = signalFd.exchange(fd); old >= 0)
        ::close(old);
}

// Installs the handler of fatal signals; until the report file is open it only ends the process as the signal
// would. On the UI thread: its stack overflow still leaves room to write the report.
void InstallSignalHandler(const QString& app, const QString& version, const QString& buildId) {
    const QByteArray about = QStringLiteral("process: %1 pid %2, version %3, build %4\n")
                                 .arg(app)
                                 .arg(getpid())
                                 .arg(version, buildId)
                                 .toUtf8()
                                 .left(int(sizeof signalAbout));
    std::memcpy(signalAbout, about.constData(), size_t(about.size()));
    signalAboutSize = size_t(about.size());
    // The first backtrace loads the unwinder; in the handler it must not allocate. One asked for no frames loads it
    // and walks none: a walk would read the program's unwind index, resident whole once read.
    void* warmUp[1];
    backtrace(warmUp, 0);

    stack_t stack{};
    stack.ss_sp = signalStack;
    stack.ss_size = sizeof signalStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = OnFatalSignal;
    // SA_ONSTACK runs the handler on the alternate stack, without which a stack overflow would
    // leave it nowhere to run; SA_SIGINFO supplies the faulting address.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int sig : FatalSignals)
        sigaction(sig, &action, nullptr);
}

[[noreturn]] void WaitForTheEnd() {
    for (;;)
        pause();
}

void OnTerminate() {
    CrashGuard::HandleFatal(std::current_exception(), QStringLiteral("fatal (unhandled exception)"));
    // Another thread is handling the first fatal failure and ends the process; returning here would abort
    // it half-way through its report.
    WaitForTheEnd();
}

QString ParentName() {
    const pid_t parent = getppid();
    const QString proc = QStringLiteral("/proc/%1").arg(parent);
    if (!QFileInfo::exists(proc))
        return QStringLiteral("pid %1 (gone)").arg(parent);
    QString name = QFileInfo(QFileInfo(proc + QStringLiteral("/exe")).symLinkTarget()).fileName();
    if (name.isEmpty()) {
        QFile comm(proc + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly))
            name = QString::fromUtf8(comm.readAll()).trimmed();
    }
    if (name.isEmpty())
        return QStringLiteral("unknown");
    return name + QStringLiteral(" (pid %1)").arg(parent);
}

// Starts the program again directly, never through a shell.
void Restart() {
    QString program;
    QStringList arguments;
    {
        std::lock_guard guard(S().lock);
        if (S().restartSet) {
            program = S().restartProgram;
            arguments = S().restartArguments;
        }
    }
    // With no program set the running executable itself is started; arguments come only from
    // SetRestartCommand, not from this run's own command line.
    if (program.isEmpty())
        program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (program.isEmpty())
        return;
    std::vector<QByteArray> argStore{QFile::encodeName(program)};
    for (const QString& a : arguments)
        argStore.push_back(a.toLocal8Bit());
    // argv holds bare pointers into argStore, so it is filled only once argStore is complete, and
    // argStore must live until the spawn; envp and envStore follow the same rule.
    std::vector<char*> argv;
    for (auto& a : argStore)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const QByteArray own = QByteArray(CrashGuard::RestartedFromVariable) + '=' + QByteArray::number(getpid());
    std::vector<QByteArray> envStore;
    // An inherited copy of the variable is dropped, so that a program restarted twice passes on
    // one entry, with the pid of the latest run only.
    for (char** e = environ; e && *e; ++e)
        if (!QByteArray(*e).startsWith(QByteArray(CrashGuard::RestartedFromVariable) + '='))
            envStore.emplace_back(*e);
    envStore.push_back(own);
    std::vector<char*> envp;
    for (auto& e : envStore)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t child = 0;
    posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data());
}

class CloseWatcher : public QObject {
public:
    CloseWatcher(QWindow* window, QString name) : QObject(window), _window(window), _name(std::move(name)) {}

    // Only looks on: false lets the window handle the close as usual, and the catch keeps an
    // exception here from escaping into Qt's event delivery.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _window && event->type() == QEvent::Close) {
            try {
                OnClosing();
            } catch (...) {
            }
        }
        return false;
    }

private:
    void OnClosing() {
        QString requester;
        {
            std::lock_guard guard(S().closeLock);
            requester.swap(S().closeRequester);
        }
        // Qt delivers a close by code and one by the window manager alike; only the call stack tells them apart.
        bool fromOutside = false;
        if (requester.isEmpty()) {
            const QString caller = CrashGuard::CallerOfClose();
            // This relies on CallerOfClose starting its text for an outside close with "OS"; its
            // other results, "code ..." and "unknown", count as a close by code.
            fromOutside = caller.startsWith(QLatin1String("OS"));
            requester = fromOutside ? CrashGuard::OutsideClose : caller;
        }
        QString reason = fromOutside ? QStringLiteral("WindowClosing") : QStringLiteral("Programmatic");
        bool user = RunMarker::IsUserClose(requester);
        if (qGuiApp && qGuiApp->isSavingSession()) {
            user = true;
            requester = QStringLiteral("OS shutdown");
            reason = QStringLiteral("OSShutdown");
        }
        const QString line = QStringLiteral("window closing: ") + _name + QStringLiteral(" reason=") + reason +
                             QStringLiteral(" asked by=") + requester;
        CrashGuard::Note(line);
        Log(line);
        if (user && _window == CrashGuard::PrimaryWindow())
            CrashGuard::MarkUserClose();
    }

    QWindow* _window;
    QString _name;
};

}  // namespace

// Build metadata after a plus sign is cut off: "1.4.0+abc" gives "1.4.0".
QString CrashGuard::Version() {
    const QString version = QStringLiteral(ONDEL_VERSION).section(QLatin1Char('+'), 0, 0);
    return version.isEmpty() ? QStringLiteral("dev") : version;
}

// Each call updates the names and takes over any non-empty callback; only the first goes on to
// install handlers and start the run. The signal handler comes before the tracker, so a crash
// during the file work still reaches it, though it writes no report until OpenSignalReport has
// run.
void CrashGuard::Install(const QString& app, LineWriter log, LogTail logTail, StartWork work) {
    State& s = S();
    QString version = Version();
    QString buildId = ClientIdentity::BuildId();
    {
        std::lock_guard guard(s.lock);
        s.app = app;
        s.version = version;
        s.buildId = buildId;
        if (log)
            s.log = std::move(log);
        if (logTail)
            s.logTail = std::move(logTail);
    }
    if (s.installed.exchange(true))
        return;

    {
        std::lock_guard guard(s.closeLock);
        s.closeRequester.clear();
    }
    {
        // Must be set before the start work can begin, so that notes made meanwhile are queued
        // rather than lost from the breadcrumbs.
        std::lock_guard guard(s.runLock);
        s.awaitingRun = true;
    }
    InstallSignalHandler(app, version, buildId);
    std::set_terminate(OnTerminate);
    auto start = [app, version, buildId, work] {
        RunTracker* run = nullptr;
        try {
            auto tail = [] {
                CrashGuard::LogTail reader;
                {
                    std::lock_guard guard(S().lock);
                    reader = S().logTail;
                }
                return reader ? reader() : QStringList();
            };
            // The report folder is resolved here (a first start makes the data folder).
            run = new RunTracker(ReportFolder(), app, version, buildId, tail, [](const QString& line) { Log(line); });
            // Reading the program's symbol table waits until the window has drawn.
            if (work == StartWork::OnItsOwnThread)
                run->NameFramesLater();
            // The start's lines reach the breadcrumbs file in one write, after the last run is judged.
            run->HoldCrumbs();
            run->Start();
            if (run->ReportPath()) {
                std::lock_guard guard(S().lock);
                S().lastReport = *run->ReportPath();
            }
        } catch (...) {
        }
        QString by;
        try {
            by = QStringLiteral("started by ") + ParentName();
            // These lines go to the tracker directly; Note would queue them in beforeRun behind
            // lines noted meanwhile, as S().run is still null.
            for (const QString& line : {by, QStringLiteral("started")}) {
                S().ring.Add(line, QDateTime::currentDateTimeUtc());
                if (run)
                    run->Crumb(line);
            }
        } catch (...) {
        }
        {
            // Emptying the queue and publishing the tracker happen under one lock: a Note that
            // found no tracker waits for it, then sees the new one, so its line is neither lost
            // nor put ahead of the queued ones.
            std::lock_guard guard(S().runLock);
            if (run) {
                for (const auto& [line, at] : S().beforeRun)
                    run->Crumb(line, at);
                S().run = run;
            }
            S().beforeRun.clear();
            S().awaitingRun = false;
        }
        try {
            // After the last run's signal report was read: this opens the file afresh.
            OpenSignalReport(ReportFolder(), app);
        } catch (...) {
        }
        try {
            if (!by.isEmpty())
                Log(by);
            Log(CrashReport::StartedLine(app, version, buildId));
        } catch (...) {
        }
        if (run)
            run->ReleaseCrumbs();
    };
    if (work == StartWork::OnItsOwnThread) {
        try {
            std::lock_guard guard(s.startLock);
            s.starting = std::thread(start);
            return;
        } catch (...) {
        }
    }
    start();
}

// Joins the start thread once; later calls find nothing to join. Code that runs on that thread,
// such as the log writer, must not call this or a function that does, since a thread cannot join
// itself.
void CrashGuard::SettleStart() {
    std::lock_guard guard(S().startLock);
    if (S().starting.joinable())
        S().starting.join();
}

void CrashGuard::AfterFirstFrame() {
    SettleStart();
    std::lock_guard guard(S().namingLock);
    if (std::exchange(S().namingBegun, true))
        return;
    RunTracker* run = S().run.load();
    if (!run || !run->HasUnnamedFrames())
        return;
    try {
        S().naming = std::thread([run] { run->NameFrames(); });
    } catch (...) {
    }
}

// Does the naming on the calling thread when AfterFirstFrame never began it, and otherwise waits
// for its thread. The flag namingBegun, taken under the lock, keeps the two from both doing the
// work.
void CrashGuard::SettleFrameNames() {
    SettleStart();
    std::lock_guard guard(S().namingLock);
    if (!std::exchange(S().namingBegun, true)) {
        if (RunTracker* run = S().run.load())
            run->NameFrames();
    }
    if (S().naming.joinable())
        S().naming.join();
}

void CrashGuard::HookUiThread() { S().uiHooked = true; }

// Until HookUiThread is called, exceptions pass through to the caller. After that, false can also
// mean that delivery threw but the program goes on. When OnUiThreadException itself answers false,
// the process is already being ended, so this thread waits.
bool CrashGuard::GuardedNotify(const std::function<bool()>& deliver) {
    if (!S().uiHooked)
        return deliver();
    try {
        return deliver();
    } catch (...) {
        if (OnUiThreadException(std::current_exception()))
            return false;
        WaitForTheEnd();
    }
}

// Returns true when the program may go on. HandleFatal returns only when a fatal failure is
// already being handled, and false reports that case.
bool CrashGuard::OnUiThreadException(const std::exception_ptr& error) {
    if (CrashReport::IsFatalKind(error)) {
        HandleFatal(error, QStringLiteral("fatal kind on the UI thread"));
        return false;
    }
    WriteReport(QStringLiteral("UI-thread exception (kept running)"), error);
    if (S().rate.Record(QDateTime::currentDateTimeUtc())) {
        HandleFatal(error, QStringLiteral("UI-thread exceptions in a loop"));
        return false;
    }
    std::function<void(const QString&)> notice;
    {
        std::lock_guard guard(S().lock);
        notice = S().notice;
    }
    try {
        if (notice)
            notice(CrashReport::RecoveredText);
    } catch (...) {
    }
    return true;
}

void CrashGuard::OnUnobservedTask(const std::exception_ptr& error) {
    WriteReport(QStringLiteral("unobserved task (kept running)"), error);
}

// The ring gets the line in every case, so crash reports have it even without a tracker. The
// tracker is looked up again under runLock, as it may be published between the first look and the
// lock; without the second look such a line would miss the breadcrumbs.
void CrashGuard::Note(const QString& text) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    S().ring.Add(text, now);
    if (RunTracker* run = S().run.load()) {
        run->Crumb(text);
        return;
    }
    std::lock_guard guard(S().runLock);
    if (RunTracker* run = S().run.load())
        run->Crumb(text);
    else if (S().awaitingRun)
        S().beforeRun.emplace_back(text, now);
}

QStringList CrashGuard::Crumbs() {
    RunTracker* run = S().run.load();
    return run ? run->Crumbs() : QStringList();
}

QString CrashGuard::TakeStartupNotice() {
    SettleStart();
    RunTracker* run = S().run.load();
    return run ? run->TakeNotice() : QString();
}

void CrashGuard::WatchWindow(QWindow* window, const QString& name) {
    if (window)
        window->installEventFilter(new CloseWatcher(window, name));
}

void CrashGuard::RequestClose(QWindow* window, const QString& requester) {
    {
        std::lock_guard guard(S().closeLock);
        S().closeRequester = requester;
    }
    // close() can deliver the close event within the call, and the CloseWatcher then takes
    // closeLock on this same thread; still holding it here would deadlock.
    if (window)
        window->close();
}

// Walks the stack for up to four of the program's own functions, nearest first, giving a text such
// as "code ondel.ui.Main.Quit <- ondel.ui.Main.OnKey". The walk must happen inside the close
// event, while the caller is still on the stack.
QString CrashGuard::CallerOfClose() {
    try {
        void* frames[64];
        const int count = backtrace(frames, 64);
        // Each frame's mangled name: the exported ones from the loader, the program's others from its symbol table
        // (the link exports none of its own code, so that the loader does not page through their names at start).
        std::vector<QByteArray> mangled(size_t(std::max(count, 0)));
        std::vector<quint64> offsets;
        std::vector<size_t> unnamed;
        Dl_info self{};
        link_map* program = nullptr;
        const bool known = dladdr1(reinterpret_cast<void*>(&CrashGuard::CallerOfClose), &self,
                                   reinterpret_cast<void**>(&program), RTLD_DL_LINKMAP) != 0 && program;
        for (int i = 1; i < count; ++i) {
            Dl_info info{};
            link_map* map = nullptr;
            if (!dladdr1(frames[i], &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP))
                continue;
            if (info.dli_sname) {
                mangled[size_t(i)] = QByteArray(info.dli_sname);
            } else if (known && map == program) {
                // The file's symbol table knows nothing of the load address: a frame at
                // 0x555555556a10 in a program loaded at 0x555555554000 is looked up as 0x2a10.
                offsets.push_back(quint64(reinterpret_cast<quintptr>(frames[i])) - quint64(program->l_addr));
                unnamed.push_back(size_t(i));
            }
        }
        if (!offsets.empty()) {
            const auto symbols = CrashFrames::Lookup(QStringLiteral("/proc/self/exe"), offsets);
            for (size_t k = 0; k < unnamed.size() && k < symbols.size(); ++k)
                if (symbols[k])
                    mangled[unnamed[k]] = symbols[k]->Name;
        }
        QStringList names;
        for (int i = 1; i < count && names.size() < 4; ++i) {
            if (mangled[size_t(i)].isEmpty())
                continue;
            QString name = CrashFrames::Demangle(mangled[size_t(i)]);
            // Removed first, since its bracket would otherwise be taken below for the start of the
            // parameter list and cut the name there.
            name.remove(QLatin1String("(anonymous namespace)::"));
            const qsizetype paren = name.indexOf(QLatin1Char('('));
            if (paren > 0)
                name.truncate(paren);
            // The guard itself and the event plumbing (an application's notify, event filters) name no caller.
            if (!name.startsWith(QLatin1String("ondel::")) || name.contains(QLatin1String("CrashGuard")) ||
                name.contains(QLatin1String("CloseWatcher")) || name.endsWith(QLatin1String("::notify")) ||
                name.endsWith(QLatin1String("::event")) || name.endsWith(QLatin1String("::eventFilter")))
                continue;
            name.replace(QLatin1String("::"), QLatin1String("."));
            if (names.isEmpty() || names.last() != name)
                names.append(name);
        }
        if (names.isEmpty())
            return QStringLiteral("OS (Alt+F4, taskbar or system menu)");
        return QStringLiteral("code ") + names.join(QStringLiteral(" <- "));
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

// Waits for the start first: a call made while the tracker is still being set up would otherwise
// find none and do nothing.
void CrashGuard::EndRun() {
    SettleStart();
    if (RunTracker* run = S().run.load())
        run->End();
}

void CrashGuard::MarkUserClose() {
    SettleStart();
    if (RunTracker* run = S().run.load())
        run->MarkUserClose();
}

void CrashGuard::NoteProcessExit(int exitCode) {
    SettleStart();
    if (S().exitNoted.exchange(true))
        return;
    try {
        RunTracker* run = S().run.load();
        const QString user = run ? (run->UserClosed() ? QStringLiteral("True") : QStringLiteral("False")) : QString();
        QString asked;
        {
            std::lock_guard guard(S().closeLock);
            asked = S().closeRequester.isEmpty() ? QStringLiteral("nobody") : S().closeRequester;
        }
        Note(QStringLiteral("process exit (user close: %1, asked by: %2, exit code %3)").arg(user, asked).arg(exitCode));
        Log(QStringLiteral("process exit (user close: %1, exit code %2)").arg(user).arg(exitCode));
    } catch (...) {
    }
}

QString CrashGuard::ReportFolder() {
    {
        std::lock_guard guard(S().lock);
        if (!S().directory.isEmpty())
            return S().directory;
    }
    return AppDataFolder::Dir();
}

// Set it before Install: the run's tracker and signal report take their folder at start and do not
// follow a later change, while exception reports do.
void CrashGuard::SetDirectory(const QString& folder) {
    std::lock_guard guard(S().lock);
    S().directory = folder;
}

QString CrashGuard::LastReportPath() {
    SettleStart();
    std::lock_guard guard(S().lock);
    return S().lastReport;
}

// The QPointer turns null when the window is destroyed, so null means none set or already gone.
QWindow* CrashGuard::PrimaryWindow() {
    std::lock_guard guard(S().lock);
    return S().primary.data();
}

void CrashGuard::SetPrimaryWindow(QWindow* window) {
    std::lock_guard guard(S().lock);
    S().primary = window;
}

void CrashGuard::SetNotice(std::function<void(const QString&)> notice) {
    std::lock_guard guard(S().lock);
    S().notice = std::move(notice);
}

void CrashGuard::SetLog(LineWriter log) {
    std::lock_guard guard(S().lock);
    S().log = std::move(log);
}

void CrashGuard::SetFatalPrompt(std::function<void(const QString&, const QString&)> prompt) {
    std::lock_guard guard(S().lock);
    S().prompt = std::move(prompt);
}

void CrashGuard::SetRestartCommand(const QString& program, const QStringList& arguments) {
    std::lock_guard guard(S().lock);
    S().restartSet = true;
    S().restartProgram = program;
    S().restartArguments = arguments;
}

// Returns the report's path, or an empty text on failure, and lets no exception out, as it runs
// while another is being handled. The lock is released before ReportFolder, which takes it too.
QString CrashGuard::WriteReport(const QString& kind, const std::exception_ptr& error) {
    try {
        QString app, version, buildId;
        {
            std::lock_guard guard(S().lock);
            app = S().app;
            version = S().version;
            buildId = S().buildId;
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const CrashReport::Thrown thrown = CrashReport::Describe(error);
        const QString text = CrashReport::Format(app, kind, thrown, version, buildId, now, S().ring.Snapshot());
        const QString path = CrashReport::CreateFree(ReportFolder(), app, now, text.toUtf8());
        if (path.isEmpty())
            return QString();
        {
            std::lock_guard guard(S().lock);
            S().lastReport = path;
        }
        Log(kind + QStringLiteral(": ") + (thrown.Present ? thrown.Kind : QStringLiteral("(none)")) +
            QStringLiteral(": ") + thrown.Message + QStringLiteral(" (report ") + QFileInfo(path).fileName() +
            QLatin1Char(')'));
        return path;
    } catch (...) {
        return QString();
    }
}

// Does not return to the first caller: the process ends here. The report is written before the
// prompt, and each later step has its own catch, so a prompt that throws does not stop the
// restart.
void CrashGuard::HandleFatal(const std::exception_ptr& error, const QString& kind) {
    if (S().fatal.exchange(true))
        return;
    WriteReport(kind, error);
    try {
        std::function<void(const QString&, const QString&)> prompt;
        {
            std::lock_guard guard(S().lock);
            prompt = S().prompt;
        }
        if (prompt)
            prompt(ClientIdentity::DisplayName(), CrashReport::RestartText);
        else
            std::fprintf(stderr, "%s\n", CrashReport::RestartText.toUtf8().constData());
    } catch (...) {
    }
    try {
        Restart();
    } catch (...) {
    }
    // _Exit skips static destructors and atexit handlers, which could hang or fail again in a
    // process already broken.
    std::_Exit(1);
}

}  // namespace ondel::client
