// Sign-out rounds as a trader makes them over a day: the program's first window (SessionController::StartLaunch),
// signed in on its card against the dev server, the market live, then signed out (MainWindow::SignOutAsync), which
// opens a fresh window with a card; again and again. The process's resident memory is read after the first round and
// after the last, once the signed-out window has been freed (or 10 s have passed).
//   BM_SignOutRounds: rss_after_first_mb, rss_after_last_mb, and their ratio rss_growth (goal <= 1.2); windows_left is
//   the main windows still held after the last round (1: only the newest).
// ONDEL_BENCH_ROUNDS sets the rounds (50). Runs offscreen without a display; pin it to two cores beside other work.
#include "ProcessMemory.h"
#include "app/app/PerfMonitor.h"
#include "WindowBenchApp.h"
#include "app/services/MarketDataService.h"
#include "app/viewmodels/SignInViewModel.h"
#include "app/window/MainWindow.h"
#include "app/window/SessionController.h"
#include "app/window/SignInController.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/client/BrandCredentials.h"
#include "shared/client/MemoryCredentialBackend.h"
#include "shared/io/TlsTrust.h"
#include "shared/settings/TerminalSettings.h"
#include "shared_ui/Theme.h"
#include "BenchDevServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <functional>

#include <malloc.h>

Q_IMPORT_QML_PLUGIN(Ondel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Ondel_AppPlugin)

using namespace ondel;

namespace {

QGuiApplication& SignOutApp() { return bench::WindowBenchApp(bench::BenchScreen::Offscreen); }

using ondel::bench::RssMb;

using ondel::bench::PumpUntil;

void Pump(int ms) { PumpUntil([] { return false; }, ms); }

// Signs in on the window's card as a trader does (account, password, "Sign in"), without "remember me".
bool SignInOnCard(app::SessionController& session, app::MainWindow* w) {
    app::SignInController* card = nullptr;
    if (!PumpUntil([&] {
            card = qobject_cast<app::SignInController*>(w->SignIn());
            return card && card->Vm() && card->Card() && !card->CurrentHost().isEmpty();
        }, 10000))
        return false;
    card->Vm()->SetAccount(QStringLiteral("100200"));
    card->Vm()->SetPassword(QStringLiteral("pass-100200"));
    card->Vm()->SetRemember(false);
    QMetaObject::invokeMethod(card, "OnSubmit");
    return PumpUntil([&] { return w->Market().IsLive() && session.Current() == w; }, 20000);
}

void BM_SignOutRounds(benchmark::State& state) {
    SignOutApp();
    const int rounds = std::max(2, qEnvironmentVariableIntValue("ONDEL_BENCH_ROUNDS") > 0
                                       ? qEnvironmentVariableIntValue("ONDEL_BENCH_ROUNDS") : 50);
    QTemporaryDir dir;
    bench::DevServer server({"--seed", bench::SeedWithOneAccount(dir, 10000), "--always-open"});
    if (server.port == 0) {
        state.SkipWithError("the dev server did not start");
        return;
    }
    io::TlsTrust::ApplyToQtDefaults();
    charting::ChartAccountScope::SetDefaultDirectory(dir.filePath(QStringLiteral("app")));
    const auto oldBackend = client::BrandCredentials::Backend();
    client::BrandCredentials::SetBackend(std::make_shared<client::MemoryCredentialBackend>());
    const QString host = QStringLiteral("trade.ondel.localhost:%1").arg(server.port);
    for (auto _ : state) {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        app::SessionController session(engine);
        session.SetServiceOptions([&] {
            app::MarketDataService::Options o;
            settings::TerminalSettings s = settings::TerminalSettings::LoadFrom(dir.filePath("settings.json"));
            s.SavePath = dir.filePath("settings.json");
            if (s.LastHost.isEmpty()) {
                s.LastHost = host;
                s.LastAccountMode = QStringLiteral("DEMO");
            }
            o.Settings = s;
            return o;
        });
        app::MainWindow* w = session.StartLaunch({}, true, nullptr);
        double first = 0, last = 0;
        int freed = 0;
        for (int round = 1; round <= rounds; ++round) {
            if (!SignInOnCard(session, w)) {
                state.SkipWithError(("round " + std::to_string(round) + ": the sign-in did not go live").c_str());
                return;
            }
            // The chart, the books and the first ticks arrive, as a trader's session has them.
            Pump(1500);
            QPointer<app::MainWindow> old(w);
            QCoro::waitFor(w->SignOutAsync(false));
            w = app::MainWindow::Latest();
            if (!w || w == old) {
                state.SkipWithError("the sign-out opened no new window");
                return;
            }
            freed += PumpUntil([&] { return !old; }, 10000);
            Pump(300);
            if (round == 1)
                first = RssMb();
            last = RssMb();
        }
        // What of the growth is freed memory the allocator keeps (none of it lost): the same read after a trim.
        malloc_trim(0);
        state.counters["rss_after_last_trimmed_mb"] = RssMb();
        state.counters["rss_after_first_mb"] = first;
        state.counters["rss_after_last_mb"] = last;
        state.counters["rss_growth"] = first > 0 ? last / first : 0;
        state.counters["rounds"] = rounds;
        state.counters["windows_freed"] = freed;
        state.counters["windows_left"] = double(session.findChildren<app::MainWindow*>().size());
        w->Close();
        Pump(500);
    }
    client::BrandCredentials::SetBackend(oldBackend);
}

}  // namespace

BENCHMARK(BM_SignOutRounds)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    SignOutApp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
