#include "app/app/App.h"
#include "app/app/PerfMonitor.h"
#include "app/app/ProcessSlots.h"
#include "app/app/StartOptions.h"
#include "app/app/StartPrefetch.h"
#include "app/app/UpdatePolicyProbe.h"
#include "app/app/WindowSlotCheck.h"
#include "shared/client/BrandStore.h"
#include "shared/client/ClientIdentity.h"
#include "shared/client/ClientServices.h"
#include "shared/client/CrashGuard.h"
#include "shared/client/SingleInstance.h"
#include "shared/diagnostics/ResidentMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_Ui_OverlaysPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_Ui_ChartSettingsPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_Ui_ChartingPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_AppPlugin)

namespace {

using ondel::app::App;
using ondel::app::StartOptions;
using namespace ondel::client;

bool HasDisplay() {
    return !qEnvironmentVariable("QT_QPA_PLATFORM").isEmpty() || !qEnvironmentVariable("DISPLAY").isEmpty() ||
           !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty();
}

// With ONDEL_EXIT_AFTER_START=1 the program leaves once its first window has drawn a frame, and says how long
// that took, the memory it held then, the size of the window it drew and of its screen, and which process-wide
// hooks were left unset (a check of the start-up, used by the tests and the start-up benchmark, which gives its
// bare window the same size).
void ExitAfterFirstFrame(App& app, const QElapsedTimer& started) {
    auto* window = qobject_cast<QQuickWindow*>(app.MainWindow());
    auto finish = [&app, &started, window] {
        const long long ms = started.elapsed(), kib = ondel::diagnostics::ResidentMemory::KiB();
        const QStringList unset = ondel::app::ProcessSlots::Unset();
        const QSize size = window ? window->size() : QSize();
        const QScreen* screen = window ? window->screen() : nullptr;
        const QSize screenSize = screen ? screen->size() : QSize();
        std::printf("first frame after %lld ms, resident %lld KiB, window %dx%d, screen %dx%d\n", ms, kib,
                    size.width(), size.height(), screenSize.width(), screenSize.height());
        std::printf("unset slots: %s\n", unset.isEmpty() ? "none" : qPrintable(unset.join(QLatin1Char(' '))));
        std::fflush(stdout);
        app.exit(unset.isEmpty() ? 0 : 3);
    };
    if (!window) {
        QMetaObject::invokeMethod(&app, finish, Qt::QueuedConnection);
        return;
    }
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, finish, Qt::SingleShotConnection);
}

// With ONDEL_EXIT_AFTER_MS=N the program quits N ms after it started, with ONDEL_CLOSE_AFTER_MS=N its window is
// closed then, whatever is under way (the tests that quit at random moments of the start).
void ExitAfterDelay(App& app, const QElapsedTimer& started) {
    bool quit = false, close = false;
    const int quitMs = qEnvironmentVariable("ONDEL_EXIT_AFTER_MS").toInt(&quit);
    const int closeMs = qEnvironmentVariable("ONDEL_CLOSE_AFTER_MS").toInt(&close);
    const auto left = [&started](int ms) { return int(std::max<qint64>(0, ms - started.elapsed())); };
    if (quit)
        QTimer::singleShot(left(quitMs), &app, [] { QCoreApplication::quit(); });
    if (close)
        QTimer::singleShot(left(closeMs), &app, [&app] {
            if (QWindow* window = app.MainWindow())
                window->close();
            else
                QCoreApplication::quit();
        });
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const StartOptions options = StartOptions::Parse(args);

    if (options.What == StartOptions::Action::Help) {
        std::printf("%s", qPrintable(StartOptions::Usage()));
        return 0;
    }
    if (options.What == StartOptions::Action::Error) {
        std::fprintf(stderr, "ondel-terminal: %s\n%s", qPrintable(options.Problem), qPrintable(StartOptions::Usage()));
        return 2;
    }

    // A run that shows a window reads the font configuration on a thread of its own from here on.
    const bool showsWindow = options.What == StartOptions::Action::Ui && HasDisplay() &&
                             !(qEnvironmentVariable("ONDEL_NO_UI") == QLatin1String("1") && args.isEmpty());
    ondel::app::StartPrefetch prefetch;
    if (showsWindow)
        prefetch.BeginFontConfig();

    ondel::app::PerfMonitor::LaunchArgs = args;
    // Before anything resolves the data folder: the first start migrates and carries sign-ins over.
    ClientServices::Install();
    // Whichever way main returns, the crash guard's start has ended on its thread.
    struct SettleCrashGuard {
        ~SettleCrashGuard() { CrashGuard::SettleStart(); }
    } settleCrashGuard;
    // The brand store's start resolves the data folder (a first start makes it and carries sign-ins over).
    const auto startBrandStore = [] {
        BrandStore::Startup(App::ErrorLog);
        // The build still runs unbranded; the log says why.
        if (const QString problem = ClientIdentity::Problem(); !problem.isEmpty())
            App::ErrorLog(problem);
    };
    // Before the crash guard: a second copy hands over to the first and leaves without a run of its own, so it
    // neither judges the running copy's marker as a crash nor rewrites its run files.
    if (showsWindow && !options.FixtureWindow &&
        !SingleInstance::TryAcquire(SingleInstance::AppIdFor(QStringLiteral("OndelVurize"), ClientIdentity::Slug()))) {
        std::printf("Another copy is running; it was asked to come to the front.\n");
        return 0;
    }
    if (options.FullStartUp) {
        // A run that shows a window writes the crash guard's files, and makes the data folder on a first start,
        // on the guard's thread while the application object is made.
        CrashGuard::Install(QStringLiteral("terminal"), App::ErrorLog, App::ErrorLogTail,
                            showsWindow ? CrashGuard::StartWork::OnItsOwnThread : CrashGuard::StartWork::Here);
        ondel::app::ProcessSlots::Fill(QStringLiteral("crash-guard"));
        ondel::app::ProcessSlots::Fill(QStringLiteral("run-tracking"));
        if (!showsWindow)
            startBrandStore();
    }

    if (qEnvironmentVariable("ONDEL_NO_UI") == QLatin1String("1") && args.isEmpty())
        return 0;

    if (options.What == StartOptions::Action::Identity) {
        std::printf("%s\n", qPrintable(ClientIdentity::Describe()));
        return 0;
    }
    if (options.What == StartOptions::Action::UpdatePolicyProbe) {
        QCoreApplication probe(argc, argv);
        return ondel::app::RunUpdatePolicyProbe(stdout);
    }

    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "ondel-terminal: no display (DISPLAY and WAYLAND_DISPLAY are not set). Start it in a desktop "
                     "session, under Xvfb (xvfb-run ondel-terminal), or with QT_QPA_PLATFORM=offscreen.\n");
        return 2;
    }

    // The window check signs in with what its caller pipes in; nothing of it goes through the environment.
    const bool windowCheck = qEnvironmentVariable("ONDEL_WINDOW_SLOT_CHECK") == u"1";
    const auto checkSignIn = windowCheck ? ondel::app::WindowSlotCheck::ReadSignIn() : ondel::app::WindowSlotCheck::SignIn{};
    int exitCode = 0;
    {
        App app(argc, argv);
        if (options.FullStartUp && showsWindow)
            startBrandStore();
        prefetch.BeginCardLibraries();
        // Before the first window: the scene graph cannot change once one is made.
        ondel::app::PerfMonitor::ChooseRenderer();
        app.Initialize();
        // Long done by now: its files were written while the application object and the views' loading began.
        CrashGuard::SettleStart();
        app.OnFrameworkInitializationCompleted();
        if (qEnvironmentVariable("ONDEL_EXIT_AFTER_START") == u"1")
            ExitAfterFirstFrame(app, started);
        ExitAfterDelay(app, started);
        if (windowCheck)
            new ondel::app::WindowSlotCheck(app, checkSignIn);
        exitCode = app.exec();
    }

    App::EndThreads();
    CrashGuard::NoteProcessExit(exitCode);
    return exitCode;
}
