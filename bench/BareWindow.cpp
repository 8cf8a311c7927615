// The start-up benchmark's baseline: a bare Qt Quick window with one text item, linked against Qt Quick alone,
// that leaves after its first frame and prints what the terminal prints then. Its size is the terminal's first
// window's: 1920 x 1015 fitted to the screen's work area with an 8 px margin (the terminal's own rule for a first
// start), so that the pair draws and holds the same surface on every screen; the benchmark checks the two sizes.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QScreen>

#include <algorithm>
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
    int width = 1920, height = 1015;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        width = std::min(width, std::max(1, work.width() - 16));
        height = std::min(height, std::max(1, work.height() - 16));
    }
    QQmlApplicationEngine engine;
    engine.loadData(QStringLiteral(R"(import QtQuick
Window { visible: true; width: %1; height: %2; Text { anchors.centerIn: parent; text: "Sign in" } })")
                        .arg(width)
                        .arg(height)
                        .toUtf8());
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window)
        return 1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        const long long ms = started.elapsed(), kib = ResidentKiB();
        const QSize screen = window->screen() ? window->screen()->size() : QSize();
        std::printf("first frame after %lld ms, resident %lld KiB, window %dx%d, screen %dx%d\n", ms, kib,
                    window->width(), window->height(), screen.width(), screen.height());
        std::fflush(stdout);
        app.exit(0);
    }, Qt::SingleShotConnection);
    return app.exec();
}
