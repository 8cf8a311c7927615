#include "support/DevServerProcess.h"
#include "support/FreshEventLoops.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGlobal>

#include <gtest/gtest.h>

// Closing a program's last window asks the application to exit (as it ends the program). Tests run no main loop,
// so Qt keeps that request, and from then on every event loop of the process (QCoro::waitFor, QSignalSpy::wait)
// returns at once: a call awaited through one comes back unanswered and its coroutine goes on over a frame that
// is gone.
void ondel::test::SettleEventLoops() {
    // Posted work, then what it deleted later (a window going posts the exit check as it hides).
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QEventLoop probe;
    QTimer::singleShot(0, &probe, [&probe] { probe.exit(7); });
    if (probe.exec() == 7)
        return;
    // The main loop clears a pending exit request as it starts; it ends again at once.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

namespace {

// Each test starts and ends with the event loops fresh, so that no test inherits another's exit.
class FreshEventLoops : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { ondel::test::SettleEventLoops(); }
    void OnTestEnd(const ::testing::TestInfo&) override { ondel::test::SettleEventLoops(); }
};

}  // namespace

// One main for every test executable: a GUI application object, offscreen when there is no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test writes into the user's own data, settings or runtime folders, nor into another test program's.
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("ONDEL_TEST_KEEP_XDG")) {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
        // A copy of a test program started by that program shares its runtime folder (and so its locks).
        if (qEnvironmentVariableIsEmpty("ONDEL_TEST_RUNTIME_DIR")) {
            const QString runtime = home.path() + "/run";
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
            qputenv("ONDEL_TEST_RUNTIME_DIR", runtime.toUtf8());
        }
    }
    // Tests talk only to the local dev server: trust its CA whatever the shell had set.
    if (QFileInfo::exists(ondel::test::DevCaFile()))
        qputenv("SSL_CERT_FILE", ondel::test::DevCaFile().toUtf8());
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEventLoops);
    return RUN_ALL_TESTS();
}
