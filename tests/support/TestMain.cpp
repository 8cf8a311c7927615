#include "support/DevServerProcess.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

// One main for every test executable: a GUI application object, offscreen when there is no display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test writes into the user's own data or settings folders.
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("ONDEL_TEST_KEEP_XDG")) {
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    }
    // Tests talk only to the local dev server: trust its CA whatever the shell had set.
    if (QFileInfo::exists(ondel::test::DevCaFile()))
        qputenv("SSL_CERT_FILE", ondel::test::DevCaFile().toUtf8());
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
