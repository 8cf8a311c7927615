// The start-up benchmark's baseline: a bare Qt Quick window with one text item, linked against Qt Quick alone,
// that leaves after its first frame and prints what the terminal prints then.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <cstring>

namespace {

long long ResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    long long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kib = std::atoll(line + 6);
    std::fclose(status);
    return kib;
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer started;
    started.start();
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
Window { visible: true; width: 1920; height: 1015; Text { anchors.centerIn: parent; text: "Sign in" } })");
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        std::printf("first frame after %lld ms, resident %lld KiB\n", static_cast<long long>(started.elapsed()), ResidentKiB());
        std::fflush(stdout);
        app.exit(0);
    }, Qt::SingleShotConnection);
    return app.exec();
}
