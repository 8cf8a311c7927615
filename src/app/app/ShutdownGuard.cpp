/*
 * Watches each attached window and, when one is hidden, posts a check that exits with code 0 if no
 * top-level window is visible.
 */
#include "app/app/ShutdownGuard.h"

#include "shared/diagnostics/UiQueue.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace ondel::app {

bool ShutdownGuard::ShouldExit(const QList<bool>& visible) {
    // An empty list gives true, so having no windows at all also ends the application.
    return std::none_of(visible.begin(), visible.end(), [](bool v) { return v; });
}

void ShutdownGuard::Attach(QWindow* window) {
    QObject::connect(window, &QWindow::visibleChanged, window, [](bool nowVisible) {
        if (nowVisible)
            return;
        // Posted rather than checked at once, so a window shown right after this one hides is
        // counted.
        diagnostics::UiQueue::Post([] {
            QList<bool> visible;
            for (QWindow* w : QGuiApplication::topLevelWindows())
                visible << w->isVisible();
            if (ShutdownGuard::ShouldExit(visible))
                QCoreApplication::exit(0);
        });
    });
}

}  // namespace ondel::app
