#pragma once

// The application of the benchmarks that open the terminal's window, and the pump they wait with.
#include "app/app/PerfMonitor.h"
#include "shared_ui/Theme.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <functional>

namespace ondel::bench {

// Pumps events until the condition holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

enum class BenchScreen { Offscreen, DisplayIfAny };

// One application for the run, with a data folder and settings of its own, so that a saved renderer setting of the
// machine's user counts not. One window closes before the next opens: the bench, not the last window, ends the run.
inline QGuiApplication& WindowBenchApp(BenchScreen screen) {
    static QTemporaryDir home;
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [screen] {
        qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
        const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && (screen == BenchScreen::Offscreen || !display))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QGuiApplication(argc, argv);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        app::PerfMonitor::ChooseRenderer();
        ui::UiFonts::Register();
        return made;
    }();
    return *app;
}

}  // namespace ondel::bench
