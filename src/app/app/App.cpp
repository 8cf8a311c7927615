#include "app/app/App.h"

#include "app/app/Brand.h"
#include "app/app/PerfMonitor.h"
#include "app/app/ShutdownGuard.h"
#include "app/app/ProcessSlots.h"
#include "app/window/MainWindow.h"
#include "app/window/SessionController.h"
#include "app/window/SignInController.h"
#include "shared/audio/SoundService.h"
#include "shared/api/GatewayExec.h"
#include "shared/api/HttpTransport.h"
#include "shared/api/PlainError.h"
#include "shared/api/StreamLogFile.h"
#include "shared/api/TickPump.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/client/BrandAssets.h"
#include "shared/client/BrandStore.h"
#include "shared/client/ClientIdentity.h"
#include "shared/client/CrashGuard.h"
#include "shared/client/SingleInstance.h"
#include "shared/client/UpdateService.h"
#include "shared/diagnostics/PerfLog.h"
#include "shared/diagnostics/UiOps.h"
#include "shared/diagnostics/UiQueue.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/CurlLibrary.h"
#include "shared/io/TlsTrust.h"
#include "shared/settings/TerminalSettings.h"
#include "shared/trading/ticket/AmountSupport.h"
#include "shared/trading/ticket/TradeError.h"
#include "shared_ui/BrandAccent.h"
#include "shared_ui/Theme.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/TooltipRules.h"

#include <QFileInfo>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <QWindow>

namespace ondel::app {

namespace {

constexpr qint64 ErrorLogCap = 512 * 1024;

api::StreamLogFile& ErrorLogFile() {
    static api::StreamLogFile file(client::AppDataFolder::FilePath(QStringLiteral("terminal-errors.log")), ErrorLogCap,
                                   false);
    return file;
}

// The same writer as every window service's stream log.
api::StreamLogFile& StreamLog() {
    static const std::shared_ptr<api::StreamLogFile> file =
        api::StreamLogFile::Shared(client::AppDataFolder::FilePath(QStringLiteral("terminal-stream.log")));
    return *file;
}

bool SettingsDirSet() { return !qEnvironmentVariable("ONDEL_SETTINGS_DIR").isEmpty(); }

}  // namespace

App::App(int& argc, char** argv) : QGuiApplication(argc, argv) {
    setApplicationName(client::ClientIdentity::DisplayName());
    setApplicationVersion(QStringLiteral(ONDEL_VERSION));
    connect(this, &QCoreApplication::aboutToQuit, this, &App::OnExit);
}

App::~App() { OnExit(); }

void App::ReportNonFatal(std::exception_ptr error) { client::CrashGuard::OnUiThreadException(error); }

void App::ErrorLog(const QString& line) {
    ErrorLogFile().Append(line);
    // A data folder that cannot be written never makes an error silent.
    static const bool writable =
        QFileInfo(QFileInfo(ErrorLogFile().Path()).absolutePath()).isWritable();
    if (!writable)
        std::fprintf(stderr, "%s\n", qPrintable(line));
}

// Read from the file: at start it holds the last run's lines, which this process never logged.
QStringList App::ErrorLogTail() { return ErrorLogFile().FileTail(api::StreamLogFile::KeepLines); }

QStringList App::StreamLogTail() { return StreamLog().Recent(); }

void App::InstallRawLogs() {
    // The execution route taken for each order is a diagnostic, not an error: it goes beside the stream's lines.
    api::PlainError::SetRawLog([](const QString& line) {
        if (line.startsWith(QLatin1String("exec ")))
            StreamLog().Append(line);
        else
            ErrorLog(line);
    });
    trading::TradeError::SetRawLog([](const QString& line) { ErrorLog(line); });
}

bool App::notify(QObject* receiver, QEvent* event) {
    return client::CrashGuard::GuardedNotify([&] { return QGuiApplication::notify(receiver, event); });
}

void App::Initialize() {
    ProcessSlots::Fill(QStringLiteral("guarded-notify"));
    // Qt's own TLS ignores SSL_CERT_FILE; the trading server's CA must reach its defaults before any socket.
    // Reading a system-sized bundle takes longer than drawing the sign-in card, which opens no Qt TLS socket:
    // it begins on a thread of its own once the first window has drawn (a core stays with that window), and every
    // Qt TLS user waits for it, beginning it when it comes first.
    io::TlsTrust::ApplyToQtDefaultsLater();
    io::CurlLibrary::HoldUntilFirstFrame();
    ProcessSlots::Fill(QStringLiteral("tls-trust"));
    // The first window's views are read and compiled on the engine's loader thread while the rest of the start-up
    // runs here.
    _engine = std::make_unique<QQmlApplicationEngine>();
    _engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    _launchViews = SessionController::PreloadLaunchViews(*_engine);

    // The faces the card does not draw with are registered once the first window has drawn.
    ui::UiFonts::HoldUntilFirstFrame();
    ui::UiFonts::Register();
    ProcessSlots::Fill(QStringLiteral("fonts"));
    // The loader thread reads the views meanwhile: the card then lays out its texts with engines already loaded.
    SignInController::WarmCardFonts();
    client::BrandAssets::SetMarkMode(true);
    ui::BrandAccent::Apply(true);
    ProcessSlots::Fill(QStringLiteral("brand-accent"));
    ui::TooltipRules::Install();
    ProcessSlots::Fill(QStringLiteral("tooltip-rules"));
    client::CrashGuard::HookUiThread();
    ProcessSlots::Fill(QStringLiteral("crash-guard-ui-thread"));

    // Work posted to the UI thread and tick consumers never end the process: they reach the crash guard.
    diagnostics::UiQueue::SetErrorSink(App::ReportNonFatal);
    ProcessSlots::Fill(QStringLiteral("ui-queue-errors"));
    api::TickPump::SetErrorSink(App::ReportNonFatal);
    ProcessSlots::Fill(QStringLiteral("tick-pump-errors"));

    if (!SettingsDirSet())
        InstallRawLogs();
    ProcessSlots::Fill(QStringLiteral("plain-error-raw-log"));
    ProcessSlots::Fill(QStringLiteral("trade-error-raw-log"));

    const auto& brand = client::ClientIdentity::Current();
    api::GatewayExec::SetSettings({brand ? brand->GatewayHost : QString(), brand ? brand->BrokerId : QString()});
    ProcessSlots::Fill(QStringLiteral("gateway-settings"));
    api::PositionInfo::SetAmountRowSink([](const io::JsonElement& row) { trading::AmountSupport::Shared().NoteRow(row); });
    ProcessSlots::Fill(QStringLiteral("amount-row-sink"));
    charting::ChartAccountScope::SetDefaultDirectory(client::BrandStore::AppDir());
    ProcessSlots::Fill(QStringLiteral("chart-account-scope"));
}

void App::OnFrameworkInitializationCompleted() {
    PerfMonitor::LogRenderer();
    if (!SettingsDirSet()) {
        diagnostics::UiOps::Init();
        diagnostics::UiOps::SetStallLog([](const QString& line) { StreamLog().Append(line); });
        diagnostics::UiOps::StartWatchdog([](std::function<void()> action) {
            diagnostics::UiQueue::Post(std::move(action));
        });
    }
    ProcessSlots::Fill(QStringLiteral("ui-watchdog"));

    audio::SoundService::Instance().SetRequireSession(true);
    ProcessSlots::Fill(QStringLiteral("sound-session"));

    const settings::TerminalSettings saved = settings::TerminalSettings::Load();
    ui::ThemeService::ApplyAtStart(saved.Theme);
    ProcessSlots::Fill(QStringLiteral("theme"));

    client::SingleInstance::StartListener([this] {
        diagnostics::UiQueue::Post([this] { ActivateMainWindow(); });
    });
    ProcessSlots::Fill(QStringLiteral("single-instance"));
    ProcessSlots::Fill(QStringLiteral("exit-work"));

    _session = std::make_unique<SessionController>(*_engine);
    connect(_session.get(), &SessionController::WindowCreated, this, [this](::ondel::app::MainWindow* window) {
        // The newest window is the program's main window (a sign-out replaces it).
        _main = window->Window();
    });
    try {
        _session->StartLaunch(LoginOptions{}, false, nullptr);
    } catch (const std::exception& e) {
        ErrorLog(QStringLiteral("startup: ") + QString::fromUtf8(e.what()));
    }
    if (auto* quick = qobject_cast<QQuickWindow*>(_main.data())) {
        connect(quick, &QQuickWindow::sceneGraphInitialized, this, [quick] {
            const QSGRendererInterface::GraphicsApi api = quick->rendererInterface()->graphicsApi();
            // The scene graph's own context names the adapter: no context is made for it before the first frame.
            if (api == QSGRendererInterface::OpenGL)
                PerfMonitor::NoteGpuFromCurrentContext();
            PerfMonitor::ReportRenderProbe(api != QSGRendererInterface::Software);
        }, Qt::DirectConnection);
    }
    if (auto* quick = qobject_cast<QQuickWindow*>(_main.data())) {
        // The threaded render loop reports its frames from the render thread: the start is queued to this one.
        connect(quick, &QQuickWindow::frameSwapped, this, [] {
            ui::UiFonts::EndHold();
            io::TlsTrust::StartPendingApply();
            io::CurlLibrary::EndHold();
            client::CrashGuard::AfterFirstFrame();
        }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        // A window that does not draw (minimized, never exposed) holds them back a second at most.
        QTimer::singleShot(1000, this, [] {
            ui::UiFonts::EndHold();
            io::TlsTrust::StartPendingApply();
            io::CurlLibrary::EndHold();
            client::CrashGuard::AfterFirstFrame();
        });
    } else {
        ui::UiFonts::EndHold();
        io::TlsTrust::StartPendingApply();
        io::CurlLibrary::EndHold();
        client::CrashGuard::AfterFirstFrame();
    }
    if (_main) {
        _main->show();
    } else {
        ErrorLog(QStringLiteral("startup: the first window could not be made"));
    }
    _launchViews.clear();
}

QWindow* App::MainWindow() const { return _main; }

void App::EndThreads() {
    io::CurlLibrary::EndHold();   // a transfer waiting for it would hold up its transport's end
    client::SingleInstance::StopListener();
    client::SingleInstance::Release();
    client::CrashGuard::SettleFrameNames();
    diagnostics::UiOps::StopWatchdog();
    // A request a coroutine that never resumed still holds may be setting up its TLS: its thread ends here.
    api::HttpTransport::StopAll();
    // Qt's global pool was joined as the application object went.
    io::BackgroundFileWriter::Shared().Finish(std::chrono::seconds(3));
    if (diagnostics::PerfLog::Enabled())
        diagnostics::PerfLog::Flush();
    diagnostics::PerfLog::EndWriter();
    api::StreamLogFile::StopWriters();
}

void App::ActivateMainWindow() {
    if (!_main)
        return;
    if (_main->windowState() & Qt::WindowMinimized)
        _main->setWindowState(Qt::WindowNoState);
    _main->show();
    _main->requestActivate();
    _main->raise();
}

void App::OnExit() {
    if (std::exchange(_exitDone, true))
        return;
    // Qt's TLS back end must not be in use on another thread while the application object goes.
    io::TlsTrust::SettleBeforeExit();
    // A downloaded update the trader did not apply goes in as the program leaves.
    client::UpdateService::ApplyAllAtExit();
    client::CrashGuard::EndRun();
    audio::SoundService::Instance().Dispose();
    ErrorLogFile().Flush(std::chrono::seconds(1));
}

}  // namespace ondel::app
